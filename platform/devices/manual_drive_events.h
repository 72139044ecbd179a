#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/devices/drive_event_source.h"

// A drive event source driven by hand, for machines without a drive: tests
// and headless runs insert and eject discs by device node, and the media
// watcher hears of them as it would from udev.
//
// Insert, Eject and SetDrives: any thread. The DriveEventSource calls: the
// watcher's thread.

namespace devices {

class ManualDriveEvents : public DriveEventSource {
 public:
  ManualDriveEvents();
  ~ManualDriveEvents() override;
  ManualDriveEvents(const ManualDriveEvents&) = delete;
  ManualDriveEvents& operator=(const ManualDriveEvents&) = delete;

  // The drives as they are before any Insert or Eject; a watcher that
  // starts finds them as the calls since have left them.
  void SetDrives(std::vector<DriveMediaState> drives);
  void Insert(const std::string& deviceNode);
  void Eject(const std::string& deviceNode);

  int Descriptor() const override { return signal_; }
  std::vector<DriveMediaState> Snapshot() override;
  std::vector<DriveMediaState> ReadChanges() override;

 private:
  void Push(DriveMediaState state);

  int signal_ = -1;  // an eventfd, readable while changes wait
  std::mutex mutex_;
  std::vector<DriveMediaState> drives_;  // the state now
  std::vector<DriveMediaState> changes_;
};

}  // namespace devices
