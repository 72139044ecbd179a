#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/com/unknown.h"
#include "platform/dshow/base/interfaces.h"
#include "platform/dshow/runtime/advise_scheduler.h"
#include "platform/dshow/runtime/millisecond_counter.h"

// The base of our reference clocks: a time that never runs backwards, the
// advises (AdviseTime, AdvisePeriodic, Unadvise) kept in an AdviseScheduler,
// and the advise thread that raises them when the clock reaches their time.
// A derived clock supplies its time through GetPrivateTime; the default
// counts the millisecond counter.
//
// Threads: every method may be called from any thread. The advise thread
// starts with the first advise and ends before the clock goes; it calls
// GetPrivateTime and RealTimeFor, so a derived clock holding its own lock
// calls no more of this base than WakeAdviseThread and the scheduler (they
// take only leaf locks).
//
// Waits of the advise thread: until the next advise at this clock's speed
// (RealTimeFor), or until woken. A clock that jumps ahead by itself wakes
// the thread so that what fell due is raised at once.

struct ReferenceClockSetup {
  // Shared with whoever wants to watch it; null: the clock's own.
  std::shared_ptr<AdviseScheduler> scheduler;
  // The counter of the default private time; null: the system's.
  MillisecondCounter* milliseconds = nullptr;
  // False: no advise thread; the owner calls RunDueAdvises itself (tests).
  bool adviseThread = true;
};

class CBaseReferenceClock : public CUnknown, public IReferenceClock {
 public:
  CBaseReferenceClock(IUnknown* outer, HRESULT* hr, ReferenceClockSetup setup = {});
  ~CBaseReferenceClock() override;

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  ULONG NonDelegatingRelease() override;

  // S_FALSE when the private time went back: the last time is given again.
  HRESULT GetTime(REFERENCE_TIME* time) override;
  // E_POINTER for no cookie; E_INVALIDARG for no signal, a time that is not
  // positive or a period that is not.
  HRESULT AdviseTime(REFERENCE_TIME base, REFERENCE_TIME offset, HEVENT event, DWORD* cookie) override;
  HRESULT AdvisePeriodic(REFERENCE_TIME start, REFERENCE_TIME period, HEVENT semaphore, DWORD* cookie) override;
  // S_FALSE when the cookie is not (or no longer) pending.
  HRESULT Unadvise(DWORD cookie) override;

  // The clock's time as a derived clock keeps it.
  virtual REFERENCE_TIME GetPrivateTime();

  AdviseScheduler& Scheduler() { return *scheduler_; }
  // Raises what is due at the clock's current time; the next due time.
  REFERENCE_TIME RunDueAdvises();
  // Makes the advise thread look at the clock again now. Only signals:
  // safe under a derived clock's lock.
  void WakeAdviseThread();
  // How often the thread was woken (or would have been, without a thread).
  std::uint64_t WakeRequests() const { return wakeRequests_.load(); }

 protected:
  // Ends the advise thread; a derived clock calls it first in its destructor,
  // before its own members go.
  void StopAdviseThread();
  // How long, in real 100 ns units, this clock takes to advance by `span`.
  virtual REFERENCE_TIME RealTimeFor(REFERENCE_TIME span) { return span; }
  MillisecondCounter& Milliseconds() { return *milliseconds_; }

 private:
  void StartAdviseThreadIfNeeded();
  void AdviseThreadMain();

  std::shared_ptr<AdviseScheduler> scheduler_;
  MillisecondCounter* milliseconds_;
  const bool useThread_;

  std::mutex timeLock_;
  REFERENCE_TIME lastTime_ = 0;       // what GetTime last gave
  DWORD lastTick_;                    // default private time
  REFERENCE_TIME privateTime_;

  std::mutex threadLock_;
  std::condition_variable wake_;
  bool woken_ = false;
  bool quit_ = false;
  std::thread thread_;
  std::atomic<std::uint64_t> wakeRequests_{0};
};
