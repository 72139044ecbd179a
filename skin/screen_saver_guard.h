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

// Where the timeouts live: by default the display's own (below); tests
// plug in a fake.
class DisplayTimeouts {
 public:
  virtual ~DisplayTimeouts() = default;
  virtual int Get(DisplayTimeout which) = 0;
  // Not written to the user's profile: the change lasts until set back.
  virtual void Set(DisplayTimeout which, int seconds) = 0;
};

// The display's timeouts through win::ScreenSaverInhibitor. The display
// can only switch its saver off and on, not tell or take a number: each
// timeout reads kSystemTimeout until set, and while any is 0 one
// inhibitor is held; any other value lets the system's own apply again.
class InhibitorTimeouts : public DisplayTimeouts {
 public:
  static constexpr int kSystemTimeout = -1;
  int Get(DisplayTimeout which) override;
  void Set(DisplayTimeout which, int seconds) override;
  // Whether this store holds an inhibitor now.
  bool Inhibiting() const { return inhibiting_; }

 private:
  std::array<int, 3> values_{kSystemTimeout, kSystemTimeout, kSystemTimeout};
  bool inhibiting_ = false;
};

// Null puts back the default: one process-wide InhibitorTimeouts.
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
