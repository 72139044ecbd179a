#pragma once

#include <atomic>
#include <mutex>

#include "graph/renderer_trune.h"

// The audio end of a converter graph: takes PCM (and the few wave tags the
// converter's decoders emit) and hands each block to the callback as it
// comes, holding back while it is more than 1.5 s ahead of the video.
class CTruneAudioRenderer final : public CTruneRenderer, public ITruneAudioRenderFilter {
 public:
  explicit CTruneAudioRenderer(IUnknown* outer = nullptr, HRESULT* hr = nullptr);
  ~CTruneAudioRenderer() override;
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // ITruneAudioRenderFilter
  HRESULT GetAudioFormat(int* formatTag, int* channels, int* samplesPerSecond, int* bitsPerSample,
                         int* bitsPerSecond) override;
  HRESULT SetCallback(RendererSampleCallback callback) override;
  HRESULT SetStopWaiting(BOOL flag) override;
  HRESULT GetBaseFilter(IBaseFilter** out) override;

  // CBaseRenderer
  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT SetMediaType(const CMediaType& mt) override;
  HRESULT DoRenderSample(IMediaSample* sample) override;
  void OnEndOfStream() override;
  void OnReleaseStreaming() override;
  HRESULT Pause() override;
  HRESULT Stop() override;

 private:
  void WaitForVideo();

  std::mutex interfaceLock_;
  std::mutex formatLock_;
  CMediaType format_;
  std::atomic<RendererSampleCallback> callback_{nullptr};
  std::atomic<bool> stopWaiting_{false};
};
