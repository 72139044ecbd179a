#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/win/windows/window.h"

// The one-shot timer after which a window opens the first drive holding a
// disc. Drives are scanned only when this timer's own tick arrives: the
// window's other timers pass through OnTimer without a scan, so a window
// with several timers scans its drives once, not on every tick.
//
// The window's thread. Typical use, in the window's WM_TIMER handler:
//
//   if (driveScan_.OnTimer(wParam, [&](const std::string& node) { return LoadDvdSource(node) == 1; }))
//     return 0;
//   ... the window's other timers ...

namespace devices {

class DriveScanTimer {
 public:
  DriveScanTimer(win::WindowHandle window, std::uintptr_t timerId);
  ~DriveScanTimer();
  DriveScanTimer(const DriveScanTimer&) = delete;
  DriveScanTimer& operator=(const DriveScanTimer&) = delete;

  // Sets the timer; false when the window is gone.
  bool Arm(unsigned milliseconds);
  bool Armed() const { return armed_; }

  using Loader = std::function<bool(const std::string& deviceNode)>;
  // For each timer message of the window. Another timer's id: false,
  // nothing done. This timer's id: the timer is killed and, the first time,
  // the drives (ListOpticalDrives) are scanned with AutoLoadScan; true.
  bool OnTimer(std::uintptr_t timerId, const Loader& load);

  // The node the scan opened; empty before the scan or when none opened.
  const std::string& Opened() const { return opened_; }

 private:
  const win::WindowHandle window_;
  const std::uintptr_t timerId_;
  bool armed_ = false;
  std::string opened_;
};

}  // namespace devices
