#include "platform/dshow/base/clock_signal.h"

// The notify comes before the lock is let go: a waiter that wakes may end
// the signal's life at once (a one-shot advise's event on its stack), and
// the raising thread must not touch it after that.
void ClockEvent::Raise() {
  std::lock_guard guard(lock_);
  raised_ = true;
  changed_.notify_all();
}

void ClockEvent::Reset() {
  std::lock_guard guard(lock_);
  raised_ = false;
}

void ClockEvent::Wait() {
  std::unique_lock guard(lock_);
  changed_.wait(guard, [&] { return raised_; });
  raised_ = false;
}

bool ClockEvent::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock guard(lock_);
  if (!changed_.wait_for(guard, timeout, [&] { return raised_; })) return false;
  raised_ = false;
  return true;
}

bool ClockEvent::IsRaised() const {
  std::lock_guard guard(lock_);
  return raised_;
}

void ClockSemaphore::Raise() {
  std::lock_guard guard(lock_);
  ++count_;
  changed_.notify_one();
}

void ClockSemaphore::Wait() {
  std::unique_lock guard(lock_);
  changed_.wait(guard, [&] { return count_ > 0; });
  --count_;
}

bool ClockSemaphore::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock guard(lock_);
  if (!changed_.wait_for(guard, timeout, [&] { return count_ > 0; })) return false;
  --count_;
  return true;
}

long ClockSemaphore::Count() const {
  std::lock_guard guard(lock_);
  return count_;
}
