#pragma once

#include <cstdint>
#include <vector>

#include "platform/av/av_handles.h"
#include "platform/dshow/av/av_decoder_context.h"
#include "platform/dshow/base/pcm_delivery.h"
#include "platform/dshow/base/transform_filter.h"

// Audio decoder on libavcodec: compressed audio in, 16-bit interleaved PCM
// out in blocks of at most 64 KiB. Sound before the segment start or from
// its stop on is cut off, to the sample.
class CAvAudioDecoder final : public CTransformFilter {
 public:
  static constexpr int kMaxBlockBytes = PcmRun::kMaxBlockBytes;

  explicit CAvAudioDecoder(IUnknown* outer = nullptr, HRESULT* hr = nullptr);
  ~CAvAudioDecoder() override;

  HRESULT CheckInputType(const CMediaType& mt) override;
  HRESULT CheckTransform(const CMediaType& in, const CMediaType& out) override;
  HRESULT GetMediaType(int pos, CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT StartStreaming() override;
  HRESULT StopStreaming() override;
  void Flush() override;

 private:
  bool InputFormat(int* channels, int* rate) const;
  HRESULT DrainFrames();
  HRESULT ConvertFrame(AVFrame* frame);
  HRESULT DeliverPcm(const std::uint8_t* data, int samples, REFERENCE_TIME start);

  AvDecoderContext decoder_;
  av::FramePtr frame_;
  av::ResamplerPtr resampler_;
  int resamplerFormat_ = -1, resamplerRate_ = 0, resamplerChannels_ = 0;
  std::vector<std::uint8_t> pcm_;
  REFERENCE_TIME next_ = 0;
  bool haveNext_ = false;
  bool discontinuity_ = true;
};
