#include "platform/devices/media_arrival_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/devices/device_change.h"
#include "platform/devices/udev_drive_events.h"

namespace devices {

MediaArrivalWatcher::MediaArrivalWatcher(win::WindowHandle target) : target_(target) {}

MediaArrivalWatcher::~MediaArrivalWatcher() { Stop(); }

bool MediaArrivalWatcher::Start(std::shared_ptr<DriveEventSource> source) {
  if (thread_.joinable()) {
    if (watching_) return false;
    Stop();  // the last source failed; its thread has ended
  }
  if (!source) source = OpenUdevDriveEvents();
  if (!source || source->Descriptor() < 0) return false;
  // Taken here, not on the thread, so that every change made after Start
  // returns is told. What happened while nobody watched is in the drives'
  // states already: drop those changes, then take the states.
  MediaStateTracker tracker;
  try {
    source->ReadChanges();
    tracker.Reset(source->Snapshot());
  } catch (...) {
    return false;
  }
  stop_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (stop_ < 0) return false;
  watching_ = true;
  try {
    thread_ = std::thread(&MediaArrivalWatcher::Run, this, std::move(source), std::move(tracker));
  } catch (...) {
    watching_ = false;
    close(stop_);
    stop_ = -1;
    return false;
  }
  return true;
}

void MediaArrivalWatcher::Stop() {
  if (!thread_.joinable()) return;
  const std::uint64_t one = 1;
  (void)!write(stop_, &one, sizeof one);
  thread_.join();
  close(stop_);
  stop_ = -1;
  watching_ = false;
}

void MediaArrivalWatcher::Run(std::shared_ptr<DriveEventSource> source, MediaStateTracker tracker) {
  try {
    for (;;) {
      pollfd waits[2] = {{stop_, POLLIN, 0}, {source->Descriptor(), POLLIN, 0}};
      if (poll(waits, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (waits[0].revents != 0) break;
      // A source in error would wake us forever; give up on it.
      if (waits[1].revents & (POLLERR | POLLHUP | POLLNVAL)) break;
      if (!(waits[1].revents & POLLIN)) continue;
      for (const DriveMediaState& state : source->ReadChanges()) {
        switch (tracker.Update(state)) {
          case MediaChange::kArrival:
            PostMediaArrival(target_, state.deviceNode);
            break;
          case MediaChange::kRemoval:
            PostMediaRemoval(target_, state.deviceNode);
            break;
          case MediaChange::kNone:
            break;
        }
      }
    }
  } catch (...) {
    // Out of memory in the source or the tracker: stop watching rather than
    // end the program from a thread nobody looks at.
  }
  watching_ = false;
}

}  // namespace devices
