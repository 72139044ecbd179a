#pragma once

#include <functional>
#include <string>

#include <X11/Xlib.h>

// Finding a program's windows on an X server by their names. Include this
// after other headers: Xlib's macros (None, Status, Bool) clash with names
// elsewhere.

// The window's name (WM_NAME), empty when it has none.
std::string XWindowName(::Display* x, ::Window window);

// The first viewable window below `under` (depth first) whose name the
// predicate accepts; 0 when there is none.
::Window FindViewableWindow(::Display* x, ::Window under, const std::function<bool(const std::string&)>& nameMatches);
