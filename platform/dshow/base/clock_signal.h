#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/dshow/base/interfaces.h"

// What a reference clock raises when an advise falls due. The HEVENT of
// IReferenceClock::AdviseTime and AdvisePeriodic is the address of one of
// these (ClockSignal::Handle). Raise may come from any thread (the clock's
// advise thread, or the waiter itself to cut a wait short on a stop or a
// flush). The owner keeps the signal alive until it has unadvised it: once
// Unadvise returns, the clock no longer touches it.

class ClockSignal {
 public:
  virtual ~ClockSignal() = default;
  virtual void Raise() = 0;

  HEVENT Handle() { return reinterpret_cast<HEVENT>(this); }
  static ClockSignal* FromHandle(HEVENT handle) { return reinterpret_cast<ClockSignal*>(handle); }
};

// One Raise lets one wait through and is then used up (auto-reset); raises
// while nobody waits do not add up.
class ClockEvent final : public ClockSignal {
 public:
  void Raise() override;
  void Reset();
  void Wait();
  // True when raised within the timeout.
  bool WaitFor(std::chrono::milliseconds timeout);
  bool IsRaised() const;

 private:
  mutable std::mutex lock_;
  std::condition_variable changed_;
  bool raised_ = false;
};

// Every Raise lets one wait through (periodic advises count their periods).
class ClockSemaphore final : public ClockSignal {
 public:
  void Raise() override;
  void Wait();
  bool WaitFor(std::chrono::milliseconds timeout);
  long Count() const;

 private:
  mutable std::mutex lock_;
  std::condition_variable changed_;
  long count_ = 0;
};
