/*
 * Keeps at most one timer per window and id in a map ordered by that pair, each with its interval
 * and next due time. TakeDue returns the earliest due timer and reschedules it instead of removing
 * it, so a timer repeats until killed; NextDue gives the deadline a loop may sleep to. Both scan
 * every timer.
 */
#include "platform/win/messages/timer_set.h"

#include <algorithm>

namespace win {

void TimerSet::Set(WindowHandle window, std::uintptr_t id, unsigned milliseconds,
                   Clock::time_point now) {
  // A request below kMinimumTimerInterval, zero included, is raised to it.
  std::chrono::milliseconds interval(std::max(milliseconds, kMinimumTimerInterval));
  timers_[{window, id}] = Timer{interval, now + interval};
}

bool TimerSet::Kill(WindowHandle window, std::uintptr_t id) {
  return timers_.erase({window, id}) > 0;
}

void TimerSet::KillAllOf(WindowHandle window) {
  // The pair ordering keeps all ids of one window together, starting at id 0, the smallest.
  auto first = timers_.lower_bound({window, 0});
  auto last = first;
  while (last != timers_.end() && last->first.first == window) ++last;
  timers_.erase(first, last);
}

std::optional<TimerSet::DueTimer> TimerSet::TakeDue(Clock::time_point now,
                                                    Clock::time_point reschedule_from) {
  auto earliest = timers_.end();
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->second.due <= now && (earliest == timers_.end() || it->second.due < earliest->second.due))
      earliest = it;
  }
  if (earliest == timers_.end()) return std::nullopt;
  // Example: interval 100, due at 1000, taken at 1050 with reschedule_from 1200 gives 1300, so
  // missed periods are not made up.
  earliest->second.due = reschedule_from + earliest->second.interval;
  return DueTimer{earliest->first.first, earliest->first.second};
}

std::optional<TimerSet::Clock::time_point> TimerSet::NextDue() const {
  std::optional<Clock::time_point> next;
  for (const auto& [key, timer] : timers_)
    if (!next || timer.due < *next) next = timer.due;
  return next;
}

}  // namespace win
