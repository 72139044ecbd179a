#pragma once

#include <atomic>

#include "platform/dshow/base/renderer_base.h"

// The preview's sound output: takes 16-bit PCM and consumes it on the
// graph's reference clock, so the pictures keep their pace against it.
// Nothing is played aloud on this system; the volume and balance are kept
// for whoever asks.
class CPreviewAudioRenderer final : public CBaseRenderer, public IBasicAudio {
 public:
  CPreviewAudioRenderer(const CLSID& clsid, IUnknown* outer = nullptr, HRESULT* hr = nullptr);
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT DoRenderSample(IMediaSample* sample) override;

  // Volume in hundredths of a decibel (-10000 silent to 0 full), balance
  // -10000 (left) to 10000 (right); other values are refused.
  HRESULT put_Volume(LONG volume) override;
  HRESULT get_Volume(LONG* volume) override;
  HRESULT put_Balance(LONG balance) override;
  HRESULT get_Balance(LONG* balance) override;

  // Bytes of sound consumed since the filter was made.
  long long RenderedBytes() const { return rendered_.load(); }

 private:
  std::atomic<LONG> volume_{0};
  std::atomic<LONG> balance_{0};
  std::atomic<long long> rendered_{0};
};
