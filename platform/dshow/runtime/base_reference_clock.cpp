#include "platform/dshow/runtime/base_reference_clock.h"

#include <algorithm>
#include <chrono>

CBaseReferenceClock::CBaseReferenceClock(IUnknown* outer, HRESULT* hr, ReferenceClockSetup setup)
    : CUnknown(outer),
      scheduler_(setup.scheduler ? std::move(setup.scheduler) : std::make_shared<AdviseScheduler>()),
      milliseconds_(setup.milliseconds ? setup.milliseconds : &SystemMilliseconds()),
      useThread_(setup.adviseThread),
      lastTick_(milliseconds_->Now()),
      privateTime_(static_cast<REFERENCE_TIME>(lastTick_) * kUnitsPerMillisecond) {
  if (hr) *hr = S_OK;
}

CBaseReferenceClock::~CBaseReferenceClock() { StopAdviseThread(); }

HRESULT CBaseReferenceClock::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IReferenceClock::kIid) return GetInterface(static_cast<IReferenceClock*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

ULONG CBaseReferenceClock::NonDelegatingRelease() {
  // The advise thread calls the derived clock's GetPrivateTime: it has to end
  // before the derived part is destroyed. Whoever drops the last reference
  // is the only holder, so nobody can take a new one meanwhile.
  if (RefCount() == 1) StopAdviseThread();
  return CUnknown::NonDelegatingRelease();
}

REFERENCE_TIME CBaseReferenceClock::GetPrivateTime() {
  std::lock_guard guard(timeLock_);
  const DWORD now = milliseconds_->Now();
  privateTime_ += static_cast<REFERENCE_TIME>(MillisecondsBetween(lastTick_, now)) * kUnitsPerMillisecond;
  lastTick_ = now;
  return privateTime_;
}

HRESULT CBaseReferenceClock::GetTime(REFERENCE_TIME* time) {
  if (!time) return E_POINTER;
  const REFERENCE_TIME now = GetPrivateTime();
  std::lock_guard guard(timeLock_);
  if (now < lastTime_) {
    *time = lastTime_;
    return S_FALSE;
  }
  lastTime_ = now;
  *time = now;
  return S_OK;
}

HRESULT CBaseReferenceClock::AdviseTime(REFERENCE_TIME base, REFERENCE_TIME offset, HEVENT event, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!event || base < 0 || offset < 0 || base > AdviseScheduler::kNoAdvise - offset) return E_INVALIDARG;
  const DWORD added = scheduler_->AddOneShot(base + offset, ClockSignal::FromHandle(event));
  if (!added) return E_INVALIDARG;
  *cookie = added;
  StartAdviseThreadIfNeeded();
  WakeAdviseThread();
  return S_OK;
}

HRESULT CBaseReferenceClock::AdvisePeriodic(REFERENCE_TIME start, REFERENCE_TIME period, HEVENT semaphore,
                                            DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!semaphore) return E_INVALIDARG;
  const DWORD added = scheduler_->AddPeriodic(start, period, ClockSignal::FromHandle(semaphore));
  if (!added) return E_INVALIDARG;
  *cookie = added;
  StartAdviseThreadIfNeeded();
  WakeAdviseThread();
  return S_OK;
}

HRESULT CBaseReferenceClock::Unadvise(DWORD cookie) { return scheduler_->Remove(cookie) ? S_OK : S_FALSE; }

REFERENCE_TIME CBaseReferenceClock::RunDueAdvises() {
  REFERENCE_TIME now = 0;
  GetTime(&now);
  return scheduler_->Advise(now);
}

void CBaseReferenceClock::WakeAdviseThread() {
  ++wakeRequests_;
  {
    std::lock_guard guard(threadLock_);
    woken_ = true;
  }
  wake_.notify_one();
}

void CBaseReferenceClock::StartAdviseThreadIfNeeded() {
  if (!useThread_) return;
  std::lock_guard guard(threadLock_);
  if (thread_.joinable() || quit_) return;
  thread_ = std::thread([this] { AdviseThreadMain(); });
}

void CBaseReferenceClock::StopAdviseThread() {
  std::thread ending;
  {
    std::lock_guard guard(threadLock_);
    quit_ = true;
    ending = std::move(thread_);
  }
  wake_.notify_one();
  if (ending.joinable()) ending.join();
}

void CBaseReferenceClock::AdviseThreadMain() {
  // Rounded up to whole microseconds so a wait never ends just short of the
  // due time and spins; far advises are looked at again now and then rather
  // than waited for in one piece.
  constexpr REFERENCE_TIME kLongestWait = 10 * kUnitsPerSecond;
  for (;;) {
    REFERENCE_TIME now = 0;
    GetTime(&now);
    const REFERENCE_TIME next = scheduler_->Advise(now);
    // Asked before taking the thread's lock: a derived clock answers under
    // its own lock, and it wakes this thread while holding that lock.
    const bool none = next == AdviseScheduler::kNoAdvise;
    const REFERENCE_TIME real = none ? 0 : std::clamp<REFERENCE_TIME>(RealTimeFor(next - now), 0, kLongestWait);
    std::unique_lock guard(threadLock_);
    if (quit_) return;
    if (!woken_) {
      if (none) {
        wake_.wait(guard, [&] { return woken_ || quit_; });
      } else {
        wake_.wait_for(guard, std::chrono::microseconds((real + 9) / 10), [&] { return woken_ || quit_; });
      }
    }
    if (quit_) return;
    woken_ = false;
  }
}
