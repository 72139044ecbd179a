#include "skin/control_window.h"

#include "platform/win/drawing/paint.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

namespace skin {

bool CreateControl(win::Window& control, const std::string& className, const ControlSetup& setup) {
  win::CreateParams params;
  params.className = className;
  params.text = setup.text;
  params.style = setup.style | win::WS_CHILD;
  params.exStyle = setup.exStyle;
  params.rect = setup.rect;
  params.parent = setup.parent;
  params.id = setup.id;
  return control.Create(params);
}

void EnableAndRedraw(win::WindowHandle window, bool enable) {
  win::EnableWindow(window, enable);
  win::InvalidateRect(window, nullptr, true);
}

}  // namespace skin
