#pragma once

#include <functional>

#include "platform/win/drawing/geometry.h"
#include "platform/win/windows/menu.h"
#include "platform/win/windows/window.h"

// The system menu of a top-level window: the window's own commands, to
// which a program appends its own (an About item). A window with WS_SYSMENU
// has one, made on first use with the usual items: Minimize (SC_MINIMIZE)
// when the window has WS_MINIMIZEBOX, then Close (SC_CLOSE).
//
// It opens with a right-click on the window's caption: the release of the
// right button on a point that WM_NCHITTEST answers HTCAPTION (the default
// handling of WM_NCRBUTTONUP), which a caption-less window whose body drags
// it sends itself for a right-click on its body, as it does for the left
// button. And from the keyboard with Alt+Space (the default handling of
// WM_SYSKEYDOWN sends WM_SYSCOMMAND SC_KEYMENU to the top-level, whose
// default handling opens the menu at the window's top-left corner, its
// first item highlighted); a window manager that keeps Alt+Space for its
// own menu never lets the key through. The item chosen is posted to the
// window as WM_SYSCOMMAND with the item's id, so its handler runs once the
// menu has gone.
//
// Showing and tracking a menu is the dialog framework's: it installs the
// tracker (SetMenuTracker) when its first window is made. Without one the
// menu does not open. All calls on the thread that owns the window.

namespace win {

// The window's system menu, to read and to append to; null for a child
// window, a window without WS_SYSMENU or a handle not of this thread.
// `revert` puts the usual items back first. Valid until the window goes.
Menu* GetSystemMenu(WindowHandle window, bool revert = false);

// Opens the system menu of the window's top-level with its top-left corner
// at the screen point; returns once it has closed (the choice, if any, is
// posted). False when there is no menu to open or no tracker.
bool TrackSystemMenu(WindowHandle window, Point screen, bool fromKeyboard);

// Shows a menu at a screen point for the owner window and returns the id
// of the item chosen, 0 when none. Process-wide; an empty one removes it.
using MenuTracker = std::function<int(const Menu& menu, Point screen, WindowHandle owner, bool fromKeyboard)>;
void SetMenuTracker(MenuTracker tracker);

}  // namespace win
