/*
 * A button drawn from one picture per state, chosen by ShownState, with an optional mask that cuts
 * the window's region and a caption drawn over the picture. The Button base handles the clicks.
 * Hover is tracked by capturing the mouse when the pointer enters and releasing it when the
 * pointer leaves with no button held, so that leaving is still seen as a mouse move. The check-box
 * style is stored and, once the window exists, written into its style bits.
 */
#include "platform/app/skin_button.h"

#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

namespace app {

void SkinButton::SetSkin(win::Bitmap normal, win::Bitmap pressed, win::Bitmap over, win::Bitmap disabled,
                         win::Bitmap mask) {
  normal_ = std::move(normal);
  pressed_ = std::move(pressed);
  over_ = std::move(over);
  disabled_ = std::move(disabled);
  mask_ = std::move(mask);
  // A region needs a window; before creation, PreSubclassWindow applies it instead.
  if (IsCreated()) ApplyShape();
  Redraw();
}

void SkinButton::SetCheckBoxStyle(bool on) {
  check_style_ = on;
  // Only the type bits are replaced; the other style bits are kept.
  if (IsCreated())
    win::SetWindowStyle(Handle(), (Style() & ~BS_TYPEMASK) | (on ? BS_AUTOCHECKBOX : BS_PUSHBUTTON));
}

void SkinButton::SetTextColor(win::COLORREF color) {
  text_color_ = color;
  Redraw();
}

void SkinButton::SetCaptionLayout(unsigned format, int leftMargin, int rightMargin) {
  caption_format_ = format;
  left_margin_ = leftMargin;
  right_margin_ = rightMargin;
  Redraw();
}

void SkinButton::SetTooltipText(const std::string& text) {
  tip_ = text;
  // The tool tip is made on the first call only; later calls add the tool again with the new text.
  if (!tooltip_) tooltip_ = std::make_unique<ToolTip>();
  tooltip_->AddTool(Handle(), text);
}

int SkinButton::ShownState() const {
  if (!IsEnabled()) return 3;
  // Disabled wins over pressed or checked, which win over hover.
  if (IsPushed() || (check_style_ && GetCheck() == BST_CHECKED)) return 1;
  if (hover_) return 2;
  return 0;
}

void SkinButton::PreSubclassWindow() {
  // Writes a style that was chosen before the window existed.
  if (check_style_) SetCheckBoxStyle(true);
  ApplyShape();
}

void SkinButton::ApplyShape() {
  // The mask's magenta is outside the button: what the parent shows there
  // stays, and clicks there are not the button's.
  win::SetWindowRgn(Handle(), mask_.IsEmpty() ? std::nullopt : win::BitmapToRegion(mask_));
}

void SkinButton::SetHover(bool hover) {
  if (hover_ == hover) return;
  hover_ = hover;
  Redraw();
}

LResult SkinButton::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  const WindowHandle self = Handle();
  switch (message) {
    case win::WM_MOUSEMOVE: {
      const bool inside = ClientRect().Contains(win::PointFromParam(lParam));
      const bool pressing = (wParam & win::MK_LBUTTON) != 0;
      if (inside && !hover_) {
        SetHover(true);
        // Taking the capture on entry keeps moves outside the client coming here, so the branch
        // below can see the pointer leave.
        if (win::GetCapture() != self) win::SetCapture(self);
      } else if (!inside && hover_ && !pressing) {
        SetHover(false);
        if (win::GetCapture() == self) win::ReleaseCapture();
      }
      return Button::OnMessage(message, wParam, lParam);
    }
    case win::WM_LBUTTONUP: {
      const bool inside = ClientRect().Contains(win::PointFromParam(lParam));
      const LResult result = Button::OnMessage(message, wParam, lParam);
      // The base handler may run a click handler that destroys the window, so nothing more is done
      // with it then.
      if (!win::IsWindow(self)) return result;
      // If the capture is gone after the base handling while the pointer is still inside, it is
      // taken back so that leaving is still seen.
      if (inside && hover_ && win::GetCapture() != self) win::SetCapture(self);
      if (!inside) SetHover(false);
      return result;
    }
    case win::WM_CAPTURECHANGED:
      // Losing the capture to another window ends the hover, unless the button is still pushed.
      if (static_cast<WindowHandle>(lParam) != self && hover_ && !IsPushed()) SetHover(false);
      return Button::OnMessage(message, wParam, lParam);
    default:
      return Button::OnMessage(message, wParam, lParam);
  }
}

void SkinButton::Paint(win::DeviceContext& dc) {
  const win::Rect client = ClientRect();
  const int state = ShownState();
  const win::Bitmap* picture = &normal_;
  // A missing picture for the state falls back to the normal one.
  if (state == 1 && !pressed_.IsEmpty()) picture = &pressed_;
  if (state == 2 && !over_.IsEmpty()) picture = &over_;
  if (state == 3 && !disabled_.IsEmpty()) picture = &disabled_;
  if (!picture->IsEmpty())
    dc.StretchBlt(client, *picture, win::Rect{0, 0, picture->Width(), picture->Height()});
  const std::string caption = Text();
  if (caption.empty()) return;
  win::Rect area{client.left + left_margin_, client.top, client.right - right_margin_, client.bottom};
  // A pressed caption moves one pixel right and down.
  if (state == 1) area = area.Offset(1, 1);
  dc.SelectFont(font_);
  dc.SetBkMode(win::BackgroundMode::kTransparent);
  // Disabled captions use the system's grey text colour instead of the chosen colour.
  dc.SetTextColor(state == 3 ? colors::kGrayText : text_color_);
  dc.DrawText(caption, area, caption_format_ | win::DT_VCENTER | win::DT_SINGLELINE | win::DT_END_ELLIPSIS | win::DT_NOPREFIX);
}

}  // namespace app
