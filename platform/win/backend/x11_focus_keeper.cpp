/*
 * Records the X input focus before a window is shown and gives it back on destruction, but only
 * when that window took it.
 */
#include "platform/win/backend/x11_focus_keeper.h"

#include <X11/Xlib.h>

namespace win {

X11FocusKeeper::X11FocusKeeper(_XDisplay* display, unsigned long shown) : display_(display), shown_(shown) {
  if (display_ && shown_) {
    ::Window before = 0;
    XGetInputFocus(display_, &before, &revert_);
    before_ = before;
  }
}

X11FocusKeeper::~X11FocusKeeper() {
  if (!display_ || !shown_) return;
  ::Window now = 0;
  int revert = 0;
  XGetInputFocus(display_, &now, &revert);
  if (now != shown_ || before_ == shown_) return;
  // None and PointerRoot are always valid; a window only while viewable.
  if (before_ != None && before_ != PointerRoot) {
    XWindowAttributes attributes{};
    // Giving the focus to a window that is not viewable fails with BadMatch, so a window that is
    // gone or hidden gets nothing back.
    if (!XGetWindowAttributes(display_, before_, &attributes) || attributes.map_state != IsViewable) return;
  }
  XSetInputFocus(display_, before_, revert_, CurrentTime);
  XFlush(display_);
}

}  // namespace win
