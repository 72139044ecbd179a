#pragma once

#include <cstdint>
#include <vector>

#include "platform/com/unknown.h"
#include "platform/dshow/base/media_formats.h"
#include "platform/dshow/base/media_guids.h"

// A media type as pins exchange it: the format block is CoTaskMemAlloc'd
// memory owned by whoever holds the struct (FreeMediaType releases it).
struct AM_MEDIA_TYPE {
  GUID majortype;
  GUID subtype;
  BOOL bFixedSizeSamples;
  BOOL bTemporalCompression;
  ULONG lSampleSize;
  GUID formattype;
  IUnknown* pUnk;
  ULONG cbFormat;
  BYTE* pbFormat;
};

void FreeMediaType(AM_MEDIA_TYPE& mt);
// Deep copy; E_OUTOFMEMORY leaves the target empty.
HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source);
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source);
void DeleteMediaType(AM_MEDIA_TYPE* mt);

// An owning media type with value semantics.
class CMediaType : public AM_MEDIA_TYPE {
 public:
  CMediaType();
  CMediaType(const GUID& major, const GUID& sub);
  CMediaType(const AM_MEDIA_TYPE& other);
  CMediaType(const CMediaType& other);
  CMediaType& operator=(const AM_MEDIA_TYPE& other);
  CMediaType& operator=(const CMediaType& other);
  ~CMediaType();

  // Replaces the format block with a copy of the given bytes.
  bool SetFormat(const void* data, std::size_t size);
  BYTE* AllocFormatBuffer(std::size_t size);
  void SetFormatType(const GUID& type) { formattype = type; }
  bool IsValid() const { return !(majortype == GUID_NULL); }
  // Same major, sub and format type and the same format bytes.
  bool MatchesExactly(const AM_MEDIA_TYPE& other) const;
  // Wildcards (null GUIDs) in this type match anything.
  bool MatchesPartial(const AM_MEDIA_TYPE& other) const;

  template <class T>
  const T* FormatAs() const {
    return cbFormat >= sizeof(T) ? reinterpret_cast<const T*>(pbFormat) : nullptr;
  }
  // Bytes after the first `header` bytes of the format block (codec extradata).
  std::vector<std::uint8_t> FormatTail(std::size_t header) const;
};

inline void InitMediaType(AM_MEDIA_TYPE& mt) { mt = AM_MEDIA_TYPE{}; }

// Interleaved signed 16-bit PCM, what every audio decoder of the kit puts out.
CMediaType Pcm16MediaType(int channels, int rate);
