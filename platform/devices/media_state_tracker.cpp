/*
 * Remembers each device node's last media flag and reports only flips; a node first seen counts as
 * having held no disc, so a first sighting with a disc is an arrival.
 */
#include "platform/devices/media_state_tracker.h"

namespace devices {

void MediaStateTracker::Reset(const std::vector<DriveMediaState>& snapshot) {
  hasMedia_.clear();
  for (const DriveMediaState& state : snapshot) hasMedia_[state.deviceNode] = state.hasMedia;
}

MediaChange MediaStateTracker::Update(const DriveMediaState& state) {
  // A state without a node is neither recorded nor reported.
  if (state.deviceNode.empty()) return MediaChange::kNone;
  const auto entry = hasMedia_.try_emplace(state.deviceNode, false).first;
  const bool had = entry->second;
  entry->second = state.hasMedia;
  if (state.hasMedia && !had) return MediaChange::kArrival;
  if (!state.hasMedia && had) return MediaChange::kRemoval;
  return MediaChange::kNone;
}

}  // namespace devices
