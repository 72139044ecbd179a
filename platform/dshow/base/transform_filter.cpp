/*
 * Connects one input pin and one output pin to the hooks of an abstract transform. Type checks,
 * connection, buffer sizing and samples go to the filter; end of stream, flush and new segment
 * then pass downstream through the output pin. receiveLock_ is held around Receive, EndOfStream,
 * Flush and StartStreaming/StopStreaming, so these hooks never overlap one another. The output pin
 * can connect only after the input, since its types are checked against the input's type. Its
 * IMediaSeeking forwards to the pin feeding the input.
 */
#include "platform/dshow/base/transform_filter.h"

CTransformInputPin::CTransformInputPin(CTransformFilter* filter, std::wstring name)
    : CBaseInputPin(filter, std::move(name)), transform_(filter) {}

HRESULT CTransformInputPin::CheckMediaType(const CMediaType& mt) { return transform_->CheckInputType(mt); }

HRESULT CTransformInputPin::CompleteConnect(IPin*) { return transform_->SetInputType(mt_); }

HRESULT CTransformInputPin::BreakConnect() {
  transform_->BreakInputConnect();
  return CBaseInputPin::BreakConnect();
}

HRESULT CTransformInputPin::Receive(IMediaSample* sample) {
  // Held across the base checks too, so a sample never overlaps Flush or StopStreaming.
  std::lock_guard lock(transform_->receiveLock_);
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  return transform_->Receive(sample);
}

HRESULT CTransformInputPin::EndOfStream() {
  std::lock_guard lock(transform_->receiveLock_);
  // End of stream during a flush or while stopped is dropped.
  if (flushing_ || filter_->IsStopped()) return S_OK;
  transform_->EndOfStream();
  // The filter drains what it buffered first, so those samples reach downstream before its end of
  // stream.
  return transform_->output_.DeliverEndOfStream();
}

HRESULT CTransformInputPin::BeginFlush() {
  // Takes no receive lock: a Receive holding it may be blocked downstream, and only this
  // downstream flush lets it return.
  CBaseInputPin::BeginFlush();
  // Downstream first lets go of a Receive that is blocked there.
  return transform_->output_.DeliverBeginFlush();
}

HRESULT CTransformInputPin::EndFlush() {
  {
    std::lock_guard lock(transform_->receiveLock_);
    // By now any blocked Receive has returned, so the lock is free and buffered data is dropped
    // before new data arrives.
    transform_->Flush();
  }
  transform_->output_.DeliverEndFlush();
  return CBaseInputPin::EndFlush();
}

HRESULT CTransformInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  // The segment is recorded here, where DeliverPcmRun reads SegmentStart and SegmentStop, before
  // it is passed on.
  CBasePin::NewSegment(start, stop, rate);
  return transform_->output_.DeliverNewSegment(start, stop, rate);
}

CTransformOutputPin::CTransformOutputPin(CTransformFilter* filter, std::wstring name)
    : CBaseOutputPin(filter, std::move(name)),
      transform_(filter),
      seeking_(this->GetOwner(), [filter] { return ComPtr<IPin>(filter->Input()->GetConnected()); }) {}

HRESULT CTransformOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IMediaSeeking::kIid) return GetInterface(static_cast<IMediaSeeking*>(&seeking_), ppv);
  return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CTransformOutputPin::CheckConnect(IPin* pin) {
  if (!transform_->Input()->IsConnected()) return E_UNEXPECTED;
  return CBaseOutputPin::CheckConnect(pin);
}

HRESULT CTransformOutputPin::CheckMediaType(const CMediaType& mt) {
  if (!transform_->Input()->IsConnected()) return E_UNEXPECTED;
  return transform_->CheckTransform(transform_->Input()->CurrentMediaType(), mt);
}

HRESULT CTransformOutputPin::GetMediaType(int pos, CMediaType* mt) {
  // No output types are offered until the input connects.
  if (!transform_->Input()->IsConnected()) return VFW_S_NO_MORE_ITEMS;
  return transform_->GetMediaType(pos, mt);
}

HRESULT CTransformOutputPin::DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) {
  return transform_->DecideBufferSize(alloc, props);
}

CTransformFilter::CTransformFilter(const CLSID& clsid, IUnknown* outer)
    : CBaseFilter(clsid, outer), input_(this, L"In"), output_(this, L"Out") {}

CTransformFilter::~CTransformFilter() = default;

CBasePin* CTransformFilter::GetPin(int n) {
  if (n == 0) return &input_;
  if (n == 1) return &output_;
  return nullptr;
}

HRESULT CTransformFilter::Pause() {
  std::lock_guard lock(lock_);
  // Only the Stopped to Paused change starts streaming; Running to Paused does not.
  const bool starting = state_ == State_Stopped;
  // Without an input there is nothing to stream: a filter left unconnected
  // in a graph must not keep the graph from running.
  if (starting && !streaming_ && input_.IsConnected()) {
    // Lock order is lock_ then receiveLock_, the same as in Stop.
    std::lock_guard receive(receiveLock_);
    HRESULT hr = StartStreaming();
    if (FAILED(hr)) return hr;
    // streaming_ is set only on success, so Stop calls StopStreaming only after a StartStreaming
    // that worked.
    streaming_ = true;
  }
  HRESULT hr = CBaseFilter::Pause();
  // Whatever follows it will get nothing: its stream ends at once.
  if (SUCCEEDED(hr) && starting && !input_.IsConnected() && output_.IsConnected()) output_.DeliverEndOfStream();
  return hr;
}

HRESULT CTransformFilter::Stop() {
  std::lock_guard lock(lock_);
  // Decommitting the output allocator first frees a Receive waiting for a
  // buffer; downstream has already stopped, so a Deliver returns too.
  HRESULT hr = CBaseFilter::Stop();
  // Taken only after the base Stop, so a Receive holding the lock has been freed and can finish
  // first.
  std::lock_guard receive(receiveLock_);
  if (streaming_) {
    StopStreaming();
    streaming_ = false;
  }
  return hr;
}
