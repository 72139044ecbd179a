#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/app/wnd.h"
#include "platform/win/drawing/geometry.h"

// Making a skinned control as a child window of a dialog, the way a layout
// item would have made it: the control takes over what it needs in its
// PreSubclassWindow either way. UI thread.

namespace skin {

// The framework's message types, as the controls' handlers spell them.
using app::LParam;
using app::LResult;
using app::MessageId;
using app::WindowHandle;
using app::WParam;

struct ControlSetup {
  ControlSetup() = default;
  ControlSetup(win::WindowHandle parent_, win::Rect rect_, int id_, std::uint32_t style_ = 0x10000000,
              std::string text_ = {})
      : parent(parent_), rect(rect_), id(id_), style(style_), text(std::move(text_)) {}

  win::WindowHandle parent = 0;
  win::Rect rect;  // parent client coordinates
  int id = 0;
  std::uint32_t style = 0x10000000;  // WS_VISIBLE; WS_CHILD is always added
  std::string text;
  std::uint32_t exStyle = 0;
};

// Controls that draw over their parent's picture: repainting them repaints
// what lies beneath first.
inline constexpr std::uint32_t kSeeThrough = 0x00000020;  // WS_EX_TRANSPARENT

// CreateEx with the setup's values; WS_CHILD is added.
bool CreateControl(app::Wnd& control, const std::string& className, const ControlSetup& setup);

// Makes a created control see-through (kSeeThrough).
void MakeSeeThrough(win::WindowHandle window);

// Enables or disables a window and repaints it; the dialogs use it on any
// control.
void EnableAndRedraw(win::WindowHandle window, bool enable);

}  // namespace skin
