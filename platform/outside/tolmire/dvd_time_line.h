#pragma once

#include <cstdint>
#include <optional>

#include "platform/com/reference_time.h"

namespace tolmire {

// Turns the 90 kHz time stamps of the disc into the graph's stream time
// (100 ns), so that the stream time runs on without a break or a step back
// across cells, VOB files and time-stamp discontinuities. Each VOBU's NAV
// packet gives the first and last time stamp of its pictures: when a VOBU
// does not start where the last one ended, a new segment starts where the
// last one's stream time ended. After a jump (Restart) the next segment
// starts no earlier than asked. Scans compress the content time by their
// speed. The navigator's thread owns it.
class DvdTimeLine {
 public:
  // The first stream time handed out: above 0, which the ripper reads as "no time".
  static constexpr std::int64_t kFirstStreamTime = kUnitsPerMillisecond;

  // A VOBU's presentation range; true when it began a new segment. A new
  // segment starts no earlier than `floor` (the clock's stream time now,
  // with a little room: after a still the clock has run on).
  bool OnVobu(std::uint32_t startPts, std::uint32_t endPts, std::int64_t floor = 0);
  // After a jump: the next VOBU begins a segment at `at` (what was queued
  // and never handed on is gone, so the caller says where to go on).
  void Restart(std::int64_t at);
  // Content time per stream time from the next segment on (1 normal play).
  void SetSpeed(double speed);
  double Speed() const { return speed_; }

  // The stream time of a time stamp of the current segment; none before
  // the first VOBU.
  std::optional<std::int64_t> ToStream(std::uint64_t pts) const;
  // Where the last VOBU ended, in stream time.
  std::int64_t End() const { return end_; }

 private:
  static std::int64_t Delta(std::uint64_t pts, std::uint64_t base);

  bool anchored_ = false;
  bool restart_ = false;
  std::int64_t restartAt_ = 0;
  std::uint64_t ptsBase_ = 0;
  std::int64_t streamBase_ = kFirstStreamTime;
  std::uint32_t lastEndPts_ = 0;
  std::int64_t end_ = kFirstStreamTime;
  double speed_ = 1.0;
  double segmentSpeed_ = 1.0;
};

}  // namespace tolmire
