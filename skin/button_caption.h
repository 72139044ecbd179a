#pragma once

#include <string>

#include "platform/win/drawing/color.h"
#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/geometry.h"

// How the ripper's captioned skinned push buttons write their caption.

namespace skin {

struct ButtonColors {
  win::COLORREF text = 0x000000;
  win::COLORREF back = 0xFFFFFF;
};

struct ButtonCaptionState {
  bool pressed = false;
  bool focused = false;
  bool hover = false;
  bool enabled = true;
  bool defaultPushStyle = false;  // made with the default-push-button style
  int pressedOffset = 1;
  ButtonColors normal;
  ButtonColors hoverColors;
  ButtonColors focusColors;
};

// Embossed caption colours of disabled buttons.
inline constexpr win::COLORREF kHighlightColor = 0xFFFFFF;
inline constexpr win::COLORREF kShadowColor = 0x808080;

// Draws the caption into `rect` (the caption rectangle the button was
// given); the context's font comes back as it was.
void DrawButtonCaption(win::DeviceContext& dc, const std::string& caption, win::Rect rect,
                       const ButtonCaptionState& state);

}  // namespace skin
