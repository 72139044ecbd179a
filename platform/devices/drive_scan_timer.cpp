/*
 * Wraps a one-shot window timer whose own tick kills it and runs AutoLoadScan over the listed
 * drives, remembering the node it opened. armed_ records whether the timer is set, so the
 * destructor kills only a live timer.
 */
#include "platform/devices/drive_scan_timer.h"

#include "platform/devices/drive_matching.h"
#include "platform/devices/optical_drive_list.h"

namespace devices {

DriveScanTimer::DriveScanTimer(win::WindowHandle window, std::uintptr_t timerId)
    : window_(window), timerId_(timerId) {}

DriveScanTimer::~DriveScanTimer() {
  if (armed_) win::KillTimer(window_, timerId_);
}

bool DriveScanTimer::Arm(unsigned milliseconds) {
  armed_ = win::SetTimer(window_, timerId_, milliseconds);
  return armed_;
}

bool DriveScanTimer::OnTimer(std::uintptr_t timerId, const Loader& load) {
  if (timerId != timerId_) return false;
  win::KillTimer(window_, timerId_);
  // A tick made before the kill must not scan a second time.
  if (!armed_) return true;
  armed_ = false;
  // opened_ is replaced by each scan and stays empty when no drive loaded.
  opened_ = AutoLoadScan(ListOpticalDrives(), load);
  return true;
}

}  // namespace devices
