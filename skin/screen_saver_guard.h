#pragma once

#include <array>
#include <memory>

// Keeps the screen saver and display power saving off while a conversion
// or rip runs. Guards nest: the first one saves the real settings and
// switches them off, the last one to go restores what it saved, so an
// inner guard can never "restore" the zeros of an outer one.

namespace skin {

// The three display timeouts, in seconds; 0 = off.
enum class DisplayTimeout { kLowPower = 0, kPowerOff = 1, kScreenSaver = 2 };

// Where the timeouts live. The window layer has no screen-saver control
// yet; the programs plug theirs in here, tests a fake.
class DisplayTimeouts {
 public:
  virtual ~DisplayTimeouts() = default;
  virtual int Get(DisplayTimeout which) = 0;
  // Not written to the user's profile: the change lasts until set back.
  virtual void Set(DisplayTimeout which, int seconds) = 0;
};

// Null puts back the default: timeouts held in memory only.
void SetDisplayTimeouts(std::shared_ptr<DisplayTimeouts> timeouts);
std::shared_ptr<DisplayTimeouts> GetDisplayTimeouts();

class CDisableScreenSave {
 public:
  CDisableScreenSave();
  ~CDisableScreenSave();
  CDisableScreenSave(const CDisableScreenSave&) = delete;
  CDisableScreenSave& operator=(const CDisableScreenSave&) = delete;
};

}  // namespace skin
