#pragma once

#include <chrono>

namespace win {

// Where a thread's timers read the time. The steady clock unless a test
// puts a clock of its own in (MessageQueue::SetClock) to make timers come
// due without waiting.
class TimerClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~TimerClock() = default;
  virtual time_point Now() const = 0;
};

}  // namespace win
