/*
 * Holds and times samples on the upstream streaming thread. The input pin's Receive calls Render,
 * which waits on one condition variable while paused. While running, with a clock and a timed
 * sample, it also waits until the sample's stream time. State changes, flushes and Wake all notify
 * that variable, so a waiting Render rechecks at once. End of stream is recorded by the pin and
 * becomes a single EC_COMPLETE once the filter runs. The last rendered start time feeds the
 * seeking object's current position.
 */
#include "platform/dshow/base/renderer_base.h"

#include <algorithm>
#include <chrono>

CRendererInputPin::CRendererInputPin(CBaseRenderer* renderer, std::wstring name)
    : CBaseInputPin(renderer, std::move(name)), renderer_(renderer) {}

HRESULT CRendererInputPin::CheckMediaType(const CMediaType& mt) { return renderer_->CheckMediaType(mt); }

// mt_ holds the media type just agreed for this connection.
HRESULT CRendererInputPin::CompleteConnect(IPin*) { return renderer_->SetMediaType(mt_); }

HRESULT CRendererInputPin::BreakConnect() { return CBaseInputPin::BreakConnect(); }

HRESULT CRendererInputPin::Receive(IMediaSample* sample) {
  HRESULT hr = CBaseInputPin::Receive(sample);
  // Only S_OK from the base checks goes on to rendering; any other result returns unchanged.
  if (hr != S_OK) return hr;
  return renderer_->Render(sample);
}

HRESULT CRendererInputPin::EndOfStream() {
  // End of stream arriving during a flush or while stopped is dropped.
  if (flushing_ || filter_->IsStopped()) return S_OK;
  renderer_->EndOfStreamReceived();
  return S_OK;
}

HRESULT CRendererInputPin::BeginFlush() {
  CBaseInputPin::BeginFlush();
  // The flushing flag is set first, then the sink lets go and Render is woken, so a held sample
  // sees IsFlushing and returns S_FALSE.
  renderer_->ResetEndOfStream();
  renderer_->OnReleaseStreaming();
  renderer_->Wake();
  return S_OK;
}

HRESULT CRendererInputPin::EndFlush() {
  renderer_->ResetEndOfStream();
  // Position queries go upstream until a new timed sample renders.
  renderer_->haveSample_ = false;
  return CBaseInputPin::EndFlush();
}

CBaseRenderer::CBaseRenderer(const CLSID& clsid, IUnknown* outer, HRESULT* hr)
    : CBaseFilter(clsid, outer),
      input_(this, L"In"),
      seeking_(GetOwner(), [this] { return ComPtr<IPin>(input_.GetConnected()); }) {
  // The current position is the segment start plus the last rendered start, but only after a timed
  // sample has rendered since the last stop or flush.
  seeking_.SetCurrentPositionSource([this](LONGLONG* current) {
    if (!haveSample_) return false;
    *current = input_.SegmentStart() + lastStart_;
    return true;
  });
  if (hr) *hr = S_OK;
}

CBaseRenderer::~CBaseRenderer() = default;

HRESULT CBaseRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IAMFilterMiscFlags::kIid) return GetInterface(static_cast<IAMFilterMiscFlags*>(this), ppv);
  if (riid == IMediaSeeking::kIid) return GetInterface(static_cast<IMediaSeeking*>(&seeking_), ppv);
  return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* CBaseRenderer::GetPin(int n) { return n == 0 ? &input_ : nullptr; }

void CBaseRenderer::Wake() {
  std::lock_guard lock(waitLock_);
  wake_.notify_all();
}

HRESULT CBaseRenderer::Stop() {
  HRESULT hr;
  {
    // The state changes under waitLock_, so a Render between its check and its wait cannot miss
    // the notify.
    std::lock_guard lock(waitLock_);
    hr = CBaseFilter::Stop();
  }
  // The sink is released and Render woken after the state is Stopped, so the waiting Render
  // returns VFW_E_WRONG_STATE.
  OnReleaseStreaming();
  Wake();
  ResetEndOfStream();
  haveSample_ = false;
  return hr;
}

HRESULT CBaseRenderer::Pause() {
  HRESULT hr;
  {
    std::lock_guard lock(waitLock_);
    hr = CBaseFilter::Pause();
  }
  Wake();
  return hr;
}

HRESULT CBaseRenderer::Run(REFERENCE_TIME start) {
  HRESULT hr;
  {
    std::lock_guard lock(waitLock_);
    hr = CBaseFilter::Run(start);
  }
  Wake();
  // An end of stream that arrived while paused goes out now.
  if (SUCCEEDED(hr)) SendEndOfStreamIfDue();
  return hr;
}

HRESULT CBaseRenderer::Render(IMediaSample* sample) {
  REFERENCE_TIME start = 0, stop = 0;
  bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
  {
    std::unique_lock lock(waitLock_);
    for (;;) {
      // Paused and not flushing: waits with no time limit.
      wake_.wait(lock, [&] { return state_ != State_Paused || input_.IsFlushing(); });
      if (input_.IsFlushing()) return S_FALSE;
      if (state_ == State_Stopped) return VFW_E_WRONG_STATE;
      ComPtr<IReferenceClock> clock = clock_;
      if (!clock || !timed) break;
      // Sleeps until the sample's stream time, in steps so that a state
      // change or a flush ends the wait at once.
      bool due = false;
      for (;;) {
        REFERENCE_TIME now = 0;
        clock->GetTime(&now);
        // m_tStart, set by Run, maps the sample's stream time onto the clock.
        const REFERENCE_TIME dueAt = m_tStart + start;
        // Due only while running: a pause that came while the sample waited
        // holds it, however late this thread looks again (on a busy machine
        // the clock may have passed its time by then).
        due = state_ == State_Running && now >= dueAt;
        if (due || state_ != State_Running || input_.IsFlushing()) break;
        // Each sleep is capped at 10 ms: a sample due 50 ms ahead sleeps 10 ms and rechecks, so a
        // clock that drifts or a missed notify costs at most one step.
        auto wait = std::chrono::microseconds(std::min<REFERENCE_TIME>((dueAt - now) / kUnitsPerMicrosecond, 10'000));
        wake_.wait_for(lock, wait);
      }
      if (input_.IsFlushing()) return S_FALSE;
      if (state_ == State_Stopped) return VFW_E_WRONG_STATE;
      if (due) break;
      // Paused before its time: held again, and due when the next run's
      // stream time reaches it; shown now, it would run ahead of the pause.
    }
  }
  // An untimed sample renders but leaves the reported position unchanged.
  if (timed) {
    lastStart_ = start;
    haveSample_ = true;
  }
  return DoRenderSample(sample);
}

void CBaseRenderer::EndOfStreamReceived() {
  eos_ = true;
  OnEndOfStream();
  SendEndOfStreamIfDue();
}

void CBaseRenderer::ResetEndOfStream() {
  eos_ = false;
  eosSent_ = false;
}

void CBaseRenderer::SendEndOfStreamIfDue() {
  if (!eos_ || state_ != State_Running) return;
  // The exchange lets only one caller send EC_COMPLETE, even if EndOfStreamReceived and Run race.
  if (eosSent_.exchange(true)) return;
  NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this)));
}
