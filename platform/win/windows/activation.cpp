/*
 * Keeps one active top-level window per thread in a thread_local handle. Each change sends
 * WM_NCACTIVATE and WM_ACTIVATE first to the window losing activation, then to the one gaining it.
 * LiveActive clears the handle once its window is no longer found, so a destroyed window never
 * reads as active. The public calls map a window to its top-level one before activating. The
 * activation namespace lets a mouse press activate by WM_MOUSEACTIVATE's answer, passes activation
 * from a hidden window to its nearest visible owner, and lets Forget drop a window that is going.
 */
#include "platform/win/windows/activation.h"

#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_node.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

namespace win {
namespace {

thread_local WindowHandle active = 0;

WindowHandle LiveActive() {
  if (active && !WindowTree::FindCreated(active)) active = 0;
  return active;
}

WindowHandle Activate(WindowHandle window, WParam how) {
  const WindowHandle previous = LiveActive();
  // Re-activating the active window sends no messages.
  if (window == previous) return previous;
  // Set before any message goes out, so handlers already see the new active window.
  active = window;
  if (previous) {
    SendMessage(previous, WM_NCACTIVATE, 0, 0);
    // lParam names the window gaining activation, or 0 when none is.
    SendMessage(previous, WM_ACTIVATE, WA_INACTIVE, static_cast<LParam>(window));
  }
  // A handler above may have moved activation on already.
  if (window && active == window && WindowTree::FindCreated(window)) {
    SendMessage(window, WM_NCACTIVATE, 1, 0);
    // how is WA_ACTIVE or WA_CLICKACTIVE; lParam names the window that lost activation.
    SendMessage(window, WM_ACTIVATE, how, static_cast<LParam>(previous));
  } else if (!window && previous) {
    // Nothing active: the keys go nowhere.
    const WindowHandle focus = GetFocus();
    if (focus && GetTopLevel(focus) == previous) SetFocus(0);
  }
  return previous;
}

}  // namespace

WindowHandle SetActiveWindow(WindowHandle window) {
  // Zero deactivates whatever is active.
  if (!window) return Activate(0, WA_ACTIVE);
  if (!WindowTree::FindCreated(window)) return 0;
  return Activate(GetTopLevel(window), WA_ACTIVE);
}

WindowHandle GetActiveWindow() { return LiveActive(); }
WindowHandle GetForegroundWindow() { return LiveActive(); }

bool SetForegroundWindow(WindowHandle window) {
  if (!WindowTree::FindCreated(window)) return false;
  SetActiveWindow(window);
  // Handlers may move activation elsewhere, so success is checked afterwards.
  return GetActiveWindow() == GetTopLevel(window);
}

namespace activation {

bool OnMousePress(WindowHandle target, LResult code, MessageId message) {
  const WindowHandle top = GetTopLevel(target);
  if (!top || top == LiveActive()) return false;
  // The hit-test code and the mouse message are packed into lParam by MakeLong, each cut to 16
  // bits.
  const LResult answer = SendMessage(
      target, WM_MOUSEACTIVATE, static_cast<WParam>(top),
      static_cast<LParam>(MakeLong(static_cast<std::uint16_t>(code), static_cast<std::uint16_t>(message))));
  const bool activate = answer != MA_NOACTIVATE && answer != MA_NOACTIVATEANDEAT &&
                        !(GetWindowExStyle(top) & WS_EX_NOACTIVATE);
  if (activate && WindowTree::FindCreated(top)) Activate(top, WA_CLICKACTIVE);
  // True tells the caller to drop the press itself.
  return answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT;
}

void OnTopLevelHidden(WindowHandle window) {
  if (LiveActive() != window) return;
  WindowHandle owner = GetOwner(window);
  // An owner that is hidden or going cannot take it; its own owner may.
  while (owner) {
    Window* w = WindowTree::FindCreated(owner);
    if (w && !w->Node().destroying && IsWindowVisible(owner)) break;
    owner = GetOwner(owner);
  }
  // With no suitable owner this is Activate(0), which also clears focus left inside the hidden
  // window.
  Activate(owner, WA_ACTIVE);
}

void Forget(WindowHandle window) {
  if (active == window) active = 0;
}

}  // namespace activation
}  // namespace win
