#pragma once

#include "platform/win/windows/window.h"

// The active top-level window of the calling thread: the one the user works
// in, whose focus window takes the keys. Activation moves by a click
// (WM_MOUSEACTIVATE decides), by SetActiveWindow, and away from a top-level
// window that is hidden or destroyed, to its owner. The window losing it
// gets WM_NCACTIVATE (FALSE) and WM_ACTIVATE (WA_INACTIVE, the new one);
// then the one getting it WM_NCACTIVATE (TRUE) and WM_ACTIVATE (WA_ACTIVE or
// WA_CLICKACTIVE, the old one), whose default handling gives it the focus
// unless the focus is in it already.

namespace win {

// Any window of a top-level: that top-level is activated. 0 deactivates.
// Returns the previously active window.
WindowHandle SetActiveWindow(WindowHandle window);
WindowHandle GetActiveWindow();
// The programs run one UI thread: its active window is the foreground.
WindowHandle GetForegroundWindow();
bool SetForegroundWindow(WindowHandle window);

// The layer's own calls.
namespace activation {
// A mouse button went down on `target` (hit-test code `code`, the mouse
// message `message`): asks WM_MOUSEACTIVATE and activates its top-level
// unless answered otherwise or WS_EX_NOACTIVATE. True when the click is to
// be eaten.
bool OnMousePress(WindowHandle target, LResult code, MessageId message);
// A top-level window was hidden: when active, activation goes to its owner.
void OnTopLevelHidden(WindowHandle window);
// The window is going.
void Forget(WindowHandle window);
}  // namespace activation

}  // namespace win
