#pragma once

#include <cstddef>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/dshow/base/clock_signal.h"
#include "platform/dshow/base/interfaces.h"

// The pending advises of a reference clock, ordered by due time: one-shot
// advises raise their event once, periodic ones their semaphore at every
// period. Holds no clock of its own: whoever drives it (the clock's advise
// thread, or a test) says what time it is.
//
// Thread-safe. Signals are raised under the scheduler's lock, so once
// Remove has returned the signal of that advise is never touched again.

class AdviseScheduler {
 public:
  static constexpr REFERENCE_TIME kNoAdvise = std::numeric_limits<REFERENCE_TIME>::max();

  // A cookie (never 0), or 0 when the signal is null, the time is not
  // positive or the period is not.
  DWORD AddOneShot(REFERENCE_TIME due, ClockSignal* signal);
  DWORD AddPeriodic(REFERENCE_TIME first, REFERENCE_TIME period, ClockSignal* signal);
  // False for an unknown cookie (already fired or removed).
  bool Remove(DWORD cookie);

  // Raises every advise due at `now` (due time <= now), drops the one-shot
  // ones and moves each periodic one to its first period after `now`: a
  // clock that jumps many periods ahead raises it once, not once per period.
  // Returns the next due time, or kNoAdvise.
  REFERENCE_TIME Advise(REFERENCE_TIME now);

  REFERENCE_TIME NextAdviseTime() const;  // kNoAdvise when none
  std::size_t PendingCount() const;

 private:
  struct Entry {
    DWORD cookie;
    REFERENCE_TIME due;
    REFERENCE_TIME period;  // 0 for one-shot
    ClockSignal* signal;
  };
  void Insert(const Entry& entry);  // keeps entries_ ordered by due time

  mutable std::mutex lock_;
  std::vector<Entry> entries_;
  DWORD lastCookie_ = 0;
};
