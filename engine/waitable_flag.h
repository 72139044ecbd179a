#pragma once

#include <atomic>

// An int flag that one thread sets and another waits for without polling:
// every store wakes the threads waiting on it (C++20 atomic wait/notify),
// so no setter can forget to. Reads and stores are atomic and may come from
// any thread.
class WaitableFlag {
 public:
  constexpr explicit WaitableFlag(int value) : value_(value) {}
  WaitableFlag(const WaitableFlag&) = delete;
  WaitableFlag& operator=(const WaitableFlag&) = delete;

  WaitableFlag& operator=(int value) {
    value_.store(value);
    value_.notify_all();
    return *this;
  }
  int load() const { return value_.load(); }
  operator int() const { return value_.load(); }

  // Returns once the flag is non-zero; at once when it already is.
  void WaitUntilSet() const {
    for (int seen = value_.load(); seen == 0; seen = value_.load()) value_.wait(seen);
  }

 private:
  std::atomic<int> value_;
};
