#include "skin/sk_group_box.h"

#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

namespace skin {

namespace {
constexpr win::COLORREF kCaptionColor = 0x2626E2;
constexpr win::COLORREF kFrameColor = 0x505050;
}  // namespace

SkGroupBox::~SkGroupBox() {
  if (IsCreated()) win::DestroyWindow(Handle());
}

bool SkGroupBox::Create(const ControlSetup& setup) {
  if (!CreateControl(*this, "Button", SeeThrough(setup))) return false;
  caption_ = win::GetWindowText(Handle()).substr(0, kMaxCaption);
  win::SetWindowText(Handle(), "");
  return true;
}

void SkGroupBox::OnPaint() {
  win::PaintScope paint(Handle());
  win::DeviceContext& dc = paint.Dc();
  const win::Rect client = win::GetClientRect(Handle());
  dc.SelectFont(win::Font{"Tahoma", 12, win::FW_BOLD});
  dc.SetBkMode(win::BackgroundMode::kTransparent);
  dc.SetTextColor(kCaptionColor);
  dc.TextOut({11, 1}, caption_);
  // An empty caption measures no height; the font's line height keeps the
  // frame's top edge and its gap where a caption would put them.
  const int width = dc.GetTextExtent(caption_).cx;
  const int height = dc.GetTextMetrics().height;
  dc.ExcludeClipRect(win::Rect{6, 0, width + 12, height});
  dc.SelectPen(win::Pen::Solid(kFrameColor));
  dc.SelectBrush(win::Brush::Hollow());
  dc.RoundRect(win::Rect{1, height / 2, client.right - 1, client.bottom - 1}, win::Size{5, 5});
}

win::LResult SkGroupBox::WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  switch (message) {
    case win::WM_ERASEBKGND:
      return 1;
    case win::WM_PAINT:
      OnPaint();
      return 0;
    case win::WM_NCHITTEST:
      // A frame around controls: clicks go to the controls inside it.
      return win::HTTRANSPARENT;
    default:
      return Window::WindowProc(message, wParam, lParam);
  }
}

}  // namespace skin
