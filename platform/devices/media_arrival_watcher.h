#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "platform/devices/drive_event_source.h"
#include "platform/devices/media_state_tracker.h"
#include "platform/win/windows/window.h"

// Watches the optical drives on a thread of its own and tells one window of
// each disc that arrives or leaves, by posting WM_DEVICECHANGE
// (device_change.h): the window handles it on its own thread like any
// other message. Drives that already hold a disc when Start is called
// announce nothing, nor do changes made while it was not watching; every
// change after Start returns is told.
//
// Start and Stop belong to the thread that owns the watcher (the window's).
// Stop wakes the watching thread and joins it: once Stop (or the
// destructor) returns, no thread is left and nothing more is posted.
// Nothing on the watching thread throws; a source that fails ends the
// watching quietly.

namespace devices {

class MediaArrivalWatcher {
 public:
  explicit MediaArrivalWatcher(win::WindowHandle target);
  ~MediaArrivalWatcher();
  MediaArrivalWatcher(const MediaArrivalWatcher&) = delete;
  MediaArrivalWatcher& operator=(const MediaArrivalWatcher&) = delete;

  // Starts watching `source`; null watches udev (OpenUdevDriveEvents).
  // False when already watching or when the source cannot be opened
  // (a machine without udev's monitor simply has no arrivals). After a
  // source failed, Start may be called again.
  bool Start(std::shared_ptr<DriveEventSource> source = nullptr);
  // Ends the watching; nothing when not watching.
  void Stop();
  // True from a successful Start until Stop, or until the source failed.
  bool Watching() const { return watching_.load(); }

 private:
  void Run(std::shared_ptr<DriveEventSource> source, MediaStateTracker tracker);

  const win::WindowHandle target_;
  int stop_ = -1;  // an eventfd the watching thread sleeps on beside the source
  std::thread thread_;
  std::atomic<bool> watching_{false};
};

}  // namespace devices
