#pragma once

#include <string>

struct _XDisplay;

// The names window managers, task bars, pagers and window tools show and
// search for: the title (WM_NAME for ICCCM readers, _NET_WM_NAME in UTF-8 for
// EWMH ones, and the icon names alike) and the class (WM_CLASS: the program's
// instance and class name). Called on the thread that owns the windows.

namespace win {

// An empty title names the window after the program.
void SetX11WindowTitle(_XDisplay* display, unsigned long window, const std::string& utf8);

// Instance: the executable's name; class: the same with a capital first
// letter, as X programs name their class.
void SetX11WindowClass(_XDisplay* display, unsigned long window);

}  // namespace win
