#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/devices/drive_event_source.h"

// Turns drive events into arrivals and removals. udev tells a drive's state
// many times over (every look a desktop's disk service takes at a drive is
// a change event), so only a change of state counts: a disc arrives when a
// drive that held none holds one. A drive first heard of holding a disc
// counts as an arrival. Used by the media watcher's thread only.

namespace devices {

enum class MediaChange { kNone, kArrival, kRemoval };

class MediaStateTracker {
 public:
  // The states known at the start; they announce nothing.
  void Reset(const std::vector<DriveMediaState>& snapshot);
  MediaChange Update(const DriveMediaState& state);

 private:
  std::map<std::string, bool> hasMedia_;
};

}  // namespace devices
