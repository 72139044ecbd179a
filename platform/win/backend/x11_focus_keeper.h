#pragma once

struct _XDisplay;

// Keeps the X input focus where it was while a window that must not take it
// (a drop-down list) is shown. Where no window manager runs, SDL gives every
// window it maps the focus, so that it hears of focus at all; a list that
// took it would leave the keyboard with nobody once it closes. Made before
// the window is shown; on going, gives the focus back to the window that
// had it if the shown window took it. The windows' thread only.

namespace win {

class X11FocusKeeper {
 public:
  X11FocusKeeper(_XDisplay* display, unsigned long shown);
  ~X11FocusKeeper();
  X11FocusKeeper(const X11FocusKeeper&) = delete;
  X11FocusKeeper& operator=(const X11FocusKeeper&) = delete;

 private:
  _XDisplay* display_;
  unsigned long shown_;
  unsigned long before_ = 0;
  int revert_ = 0;
};

}  // namespace win
