#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// An event count: the one thing the threads of a feed wait on. A thread
// that waits for a condition made of several values (the count of a ring,
// a stop flag, a pause) reads the generation, tests its condition and then
// waits until the generation moves on. Whoever changes one of those values
// calls Notify after the change, so no wake-up falls between the test and
// the wait, and nobody wakes unless something happened.
//
// Any thread may notify or wait; Notify is cheap when nobody waits.

// A wait without a time limit.
inline constexpr std::chrono::milliseconds kWaitForever = std::chrono::milliseconds::max();

class WaitSignal {
 public:
  WaitSignal() = default;
  WaitSignal(const WaitSignal&) = delete;
  WaitSignal& operator=(const WaitSignal&) = delete;

  std::uint64_t Generation() const { return generation_.load(std::memory_order_acquire); }

  void Notify() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      generation_.fetch_add(1, std::memory_order_acq_rel);
    }
    changed_.notify_all();
  }

  // Returns once the generation differs from seen, or span has passed
  // (kWaitForever: only the former); true when it moved on.
  bool WaitChange(std::uint64_t seen, std::chrono::milliseconds span) const {
    std::unique_lock<std::mutex> hold(mutex_);
    const auto moved = [&] { return generation_.load(std::memory_order_acquire) != seen; };
    if (span == kWaitForever) {
      changed_.wait(hold, moved);
      return true;
    }
    if (span.count() <= 0) return moved();
    return changed_.wait_for(hold, span, moved);
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::atomic<std::uint64_t> generation_{0};
};

// How a feed's threads see time and wait on their signal: the system's
// steady clock, or a clock a test drives.
struct SignalWaits {
  std::function<std::chrono::steady_clock::time_point()> now;
  // Blocks until signal moves on from seen or span has passed on this clock
  // (kWaitForever: no limit). May return early; callers test again.
  std::function<void(const WaitSignal& signal, std::uint64_t seen, std::chrono::milliseconds span)> wait;

  static SignalWaits System() {
    SignalWaits waits;
    waits.now = [] { return std::chrono::steady_clock::now(); };
    waits.wait = [](const WaitSignal& signal, std::uint64_t seen, std::chrono::milliseconds span) {
      signal.WaitChange(seen, span);
    };
    return waits;
  }
};

// The span from now to deadline, at least 0 and at most what a wait takes.
inline std::chrono::milliseconds SpanUntil(std::chrono::steady_clock::time_point deadline,
                                           std::chrono::steady_clock::time_point now) {
  if (deadline == std::chrono::steady_clock::time_point::max()) return kWaitForever;
  if (deadline <= now) return std::chrono::milliseconds(0);
  // Rounded up, so that a wait never ends just short of its deadline.
  return std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
}
