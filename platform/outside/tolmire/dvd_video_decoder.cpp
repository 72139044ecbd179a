#include "platform/outside/tolmire/dvd_video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstring>

#include "platform/com/reference_time.h"
#include "platform/dshow/base/dvd_interfaces.h"
#include "platform/outside/tolmire/dvd_media_types.h"

namespace tolmire {

CDvdVideoDecoder::CDvdVideoDecoder(HRESULT* hr) : CTransformFilter(CLSID_DvdVideoDecoder) {
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  if (hr) *hr = packet_ && frame_ ? S_OK : E_OUTOFMEMORY;
}

CDvdVideoDecoder::~CDvdVideoDecoder() {
  Stop();
  CloseCodec();
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  sws_freeContext(scaler_);
}

HRESULT CDvdVideoDecoder::CheckInputType(const CMediaType& mt) {
  return mt.majortype == MEDIATYPE_Video && mt.subtype == MEDIASUBTYPE_MPEG2_VIDEO ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CDvdVideoDecoder::CheckTransform(const CMediaType&, const CMediaType& out) {
  int w, h, ax, ay;
  return ReadPlanarPictureType(out, &w, &h, &ax, &ay) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CDvdVideoDecoder::GetMediaType(int pos, CMediaType* mt) {
  if (pos < 0) return E_INVALIDARG;
  if (pos > 0) return VFW_S_NO_MORE_ITEMS;
  // Until the stream says otherwise: a PAL picture.
  *mt = PlanarPictureType(width_, height_, aspectX_, aspectY_, kUnitsPerSecond / 25);
  return S_OK;
}

HRESULT CDvdVideoDecoder::DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES*) {
  // Every picture the delivery accepts fits; a larger one is refused before it needs a buffer.
  ALLOCATOR_PROPERTIES request{3, kMaxPictureBytes, 1, 0}, actual{};
  return alloc->SetProperties(&request, &actual);
}

bool CDvdVideoDecoder::OpenCodec() {
  CloseCodec();
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG2VIDEO);
  if (!codec) return false;
  codec_ = avcodec_alloc_context3(codec);
  parser_ = av_parser_init(AV_CODEC_ID_MPEG2VIDEO);
  if (!codec_ || !parser_) return false;
  // Slice threads only: they share out the rows of each picture, and a
  // picture still comes out as soon as it is complete, which a still picture
  // needs (frame threads would hold back one picture per thread).
  codec_->thread_type = FF_THREAD_SLICE;
  codec_->thread_count = 0;
  return avcodec_open2(codec_, codec, nullptr) == 0;
}

void CDvdVideoDecoder::CloseCodec() {
  if (parser_) av_parser_close(parser_);
  parser_ = nullptr;
  avcodec_free_context(&codec_);
}

HRESULT CDvdVideoDecoder::StartStreaming() {
  // The renderer learns the picture's size from the first sample each time.
  typeAnnounced_ = false;
  haveLast_ = false;
  discontinuity_ = true;
  failed_ = false;
  return OpenCodec() ? S_OK : E_FAIL;
}

HRESULT CDvdVideoDecoder::StopStreaming() {
  CloseCodec();
  return S_OK;
}

void CDvdVideoDecoder::Flush() {
  typeAnnounced_ = false;
  if (codec_) avcodec_flush_buffers(codec_);
  if (parser_) {
    av_parser_close(parser_);
    parser_ = av_parser_init(AV_CODEC_ID_MPEG2VIDEO);
  }
  haveLast_ = false;
  discontinuity_ = true;
}

HRESULT CDvdVideoDecoder::Receive(IMediaSample* sample) {
  if (!codec_ || !parser_) return VFW_E_WRONG_STATE;
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  REFERENCE_TIME start = 0, stop = 0;
  const bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
  return Decode(data, sample->GetActualDataLength(), timed ? start : AV_NOPTS_VALUE);
}

HRESULT CDvdVideoDecoder::Decode(const std::uint8_t* data, int size, std::int64_t pts) {
  while (size > 0) {
    std::uint8_t* out = nullptr;
    int outSize = 0;
    const int used = av_parser_parse2(parser_, codec_, &out, &outSize, data, size, pts, AV_NOPTS_VALUE, 0);
    if (used < 0) return S_OK;  // the parser gave up on this piece; the next one goes on
    data += used;
    size -= used;
    if (outSize > 0) {
      packet_->data = out;
      packet_->size = outSize;
      packet_->pts = parser_->pts;
      packet_->dts = AV_NOPTS_VALUE;
      HRESULT hr = SendPacket(packet_);
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}

HRESULT CDvdVideoDecoder::SendPacket(AVPacket* packet) {
  int r = avcodec_send_packet(codec_, packet);
  if (r == AVERROR(EAGAIN)) {
    HRESULT hr = DeliverFrames();
    if (FAILED(hr)) return hr;
    r = avcodec_send_packet(codec_, packet);
  }
  // A damaged picture is skipped, as players do.
  return DeliverFrames();
}

HRESULT CDvdVideoDecoder::EndOfStream() {
  if (!codec_ || !parser_) return S_OK;
  // What the parser still holds is the last picture: out with it.
  std::uint8_t* out = nullptr;
  int outSize = 0;
  av_parser_parse2(parser_, codec_, &out, &outSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
  if (outSize > 0) {
    packet_->data = out;
    packet_->size = outSize;
    packet_->pts = parser_->pts;
    packet_->dts = AV_NOPTS_VALUE;
    SendPacket(packet_);
  }
  avcodec_send_packet(codec_, nullptr);
  DeliverFrames();
  // Ready for whatever follows the still.
  avcodec_flush_buffers(codec_);
  av_parser_close(parser_);
  parser_ = av_parser_init(AV_CODEC_ID_MPEG2VIDEO);
  return S_OK;
}

HRESULT CDvdVideoDecoder::DeliverFrames() {
  for (;;) {
    const int r = avcodec_receive_frame(codec_, frame_);
    if (r < 0) return S_OK;
    HRESULT hr = DeliverFrame(frame_);
    av_frame_unref(frame_);
    if (FAILED(hr)) return hr;
  }
}

HRESULT CDvdVideoDecoder::DeliverFrame(AVFrame* frame) {
  // Planar 4:2:0 needs even sides; a stray odd column or row is cut.
  const int width = frame->width & ~1, height = frame->height & ~1;
  if (width <= 0 || height <= 0) return S_OK;
  const int bytes = width * height * 3 / 2;
  if (bytes > kMaxPictureBytes || failed_) {
    if (!failed_) NotifyEvent(EC_DVD_ERROR, DVD_ERROR_Unexpected, 0);
    failed_ = true;
    return S_OK;
  }
  // The display aspect: 16:9 or 4:3, as DVDs have it.
  int aspectX = 4, aspectY = 3;
  if (frame->sample_aspect_ratio.num > 0 && frame->sample_aspect_ratio.den > 0) {
    const double display = double(frame->width) * frame->sample_aspect_ratio.num /
                           (double(frame->height) * frame->sample_aspect_ratio.den);
    if (display > 1.55) aspectX = 16, aspectY = 9;
  }
  const bool changed = width != width_ || height != height_ || aspectX != aspectX_ || aspectY != aspectY_;
  if (changed) {
    width_ = width;
    height_ = height;
    aspectX_ = aspectX;
    aspectY_ = aspectY;
    typeAnnounced_ = false;
  }

  REFERENCE_TIME frameTime = kUnitsPerSecond / 25;
  if (codec_->framerate.num > 0 && codec_->framerate.den > 0)
    frameTime = kUnitsPerSecond * codec_->framerate.den / codec_->framerate.num;
  frameTime += frameTime * frame->repeat_pict / 2;
  REFERENCE_TIME start = frame->best_effort_timestamp;
  // After a start or a flush a picture without a time of its own has none
  // to go by: it is not shown (the next time-stamped one is).
  if (start == AV_NOPTS_VALUE && !haveLast_) return S_OK;
  if (start == AV_NOPTS_VALUE) start = last_ + frameTime;
  last_ = start;
  haveLast_ = true;
  REFERENCE_TIME stop = start + frameTime;

  ComPtr<IMediaSample> out;
  HRESULT hr = Output()->GetDeliveryBuffer(out.Put(), nullptr, nullptr, 0);
  if (FAILED(hr)) return hr;
  if (out->GetSize() < bytes) return E_UNEXPECTED;
  BYTE* dst = nullptr;
  out->GetPointer(&dst);
  std::uint8_t* planes[4] = {dst, dst + width * height, dst + width * height + (width / 2) * (height / 2), nullptr};
  int strides[4] = {width, width / 2, width / 2, 0};
  const auto format = static_cast<AVPixelFormat>(frame->format);
  if (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P) {
    av_image_copy_plane(planes[0], strides[0], frame->data[0], frame->linesize[0], width, height);
    av_image_copy_plane(planes[1], strides[1], frame->data[1], frame->linesize[1], width / 2, height / 2);
    av_image_copy_plane(planes[2], strides[2], frame->data[2], frame->linesize[2], width / 2, height / 2);
  } else {
    scaler_ = sws_getCachedContext(scaler_, frame->width, frame->height, format, width, height, AV_PIX_FMT_YUV420P,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler_) return S_OK;
    sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, planes, strides);
  }
  out->SetActualDataLength(bytes);
  out->SetTime(&start, &stop);
  out->SetSyncPoint(TRUE);
  out->SetDiscontinuity(discontinuity_);
  discontinuity_ = false;
  const bool announcing = !typeAnnounced_;
  if (announcing) {
    CMediaType type = PlanarPictureType(width_, height_, aspectX_, aspectY_, frameTime);
    out->SetMediaType(&type);
    typeAnnounced_ = true;
  }
  ++pictures_;
  hr = DeliverSample(out.Get());
  // A sample the renderer did not take (a flush) took its type with it.
  if (hr != S_OK && announcing) typeAnnounced_ = false;
  return hr == S_FALSE ? S_OK : hr;
}

}  // namespace tolmire
