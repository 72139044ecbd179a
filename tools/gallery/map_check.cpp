/*
 * Polls the X server on a separate connection until a window is viewable, running the caller's
 * pump before each poll. A silent error handler makes a vanished window count as not viewable, and
 * both the handler and the connection are undone before returning.
 */
#include "tools/gallery/map_check.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>

namespace gallery {

bool WaitUntilViewable(unsigned long xwindow, const std::function<void()>& pump) {
  if (!xwindow) return false;
  ::Display* x = XOpenDisplay(nullptr);
  if (!x) return false;
  // A window gone meanwhile is an error reply, not the end of the process.
  const XErrorHandler previous = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool viewable = false;
  while (!viewable && std::chrono::steady_clock::now() < give_up) {
    pump();
    XWindowAttributes attributes{};
    viewable = XGetWindowAttributes(x, xwindow, &attributes) && attributes.map_state == IsViewable;
    // A 10 ms pause against the 20 s bound allows about 2000 polls.
    if (!viewable) usleep(10000);
  }
  XSetErrorHandler(previous);
  XCloseDisplay(x);
  return viewable;
}

}  // namespace gallery
