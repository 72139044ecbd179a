#include "platform/outside/tolmire/dvd_title_times.h"

#include <cmath>

namespace tolmire {

void DvdTitleTimes::Note(std::int64_t streamTime, int title, std::int64_t titleTime, double speed) {
  std::lock_guard guard(lock_);
  // A later note for an earlier stream time replaces what lay beyond it.
  while (!entries_.empty() && entries_.back().stream >= streamTime) entries_.pop_back();
  entries_.push_back({streamTime, title, titleTime, speed});
  // The renderer asks in order; a stream it never reaches must not grow this.
  while (entries_.size() > 4096) entries_.pop_front();
}

void DvdTitleTimes::Clear() {
  std::lock_guard guard(lock_);
  entries_.clear();
}

std::optional<DvdTitleTimes::Position> DvdTitleTimes::At(std::int64_t streamTime) {
  std::lock_guard guard(lock_);
  // Entries before the one that covers this time are done with.
  while (entries_.size() > 1 && entries_[1].stream <= streamTime) entries_.pop_front();
  if (entries_.empty() || entries_.front().stream > streamTime) return std::nullopt;
  const Entry& e = entries_.front();
  if (e.title <= 0) return std::nullopt;
  Position position;
  position.title = e.title;
  position.titleTime = e.titleTime + std::llround(double(streamTime - e.stream) * e.speed);
  return position;
}

}  // namespace tolmire
