#pragma once

#include <functional>

// Asks the X server of $DISPLAY whether a window shows, apart from the
// gallery's own code: Xlib's names clash with the window layer's.

namespace gallery {

// Runs `pump` until the X window is viewable; false when it is not after a
// generous bound, which keeps a broken display from hanging the caller.
bool WaitUntilViewable(unsigned long xwindow, const std::function<void()>& pump);

}  // namespace gallery
