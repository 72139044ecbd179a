/*
 * Stands in for an audio decoder whose choice depends on the incoming type. Until a connection,
 * the proxy input pin answers type queries by building a throwaway decoder for the type and asking
 * it. On ReceiveConnection it asks the filter to keep or choose a decoder, which is made with the
 * filter's owner as outer object and adopted into the shell. From then on every IPin and
 * IMemInputPin call goes to that decoder's own input pin. The shell shows the proxy input and the
 * decoder's output, and the pin's reference counts go to the filter.
 */
#include "platform/dshow/preview/preview_audio_decoder.h"

#include <cwchar>

#include "platform/com/class_registry.h"
#include "platform/dshow/av/av_audio_decoder.h"
#include "platform/dshow/base/enumerators.h"
#include "platform/dshow/kit/kit_audio_decoder_filter.h"

namespace {

// The kit's decoder for the type, built with `outer` as its outer object.
CTransformFilter* MakeDecoderFor(const CMediaType& mt, IUnknown* outer, HRESULT* hr) {
  // Kit codecs get their library decoder; every other type goes to the libavcodec decoder, whose
  // CheckInputType then has the last word.
  if (auto codec = CKitAudioDecoderFilter::CodecForMediaType(mt)) return new CKitAudioDecoderFilter(*codec, outer, hr);
  return new CAvAudioDecoder(outer, hr);
}

// Frees a filter that was never handed to anyone.
void Discard(CUnknown* object) {
  // Raising the count and dropping it again lets the object free itself through its own release
  // path.
  object->NonDelegatingAddRef();
  object->NonDelegatingRelease();
}

}  // namespace

CPreviewAudioInputPin::CPreviewAudioInputPin(CPreviewAudioDecoder* filter) : filter_(filter) {}

HRESULT CPreviewAudioInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IPin::kIid) return GetInterface(static_cast<IPin*>(this), ppv);
  if (riid == IMemInputPin::kIid) return GetInterface(static_cast<IMemInputPin*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// The pin is a member of the filter and has no count of its own, so a reference to the pin keeps
// the whole filter alive.
ULONG CPreviewAudioInputPin::NonDelegatingAddRef() { return filter_->AddRef(); }
ULONG CPreviewAudioInputPin::NonDelegatingRelease() { return filter_->Release(); }

// Null until PrepareFor has chosen a decoder, which is why every forwarding method below has a
// fallback for that case.
CBaseInputPin* CPreviewAudioInputPin::Target() const {
  CTransformFilter* decoder = filter_->Decoder();
  return decoder ? decoder->Input() : nullptr;
}

HRESULT CPreviewAudioInputPin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) {
  CBaseInputPin* target = Target();
  // Without a decoder there is no pin to start a connection from.
  return target ? target->Connect(receivePin, mt) : VFW_E_INVALID_DIRECTION;
}

HRESULT CPreviewAudioInputPin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) {
  if (!connector || !mt) return E_POINTER;
  // Runs first so that Target is set on the next line: on success a decoder that takes this type
  // is held.
  HRESULT hr = filter_->PrepareFor(CMediaType(*mt));
  if (FAILED(hr)) return hr;
  return Target()->ReceiveConnection(connector, mt);
}

HRESULT CPreviewAudioInputPin::Disconnect() {
  CBaseInputPin* target = Target();
  return target ? target->Disconnect() : S_FALSE;
}

HRESULT CPreviewAudioInputPin::ConnectedTo(IPin** pin) {
  if (!pin) return E_POINTER;
  *pin = nullptr;
  CBaseInputPin* target = Target();
  return target ? target->ConnectedTo(pin) : VFW_E_NOT_CONNECTED;
}

HRESULT CPreviewAudioInputPin::ConnectionMediaType(AM_MEDIA_TYPE* mt) {
  if (!mt) return E_POINTER;
  CBaseInputPin* target = Target();
  if (target) return target->ConnectionMediaType(mt);
  // Even unconnected, the caller gets an initialised type it can free as usual.
  InitMediaType(*mt);
  return VFW_E_NOT_CONNECTED;
}

HRESULT CPreviewAudioInputPin::QueryPinInfo(PIN_INFO* info) {
  if (!info) return E_POINTER;
  info->pFilter = static_cast<IBaseFilter*>(filter_);
  info->pFilter->AddRef();
  info->dir = PINDIR_INPUT;
  // Bounded copy plus explicit terminator, so the name always fits the fixed buffer.
  std::wcsncpy(info->achName, L"In", MAX_PIN_NAME - 1);
  info->achName[MAX_PIN_NAME - 1] = 0;
  return S_OK;
}

HRESULT CPreviewAudioInputPin::QueryDirection(PIN_DIRECTION* dir) {
  if (!dir) return E_POINTER;
  *dir = PINDIR_INPUT;
  return S_OK;
}

HRESULT CPreviewAudioInputPin::QueryId(LPWSTR* id) {
  if (!id) return E_POINTER;
  *id = static_cast<LPWSTR>(CoTaskMemAlloc(3 * sizeof(wchar_t)));
  if (!*id) return E_OUTOFMEMORY;
  std::wmemcpy(*id, L"In", 3);
  return S_OK;
}

HRESULT CPreviewAudioInputPin::QueryAccept(const AM_MEDIA_TYPE* mt) {
  if (!mt) return E_POINTER;
  // Answers for the kit as a whole, not only for the decoder now held.
  return CPreviewAudioDecoder::Accepts(mt);
}

HRESULT CPreviewAudioInputPin::EnumMediaTypes(IEnumMediaTypes** types) {
  if (!types) return E_POINTER;
  CBaseInputPin* target = Target();
  if (target) return target->EnumMediaTypes(types);
  // Before a decoder is chosen the pin offers an empty list.
  return ComPtr<IEnumMediaTypes>(new CEnumMediaTypes({})).CopyTo(types);
}

HRESULT CPreviewAudioInputPin::EndOfStream() {
  CBaseInputPin* target = Target();
  // With no decoder, stream and flush notices are acknowledged and dropped.
  return target ? target->EndOfStream() : S_OK;
}

HRESULT CPreviewAudioInputPin::BeginFlush() {
  CBaseInputPin* target = Target();
  return target ? target->BeginFlush() : S_OK;
}

HRESULT CPreviewAudioInputPin::EndFlush() {
  CBaseInputPin* target = Target();
  return target ? target->EndFlush() : S_OK;
}

HRESULT CPreviewAudioInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  CBaseInputPin* target = Target();
  return target ? target->NewSegment(start, stop, rate) : S_OK;
}

HRESULT CPreviewAudioInputPin::GetAllocator(IMemAllocator** allocator) {
  CBaseInputPin* target = Target();
  return target ? target->GetAllocator(allocator) : VFW_E_NOT_CONNECTED;
}

HRESULT CPreviewAudioInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) {
  CBaseInputPin* target = Target();
  return target ? target->NotifyAllocator(allocator, readOnly) : VFW_E_NOT_CONNECTED;
}

HRESULT CPreviewAudioInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) {
  CBaseInputPin* target = Target();
  return target ? target->GetAllocatorRequirements(props) : E_NOTIMPL;
}

HRESULT CPreviewAudioInputPin::Receive(IMediaSample* sample) {
  CBaseInputPin* target = Target();
  return target ? target->Receive(sample) : VFW_E_NOT_CONNECTED;
}

HRESULT CPreviewAudioInputPin::ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) {
  CBaseInputPin* target = Target();
  return target ? target->ReceiveMultiple(samples, count, processed) : VFW_E_NOT_CONNECTED;
}

HRESULT CPreviewAudioInputPin::ReceiveCanBlock() {
  CBaseInputPin* target = Target();
  return target ? target->ReceiveCanBlock() : S_OK;
}

CPreviewAudioDecoder::CPreviewAudioDecoder(const CLSID& clsid, IUnknown* outer, HRESULT* hr)
    : CPreviewFilterShell(clsid, outer), input_(this) {
  if (hr) *hr = S_OK;
}

// The decoder goes with the shell; the pointer must not outlive it.
CPreviewAudioDecoder::~CPreviewAudioDecoder() = default;

// For example, an AC-3 type builds the kit's AC-3 filter with no outer object, asks it, then
// discards it; nothing stays behind.
HRESULT CPreviewAudioDecoder::Accepts(const AM_MEDIA_TYPE* mt) {
  if (!mt) return E_POINTER;
  CMediaType type(*mt);
  HRESULT hr = S_OK;
  CTransformFilter* probe = MakeDecoderFor(type, nullptr, &hr);
  bool accepted = SUCCEEDED(hr) && probe->CheckInputType(type) == S_OK;
  Discard(probe);
  return accepted ? S_OK : S_FALSE;
}

// Under the shell lock, the held decoder is kept if it takes the type. It is never replaced while
// connected on either side or while the shell runs, which is what lets streaming threads read
// decoder_ without the lock.
HRESULT CPreviewAudioDecoder::PrepareFor(const CMediaType& mt) {
  std::lock_guard lock(shellLock_);
  CTransformFilter* current = Decoder();
  if (current && current->CheckInputType(mt) == S_OK) return S_OK;
  if (current && (current->Input()->IsConnected() || current->Output()->IsConnected())) return VFW_E_ALREADY_CONNECTED;
  if (ShellState() != State_Stopped) return VFW_E_NOT_STOPPED;
  HRESULT hr = S_OK;
  CTransformFilter* decoder = MakeDecoderFor(mt, GetOwner(), &hr);
  if (SUCCEEDED(hr) && decoder->CheckInputType(mt) != S_OK) hr = VFW_E_TYPE_NOT_ACCEPTED;
  if (FAILED(hr)) {
    Discard(decoder);
    return hr;
  }
  // Cleared while the shell swaps its inner filter, so Target sees either no decoder or the new
  // one.
  decoder_ = nullptr;
  hr = AdoptInner(decoder);
  decoder_ = decoder;
  return hr;
}

std::vector<ComPtr<IPin>> CPreviewAudioDecoder::VisiblePins() {
  std::vector<ComPtr<IPin>> pins{ComPtr<IPin>(static_cast<IPin*>(&input_))};
  // The decoder's own input stays hidden behind the proxy; its output shows only once a decoder
  // exists.
  if (CTransformFilter* decoder = Decoder()) pins.emplace_back(static_cast<IPin*>(decoder->Output()));
  return pins;
}
