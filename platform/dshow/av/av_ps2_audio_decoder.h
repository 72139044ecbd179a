#pragma once

#include <cstdint>
#include <vector>

#include "platform/av/av_handles.h"
#include "platform/dshow/av/av_decoder_context.h"
#include "platform/dshow/base/pcm_delivery.h"
#include "platform/dshow/base/transform_filter.h"

inline constexpr CLSID CLSID_KitPs2AudioDecoder = MakeGuid("{6F3C1A70-8B0E-4C57-9E1D-2A7B5C3E9F10}");

// PS2 audio decoder: Sony's PSX ADPCM (wave format 0xF521) on libavcodec,
// 16-bit interleaved PCM out in blocks of at most 64 KiB, cut to the
// segment like the kit's other audio decoders.
//
// A PS2 stream is laid out in interleave blocks: each channel's run of
// 16-byte ADPCM frames in turn. The interleave comes from the 32-bit word
// that follows the WAVEFORMATEX (the PS2 format block) or else from the
// block alignment; mono needs neither. Samples may split blocks anywhere
// (MPEG packets do), so bytes are gathered and decoded in whole blocks; a
// partial block left at the end of the stream is dropped. MPEG pack and PES
// samples are stripped to their payload first.
//
// Runs on the upstream streaming thread, under the transform's receive lock.
class CPs2AudioDecoder final : public CTransformFilter {
 public:
  static constexpr int kMaxBlockBytes = PcmRun::kMaxBlockBytes;
  static constexpr int kFrameBytes = 16;     // one ADPCM frame of one channel
  static constexpr int kFrameSamples = 28;   // samples it decodes to
  static constexpr int kMaxChannels = 8;
  // A block travels to libavcodec as a 16-bit block alignment.
  static constexpr long kMaxBlockAlign = 0xFFFF;

  explicit CPs2AudioDecoder(IUnknown* outer = nullptr, HRESULT* hr = nullptr);
  ~CPs2AudioDecoder() override;

  // Bytes of one interleave block of all channels for this format block,
  // or 0 when the format gives no usable layout.
  static long BlockBytesOf(const CMediaType& mt);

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
  bool InputFormat(int* channels, int* rate, long* blockBytes) const;
  // Decodes every whole block gathered so far.
  HRESULT DecodeBlocks();
  HRESULT DeliverFrame(const AVFrame* frame);
  REFERENCE_TIME Clock(int rate) const;

  AvDecoderContext decoder_;
  av::FramePtr frame_;
  std::vector<std::uint8_t> pending_;       // gathered, not yet decoded
  std::vector<std::int16_t> interleaved_;
  // The time of pending_'s first byte: base_ plus decoded_ samples (counted
  // in samples so that no rounding piles up).
  REFERENCE_TIME base_ = 0;
  std::int64_t decoded_ = 0;
  bool haveClock_ = false;
  bool discontinuity_ = true;
};
