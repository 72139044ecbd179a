/*
 * Gives the standard controls their shared behaviour: it keeps a copy of the font, answers the
 * font messages, turns WM_PAINT into a call to the virtual Paint with that font selected, and
 * repaints when the control is enabled or its text changes. Colours come from the parent through
 * QueryColors, which also records in transparent_ whether the answer was a hollow brush. Redraw
 * reads that flag and repaints the parent beneath the control first. The free helpers draw the 3-D
 * edges and the dotted focus frame that the controls share.
 */
#include "platform/app/control.h"

#include "platform/win/drawing/paint.h"
#include "platform/win/windows/window_placement.h"

namespace app {

void Control::SetFont(const win::Font& font, bool redraw) {
  font_ = font;
  if (redraw && IsCreated()) Redraw();
}

LResult Control::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_SETFONT:
      // A null font pointer is ignored; a nonzero lParam asks for a repaint.
      if (wParam) SetFont(*reinterpret_cast<const win::Font*>(wParam), lParam != 0);
      return 0;
    case WM_GETFONT:
      // Points at the member copy, which stays valid while the control exists.
      return reinterpret_cast<LResult>(&font_);
    case win::WM_ERASEBKGND:
      return 1;
    case win::WM_PAINT: {
      win::PaintScope scope(Handle());
      scope.Dc().SelectFont(font_);
      Paint(scope.Dc());
      return 0;
    }
    case win::WM_ENABLE:
      Redraw();
      return 0;
    case win::WM_SETTEXT: {
      // The default handler stores the text first, so the repaint draws the new text.
      const LResult result = Default(message, wParam, lParam);
      Redraw();
      return result;
    }
    default:
      return Wnd::OnMessage(message, wParam, lParam);
  }
}

const win::Brush* Control::QueryColors(win::DeviceContext& dc, MessageId kind, win::COLORREF text) {
  dc.SetTextColor(text);
  dc.SetBkMode(win::BackgroundMode::kTransparent);
  const WindowHandle parent = ParentHandle();
  const auto* brush = parent ? reinterpret_cast<const win::Brush*>(
                                   win::SendMessage(parent, kind, reinterpret_cast<WParam>(&dc),
                                                    static_cast<LParam>(Handle())))
                             : nullptr;
  // Recomputed on every query, so the flag reflects the most recent paint; a control with no
  // parent is never transparent.
  transparent_ = brush && brush->IsHollow();
  return brush;
}

void Control::PaintBackground(win::DeviceContext& dc, MessageId kind, win::COLORREF fallback, win::COLORREF text) {
  const win::Brush* brush = QueryColors(dc, kind, text);
  if (transparent_) return;
  dc.FillRect(ClientRect(), brush ? *brush : win::Brush::Solid(fallback));
}

void Control::Redraw() {
  if (!IsCreated()) return;
  if (transparent_ && ParentHandle()) {
    const win::Rect area = win::GetWindowRectInParent(Handle());
    // Invalidating and erasing the parent's area under the control makes the parent redraw what
    // shows through the hollow background.
    win::InvalidateRect(ParentHandle(), &area, true);
  }
  Invalidate(true);
}

void DrawEdge(win::DeviceContext& dc, const win::Rect& r, win::COLORREF topLeft, win::COLORREF bottomRight) {
  if (r.IsEmpty()) return;
  dc.FillRect({r.left, r.top, r.right, r.top + 1}, topLeft);
  dc.FillRect({r.left, r.top, r.left + 1, r.bottom}, topLeft);
  dc.FillRect({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  // The bottom and right lines are drawn last, so the top-right and bottom-left corner pixels take
  // the bottomRight colour.
  dc.FillRect({r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

void DrawSunkenBox(win::DeviceContext& dc, const win::Rect& r, win::COLORREF fill) {
  dc.FillRect(r, fill);
  DrawEdge(dc, r, colors::kShadow, colors::kLight);
  DrawEdge(dc, r.Inflate(-1, -1), colors::kDarkShadow, colors::kFace);
}

void DrawFocusFrame(win::DeviceContext& dc, const win::Rect& r) {
  // Setting every second pixel, starting at the corner, gives the dotted frame.
  for (int x = r.left; x < r.right; x += 2) {
    dc.SetPixel({x, r.top}, colors::kWindowText);
    dc.SetPixel({x, r.bottom - 1}, colors::kWindowText);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    dc.SetPixel({r.left, y}, colors::kWindowText);
    dc.SetPixel({r.right - 1, y}, colors::kWindowText);
  }
}

}  // namespace app
