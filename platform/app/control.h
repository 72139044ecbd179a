#pragma once

#include <optional>

#include "platform/app/wnd.h"
#include "platform/win/drawing/color.h"
#include "platform/win/drawing/device_context.h"

// The base of the standard controls: a font, painting through Paint, and
// the colour request to the parent (WM_CTLCOLOR*), which a subclassed
// control may answer itself through OnReflected. Stable API.

namespace app {

namespace colors {
inline constexpr win::COLORREF kFace = win::RGB(240, 240, 240);
inline constexpr win::COLORREF kLight = win::RGB(255, 255, 255);
inline constexpr win::COLORREF kShadow = win::RGB(160, 160, 160);
inline constexpr win::COLORREF kDarkShadow = win::RGB(105, 105, 105);
inline constexpr win::COLORREF kWindow = win::RGB(255, 255, 255);
inline constexpr win::COLORREF kWindowText = win::RGB(0, 0, 0);
inline constexpr win::COLORREF kGrayText = win::RGB(128, 128, 128);
inline constexpr win::COLORREF kHighlight = win::RGB(0, 120, 215);
inline constexpr win::COLORREF kHighlightText = win::RGB(255, 255, 255);
}  // namespace colors

class Control : public Wnd {
 public:
  void SetFont(const win::Font& font, bool redraw = true);
  const win::Font& GetFont() const { return font_; }

 protected:
  // WM_SETFONT, WM_GETFONT, WM_PAINT (Paint), WM_ERASEBKGND (answered: the
  // control paints all of itself), WM_ENABLE and WM_SETTEXT (repaint).
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;
  virtual void Paint(win::DeviceContext& dc) {}

  // Asks the parent for colours with `kind` (a Wnd parent reflects the
  // question to this control first): sets the dc's text colour to `text`
  // and a transparent text background, then returns the brush answered,
  // null for none. Also notes whether the answer was hollow.
  const win::Brush* QueryColors(win::DeviceContext& dc, MessageId kind, win::COLORREF text = colors::kWindowText);
  // QueryColors, then fills the client area with the brush answered or with
  // `fallback`; a hollow brush fills nothing.
  void PaintBackground(win::DeviceContext& dc, MessageId kind, win::COLORREF fallback,
                       win::COLORREF text = colors::kWindowText);
  // Repaints; when the parent's picture shows through (hollow brush),
  // repaints the parent beneath first.
  void Redraw();

  win::Font font_;
  bool transparent_ = false;  // the last colour answer was hollow
};

// Drawing shared by the controls.
void DrawEdge(win::DeviceContext& dc, const win::Rect& rect, win::COLORREF topLeft, win::COLORREF bottomRight);
void DrawSunkenBox(win::DeviceContext& dc, const win::Rect& rect, win::COLORREF fill);
void DrawFocusFrame(win::DeviceContext& dc, const win::Rect& rect);

}  // namespace app
