#pragma once

#include <atomic>
#include <cstdint>

#include "platform/dshow/base/clock_signal.h"
#include "platform/dshow/base/interfaces.h"

namespace tolmire {

// Waits on a reference clock for a time to come, through the clock's advise
// scheduler (AdviseTime with an event), so that a clock whose time moves by
// itself (real time, eight times, the ripper's virtual clock) releases the
// wait when it gets there. A clock without advises is polled instead.
// One streaming thread waits; any thread may interrupt.
class ClockWaiter {
 public:
  enum class Result { kDue, kInterrupted };

  // Taken before checking what would make a wait pointless (a stop, a
  // flush); an Interrupt after it ends the wait that passes it.
  std::uint64_t Generation() const { return generation_.load(); }
  Result WaitUntil(IReferenceClock* clock, REFERENCE_TIME due, std::uint64_t generation);
  // Ends the wait in progress (and any started with an older generation).
  void Interrupt();

 private:
  Result Poll(IReferenceClock* clock, REFERENCE_TIME due, std::uint64_t generation);

  ClockEvent event_;
  std::atomic<std::uint64_t> generation_{0};
};

}  // namespace tolmire
