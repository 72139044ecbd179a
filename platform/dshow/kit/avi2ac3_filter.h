#pragma once

#include "platform/dshow/base/transform_filter.h"

inline constexpr CLSID CLSID_AVI2AC3Filter = MakeGuid("{93230DD0-7B3C-4EFB-AFBB-DC380FEC9E6B}");

// "AVI<->AC3/DTS": AVI and WAV files carry AC-3 and DTS under their wave
// format tags (0x2000, 0x2001), while decoders take the stream types that
// DVDs and MPEG files use. This transform retypes such a stream: the bytes,
// times and flags pass through unchanged, the subtype becomes
// MEDIASUBTYPE_DOLBY_AC3 or MEDIASUBTYPE_DTS and the WAVEFORMATEX stays.
// Samples run on the upstream streaming thread; a sample larger than an
// output buffer is passed on in pieces, the first carrying its times.
class CAVI2AC3Filter final : public CTransformFilter {
 public:
  static constexpr long kBufferBytes = 64 * 1024;

  explicit CAVI2AC3Filter(IUnknown* outer = nullptr, HRESULT* hr = nullptr);

  // The stream subtype for an input subtype; GUID_NULL for one not taken.
  static GUID OutputSubtypeFor(const GUID& inputSubtype);

  HRESULT CheckInputType(const CMediaType& mt) override;
  HRESULT CheckTransform(const CMediaType& in, const CMediaType& out) override;
  HRESULT GetMediaType(int pos, CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override;
  HRESULT Receive(IMediaSample* sample) override;
};
