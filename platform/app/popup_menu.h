#pragma once

#include "platform/app/wnd.h"
#include "platform/win/windows/menu.h"

// Popup menus: items with a command id and text, separators, check marks,
// disabled items and submenus. TrackPopupMenu shows the menu at a screen
// point and runs a nested loop until the user picks an item (its id) or
// cancels (0: a click outside, Escape). Mouse: hovering an item highlights
// it and opens its submenu; a click on an enabled item picks it. Keys:
// Up/Down move, Home/End go to the first and last item, Right opens a
// submenu, Left and Escape close one level, Enter picks, and the key an
// item marks ("&About": A) picks it. The menu's popups are owned by the
// owner's top-level window. Without TPM_RETURNCMD the pick is posted to the owner as
// WM_COMMAND and the answer is nonzero when something was picked.
// Stable API.

namespace app {

// The menu's items are the window layer's (platform/win/windows/menu.h).
using win::Menu;
using win::MF_CHECKED;
using win::MF_DISABLED;
using win::MF_GRAYED;
using win::MF_POPUP;
using win::MF_SEPARATOR;
using win::MF_STRING;

inline constexpr unsigned TPM_LEFTALIGN = 0x0;
inline constexpr unsigned TPM_RIGHTBUTTON = 0x2;
inline constexpr unsigned TPM_RETURNCMD = 0x100;
// Opened from the keyboard: the first item starts highlighted.
inline constexpr unsigned TPM_FIRSTITEMHOT = 0x10000;

inline constexpr const char* kMenuClass = "AppMenu";

int TrackPopupMenu(const Menu& menu, unsigned flags, win::Point screen, WindowHandle owner);

}  // namespace app
