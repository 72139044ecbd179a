/*
 * A test event source for the loop. Tests queue closures from any thread with AddEvent, and Poll
 * runs them on the polling thread. Wait blocks until an event is queued, Wake is called or the
 * timeout passes. The Wakes and Waits counters let tests see that the loop slept in the source and
 * was woken.
 */
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/win/backend/event_source.h"

// A display backend stand-in: its "events" are functions a test queues from
// any thread; Poll runs them on the loop's thread.
class FakeEventSource : public win::EventSource {
 public:
  void AddEvent(std::function<void()> event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    changed_.notify_all();
  }

  bool Poll() override {
    std::deque<std::function<void()>> events;
    {
      std::lock_guard lock(mutex_);
      // Swapping under the lock and running outside it lets an event call AddEvent without
      // deadlocking, and events added by it wait for the next Poll.
      events.swap(events_);
    }
    for (auto& event : events) event();
    return !events.empty();
  }

  void Wait(std::optional<std::chrono::milliseconds> timeout) override {
    std::unique_lock lock(mutex_);
    ++waits_;
    auto ready = [this] { return woken_ || !events_.empty(); };
    if (timeout)
      changed_.wait_for(lock, *timeout, ready);
    else
      changed_.wait(lock, ready);
    // Cleared here, so a Wake made before Wait began still ends one Wait, but only one.
    woken_ = false;
  }

  void Wake() override {
    std::lock_guard lock(mutex_);
    woken_ = true;
    ++wakes_;
    changed_.notify_all();
  }

  int Wakes() const { return wakes_.load(); }
  int Waits() const { return waits_.load(); }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> events_;
  bool woken_ = false;
  std::atomic<int> wakes_{0};
  std::atomic<int> waits_{0};
};
