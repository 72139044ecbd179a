#pragma once

#include <string>

// What Xlib does with a failed request while real windows are shown. Its
// default handler prints the error and ends the process; a request that a
// window manager made invalid (a window it reparented, one it destroyed)
// must not take the program down. While a reporter lives, each kind of
// failure (error code and request) is written to standard error once, the
// rest only counted, and the program goes on. A message sent to a window
// that closed meanwhile is no failure: the only such sends are SDL's wakes.
//
// Xlib calls the handler on whichever thread reads the error; the counts are
// atomics. One reporter at a time: the backend that opens the display owns
// it, and the handler that was there before comes back when it goes.

namespace win {

class X11ErrorReporter {
 public:
  X11ErrorReporter();
  ~X11ErrorReporter();
  X11ErrorReporter(const X11ErrorReporter&) = delete;
  X11ErrorReporter& operator=(const X11ErrorReporter&) = delete;

  // Failed requests seen since the process started.
  static int Count();
  // The text of the last report ("BadMatch (invalid parameter attributes)
  // from X_ConfigureWindow"); empty when there was none.
  static std::string Last();
};

}  // namespace win
