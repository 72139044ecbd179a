#pragma once

#include <atomic>

#include "engine/wait_signal.h"

// An int flag that one thread sets and another waits for without polling:
// every store wakes the threads waiting on it (C++20 atomic wait/notify),
// so no setter can forget to. A flag may also belong to a feed's
// WaitSignal: then every store notifies that signal too, and the threads
// that wait there for a condition the flag is part of see it change.
// Reads and stores are atomic and may come from any thread.
class WaitableFlag {
 public:
  constexpr explicit WaitableFlag(int value, WaitSignal* signal = nullptr) : value_(value), signal_(signal) {}
  WaitableFlag(const WaitableFlag&) = delete;
  WaitableFlag& operator=(const WaitableFlag&) = delete;

  WaitableFlag& operator=(int value) {
    store(value);
    return *this;
  }
  void store(int value) {
    value_.store(value);
    Changed();
  }
  int exchange(int value) {
    const int old = value_.exchange(value);
    Changed();
    return old;
  }
  int load() const { return value_.load(); }
  operator int() const { return value_.load(); }

  // Returns once the flag is non-zero; at once when it already is.
  void WaitUntilSet() const {
    for (int seen = value_.load(); seen == 0; seen = value_.load()) value_.wait(seen);
  }

 private:
  void Changed() {
    value_.notify_all();
    if (signal_) signal_->Notify();
  }

  std::atomic<int> value_;
  WaitSignal* const signal_;
};
