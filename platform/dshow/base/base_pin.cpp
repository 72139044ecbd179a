/*
 * Provides shared pin logic: connection negotiation, allocator choice and stream-state checks.
 * Connect walks candidate types through AttemptConnection, which runs CheckConnect,
 * CheckMediaType, the peer's ReceiveConnection and CompleteConnect in that order. Any failure
 * along the way undoes everything. An output pin then settles an allocator in DecideAllocator.
 * Pins share the filter's lock and reference count, so connection changes serialize with state
 * changes.
 */
#include "platform/dshow/base/base_pin.h"

#include <cstring>

#include "platform/com/class_registry.h"
#include "platform/dshow/base/base_filter.h"
#include "platform/dshow/base/enumerators.h"

CBasePin::CBasePin(CBaseFilter* filter, std::wstring name, PIN_DIRECTION dir)
    : filter_(filter), lock_(filter->FilterLock()), name_(std::move(name)), dir_(dir) {}

CBasePin::~CBasePin() = default;

HRESULT CBasePin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IPin::kIid) return GetInterface(static_cast<IPin*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// Reference counting is forwarded to the filter, so holding any pin keeps the whole filter alive.
ULONG CBasePin::NonDelegatingAddRef() { return filter_->AddRef(); }
ULONG CBasePin::NonDelegatingRelease() { return filter_->Release(); }

bool CBasePin::FilterIsStopped() const { return filter_->IsStopped(); }

// The default offers no types; the enumeration loops stop at the first result other than S_OK.
HRESULT CBasePin::GetMediaType(int, CMediaType*) { return VFW_S_NO_MORE_ITEMS; }

HRESULT CBasePin::SetMediaType(const CMediaType& mt) {
  mt_ = mt;
  return S_OK;
}

HRESULT CBasePin::CheckConnect(IPin* pin) {
  PIN_DIRECTION dir;
  if (FAILED(pin->QueryDirection(&dir))) return E_FAIL;
  // Two pins of the same direction never connect, and a peer that cannot report its direction is
  // refused with E_FAIL.
  return dir == dir_ ? VFW_E_INVALID_DIRECTION : S_OK;
}

HRESULT CBasePin::CompleteConnect(IPin*) { return S_OK; }
HRESULT CBasePin::BreakConnect() { return S_OK; }

HRESULT CBasePin::AttemptConnection(IPin* receivePin, const CMediaType& mt) {
  HRESULT hr = CheckConnect(receivePin);
  if (FAILED(hr)) {
    BreakConnect();
    return hr;
  }
  if (CheckMediaType(mt) != S_OK) {
    BreakConnect();
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  // The connection and type are recorded before ReceiveConnection, so they are already set while
  // the peer handles the call. Each failure path below clears them again.
  connected_ = receivePin;
  SetMediaType(mt);
  hr = receivePin->ReceiveConnection(static_cast<IPin*>(this), &mt);
  if (SUCCEEDED(hr)) {
    hr = CompleteConnect(receivePin);
    if (SUCCEEDED(hr)) return S_OK;
    // CompleteConnect failed after the peer had accepted, so the peer is told to disconnect too.
    receivePin->Disconnect();
  }
  BreakConnect();
  connected_.Reset();
  mt_ = CMediaType();
  return FAILED(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CBasePin::TryMediaTypes(IPin* receivePin, const AM_MEDIA_TYPE* filter,
                                const std::vector<CMediaType>& types) {
  HRESULT last = VFW_E_NO_ACCEPTABLE_TYPES;
  for (const CMediaType& mt : types) {
    // The caller's type acts as a partial filter, and candidates that do not match its specified
    // fields are skipped. If no candidate is tried, the result stays VFW_E_NO_ACCEPTABLE_TYPES.
    if (filter && !CMediaType(*filter).MatchesPartial(mt)) continue;
    HRESULT hr = AttemptConnection(receivePin, mt);
    if (SUCCEEDED(hr)) return hr;
    last = hr;
  }
  return last;
}

HRESULT CBasePin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) {
  if (!receivePin) return E_POINTER;
  std::lock_guard lock(lock_);
  if (connected_) return VFW_E_ALREADY_CONNECTED;
  if (!FilterIsStopped()) return VFW_E_NOT_STOPPED;
  // A fully specified type is tried alone.
  if (mt && !(mt->majortype == GUID_NULL) && !(mt->subtype == GUID_NULL) && !(mt->formattype == GUID_NULL))
    return AttemptConnection(receivePin, CMediaType(*mt));
  // The output's own types first (it knows the stream), then the receiver's.
  std::vector<CMediaType> own;
  CMediaType candidate;
  for (int i = 0; GetMediaType(i, &candidate) == S_OK; ++i) own.push_back(candidate);
  HRESULT hr = TryMediaTypes(receivePin, mt, own);
  if (SUCCEEDED(hr)) return hr;
  HRESULT theirs = TryMediaTypes(receivePin, mt, ListMediaTypes(receivePin));
  if (SUCCEEDED(theirs)) return theirs;
  // A real refusal from this pin's own types wins over the peer's result. If none of the own types
  // was even tried, the peer's result is returned: an empty own list leaves hr at
  // VFW_E_NO_ACCEPTABLE_TYPES, so theirs is returned.
  return hr == VFW_E_NO_ACCEPTABLE_TYPES ? theirs : hr;
}

HRESULT CBasePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) {
  if (!connector || !mt) return E_POINTER;
  std::lock_guard lock(lock_);
  // The receiving side checks the same preconditions as Connect: not yet connected, and the filter
  // stopped.
  if (connected_) return VFW_E_ALREADY_CONNECTED;
  if (!FilterIsStopped()) return VFW_E_NOT_STOPPED;
  HRESULT hr = CheckConnect(connector);
  if (FAILED(hr)) {
    BreakConnect();
    return hr;
  }
  CMediaType type(*mt);
  if (CheckMediaType(type) != S_OK) {
    BreakConnect();
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  connected_ = connector;
  SetMediaType(type);
  hr = CompleteConnect(connector);
  if (FAILED(hr)) {
    connected_.Reset();
    mt_ = CMediaType();
    BreakConnect();
  }
  return hr;
}

HRESULT CBasePin::Disconnect() {
  std::lock_guard lock(lock_);
  // Connections change only while the filter is stopped; an unconnected pin gives S_FALSE.
  if (!FilterIsStopped()) return VFW_E_NOT_STOPPED;
  if (!connected_) return S_FALSE;
  BreakConnect();
  connected_.Reset();
  mt_ = CMediaType();
  return S_OK;
}

HRESULT CBasePin::ConnectedTo(IPin** pin) {
  if (!pin) return E_POINTER;
  std::lock_guard lock(lock_);
  *pin = nullptr;
  if (!connected_) return VFW_E_NOT_CONNECTED;
  return connected_.CopyTo(pin);
}

HRESULT CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* mt) {
  if (!mt) return E_POINTER;
  std::lock_guard lock(lock_);
  if (!connected_) {
    *mt = AM_MEDIA_TYPE{};
    return VFW_E_NOT_CONNECTED;
  }
  return CopyMediaType(mt, &mt_);
}

HRESULT CBasePin::QueryPinInfo(PIN_INFO* info) {
  if (!info) return E_POINTER;
  // The caller gets its own reference on the filter and must release it.
  info->pFilter = filter_;
  filter_->AddRef();
  info->dir = dir_;
  std::wcsncpy(info->achName, name_.c_str(), MAX_PIN_NAME - 1);
  info->achName[MAX_PIN_NAME - 1] = 0;
  return S_OK;
}

HRESULT CBasePin::QueryDirection(PIN_DIRECTION* dir) {
  if (!dir) return E_POINTER;
  *dir = dir_;
  return S_OK;
}

HRESULT CBasePin::QueryId(LPWSTR* id) {
  if (!id) return E_POINTER;
  *id = static_cast<LPWSTR>(CoTaskMemAlloc((name_.size() + 1) * sizeof(wchar_t)));
  if (!*id) return E_OUTOFMEMORY;
  std::wmemcpy(*id, name_.c_str(), name_.size() + 1);
  return S_OK;
}

HRESULT CBasePin::QueryAccept(const AM_MEDIA_TYPE* mt) {
  if (!mt) return E_POINTER;
  // Any CheckMediaType result other than S_OK, other success codes included, is reported as
  // S_FALSE.
  return CheckMediaType(CMediaType(*mt)) == S_OK ? S_OK : S_FALSE;
}

HRESULT CBasePin::EnumMediaTypes(IEnumMediaTypes** types) {
  if (!types) return E_POINTER;
  std::vector<CMediaType> list;
  {
    std::lock_guard lock(lock_);
    CMediaType mt;
    for (int i = 0; GetMediaType(i, &mt) == S_OK; ++i) list.push_back(mt);
  }
  return ComPtr<IEnumMediaTypes>(new CEnumMediaTypes(std::move(list))).CopyTo(types);
}

HRESULT CBasePin::QueryInternalConnections(IPin**, ULONG*) { return E_NOTIMPL; }

HRESULT CBasePin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  // Only stored here; forwarding downstream is left to DeliverNewSegment or a derived pin.
  segmentStart_ = start;
  segmentStop_ = stop;
  segmentRate_ = rate;
  return S_OK;
}

// Output pin.

CBaseOutputPin::CBaseOutputPin(CBaseFilter* filter, std::wstring name)
    : CBasePin(filter, std::move(name), PINDIR_OUTPUT) {}

HRESULT CBaseOutputPin::CheckConnect(IPin* pin) {
  HRESULT hr = CBasePin::CheckConnect(pin);
  if (FAILED(hr)) return hr;
  // An output pin delivers samples through the peer's IMemInputPin, so a peer without it is
  // refused.
  input_ = QueryAs<IMemInputPin>(pin);
  return input_ ? S_OK : E_NOINTERFACE;
}

HRESULT CBaseOutputPin::CompleteConnect(IPin*) {
  return DecideAllocator(input_.Get(), allocator_.Put());
}

HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** alloc) {
  ALLOCATOR_PROPERTIES props{};
  // Requirements are optional: a failed call leaves props zeroed, and an alignment of 0 is raised
  // to 1.
  pin->GetAllocatorRequirements(&props);
  if (props.cbAlign == 0) props.cbAlign = 1;
  ComPtr<IMemAllocator> candidate;
  HRESULT hr = pin->GetAllocator(candidate.Put());
  // The input pin's own allocator is tried first. If it is missing or refuses the buffer sizes, a
  // new CMemAllocator is set up the same way.
  if (SUCCEEDED(hr) && candidate) {
    hr = DecideBufferSize(candidate.Get(), &props);
    // FALSE tells the input pin that the samples are not read-only.
    if (SUCCEEDED(hr)) hr = pin->NotifyAllocator(candidate.Get(), FALSE);
    if (SUCCEEDED(hr)) return candidate.CopyTo(alloc);
  }
  candidate = ComPtr<IMemAllocator>(new CMemAllocator());
  hr = DecideBufferSize(candidate.Get(), &props);
  if (SUCCEEDED(hr)) hr = pin->NotifyAllocator(candidate.Get(), FALSE);
  if (FAILED(hr)) return hr;
  return candidate.CopyTo(alloc);
}

HRESULT CBaseOutputPin::BreakConnect() {
  // Decommit frees any streaming thread blocked in GetBuffer before the allocator is dropped.
  if (allocator_) allocator_->Decommit();
  allocator_.Reset();
  input_.Reset();
  return S_OK;
}

// Commit needs an allocator, so without one Active fails, and so does the filter Pause that called
// it.
HRESULT CBaseOutputPin::Active() { return allocator_ ? allocator_->Commit() : VFW_E_NO_ALLOCATOR; }
HRESULT CBaseOutputPin::Inactive() { return allocator_ ? allocator_->Decommit() : S_OK; }

HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop,
                                          DWORD flags) {
  if (!allocator_) return VFW_E_NO_ALLOCATOR;
  return allocator_->GetBuffer(sample, start, stop, flags);
}

HRESULT CBaseOutputPin::Deliver(IMediaSample* sample) {
  if (!input_) return VFW_E_NOT_CONNECTED;
  return input_->Receive(sample);
}

HRESULT CBaseOutputPin::DeliverEndOfStream() { return connected_ ? connected_->EndOfStream() : VFW_E_NOT_CONNECTED; }
HRESULT CBaseOutputPin::DeliverBeginFlush() { return connected_ ? connected_->BeginFlush() : VFW_E_NOT_CONNECTED; }
HRESULT CBaseOutputPin::DeliverEndFlush() { return connected_ ? connected_->EndFlush() : VFW_E_NOT_CONNECTED; }
HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  // The segment is recorded on this pin even when it is not connected.
  CBasePin::NewSegment(start, stop, rate);
  return connected_ ? connected_->NewSegment(start, stop, rate) : VFW_E_NOT_CONNECTED;
}

// Input pin.

CBaseInputPin::CBaseInputPin(CBaseFilter* filter, std::wstring name)
    : CBasePin(filter, std::move(name), PINDIR_INPUT) {}

HRESULT CBaseInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IMemInputPin::kIid) return GetInterface(static_cast<IMemInputPin*>(this), ppv);
  return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CBaseInputPin::GetAllocator(IMemAllocator** allocator) {
  if (!allocator) return E_POINTER;
  std::lock_guard lock(lock_);
  // Created on first request and reused afterwards; NotifyAllocator may replace it with the
  // allocator the output pin chose.
  if (!allocator_) allocator_ = ComPtr<IMemAllocator>(new CMemAllocator());
  return allocator_.CopyTo(allocator);
}

HRESULT CBaseInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL) {
  if (!allocator) return E_POINTER;
  std::lock_guard lock(lock_);
  allocator_ = allocator;
  return S_OK;
}

HRESULT CBaseInputPin::CheckStreaming() {
  // Checks run in this order: connection, then flushing, then a stopped filter. Flushing returns
  // S_FALSE, so samples are dropped without an error.
  if (!connected_) return VFW_E_NOT_CONNECTED;
  if (flushing_) return S_FALSE;
  if (filter_->IsStopped()) return VFW_E_WRONG_STATE;
  return S_OK;
}

HRESULT CBaseInputPin::Receive(IMediaSample* sample) {
  if (!sample) return E_POINTER;
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  AM_MEDIA_TYPE* changed = nullptr;
  // A sample carrying a new type switches the pin to that type, but only if CheckMediaType accepts
  // it. The copy is freed before the check.
  if (sample->GetMediaType(&changed) == S_OK && changed) {
    CMediaType type(*changed);
    DeleteMediaType(changed);
    if (CheckMediaType(type) != S_OK) return VFW_E_INVALIDMEDIATYPE;
    SetMediaType(type);
  }
  return S_OK;
}

HRESULT CBaseInputPin::ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) {
  if (!samples || !processed) return E_POINTER;
  *processed = 0;
  HRESULT hr = S_OK;
  while (*processed < count && (hr = Receive(samples[*processed])) == S_OK) ++*processed;
  return hr;
}

HRESULT CBaseInputPin::BeginFlush() {
  flushing_ = true;
  return S_OK;
}

HRESULT CBaseInputPin::EndFlush() {
  flushing_ = false;
  return S_OK;
}

HRESULT CBaseInputPin::BreakConnect() {
  allocator_.Reset();
  return S_OK;
}

HRESULT CBaseInputPin::Inactive() {
  // Stopping clears a flush left open, so the next run does not drop every sample.
  flushing_ = false;
  return S_OK;
}
