#pragma once

#include "engine/sample_rings.h"
#include "platform/dshow/base/interfaces.h"

// The private interfaces through which the conversion code talks to the
// converter's two renderer filters: ask the format, hand over the sample
// callback, release a pacing wait, reach the filter itself.

inline constexpr CLSID CLSID_TruneVideoRenderer = MakeGuid("{64CC4607-9C45-41EF-9E44-6F9DF7B173E5}");
inline constexpr CLSID CLSID_TruneAudioRenderer = MakeGuid("{5AF6D4C2-6B26-4A48-B8C9-E4B8C8F4352C}");

// Pixel format codes GetVideoFormat reports for the connected subtype.
enum TrunePixelFormat : int {
  kTrunePixelYV12 = 1,
  kTrunePixelI420 = 2,
  kTrunePixelIYUV = 3,
  kTrunePixelYUY2 = 4,
  kTrunePixelRGB24 = 5,
  kTrunePixelRGB32 = 6,
};

struct ITruneVideoRenderFilter : IUnknown {
  static constexpr IID kIid = MakeGuid("{519E975A-A44E-455D-9E94-9FEB3B993A07}");
  // Geometry of the pictures the callback will get (padded width, even
  // height) and the source's properties; E_FAIL for an unknown format.
  virtual HRESULT GetVideoFormat(int* width, int* height, int* bitCount, int* bitRate, double* framesPerSecond,
                                 int* pixelFormat) = 0;
  virtual HRESULT SetCallback(RendererSampleCallback callback) = 0;
  virtual HRESULT SetStopWaiting(BOOL flag) = 0;
  virtual HRESULT GetBaseFilter(IBaseFilter** out) = 0;
};

struct ITruneAudioRenderFilter : IUnknown {
  static constexpr IID kIid = MakeGuid("{A4A41A27-3A91-41F5-9FC1-A69B51B73BE3}");
  virtual HRESULT GetAudioFormat(int* formatTag, int* channels, int* samplesPerSecond, int* bitsPerSample,
                                 int* bitsPerSecond) = 0;
  virtual HRESULT SetCallback(RendererSampleCallback callback) = 0;
  virtual HRESULT SetStopWaiting(BOOL flag) = 0;
  virtual HRESULT GetBaseFilter(IBaseFilter** out) = 0;
};

inline constexpr IID IID_ITruneVideoRenderFilter = ITruneVideoRenderFilter::kIid;
inline constexpr IID IID_ITruneAudioRenderFilter = ITruneAudioRenderFilter::kIid;
