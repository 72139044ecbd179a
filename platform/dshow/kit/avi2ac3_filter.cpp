/*
 * Retypes AC-3 and DTS carried under wave format tags. Input types are checked for a mapped
 * subtype and a usable WAVEFORMATEX. The single output type is the input's own type with the
 * subtype swapped and variable sample sizes. Receive copies each input sample into as many output
 * buffers as it needs.
 */
#include "platform/dshow/kit/avi2ac3_filter.h"

#include <algorithm>
#include <cstring>

#include "platform/com/com_ptr.h"

namespace {

const WAVEFORMATEX* WaveFormatOf(const CMediaType& mt) {
  if (!(mt.formattype == FORMAT_WaveFormatEx)) return nullptr;
  const WAVEFORMATEX* wfx = mt.FormatAs<WAVEFORMATEX>();
  // A format with zero channels or a zero rate counts as missing.
  if (!wfx || wfx->nChannels == 0 || wfx->nSamplesPerSec == 0) return nullptr;
  return wfx;
}

}  // namespace

CAVI2AC3Filter::CAVI2AC3Filter(IUnknown* outer, HRESULT* hr) : CTransformFilter(CLSID_AVI2AC3Filter, outer) {
  if (hr) *hr = S_OK;
}

GUID CAVI2AC3Filter::OutputSubtypeFor(const GUID& inputSubtype) {
  if (inputSubtype == MEDIASUBTYPE_WAVE_AC3) return MEDIASUBTYPE_DOLBY_AC3;
  if (inputSubtype == MEDIASUBTYPE_WAVE_DTS) return MEDIASUBTYPE_DTS;
  return GUID_NULL;
}

HRESULT CAVI2AC3Filter::CheckInputType(const CMediaType& mt) {
  if (!(mt.majortype == MEDIATYPE_Audio) || OutputSubtypeFor(mt.subtype) == GUID_NULL || !WaveFormatOf(mt))
    return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CAVI2AC3Filter::GetMediaType(int pos, CMediaType* mt) {
  if (pos < 0) return E_INVALIDARG;
  if (pos > 0) return VFW_S_NO_MORE_ITEMS;
  const CMediaType& in = Input()->CurrentMediaType();
  *mt = in;
  // The copy keeps the input's format block, so only the subtype and sample-size fields differ.
  mt->subtype = OutputSubtypeFor(in.subtype);
  mt->bFixedSizeSamples = FALSE;
  mt->lSampleSize = 0;
  return S_OK;
}

HRESULT CAVI2AC3Filter::CheckTransform(const CMediaType& in, const CMediaType& out) {
  const WAVEFORMATEX* inFormat = WaveFormatOf(in);
  const WAVEFORMATEX* outFormat = WaveFormatOf(out);
  if (!inFormat || !outFormat || !(out.majortype == MEDIATYPE_Audio) ||
      !(out.subtype == OutputSubtypeFor(in.subtype)))
    return VFW_E_TYPE_NOT_ACCEPTED;
  // Only the type changes: the sound must stay what the input says it is.
  if (outFormat->nChannels != inFormat->nChannels || outFormat->nSamplesPerSec != inFormat->nSamplesPerSec)
    return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CAVI2AC3Filter::DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES*) {
  // Asks for 8 buffers of kBufferBytes, with alignment 1 and no prefix.
  ALLOCATOR_PROPERTIES request{8, kBufferBytes, 1, 0}, actual{};
  HRESULT hr = alloc->SetProperties(&request, &actual);
  if (FAILED(hr)) return hr;
  // Buffers of zero size could carry nothing, so they fail the connection.
  return actual.cbBuffer > 0 ? S_OK : E_FAIL;
}

HRESULT CAVI2AC3Filter::Receive(IMediaSample* sample) {
  BYTE* data = nullptr;
  // A sample without a readable buffer is refused.
  if (FAILED(sample->GetPointer(&data))) return E_POINTER;
  const long length = sample->GetActualDataLength();
  REFERENCE_TIME start = 0, stop = 0;
  const HRESULT timed = sample->GetTime(&start, &stop);
  bool first = true;
  for (long done = 0; done < length;) {
    ComPtr<IMediaSample> out;
    HRESULT hr = Output()->GetDeliveryBuffer(out.Put(), nullptr, nullptr, 0);
    if (FAILED(hr)) return hr;
    BYTE* target = nullptr;
    out->GetPointer(&target);
    // A 150000-byte sample with 65536-byte buffers goes out as 65536, 65536 and 18928 bytes.
    const long piece = std::min<long>(length - done, out->GetSize());
    // An empty output buffer would never advance done, so it ends the call instead.
    if (piece <= 0) return E_UNEXPECTED;
    std::memcpy(target, data + done, static_cast<std::size_t>(piece));
    out->SetActualDataLength(piece);
    if (first) {
      // GetTime says S_OK with both times, VFW_S_NO_STOP_TIME with a start only.
      if (timed == S_OK) out->SetTime(&start, &stop);
      // For any other GetTime result the output stays untimed.
      if (timed == VFW_S_NO_STOP_TIME) out->SetTime(&start, nullptr);
      // The flags, like the times, go only on the first piece.
      out->SetSyncPoint(sample->IsSyncPoint() == S_OK);
      out->SetDiscontinuity(sample->IsDiscontinuity() == S_OK);
      out->SetPreroll(sample->IsPreroll() == S_OK);
    }
    hr = DeliverSample(out.Get());
    // The first failed delivery ends the call, and the remaining pieces are not sent.
    if (FAILED(hr)) return hr;
    done += piece;
    first = false;
  }
  return S_OK;
}
