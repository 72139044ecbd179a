/*
 * Manages the lifetime of AM_MEDIA_TYPE values, whose format block comes from CoTaskMemAlloc and
 * whose pUnk is reference counted. FreeMediaType, CopyMediaType, CreateMediaType and
 * DeleteMediaType handle raw structs. CMediaType wraps the same calls to give value semantics: it
 * copies deeply on construction and assignment and frees on destruction. Matching, format-tail
 * extraction and a PCM type builder work on the owned block.
 */
#include "platform/dshow/base/media_type.h"

#include <cstring>

#include "platform/com/class_registry.h"
#include "platform/dshow/base/media_formats.h"
#include "platform/dshow/base/media_guids.h"

// Clears both pointers after releasing them, so a second call, or the destructor after an explicit
// free, does nothing. The GUIDs and sample fields are left as they were.
void FreeMediaType(AM_MEDIA_TYPE& mt) {
  if (mt.pbFormat) CoTaskMemFree(mt.pbFormat);
  mt.pbFormat = nullptr;
  mt.cbFormat = 0;
  if (mt.pUnk) mt.pUnk->Release();
  mt.pUnk = nullptr;
}

HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source) {
  if (!target || !source) return E_POINTER;
  *target = *source;
  // The struct copy shares the source's pointers, so the block is replaced with a fresh copy here.
  // A nonzero cbFormat with a null pbFormat yields an empty block.
  if (source->cbFormat && source->pbFormat) {
    target->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(source->cbFormat));
    // pUnk is cleared before the AddRef below, so a failed copy holds no reference and its later
    // free releases nothing. The GUIDs stay copied.
    if (!target->pbFormat) {
      target->cbFormat = 0;
      target->pUnk = nullptr;
      return E_OUTOFMEMORY;
    }
    std::memcpy(target->pbFormat, source->pbFormat, source->cbFormat);
  } else {
    target->pbFormat = nullptr;
    target->cbFormat = 0;
  }
  // The copy now holds the same interface pointer, so it takes its own reference, which
  // FreeMediaType later releases.
  if (target->pUnk) target->pUnk->AddRef();
  return S_OK;
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source) {
  // This is raw memory, and CopyMediaType's struct assignment fills every field. DeleteMediaType
  // is the matching release.
  auto* mt = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
  if (!mt) return nullptr;
  if (FAILED(CopyMediaType(mt, source))) {
    CoTaskMemFree(mt);
    return nullptr;
  }
  return mt;
}

void DeleteMediaType(AM_MEDIA_TYPE* mt) {
  if (!mt) return;
  FreeMediaType(*mt);
  CoTaskMemFree(mt);
}

// Default samples are fixed-size, one byte each, with null GUIDs, so the type fails IsValid until
// majortype is set.
CMediaType::CMediaType() : AM_MEDIA_TYPE{} {
  bFixedSizeSamples = TRUE;
  lSampleSize = 1;
}

CMediaType::CMediaType(const GUID& major, const GUID& sub) : CMediaType() {
  majortype = major;
  subtype = sub;
}

// The zeroed base means a failed copy still leaves null pointers for the destructor to skip.
CMediaType::CMediaType(const AM_MEDIA_TYPE& other) : AM_MEDIA_TYPE{} { CopyMediaType(this, &other); }
CMediaType::CMediaType(const CMediaType& other) : AM_MEDIA_TYPE{} { CopyMediaType(this, &other); }

CMediaType& CMediaType::operator=(const AM_MEDIA_TYPE& other) {
  // Without this guard, self-assignment would free the block before copying from it.
  if (&other != this) {
    FreeMediaType(*this);
    CopyMediaType(this, &other);
  }
  return *this;
}

CMediaType& CMediaType::operator=(const CMediaType& other) { return *this = static_cast<const AM_MEDIA_TYPE&>(other); }

CMediaType::~CMediaType() { FreeMediaType(*this); }

// Drops any old block first. A zero size leaves the type with no block and returns nullptr, as an
// allocation failure does. The new block is zero-filled.
BYTE* CMediaType::AllocFormatBuffer(std::size_t size) {
  if (pbFormat) CoTaskMemFree(pbFormat);
  pbFormat = nullptr;
  cbFormat = 0;
  if (size == 0) return nullptr;
  pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(size));
  if (!pbFormat) return nullptr;
  std::memset(pbFormat, 0, size);
  cbFormat = static_cast<ULONG>(size);
  return pbFormat;
}

bool CMediaType::SetFormat(const void* data, std::size_t size) {
  BYTE* p = AllocFormatBuffer(size);
  // A zero size succeeds and leaves no format block, and data is not read.
  if (size && !p) return false;
  if (size) std::memcpy(p, data, size);
  return true;
}

bool CMediaType::MatchesExactly(const AM_MEDIA_TYPE& other) const {
  // memcmp runs only for a nonzero length, so two types without a block match without touching
  // their null pointers.
  return majortype == other.majortype && subtype == other.subtype && formattype == other.formattype &&
         cbFormat == other.cbFormat && (cbFormat == 0 || std::memcmp(pbFormat, other.pbFormat, cbFormat) == 0);
}

bool CMediaType::MatchesPartial(const AM_MEDIA_TYPE& other) const {
  // Wildcards are taken only from this object, so a.MatchesPartial(b) can be true while
  // b.MatchesPartial(a) is false. The format bytes are compared only when formattype is set.
  if (!(majortype == GUID_NULL) && !(majortype == other.majortype)) return false;
  if (!(subtype == GUID_NULL) && !(subtype == other.subtype)) return false;
  if (!(formattype == GUID_NULL)) {
    if (!(formattype == other.formattype)) return false;
    if (cbFormat != other.cbFormat || (cbFormat && std::memcmp(pbFormat, other.pbFormat, cbFormat) != 0)) return false;
  }
  return true;
}

std::vector<std::uint8_t> CMediaType::FormatTail(std::size_t header) const {
  // With cbFormat 22 and header 18 this returns 4 bytes; a header of 22 or more returns an empty
  // vector.
  if (!pbFormat || cbFormat <= header) return {};
  return std::vector<std::uint8_t>(pbFormat + header, pbFormat + cbFormat);
}

CMediaType Pcm16MediaType(int channels, int rate) {
  CMediaType mt(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
  mt.formattype = FORMAT_WaveFormatEx;
  mt.bFixedSizeSamples = TRUE;
  // For 2 channels at 44100 this gives sample size and nBlockAlign 4 and nAvgBytesPerSec 176400.
  // If allocation fails, formattype is set but there is no block, so FormatAs returns null.
  mt.lSampleSize = static_cast<ULONG>(channels * 2);
  auto* wfx = reinterpret_cast<WAVEFORMATEX*>(mt.AllocFormatBuffer(sizeof(WAVEFORMATEX)));
  if (!wfx) return mt;
  wfx->wFormatTag = WAVE_FORMAT_PCM;
  wfx->nChannels = static_cast<WORD>(channels);
  wfx->nSamplesPerSec = static_cast<DWORD>(rate);
  wfx->wBitsPerSample = 16;
  wfx->nBlockAlign = static_cast<WORD>(channels * 2);
  wfx->nAvgBytesPerSec = static_cast<DWORD>(rate * channels * 2);
  wfx->cbSize = 0;
  return mt;
}
