#pragma once

#include <atomic>
#include <mutex>

#include "graph/renderer_picture.h"
#include "graph/renderer_trune.h"

// The video end of a converter graph: accepts I420, IYUV, YV12, YUY2, RGB24
// and RGB32, turns each frame into one contiguous planar 4:2:0 picture of
// padded width x even height and hands it to the callback. Never runs ahead
// of the audio renderer (see renderer_pacing.h).
class CTruneVideoRenderer final : public CTruneRenderer, public ITruneVideoRenderFilter {
 public:
  explicit CTruneVideoRenderer(IUnknown* outer = nullptr, HRESULT* hr = nullptr);
  ~CTruneVideoRenderer() override;
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // ITruneVideoRenderFilter
  HRESULT GetVideoFormat(int* width, int* height, int* bitCount, int* bitRate, double* framesPerSecond,
                         int* pixelFormat) override;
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
  // Geometry and subtype of the connected format; false when it is none
  // this filter converts.
  bool ReadFormat(PictureGeometry* g, GUID* subtype, const VIDEOINFOHEADER** vih, const VIDEOINFOHEADER2** vih2);
  // Buffers and scaler for the current geometry; false when memory is short.
  bool PrepareConversion(const PictureGeometry& g, const GUID& subtype);
  void WaitForAudio();
  HRESULT Deliver(RendererSampleCallback callback, const uint8_t* data, long length, const GUID& subtype,
                  REFERENCE_TIME start, REFERENCE_TIME stop);

  std::mutex interfaceLock_;   // held for a whole delivery, the wait included
  std::mutex formatLock_;      // the connected format, read by the UI thread
  CMediaType format_;
  std::atomic<RendererSampleCallback> callback_{nullptr};
  std::atomic<bool> stopWaiting_{false};

  PictureGeometry geometry_;
  AlignedBuffer output_;       // the picture the scaler writes
  AlignedBuffer planarCopy_, yuy2Copy_, rgb24Copy_, rgb32Copy_;
  PackedToPlanar scaler_;
  size_t bufferBytes_ = 0;     // planar size the buffers were made for
};
