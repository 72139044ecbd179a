/*
 * Decodes compressed video through an AvDecoderContext and delivers planar 4:2:0 frames (I420 or
 * YV12) sized from the input type's bitmap header. Receive sends each sample's bytes to the
 * decoder and drains every finished frame through DeliverFrame. DeliverFrame assigns increasing
 * start times, drops frames outside the segment, and either copies the planes or converts them
 * with a cached swscale context. StartStreaming opens the decoder and resets the timing state,
 * which Flush also resets. GetMediaType, DecideBufferSize and DeliverFrame all derive sizes and
 * plane offsets from PlanarLayout, so they must stay in step.
 */
#include "platform/dshow/av/av_video_decoder.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

PlanarLayout PlanarLayout::For(int width, int height) {
  PlanarLayout l;
  l.width = width;
  l.height = height;
  // The luma stride rounds the width up to a multiple of 4. For example, width 641 gives luma
  // stride 644 and chroma stride 322, and height 481 gives chroma height 241.
  l.lumaStride = (width + 3) & ~3;
  l.chromaStride = l.lumaStride / 2;
  l.chromaHeight = (height + 1) / 2;
  return l;
}

namespace {

// Builds a VIDEOINFOHEADER type with 12 bits per pixel and a positive height. biCompression takes
// the subtype's Data1, which for these FOURCC subtypes is the FOURCC code.
CMediaType PlanarType(const GUID& subtype, int width, int height, REFERENCE_TIME frameTime) {
  CMediaType mt(MEDIATYPE_Video, subtype);
  mt.formattype = FORMAT_VideoInfo;
  PlanarLayout layout = PlanarLayout::For(width, height);
  mt.lSampleSize = static_cast<ULONG>(layout.Size());
  auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
  if (!vih) return mt;
  vih->rcSource = {0, 0, width, height};
  vih->rcTarget = vih->rcSource;
  vih->AvgTimePerFrame = frameTime;
  vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  vih->bmiHeader.biWidth = width;
  vih->bmiHeader.biHeight = height;
  vih->bmiHeader.biPlanes = 1;
  vih->bmiHeader.biBitCount = 12;
  vih->bmiHeader.biCompression = subtype.Data1;
  vih->bmiHeader.biSizeImage = static_cast<DWORD>(layout.Size());
  return mt;
}

}  // namespace

CAvVideoDecoder::CAvVideoDecoder(IUnknown* outer, HRESULT* hr) : CTransformFilter(CLSID_AvVideoDecoder, outer) {
  frame_.reset(av_frame_alloc());
  // A failed frame allocation is reported only through hr.
  if (hr) *hr = frame_ ? S_OK : E_OUTOFMEMORY;
}

CAvVideoDecoder::~CAvVideoDecoder() { Stop(); }

bool CAvVideoDecoder::InputGeometry(int* width, int* height, REFERENCE_TIME* frameTime) const {
  // The width must be positive. The height may be negative (top-down), and only its magnitude is
  // used.
  const CMediaType& in = const_cast<CAvVideoDecoder*>(this)->Input()->CurrentMediaType();
  const BITMAPINFOHEADER* bih = nullptr;
  if (in.formattype == FORMAT_VideoInfo && in.FormatAs<VIDEOINFOHEADER>()) {
    bih = &in.FormatAs<VIDEOINFOHEADER>()->bmiHeader;
    *frameTime = in.FormatAs<VIDEOINFOHEADER>()->AvgTimePerFrame;
  } else if (in.formattype == FORMAT_VideoInfo2 && in.FormatAs<VIDEOINFOHEADER2>()) {
    bih = &in.FormatAs<VIDEOINFOHEADER2>()->bmiHeader;
    *frameTime = in.FormatAs<VIDEOINFOHEADER2>()->AvgTimePerFrame;
  }
  if (!bih || bih->biWidth <= 0 || bih->biHeight == 0) return false;
  *width = bih->biWidth;
  *height = bih->biHeight < 0 ? -bih->biHeight : bih->biHeight;
  return true;
}

HRESULT CAvVideoDecoder::CheckInputType(const CMediaType& mt) {
  if (!(mt.majortype == MEDIATYPE_Video)) return VFW_E_TYPE_NOT_ACCEPTED;
  bool sized = (mt.formattype == FORMAT_VideoInfo && mt.FormatAs<VIDEOINFOHEADER>() &&
                mt.FormatAs<VIDEOINFOHEADER>()->bmiHeader.biWidth > 0) ||
               (mt.formattype == FORMAT_VideoInfo2 && mt.FormatAs<VIDEOINFOHEADER2>() &&
                mt.FormatAs<VIDEOINFOHEADER2>()->bmiHeader.biWidth > 0);
  // Accepts only video whose VideoInfo or VideoInfo2 header gives a positive width, and whose
  // codec AvDecoderContext::CanDecode accepts.
  if (!sized || !AvDecoderContext::CanDecode(mt)) return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CAvVideoDecoder::GetMediaType(int pos, CMediaType* mt) {
  if (pos < 0) return E_INVALIDARG;
  // Position 0 offers I420 and position 1 offers YV12; neither is offered until the input geometry
  // is known.
  if (pos > 1) return VFW_S_NO_MORE_ITEMS;
  int w = 0, h = 0;
  REFERENCE_TIME frameTime = 0;
  if (!InputGeometry(&w, &h, &frameTime)) return VFW_S_NO_MORE_ITEMS;
  *mt = PlanarType(pos == 0 ? MEDIASUBTYPE_I420 : MEDIASUBTYPE_YV12, w, h, frameTime);
  return S_OK;
}

HRESULT CAvVideoDecoder::CheckTransform(const CMediaType&, const CMediaType& out) {
  if (!(out.majortype == MEDIATYPE_Video)) return VFW_E_TYPE_NOT_ACCEPTED;
  // IYUV is accepted though not offered; DeliverFrame swaps the chroma planes only for YV12, so
  // IYUV gets I420 order.
  if (!(out.subtype == MEDIASUBTYPE_I420) && !(out.subtype == MEDIASUBTYPE_YV12) && !(out.subtype == MEDIASUBTYPE_IYUV))
    return VFW_E_TYPE_NOT_ACCEPTED;
  if (!(out.formattype == FORMAT_VideoInfo) || !out.FormatAs<VIDEOINFOHEADER>()) return VFW_E_TYPE_NOT_ACCEPTED;
  int w = 0, h = 0;
  REFERENCE_TIME frameTime = 0;
  if (!InputGeometry(&w, &h, &frameTime)) return VFW_E_TYPE_NOT_ACCEPTED;
  const auto& bih = out.FormatAs<VIDEOINFOHEADER>()->bmiHeader;
  // The output must match the input's width, with either sign of the input height.
  return bih.biWidth == w && (bih.biHeight == h || bih.biHeight == -h) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CAvVideoDecoder::DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES*) {
  int w = 0, h = 0;
  REFERENCE_TIME frameTime = 0;
  if (!InputGeometry(&w, &h, &frameTime)) return E_UNEXPECTED;
  // Asks for 4 buffers of one frame each, alignment 1 and no prefix. The allocator may grant less,
  // which DeliverFrame checks with GetSize.
  ALLOCATOR_PROPERTIES request{4, PlanarLayout::For(w, h).Size(), 1, 0}, actual{};
  return alloc->SetProperties(&request, &actual);
}

HRESULT CAvVideoDecoder::StartStreaming() {
  // The first frame of a run carries the discontinuity flag, and its time is not compared with the
  // previous run.
  haveLast_ = false;
  discontinuity_ = true;
  return decoder_.Open(Input()->CurrentMediaType()) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CAvVideoDecoder::StopStreaming() {
  decoder_.Close();
  return S_OK;
}

void CAvVideoDecoder::Flush() {
  decoder_.Flush();
  haveLast_ = false;
  discontinuity_ = true;
}

HRESULT CAvVideoDecoder::Receive(IMediaSample* sample) {
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  REFERENCE_TIME start = 0, stop = 0;
  bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
  int r = decoder_.Send(data, sample->GetActualDataLength(), timed, start, sample->IsSyncPoint() == S_OK);
  // EAGAIN means output must be taken before more input is accepted, so frames are drained and the
  // packet is sent once more.
  if (r == AVERROR(EAGAIN)) {
    HRESULT hr = DrainFrames();
    if (hr != S_OK) return hr;
    r = decoder_.Send(data, sample->GetActualDataLength(), timed, start, sample->IsSyncPoint() == S_OK);
  }
  // A damaged packet is skipped, as players do; the stream goes on.
  (void)r;
  return DrainFrames();
}

HRESULT CAvVideoDecoder::EndOfStream() {
  decoder_.SendEndOfStream();
  DrainFrames();
  decoder_.Flush();
  return S_OK;
}

HRESULT CAvVideoDecoder::DrainFrames() {
  for (;;) {
    int r = decoder_.Receive(frame_.get());
    // Any negative result, whether no frame yet, end of stream or an error, ends the drain with
    // S_OK.
    if (r < 0) return S_OK;
    HRESULT hr = DeliverFrame(frame_.get());
    // Released after each delivery so frame_ can be reused by the next Receive.
    av_frame_unref(frame_.get());
    if (hr != S_OK) return hr;
  }
}

HRESULT CAvVideoDecoder::DeliverFrame(AVFrame* frame) {
  int w = 0, h = 0;
  REFERENCE_TIME frameTime = 0;
  if (!InputGeometry(&w, &h, &frameTime)) return E_UNEXPECTED;
  // With no frame duration from the input, frames are spaced 400000 units of 100 ns apart, that is
  // 40 ms.
  if (frameTime <= 0) frameTime = 400'000;
  // The decoder's timestamp is used directly as the start in 100 ns units. A missing one continues
  // one frame after the previous frame, or starts at 0.
  REFERENCE_TIME start = frame->best_effort_timestamp;
  if (start == AV_NOPTS_VALUE) start = haveLast_ ? lastStart_ + frameTime : 0;
  // Times handed downstream only ever increase.
  if (haveLast_ && start <= lastStart_) start = lastStart_ + frameTime;
  // If the last start was 1,000,000, the frame time is 400,000 and the decoded start is 900,000,
  // the frame gets 1,400,000.
  lastStart_ = start;
  haveLast_ = true;
  REFERENCE_TIME stop = start + frameTime;
  REFERENCE_TIME segmentLength = Input()->SegmentStop() - Input()->SegmentStart();
  // lastStart_ is already updated, so dropped frames still advance time. With a segment of 0 to
  // 10,000,000, a start of 10,000,000 is dropped.
  if (start < 0 || (Input()->SegmentStop() != INT64_MAX && start >= segmentLength)) return S_OK;

  ComPtr<IMediaSample> out;
  HRESULT hr = Output()->GetDeliveryBuffer(out.Put(), nullptr, nullptr, 0);
  if (FAILED(hr)) return hr;
  PlanarLayout layout = PlanarLayout::For(w, h);
  if (out->GetSize() < layout.Size()) return E_UNEXPECTED;
  BYTE* dst = nullptr;
  out->GetPointer(&dst);
  bool yv12 = Output()->CurrentMediaType().subtype == MEDIASUBTYPE_YV12;
  // Y comes first, then two chroma planes of chromaStride×chromaHeight. planes[1] always receives
  // U and planes[2] receives V; for YV12 the swap puts V first in memory.
  std::uint8_t* planes[4] = {dst, dst + layout.lumaStride * h, nullptr, nullptr};
  planes[2] = planes[1] + layout.chromaStride * layout.chromaHeight;
  if (yv12) std::swap(planes[1], planes[2]);
  int strides[4] = {layout.lumaStride, layout.chromaStride, layout.chromaStride, 0};
  auto format = static_cast<AVPixelFormat>(frame->format);
  // Frames that are already 4:2:0 planar at the output size are copied plane by plane, with a
  // chroma width of (w+1)/2. Anything else is converted and resized by swscale.
  if ((format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P) && frame->width == w && frame->height == h) {
    av_image_copy_plane(planes[0], strides[0], frame->data[0], frame->linesize[0], w, h);
    av_image_copy_plane(planes[1], strides[1], frame->data[1], frame->linesize[1], (w + 1) / 2, layout.chromaHeight);
    av_image_copy_plane(planes[2], strides[2], frame->data[2], frame->linesize[2], (w + 1) / 2, layout.chromaHeight);
  } else {
    // The cached context is reused or freed and replaced by the call.
    scaler_.reset(sws_getCachedContext(scaler_.release(), frame->width, frame->height, format, w, h,
                                       AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler_) return E_FAIL;
    sws_scale(scaler_.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
  }
  out->SetActualDataLength(layout.Size());
  out->SetTime(&start, &stop);
  // Every output frame is a sync point; only the first after a start or flush is a discontinuity.
  out->SetSyncPoint(TRUE);
  out->SetDiscontinuity(discontinuity_);
  discontinuity_ = false;
  hr = DeliverSample(out.Get());
  // Any success code from delivery is reported as S_OK, so DrainFrames keeps draining.
  if (FAILED(hr)) return hr;
  return S_OK;
}
