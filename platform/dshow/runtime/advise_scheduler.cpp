/*
 * Keeps pending advises in entries_, sorted by due time, with every method working under lock_.
 * The add methods give each advise a nonzero cookie and insert it in order. Advise raises the due
 * prefix, drops it, and reinserts periodic entries at their next period. The front entry's time is
 * the next due time.
 */
#include "platform/dshow/runtime/advise_scheduler.h"

#include <algorithm>

// upper_bound puts the new entry after any with the same due time.
void AdviseScheduler::Insert(const Entry& entry) {
  // Equal times keep the order they were added in.
  auto at = std::upper_bound(entries_.begin(), entries_.end(), entry.due,
                             [](REFERENCE_TIME due, const Entry& e) { return due < e.due; });
  entries_.insert(at, entry);
}

DWORD AdviseScheduler::AddOneShot(REFERENCE_TIME due, ClockSignal* signal) {
  if (!signal || due <= 0) return 0;
  std::lock_guard guard(lock_);
  // Past the DWORD maximum the cookie wraps to 1, so 0 stays the failure value.
  if (++lastCookie_ == 0) ++lastCookie_;
  Insert({lastCookie_, due, 0, signal});
  return lastCookie_;
}

DWORD AdviseScheduler::AddPeriodic(REFERENCE_TIME first, REFERENCE_TIME period, ClockSignal* signal) {
  if (!signal || first <= 0 || period <= 0) return 0;
  std::lock_guard guard(lock_);
  if (++lastCookie_ == 0) ++lastCookie_;
  Insert({lastCookie_, first, period, signal});
  return lastCookie_;
}

bool AdviseScheduler::Remove(DWORD cookie) {
  std::lock_guard guard(lock_);
  // Remove searches for the cookie linearly.
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.cookie == cookie; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

REFERENCE_TIME AdviseScheduler::Advise(REFERENCE_TIME now) {
  std::lock_guard guard(lock_);
  std::vector<Entry> again;
  auto due = entries_.begin();
  while (due != entries_.end() && due->due <= now) ++due;
  for (auto it = entries_.begin(); it != due; ++it) {
    it->signal->Raise();
    if (it->period > 0) {
      Entry next = *it;
      // The first period strictly after now, without stepping through the
      // periods one by one.
      const REFERENCE_TIME missed = (now - next.due) / next.period + 1;
      // A periodic entry whose next time would pass kNoAdvise is dropped.
      if (next.due > kNoAdvise - missed * next.period) continue;  // would overflow: ends
      next.due += missed * next.period;
      again.push_back(next);
    }
  }
  // The raised prefix is erased first; the rescheduled entries then go back in by Insert, so the
  // order holds.
  entries_.erase(entries_.begin(), due);
  for (const Entry& e : again) Insert(e);
  return entries_.empty() ? kNoAdvise : entries_.front().due;
}

REFERENCE_TIME AdviseScheduler::NextAdviseTime() const {
  std::lock_guard guard(lock_);
  return entries_.empty() ? kNoAdvise : entries_.front().due;
}

std::size_t AdviseScheduler::PendingCount() const {
  std::lock_guard guard(lock_);
  return entries_.size();
}
