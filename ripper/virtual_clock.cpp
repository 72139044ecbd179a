#include "ripper/virtual_clock.h"

namespace {

// How far a frame ahead of the clock lets it jump: the further the graph
// waits, the bigger the step, up to 70 ms.
REFERENCE_TIME StepFor(REFERENCE_TIME ahead) {
  struct Band {
    REFERENCE_TIME above;
    REFERENCE_TIME step;
  };
  static constexpr Band kBands[] = {
      {900'000, 700'000}, {800'000, 600'000}, {700'000, 500'000}, {600'000, 400'000},
      {500'000, 300'000}, {400'000, 200'000}, {300'000, 100'000}, {200'000, 50'000},
  };
  for (const Band& band : kBands)
    if (ahead > band.above) return band.step;
  return 0;
}

}  // namespace

CVirtualClock::CVirtualClock(ReferenceClockSetup setup) : CBaseReferenceClock(nullptr, nullptr, std::move(setup)) {
  lastTick_ = Milliseconds().Now();
  time_ = static_cast<REFERENCE_TIME>(lastTick_) * kUnitsPerMillisecond;
}

CVirtualClock::~CVirtualClock() { StopAdviseThread(); }

void CVirtualClock::AddRealTime(int factor) {
  const DWORD now = Milliseconds().Now();
  time_ += static_cast<REFERENCE_TIME>(MillisecondsBetween(lastTick_, now)) * kUnitsPerMillisecond * factor;
  lastTick_ = now;
}

REFERENCE_TIME CVirtualClock::GetPrivateTime() {
  std::lock_guard guard(lock_);
  switch (mode_) {
    case kRealTimeTimes8:
      AddRealTime(8);
      break;
    case kVirtual:
      if (waitingForFrame_ || farFrame_) {
        AddRealTime(1);
      } else {
        // Creeps: quickly for the first half millisecond after a frame,
        // then slowly, so a graph that only polls still gets somewhere.
        const REFERENCE_TIME step = addedSinceFrame_ < 5'000 ? 1'000 : 100;
        time_ += step;
        addedSinceFrame_ += step;
      }
      break;
    default:
      AddRealTime(1);
      break;
  }
  return time_;
}

void CVirtualClock::SetMode(int mode) {
  if (mode < kRealTime || mode > kVirtual) return;
  std::lock_guard guard(lock_);
  // Until the first frame arrives the graph is not waiting on the clock
  // yet: keep real time.
  if (mode_ != kVirtual && mode == kVirtual) waitingForFrame_ = true;
  mode_ = mode;
}

int CVirtualClock::Mode() const {
  std::lock_guard guard(lock_);
  return mode_;
}

void CVirtualClock::OnFrameTime(LONGLONG first, LONGLONG second) {
  std::lock_guard guard(lock_);
  if (mode_ != kVirtual) return;
  lastTick_ = Milliseconds().Now();
  farFrame_ = false;
  const REFERENCE_TIME ahead = first + second - time_;
  const REFERENCE_TIME step = StepFor(ahead);
  // A frame more than 0.1 s ahead means the clock fell far behind the
  // stream (a seek, a new title): real time until the next frame.
  if (ahead > 1'000'000) farFrame_ = true;
  time_ += step;
  if (step >= 50'000) time_ += 250'000;
  if (step > 5'000 && Scheduler().PendingCount() > 0) WakeAdviseThread();
  waitingForFrame_ = false;
  addedSinceFrame_ = 0;
}

void CVirtualClock::CatchUpToAdvise() {
  std::lock_guard guard(lock_);
  if (Scheduler().PendingCount() == 0) return;
  const REFERENCE_TIME next = Scheduler().NextAdviseTime();
  constexpr REFERENCE_TIME kReach = kUnitsPerSecond;
  if (next == 0 || next == AdviseScheduler::kNoAdvise || next > time_ + kReach || next < time_ - kReach) return;
  if (time_ < next) {
    time_ = next + 50'000;
    WakeAdviseThread();
  }
}

void CVirtualClock::SetAdviseSignal(WaitSignal* signal) {
  std::lock_guard guard(lock_);
  adviseSignal_ = signal;
}

void CVirtualClock::TellAdvised() {
  std::lock_guard guard(lock_);
  if (adviseSignal_) adviseSignal_->Notify();
}

HRESULT CVirtualClock::AdviseTime(REFERENCE_TIME base, REFERENCE_TIME offset, HEVENT event, DWORD* cookie) {
  const HRESULT hr = CBaseReferenceClock::AdviseTime(base, offset, event, cookie);
  if (SUCCEEDED(hr)) TellAdvised();
  return hr;
}

HRESULT CVirtualClock::AdvisePeriodic(REFERENCE_TIME start, REFERENCE_TIME period, HEVENT semaphore, DWORD* cookie) {
  const HRESULT hr = CBaseReferenceClock::AdvisePeriodic(start, period, semaphore, cookie);
  if (SUCCEEDED(hr)) TellAdvised();
  return hr;
}

REFERENCE_TIME CVirtualClock::PeekTime() const {
  std::lock_guard guard(lock_);
  return time_;
}

REFERENCE_TIME CVirtualClock::RealTimeFor(REFERENCE_TIME span) {
  std::lock_guard guard(lock_);
  return mode_ == kRealTimeTimes8 ? span / 8 : span;
}
