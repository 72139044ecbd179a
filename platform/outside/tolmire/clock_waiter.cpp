#include "platform/outside/tolmire/clock_waiter.h"

#include <algorithm>

#include "platform/com/reference_time.h"

namespace tolmire {

void ClockWaiter::Interrupt() {
  ++generation_;
  event_.Raise();
}

ClockWaiter::Result ClockWaiter::WaitUntil(IReferenceClock* clock, REFERENCE_TIME due, std::uint64_t generation) {
  // A raise left from an interrupt nobody waited for is stale; one after
  // this reset belongs to this wait (and changes the generation).
  event_.Reset();
  if (generation_ != generation) return Result::kInterrupted;
  if (!clock) return Result::kDue;
  DWORD cookie = 0;
  if (FAILED(clock->AdviseTime(due, 0, event_.Handle(), &cookie))) return Poll(clock, due, generation);
  // The clock raises the event when due comes; an interrupt raises it too.
  event_.Wait();
  clock->Unadvise(cookie);
  return generation_ == generation ? Result::kDue : Result::kInterrupted;
}

ClockWaiter::Result ClockWaiter::Poll(IReferenceClock* clock, REFERENCE_TIME due, std::uint64_t generation) {
  for (;;) {
    if (generation_ != generation) return Result::kInterrupted;
    REFERENCE_TIME now = 0;
    if (FAILED(clock->GetTime(&now)) || now >= due) return Result::kDue;
    const REFERENCE_TIME left = due - now;
    event_.WaitFor(std::chrono::milliseconds(std::clamp<REFERENCE_TIME>(left / kUnitsPerMillisecond, 1, 10)));
  }
}

}  // namespace tolmire
