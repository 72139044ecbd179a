#pragma once

#include <memory>
#include <string>

// Switching the computer off after the queue, through the system's login
// manager (logind, over the system D-Bus). The request is always the clean
// one: sessions and services are shut down in order, inhibitors are
// honoured, and nothing is forced. Whether it may be made at all is asked
// first; a refusal or any failure leaves the machine running and is told in
// the answer's text.
//
// The power manager in use is a process-wide seam: the program keeps the
// logind one, tests put a fake in. Set and used on the UI thread.

namespace win {

struct PowerOffAnswer {
  bool requested = false;  // the system took the request
  std::string message;     // why not, when not
};

class PowerManager {
 public:
  virtual ~PowerManager() = default;
  virtual PowerOffAnswer PowerOff() = 0;
};

// logind's PowerOff over the system bus, after CanPowerOff said "yes" or
// "challenge". Calls time out after a few seconds.
std::unique_ptr<PowerManager> MakeLogindPowerManager();

// The manager PowerOffComputer uses: logind unless a test set another.
// Null restores logind.
void SetPowerManager(std::shared_ptr<PowerManager> manager);
PowerManager& CurrentPowerManager();

}  // namespace win
