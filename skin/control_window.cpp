/*
 * Helpers the skinned controls share: CreateControl hands a ControlSetup to CreateEx, always as a
 * child window; MakeSeeThrough adds kSeeThrough to a window's extended style; EnableAndRedraw
 * changes the enabled state and invalidates the whole client area.
 */
#include "skin/control_window.h"

#include "platform/win/drawing/paint.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

namespace skin {

bool CreateControl(app::Wnd& control, const std::string& className, const ControlSetup& setup) {
  return control.CreateEx(className, setup.text, setup.style | win::WS_CHILD, setup.exStyle, setup.rect, setup.parent,
                          setup.id);
}

void MakeSeeThrough(win::WindowHandle window) {
  win::SetWindowExStyle(window, win::GetWindowExStyle(window) | kSeeThrough);
}

void EnableAndRedraw(win::WindowHandle window, bool enable) {
  win::EnableWindow(window, enable);
  win::InvalidateRect(window, nullptr, true);
}

}  // namespace skin
