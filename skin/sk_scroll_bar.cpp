/*
 * Draws and drives a vertical scroll bar itself: a click beside the thumb or PageUp/PageDown moves
 * by a page, a thumb drag moves in proportion to the mouse, and every move goes through
 * SetPosAndNotify. Paint and the hit test share ThumbTop and ThumbLength; dragging_ and
 * last_drag_y_ carry a drag until button-up or lost capture.
 */
#include "skin/sk_scroll_bar.h"

#include <cmath>

#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"
#include "skin/sk_messages.h"

namespace skin {

namespace {

// Rounds toward minus infinity, unlike integer division: FloorDiv(-5, 16) is -1 where -5 / 16 is
// 0.
int FloorDiv(int a, int b) { return static_cast<int>(std::floor(static_cast<double>(a) / b)); }

}  // namespace

bool SkScrollBar::Create(int x, int y, int width, int height, int range, int page, win::WindowHandle parent) {
  x_ = x;
  y_ = y;
  dragging_ = false;
  SetRange(0, range - 1);
  SetPage(page);
  SetPos(0);
  return CreateEx(app::kScrollBarClass, "", win::WS_CHILD | win::WS_VISIBLE | app::SBS_VERT, 0,
                  win::Rect::FromSize(x, y, width, height), parent, 0);
}

void SkScrollBar::SetPosAndNotify(int pos) {
  SetPos(pos);
  // Posts the position read back after SetPos, not pos itself; without a parent it only repaints.
  if (const WindowHandle parent = ParentHandle())
    win::PostMessage(parent, WM_SKSCROLLPOS, static_cast<WParam>(GetPos()), static_cast<LParam>(Handle()));
  Invalidate(false);
}

int SkScrollBar::ThumbTop(int height) const {
  // Maps the position onto height - 10 below a 5-pixel margin: position 300 of 1000 at height 110
  // gives 300 / 1000 x 100 + 5 = 35.
  return static_cast<int>(static_cast<double>(GetPos()) / Range() * (height - 10)) + 5;
}

int SkScrollBar::ThumbLength(int height) const {
  // Page's share of height - 9: page 200 of 1000 at height 110 gives 101 x 0.2 = 20.2, truncated
  // to 20.
  return static_cast<int>(static_cast<double>(height - 9) * Page() / Range());
}

void SkScrollBar::OnLButtonDown(win::Point at) {
  const int height = ClientRect().Height();
  const int top = ThumbTop(height);
  const int length = ThumbLength(height);
  // More than 3 pixels below the thumb pages down, from 2 pixels above it to 3 below starts a
  // drag, and higher pages up.
  if (at.y > top + length + 3) {
    SetPosAndNotify(GetPos() + Page());
  } else if (at.y > top - 3) {
    dragging_ = true;
    last_drag_y_ = win::ClientToScreen(Handle(), at).y;
    Invalidate(false);
  } else {
    SetPosAndNotify(GetPos() - Page());
  }
  // Capture is taken for every press, so the button-up reaches this bar even off it.
  win::SetCapture(Handle());
}

void SkScrollBar::OnMouseMove(win::Point at) {
  if (!dragging_) return;
  const int y = win::ClientToScreen(Handle(), at).y;
  const int dy = y - last_drag_y_;
  if (dy == 0) return;
  const int track = ClientRect().Height() - 16;
  // Range() x dy / track, floored: range 1000, height 116 (track 100), dy 3 gives 30; range 50, dy
  // -1 gives -1.
  const int step = track > 0 ? static_cast<int>(std::floor(static_cast<double>(Range()) * dy / track)) : 0;
  SetPosAndNotify(GetPos() + step);
  last_drag_y_ = y;
}

void SkScrollBar::Paint(win::DeviceContext& dc) {
  const win::Rect client = ClientRect();
  const int w = client.Width();
  const int bottom = client.Height() - 1;
  const win::Bitmap& bitmap = BitmapOrEmpty(bitmap_);
  const auto saved = dc.Save();
  if (!bitmap.IsEmpty()) {
    // The tiles continue the parent's grid, so the bar blends into the list.
    dc.IntersectClipRect(client.Inflate(-1, -1));
    const int bw = bitmap.Width();
    const int bh = bitmap.Height();
    // Continues the parent's tile grid: x_ 37 with 16-pixel tiles gives origin 32 - 37 = -5, so
    // client column 0 shows bitmap column 5.
    dc.TileBitmap(client, bitmap, {FloorDiv(x_, bw) * bw - x_, FloorDiv(y_, bh) * bh - y_});
  }
  dc.Restore(saved);
  dc.FillRect(win::Rect{0, 0, w, 1}, dark_);
  dc.FillRect(win::Rect{0, 0, 1, bottom + 1}, dark_);
  dc.FillRect(win::Rect{w - 1, 0, w, bottom + 1}, light_);
  dc.FillRect(win::Rect{0, bottom, w, bottom + 1}, light_);

  const int top = ThumbTop(bottom);
  const int length = ThumbLength(bottom);
  // Swapping the two colours while dragging makes the thumb look pressed in.
  const win::COLORREF raised = dragging_ ? dark_ : light_;
  const win::COLORREF sunk = dragging_ ? light_ : dark_;
  const win::Rect thumb{1, top - 4, w - 2, top + length + 4};
  dc.FillRect(win::Rect{thumb.left, thumb.top, thumb.right, thumb.top + 1}, raised);
  dc.FillRect(win::Rect{thumb.left, thumb.top, thumb.left + 1, thumb.bottom}, raised);
  dc.FillRect(win::Rect{thumb.right, thumb.top, thumb.right + 1, thumb.bottom + 1}, sunk);
  dc.FillRect(win::Rect{thumb.left, thumb.bottom, thumb.right + 1, thumb.bottom + 1}, sunk);
  if (!bitmap.IsEmpty()) {
    dc.IntersectClipRect(win::Rect{2, top - 3, w - 2, top + length + 3});
    // The thumb's inside is filled from the bitmap's top, not the parent's grid.
    dc.TileBitmap(win::Rect{2, top - 3, w - 2, top + length + 3}, bitmap, {0, top - 3});
    dc.Restore(saved);
  }
  const int middle = top + length / 2;
  // Six one-pixel lines from middle - 2 to middle + 3, light and dark in turn, form the grip.
  for (int i = 0; i < 6; ++i)
    dc.FillRect(win::Rect{2, middle - 2 + i, w - 2, middle - 1 + i}, i % 2 == 0 ? light_ : dark_);
}

LResult SkScrollBar::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  switch (message) {
    case win::WM_KEYDOWN:
      if (wParam == win::VK_PRIOR) {
        SetPosAndNotify(GetPos() - Page());
      } else if (wParam == win::VK_NEXT) {
        SetPosAndNotify(GetPos() + Page());
      } else if (const WindowHandle parent = ParentHandle()) {
        win::PostMessage(parent, win::WM_KEYDOWN, wParam, lParam);
      }
      return 0;
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONDBLCLK:
      OnLButtonDown(win::PointFromParam(lParam));
      return 0;
    case win::WM_MOUSEMOVE:
      OnMouseMove(win::PointFromParam(lParam));
      return 0;
    case win::WM_LBUTTONUP:
      dragging_ = false;
      Invalidate(false);
      if (win::GetCapture() == Handle()) win::ReleaseCapture();
      return 0;
    case win::WM_CAPTURECHANGED:
      // The drag ends with the capture, wherever the button comes up.
      if (dragging_ && static_cast<WindowHandle>(lParam) != Handle()) {
        dragging_ = false;
        Invalidate(false);
      }
      return 0;
    default:
      return ScrollBar::OnMessage(message, wParam, lParam);
  }
}

}  // namespace skin
