#include "platform/outside/tolmire/dvd_renderer_base.h"

#include <algorithm>

#include "platform/dshow/base/dvd_interfaces.h"

namespace tolmire {

CDvdRendererInputPin::CDvdRendererInputPin(CDvdRendererBase* renderer, std::wstring name)
    : CBaseInputPin(renderer, std::move(name)), renderer_(renderer) {}

HRESULT CDvdRendererInputPin::CheckMediaType(const CMediaType& mt) { return renderer_->CheckMediaType(mt); }

HRESULT CDvdRendererInputPin::SetMediaType(const CMediaType& mt) {
  HRESULT hr = CBaseInputPin::SetMediaType(mt);
  if (FAILED(hr)) return hr;
  return renderer_->SetMediaType(mt);
}

HRESULT CDvdRendererInputPin::Receive(IMediaSample* sample) {
  // A media type change in the sample is the stream's too.
  std::lock_guard streaming(renderer_->streamLock_);
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  return renderer_->Receive(sample);
}

// The navigator sends end of stream to drain the decoders (a still, the
// end of the disc); it is no end of the graph.
HRESULT CDvdRendererInputPin::EndOfStream() {
  std::lock_guard streaming(renderer_->streamLock_);
  if (!flushing_ && !filter_->IsStopped()) renderer_->OnEndOfStream();
  return S_OK;
}

HRESULT CDvdRendererInputPin::BeginFlush() {
  CBaseInputPin::BeginFlush();
  renderer_->Wake();
  return S_OK;
}

HRESULT CDvdRendererInputPin::EndFlush() {
  {
    // BeginFlush ended the waits: a sample still on its way leaves at once.
    std::lock_guard streaming(renderer_->streamLock_);
    renderer_->OnFlush();
  }
  return CBaseInputPin::EndFlush();
}

CDvdRendererBase::CDvdRendererBase(const CLSID& clsid, const wchar_t* pinName)
    : CBaseFilter(clsid), input_(this, pinName) {}

CDvdRendererBase::~CDvdRendererBase() = default;

HRESULT CDvdRendererBase::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IAMFilterMiscFlags::kIid) return GetInterface(static_cast<IAMFilterMiscFlags*>(this), ppv);
  return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* CDvdRendererBase::GetPin(int n) { return n == 0 ? &input_ : nullptr; }

void CDvdRendererBase::Wake() {
  {
    std::lock_guard guard(waitLock_);
    wake_.notify_all();
  }
  waiter_.Interrupt();
}

HRESULT CDvdRendererBase::Stop() {
  HRESULT hr;
  {
    std::lock_guard guard(waitLock_);
    hr = CBaseFilter::Stop();
    stepsLeft_ = 0;
    released_ = false;
    stepped_ = false;
  }
  // First out of the waits (paused, clock), then wait for the streaming
  // thread to leave: a sample in hand could otherwise be presented, or
  // kept, after the reset.
  Wake();
  std::lock_guard streaming(streamLock_);
  OnStopped();
  return hr;
}

HRESULT CDvdRendererBase::Pause() {
  HRESULT hr;
  {
    std::lock_guard guard(waitLock_);
    hr = CBaseFilter::Pause();
  }
  Wake();
  return hr;
}

HRESULT CDvdRendererBase::Run(REFERENCE_TIME start) {
  HRESULT hr;
  {
    std::lock_guard guard(waitLock_);
    hr = CBaseFilter::Run(start);
    stepsLeft_ = 0;
    released_ = false;
    stepped_ = false;
  }
  Wake();
  return hr;
}

void CDvdRendererBase::StepThroughPause(int frames, CDvdRendererBase* follower) {
  {
    std::lock_guard guard(waitLock_);
    stepsLeft_ = frames;
    ++stepNumber_;
    follower_ = follower;
  }
  Wake();
}

void CDvdRendererBase::CancelStep() {
  std::lock_guard guard(waitLock_);
  stepsLeft_ = 0;
}

void CDvdRendererBase::ReleaseThrough(REFERENCE_TIME time) {
  {
    std::lock_guard guard(waitLock_);
    if (state_ != State_Paused) return;
    if (released_ && time <= releasedThrough_) return;
    released_ = true;
    releasedThrough_ = time;
  }
  Wake();
}

bool CDvdRendererBase::SteppedThrough(REFERENCE_TIME* time) {
  std::lock_guard guard(waitLock_);
  *time = steppedThrough_;
  return stepped_;
}

HRESULT CDvdRendererBase::Receive(IMediaSample* sample) {
  HRESULT hr = OnReceive(sample);
  if (hr != S_OK) return SUCCEEDED(hr) ? S_OK : hr;
  for (;;) {
    std::uint64_t step = 0;
    switch (WaitWhilePaused(sample, step)) {
      case Hold::kGone:
        return input_.IsFlushing() ? S_FALSE : S_OK;
      case Hold::kReleased:
        return S_OK;
      case Hold::kStep: {
        // Shown before the step reports, so whoever waits for the event
        // finds the picture there.
        PresentStep(sample);
        REFERENCE_TIME start = 0, stop = 0;
        const bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
        bool done = false;
        CDvdRendererBase* follower = nullptr;
        {
          std::lock_guard guard(waitLock_);
          // A step given meanwhile (or a run, a stop) counts from its own
          // start: this sample was the old step's.
          if (step == stepNumber_ && stepsLeft_ > 0) done = --stepsLeft_ == 0;
          follower = follower_;
          if (timed && state_ == State_Paused) {
            stepped_ = true;
            steppedThrough_ = std::max(start, stop);
          }
        }
        if (follower && timed) follower->ReleaseThrough(std::max(start, stop));
        if (done) NotifyEvent(EC_STEP_COMPLETE, 0, 0);
        return S_OK;
      }
      case Hold::kOn:
        break;
    }
    if (WaitForTime(sample)) break;
    if (input_.IsFlushing() || IsStopped()) return S_OK;
    // A pause came during the wait: hold the sample again.
  }
  Present(sample);
  return S_OK;
}

CDvdRendererBase::Hold CDvdRendererBase::WaitWhilePaused(IMediaSample* sample, std::uint64_t& step) {
  REFERENCE_TIME start = 0, stop = 0;
  const bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
  const REFERENCE_TIME end = std::max(start, stop);
  std::unique_lock guard(waitLock_);
  auto released = [&] { return timed && released_ && end <= releasedThrough_; };
  auto free = [&] { return state_ != State_Paused || input_.IsFlushing() || stepsLeft_ > 0 || released(); };
  if (!free()) {
    // Out of the lock: a subclass draws, and Pause and Run take the lock.
    guard.unlock();
    OnHeld();
    guard.lock();
  }
  wake_.wait(guard, free);
  if (input_.IsFlushing() || state_ == State_Stopped) return Hold::kGone;
  if (state_ != State_Paused) return Hold::kOn;
  if (stepsLeft_ > 0) {
    step = stepNumber_;
    return Hold::kStep;
  }
  return Hold::kReleased;
}

bool CDvdRendererBase::WaitForTime(IMediaSample* sample) {
  REFERENCE_TIME start = 0, stop = 0;
  if (FAILED(sample->GetTime(&start, &stop))) return true;
  ComPtr<IReferenceClock> clock;
  REFERENCE_TIME base = 0;
  std::uint64_t generation;
  {
    std::lock_guard guard(waitLock_);
    generation = waiter_.Generation();
    if (state_ != State_Running || input_.IsFlushing()) return false;
    GetSyncSource(clock.Put());
    base = m_tStart;
  }
  if (!clock) return true;
  return waiter_.WaitUntil(clock.Get(), base + start, generation) == ClockWaiter::Result::kDue;
}

}  // namespace tolmire
