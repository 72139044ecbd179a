#include "skin/sk_group_box.h"

#include "platform/win/drawing/device_context.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_tree.h"

namespace skin {

namespace {
constexpr win::COLORREF kCaptionColor = 0x2626E2;
constexpr win::COLORREF kFrameColor = 0x505050;
}  // namespace

bool SkGroupBox::Create(const ControlSetup& setup) { return CreateControl(*this, app::kButtonClass, setup); }

void SkGroupBox::PreSubclassWindow() {
  // A group box whatever button the layout asked for: transparent to the
  // mouse, no tab stop of the dialog's.
  win::SetWindowStyle(Handle(), (Style() & ~(app::BS_TYPEMASK | win::WS_TABSTOP)) | app::BS_GROUPBOX);
  MakeSeeThrough(Handle());
  caption_ = Text().substr(0, kMaxCaption);
  Default(win::WM_SETTEXT, 0, reinterpret_cast<LParam>(""));
}

void SkGroupBox::Paint(win::DeviceContext& dc) {
  const win::Rect client = ClientRect();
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

}  // namespace skin
