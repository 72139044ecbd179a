/*
 * Bridges the image-button kit to DrawButtonCaption. It gathers the button's current pressed,
 * focus, hover and enabled state and the kit's six state colours into a ButtonCaptionState, then
 * draws the caption with it.
 */
#include "skin/captioned_button.h"

#include "platform/app/control_messages.h"
#include "platform/win/windows/input_routing.h"

namespace skin {

ButtonCaptionState CaptionedButton::CaptionState() const {
  ButtonCaptionState state;
  state.pressed = IsPushed();
  // A window not yet created is never reported as focused.
  state.focused = IsCreated() && win::GetFocus() == Handle();
  state.hover = IsHover();
  state.enabled = IsEnabled();
  state.defaultPushStyle = Kind() == app::BS_DEFPUSHBUTTON;
  state.pressedOffset = kPressedOffset;
  state.normal = {GetColor(kForeOut), GetColor(kBackOut)};
  state.hoverColors = {GetColor(kForeIn), GetColor(kBackIn)};
  state.focusColors = {GetColor(kForeFocus), GetColor(kBackFocus)};
  return state;
}

void CaptionedButton::DrawCaption(win::DeviceContext& dc, const win::Rect&) {
  const std::string caption = Text();
  // An empty caption draws nothing at all, not even the embossing.
  if (caption.empty()) return;
  DrawButtonCaption(dc, caption, ClientRect(), CaptionState());
}

}  // namespace skin
