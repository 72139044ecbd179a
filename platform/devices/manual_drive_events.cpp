/*
 * Keeps a hand-set list of drive media states and a queue of changes, both behind one mutex.
 * Insert and Eject update the list, queue the change and bump an eventfd so that a poller wakes.
 * Snapshot copies the list, and ReadChanges clears the signal and then takes the whole queue.
 */
#include "platform/devices/manual_drive_events.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace devices {

// Non-blocking, so the read in ReadChanges returns at once when nothing was signalled; if eventfd
// fails, signal_ stays negative and each use below checks for that.
ManualDriveEvents::ManualDriveEvents() : signal_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

ManualDriveEvents::~ManualDriveEvents() {
  if (signal_ >= 0) close(signal_);
}

void ManualDriveEvents::SetDrives(std::vector<DriveMediaState> drives) {
  std::lock_guard lock(mutex_);
  drives_ = std::move(drives);
}

void ManualDriveEvents::Insert(const std::string& deviceNode) { Push(DriveMediaState{deviceNode, true}); }

void ManualDriveEvents::Eject(const std::string& deviceNode) { Push(DriveMediaState{deviceNode, false}); }

void ManualDriveEvents::Push(DriveMediaState state) {
  {
    std::lock_guard lock(mutex_);
    // An unknown node is appended and a known one takes the new flag; the change is queued either
    // way, so two Inserts of one node queue two changes.
    auto known = std::find_if(drives_.begin(), drives_.end(),
                              [&](const DriveMediaState& drive) { return drive.deviceNode == state.deviceNode; });
    if (known == drives_.end()) {
      drives_.push_back(state);
    } else {
      known->hasMedia = state.hasMedia;
    }
    changes_.push_back(std::move(state));
  }
  const std::uint64_t one = 1;
  // Written after the lock is released; the eventfd adds 1 to its counter, so several pushes
  // before one read still leave a single readable signal.
  if (signal_ >= 0) (void)!write(signal_, &one, sizeof one);
}

std::vector<DriveMediaState> ManualDriveEvents::Snapshot() {
  std::lock_guard lock(mutex_);
  return drives_;
}

std::vector<DriveMediaState> ManualDriveEvents::ReadChanges() {
  // Clear the signal first: a change pushed after the swap below signals
  // again, so none is left unannounced.
  std::uint64_t count = 0;
  if (signal_ >= 0) (void)!read(signal_, &count, sizeof count);
  std::lock_guard lock(mutex_);
  std::vector<DriveMediaState> changes;
  changes.swap(changes_);
  return changes;
}

}  // namespace devices
