#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "platform/win/windows/window.h"

namespace win {

// The timers of one thread's windows. Not locked: the thread's message queue
// guards it.
class TimerSet {
 public:
  using Clock = std::chrono::steady_clock;
  struct DueTimer {
    WindowHandle window;
    std::uintptr_t id;
  };

  void Set(WindowHandle window, std::uintptr_t id, unsigned milliseconds, Clock::time_point now);
  bool Kill(WindowHandle window, std::uintptr_t id);
  void KillAllOf(WindowHandle window);
  void Clear() { timers_.clear(); }

  // The timer due longest ago at `now`, rescheduled one interval after
  // `reschedule_from`; none when no timer is due.
  std::optional<DueTimer> TakeDue(Clock::time_point now, Clock::time_point reschedule_from);
  std::optional<Clock::time_point> NextDue() const;

 private:
  struct Timer {
    std::chrono::milliseconds interval;
    Clock::time_point due;
  };
  std::map<std::pair<WindowHandle, std::uintptr_t>, Timer> timers_;
};

}  // namespace win
