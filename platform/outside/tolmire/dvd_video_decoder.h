#pragma once

#include <atomic>

#include "platform/dshow/base/transform_filter.h"

struct AVCodecContext;
struct AVCodecParserContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace tolmire {

// The DVD graph's picture decoder: the navigator's MPEG-2 elementary stream
// in (pieces of any size, time-stamped where the disc stamps them), whole
// pictures out as contiguous planar 4:2:0 of exactly w * h * 3 / 2 bytes,
// in display order, each with its stream time. A change of size or aspect
// travels as a new media type on the first picture that has it. End of
// stream drains the pictures still held (a still picture must show) and
// the decoder goes on with what follows. A picture past the delivery limit
// (1 MiB) is never passed on: the graph gets EC_DVD_ERROR once.
// Runs on the navigator's video streaming thread.
class CDvdVideoDecoder final : public CTransformFilter {
 public:
  static constexpr int kMaxPictureBytes = 1024 * 1024;

  explicit CDvdVideoDecoder(HRESULT* hr = nullptr);
  ~CDvdVideoDecoder() override;

  HRESULT CheckInputType(const CMediaType& mt) override;
  HRESULT CheckTransform(const CMediaType& in, const CMediaType& out) override;
  HRESULT GetMediaType(int pos, CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT StartStreaming() override;
  HRESULT StopStreaming() override;
  void Flush() override;

  // Pictures decoded and passed on since the filter was made.
  long long Pictures() const { return pictures_.load(); }

 private:
  bool OpenCodec();
  void CloseCodec();
  HRESULT Decode(const std::uint8_t* data, int size, std::int64_t pts);
  HRESULT SendPacket(AVPacket* packet);
  HRESULT DeliverFrames();
  HRESULT DeliverFrame(AVFrame* frame);

  AVCodecContext* codec_ = nullptr;
  AVCodecParserContext* parser_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwsContext* scaler_ = nullptr;
  int width_ = 720, height_ = 576, aspectX_ = 4, aspectY_ = 3;  // of the output type
  bool typeAnnounced_ = true;
  REFERENCE_TIME last_ = 0;
  bool haveLast_ = false;
  bool discontinuity_ = true;
  bool failed_ = false;
  std::atomic<long long> pictures_{0};
};

}  // namespace tolmire
