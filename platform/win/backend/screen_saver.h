#pragma once

// Keeps the screen saver and display power saving off while a conversion or
// a rip runs. Inhibitors nest across the process: the first one switches
// the saver off, the last one to go switches it back on.

namespace win {

class ScreenSaverInhibitor {
 public:
  ScreenSaverInhibitor() { Begin(); }
  ~ScreenSaverInhibitor() { End(); }
  ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
  ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;

  // The same as a pair, for owners that cannot hold an object; every Begin
  // needs its End. An End without a Begin does nothing.
  static void Begin();
  static void End();
  // How many inhibitors are in force.
  static int Count();
};

}  // namespace win
