#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dshow/base/renderer_base.h"
#include "platform/sound/sound_output.h"

// The preview's sound output: takes 16-bit PCM, waits for each block's time
// on the graph's reference clock (so the pictures keep their pace against
// it), scales it by the volume and balance and plays it through a sound
// output: the SDL2 device where there is one, a silent sink otherwise.
// Blocks are played on the upstream streaming thread, in the order they
// come; a pause, a stop or a flush drops what the output still holds. The
// output (and with it the device) is closed when the filter goes.
class CPreviewAudioRenderer final : public CBaseRenderer, public IBasicAudio {
 public:
  // Plays through sound::SoundOutput::Open().
  CPreviewAudioRenderer(const CLSID& clsid, IUnknown* outer = nullptr, HRESULT* hr = nullptr);
  // Plays through `output` (a null one gets the silent sink).
  CPreviewAudioRenderer(const CLSID& clsid, std::unique_ptr<sound::SoundOutput> output, IUnknown* outer = nullptr,
                        HRESULT* hr = nullptr);
  ~CPreviewAudioRenderer() override;
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT SetMediaType(const CMediaType& mt) override;
  HRESULT DoRenderSample(IMediaSample* sample) override;
  void OnReleaseStreaming() override;

  HRESULT Pause() override;

  // Volume in hundredths of a decibel (-10000 silent to 0 full), balance
  // -10000 (left only) to 10000 (right only); other values are refused.
  // They apply from the next block on.
  HRESULT put_Volume(LONG volume) override;
  HRESULT get_Volume(LONG* volume) override;
  HRESULT put_Balance(LONG balance) override;
  HRESULT get_Balance(LONG* balance) override;

  // Bytes of sound consumed since the filter was made.
  long long RenderedBytes() const { return rendered_.load(); }

 private:
  void ClearOutput();

  std::unique_ptr<sound::SoundOutput> output_;
  // Orders a block's play against the clearing by a state change or flush.
  std::mutex playLock_;
  // The connected format; set before streaming starts, read on the streaming thread.
  std::atomic<int> channels_{0}, rate_{0};
  std::vector<std::int16_t> scaled_;  // streaming thread only
  std::atomic<LONG> volume_{0};
  std::atomic<LONG> balance_{0};
  std::atomic<long long> rendered_{0};
};
