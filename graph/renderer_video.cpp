#include "graph/renderer_video.h"

#include <cstdlib>

#include "graph/renderer_pacing.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace {

// What the connected format says, read in one place for the format query
// and the delivery path.
struct ConnectedVideo {
  PictureGeometry geometry;
  GUID subtype = GUID_NULL;
  int pixelFormat = 0;  // 0: a subtype the filter does not convert
  bool topDown = false; // RGB with a negative height: rows already top-down
  int bitCount = 0;
  DWORD bitRate = 0;
  REFERENCE_TIME avgTimePerFrame = 0;
};

int PixelFormatOf(const GUID& subtype) {
  if (subtype == MEDIASUBTYPE_YV12) return kTrunePixelYV12;
  if (subtype == MEDIASUBTYPE_I420) return kTrunePixelI420;
  if (subtype == MEDIASUBTYPE_IYUV) return kTrunePixelIYUV;
  if (subtype == MEDIASUBTYPE_YUY2) return kTrunePixelYUY2;
  if (subtype == MEDIASUBTYPE_RGB24) return kTrunePixelRGB24;
  if (subtype == MEDIASUBTYPE_RGB32) return kTrunePixelRGB32;
  return 0;
}

// E_FAIL when the format block is neither VIDEOINFOHEADER nor its second form.
HRESULT ReadConnectedVideo(const CMediaType& mt, ConnectedVideo* out) {
  const BITMAPINFOHEADER* bmi = nullptr;
  if (mt.formattype == FORMAT_VideoInfo) {
    const auto* vih = mt.FormatAs<VIDEOINFOHEADER>();
    if (!vih) return E_FAIL;
    bmi = &vih->bmiHeader;
    out->bitRate = vih->dwBitRate;
    out->avgTimePerFrame = vih->AvgTimePerFrame;
  } else if (mt.formattype == FORMAT_VideoInfo2) {
    const auto* vih2 = mt.FormatAs<VIDEOINFOHEADER2>();
    if (!vih2) return E_FAIL;
    bmi = &vih2->bmiHeader;
    out->bitRate = vih2->dwBitRate;
    out->avgTimePerFrame = vih2->AvgTimePerFrame;
  } else {
    return E_FAIL;
  }
  if (bmi->biWidth <= 0 || bmi->biHeight == 0) return E_FAIL;
  out->geometry = PictureGeometry::For(bmi->biWidth, std::abs(bmi->biHeight));
  out->topDown = bmi->biHeight < 0;
  out->bitCount = bmi->biBitCount;
  out->subtype = mt.subtype;
  out->pixelFormat = PixelFormatOf(mt.subtype);
  return S_OK;
}

int RoundUp4(int n) { return (n + 3) & ~3; }

}  // namespace

CTruneVideoRenderer::CTruneVideoRenderer(IUnknown*, HRESULT* hr) : CTruneRenderer(CLSID_TruneVideoRenderer, hr) {}

CTruneVideoRenderer::~CTruneVideoRenderer() { VideoStreamLive = false; }

HRESULT CTruneVideoRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == ITruneVideoRenderFilter::kIid) return GetInterface(static_cast<ITruneVideoRenderFilter*>(this), ppv);
  return CTruneRenderer::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CTruneVideoRenderer::CheckMediaType(const CMediaType& mt) {
  if (!(mt.majortype == MEDIATYPE_Video)) return E_FAIL;
  return PixelFormatOf(mt.subtype) != 0 ? S_OK : E_FAIL;
}

HRESULT CTruneVideoRenderer::SetMediaType(const CMediaType& mt) {
  std::lock_guard lock(formatLock_);
  format_ = mt;
  return S_OK;
}

HRESULT CTruneVideoRenderer::GetVideoFormat(int* width, int* height, int* bitCount, int* bitRate,
                                            double* framesPerSecond, int* pixelFormat) {
  ConnectedVideo v;
  {
    std::lock_guard lock(formatLock_);
    if (FAILED(ReadConnectedVideo(format_, &v))) return E_FAIL;
  }
  if (width) *width = v.geometry.paddedWidth;
  if (height) *height = v.geometry.evenHeight;
  if (bitCount) *bitCount = v.bitCount;
  if (bitRate) *bitRate = static_cast<int>(v.bitRate);
  if (framesPerSecond) *framesPerSecond = v.avgTimePerFrame != 0 ? static_cast<double>(kUnitsPerSecond) / v.avgTimePerFrame : 24.0;
  if (v.pixelFormat == 0) return E_FAIL;
  if (pixelFormat) *pixelFormat = v.pixelFormat;
  // The buffers are made now when the streaming thread is not using them;
  // otherwise it makes them itself before the next frame.
  std::unique_lock lock(interfaceLock_, std::try_to_lock);
  if (lock.owns_lock() && !PrepareConversion(v.geometry, v.subtype)) return E_OUTOFMEMORY;
  return S_OK;
}

HRESULT CTruneVideoRenderer::SetCallback(RendererSampleCallback callback) {
  callback_ = callback;
  return S_OK;
}

HRESULT CTruneVideoRenderer::SetStopWaiting(BOOL flag) {
  stopWaiting_ = flag != 0;
  PacingSignal.Notify();
  return S_OK;
}

HRESULT CTruneVideoRenderer::GetBaseFilter(IBaseFilter** out) {
  QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(out));
  return S_OK;
}

bool CTruneVideoRenderer::PrepareConversion(const PictureGeometry& g, const GUID& subtype) {
  const size_t bytes = g.PlanarBytes();
  if (bytes == 0) return false;
  if (bufferBytes_ != bytes || geometry_.paddedWidth != g.paddedWidth) {
    // A new geometry: every buffer and the scaler were sized for the old one.
    output_.reset();
    planarCopy_.reset();
    yuy2Copy_.reset();
    rgb24Copy_.reset();
    rgb32Copy_.reset();
    scaler_.Close();
    bufferBytes_ = bytes;
  }
  geometry_ = g;
  if (!output_) output_ = AllocAligned(bytes);
  if (!output_) return false;
  int wanted = -1;
  if (subtype == MEDIASUBTYPE_YUY2) wanted = AV_PIX_FMT_YUYV422;
  if (subtype == MEDIASUBTYPE_RGB24) wanted = AV_PIX_FMT_BGR24;
  if (subtype == MEDIASUBTYPE_RGB32) wanted = AV_PIX_FMT_BGRA;
  if (wanted >= 0 && scaler_.SourceFormat() != wanted && !scaler_.Open(wanted, g.paddedWidth, g.evenHeight))
    return false;
  return true;
}

HRESULT CTruneVideoRenderer::Pause() {
  const bool wasStopped = IsStopped();
  HRESULT hr = CTruneRenderer::Pause();
  if (SUCCEEDED(hr) && wasStopped && InputPin()->IsConnected()) {
    LastVideoSampleTime = 0;
    VideoStreamLive = true;
  }
  // Out of the running state: a pacing wait of this renderer ends.
  PacingSignal.Notify();
  return hr;
}

HRESULT CTruneVideoRenderer::Stop() {
  // The base class leaves State_Running first, which ends a pacing wait.
  HRESULT hr = CTruneRenderer::Stop();
  VideoStreamLive = false;
  return hr;
}

void CTruneVideoRenderer::OnEndOfStream() {
  // No more pictures: the audio must not wait for them (its tail would be
  // held until the job is stopped).
  VideoStreamLive = false;
}

// The audio's flag does not release this wait: the audio waits only while
// it is more than the lead ahead of the pictures, never while a picture is
// ahead of it, so the two waits never hold at once. A flag still up because
// the audio's thread has not woken yet would otherwise let the pictures
// run on past the sound.
void CTruneVideoRenderer::WaitForAudio() {
  WaitWhilePaced([this] {
    return LastVideoSampleTime.load() > LastAudioSampleTime.load() && State() == State_Running && !stopWaiting_ &&
           AudioStreamLive.load() && !InputPin()->IsFlushing();
  });
}

void CTruneVideoRenderer::OnReleaseStreaming() { PacingSignal.Notify(); }

HRESULT CTruneVideoRenderer::DoRenderSample(IMediaSample* sample) {
  if (!sample) return E_POINTER;
  std::lock_guard lock(interfaceLock_);
  if (!callback_.load()) return S_OK;

  ConnectedVideo v;
  {
    std::lock_guard formatLock(formatLock_);
    if (FAILED(ReadConnectedVideo(format_, &v)) || v.pixelFormat == 0) return S_OK;
  }
  if (!PrepareConversion(v.geometry, v.subtype)) return E_OUTOFMEMORY;

  REFERENCE_TIME start = 0, stop = 0;
  sample->GetTime(&start, &stop);
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data)) || !data) return E_FAIL;
  long length = sample->GetActualDataLength();
  if (length > sample->GetSize()) length = sample->GetSize();

  // Rows of the source are padded to 4 bytes unless the sample is too short
  // for that; a sample too short even for unpadded rows is dropped unread.
  const int w = v.geometry.width, h = v.geometry.height;
  const GUID& sub = v.subtype;
  const bool planar = sub == MEDIASUBTYPE_I420 || sub == MEDIASUBTYPE_IYUV || sub == MEDIASUBTYPE_YV12;
  int stride = 0;
  size_t needed = 0;
  if (planar) {
    stride = RoundUp4(w);
    if (PlanarSampleBytes(stride, h) > size_t(length)) stride = w;
    needed = PlanarSampleBytes(stride, h);
  } else {
    const int bytesPerPixel = sub == MEDIASUBTYPE_YUY2 ? 2 : sub == MEDIASUBTYPE_RGB24 ? 3 : 4;
    stride = bytesPerPixel == 4 ? 4 * w : RoundUp4(bytesPerPixel * w);
    if (size_t(h) * stride > size_t(length)) stride = bytesPerPixel * w;
    needed = size_t(h) * stride;
  }
  if (length < 0 || size_t(length) < needed) return S_OK;

  LastVideoSampleTime = start;
  VideoStreamLive = true;
  WaitForAudio();

  // Cleared while waiting: the job is ending, nothing more goes out.
  RendererSampleCallback callback = callback_.load();
  if (!callback) return S_OK;

  const PictureGeometry& g = v.geometry;
  const int W = g.paddedWidth, H = g.evenHeight;
  const int S = static_cast<int>(g.PlanarBytes());
  if (planar) {
    if (sub != MEDIASUBTYPE_YV12 && stride == W && H == h) {
      callback(S, data, start, stop);  // already the picture the callback wants
      return S_OK;
    }
    if (!planarCopy_) planarCopy_ = AllocAligned(g.PlanarBytes());
    if (!planarCopy_) return E_OUTOFMEMORY;
    CopyPlanar(data, h, stride, g, sub == MEDIASUBTYPE_YV12, planarCopy_.get());
    callback(S, planarCopy_.get(), start, stop);
    return S_OK;
  }

  const uint8_t* packed = data;
  if (sub == MEDIASUBTYPE_YUY2) {
    if (!(stride == 2 * W && H == h)) {
      if (!yuy2Copy_) yuy2Copy_ = AllocAligned(size_t(W) * H * 2);
      if (!yuy2Copy_) return E_OUTOFMEMORY;
      CopyPackedYuy2(data, stride, 2 * W, H, yuy2Copy_.get());
      packed = yuy2Copy_.get();
    }
  } else {
    const int bytesPerPixel = sub == MEDIASUBTYPE_RGB24 ? 3 : 4;
    AlignedBuffer& copy = bytesPerPixel == 3 ? rgb24Copy_ : rgb32Copy_;
    if (!copy) copy = AllocAligned(size_t(W) * H * bytesPerPixel);
    if (!copy) return E_OUTOFMEMORY;
    // Bottom-up rows: the H rows nearest the top of the picture are the
    // last H of the sample.
    const uint8_t* first = v.topDown ? data : data + size_t(h - H) * stride;
    CopyRgb(first, stride, bytesPerPixel * W, H, !v.topDown, copy.get());
    packed = copy.get();
  }
  if (!scaler_.Convert(packed, output_.get())) return E_FAIL;
  callback(S, output_.get(), start, stop);
  return S_OK;
}
