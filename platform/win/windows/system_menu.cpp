/*
 * Keeps the system menu that each top-level window with WS_SYSMENU holds in its node, built lazily
 * from its style. TrackSystemMenu shows a copy of that menu through a replaceable tracker. It then
 * posts the chosen command as WM_SYSCOMMAND back to the window.
 */
#include "platform/win/windows/system_menu.h"

#include <mutex>

#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_node.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

namespace win {
namespace {

std::mutex tracker_mutex;
MenuTracker* tracker = new MenuTracker;

// The tracker is copied under the lock, so SetMenuTracker can run while a menu is open.
MenuTracker CurrentTracker() {
  std::lock_guard lock(tracker_mutex);
  return *tracker;
}

// With WS_MINIMIZEBOX the items are Minimize, a separator and Close; without it, only Close.
std::shared_ptr<Menu> UsualItems(std::uint32_t style) {
  auto menu = std::make_shared<Menu>();
  if (style & WS_MINIMIZEBOX) {
    menu->Append(static_cast<int>(SC_MINIMIZE), "Mi&nimize");
    menu->AppendSeparator();
  }
  menu->Append(static_cast<int>(SC_CLOSE), "&Close");
  return menu;
}

}  // namespace

Menu* GetSystemMenu(WindowHandle window, bool revert) {
  Window* w = WindowTree::FindCreated(window);
  if (!w || !WindowTree::IsTopLevel(*w) || !(w->Node().style & WS_SYSMENU)) return nullptr;
  WindowNode& node = w->Node();
  // revert rebuilds the menu from the current style and discards any changes made to it.
  if (!node.system_menu || revert) node.system_menu = UsualItems(node.style);
  return node.system_menu.get();
}

bool TrackSystemMenu(WindowHandle window, Point screen, bool fromKeyboard) {
  const WindowHandle top = GetTopLevel(window);
  Menu* menu = GetSystemMenu(top);
  const MenuTracker track = CurrentTracker();
  if (!menu || menu->Items().empty() || !track) return false;
  // A minimised window can only be restored; one that shows, minimised.
  const bool iconic = IsIconic(top);
  // This changes the window's own menu, not only the copy shown.
  menu->EnableItem(static_cast<int>(SC_MINIMIZE), !iconic);
  // The menu shown is a copy: the window may change its own, or go,
  // while it is open.
  const Menu shown = *menu;
  const int chosen = track(shown, screen, top, fromKeyboard);
  // Zero means nothing was chosen. The command is posted, so it arrives after the tracker returns.
  // From the keyboard, lParam is 0; otherwise it holds the screen point.
  if (chosen && IsWindow(top))
    PostMessage(top, WM_SYSCOMMAND, static_cast<WParam>(chosen), fromKeyboard ? 0 : MakePointParam(screen));
  return true;
}

void SetMenuTracker(MenuTracker replacement) {
  std::lock_guard lock(tracker_mutex);
  *tracker = std::move(replacement);
}

}  // namespace win
