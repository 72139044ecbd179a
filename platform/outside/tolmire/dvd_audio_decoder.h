#pragma once

#include <memory>
#include <vector>

#include "platform/dshow/base/transform_filter.h"
#include "platform/dshow/decoders/audio_decoder.h"

namespace tolmire {

// The DVD graph's sound decoder: the navigator's chosen substream in (each
// sample led by its substream id), 16-bit interleaved PCM out in blocks of
// at most 64 KiB. AC-3, DTS and MPEG audio go through the filter kit's
// decoders (liba52, libdca, libmad), LPCM through DvdLpcmDecoder; when the
// id changes (another stream was chosen, another title set plays) the
// decoder for the new coding takes over. A change of channels or rate
// travels as a new media type on the first block that has it.
// Runs on the navigator's sound streaming thread.
class CDvdAudioDecoder final : public CTransformFilter {
 public:
  static constexpr int kMaxBlockBytes = 64 * 1024;

  explicit CDvdAudioDecoder(HRESULT* hr = nullptr);
  ~CDvdAudioDecoder() override;

  HRESULT CheckInputType(const CMediaType& mt) override;
  HRESULT CheckTransform(const CMediaType& in, const CMediaType& out) override;
  HRESULT GetMediaType(int pos, CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT StartStreaming() override;
  void Flush() override;

 private:
  // The decoder for a substream id, made when the id's coding changes.
  bool Select(int id);
  HRESULT DeliverBlocks();
  HRESULT DeliverBlock(const dshow::PcmBlock& block);

  int id_ = -1;
  std::unique_ptr<dshow::AudioDecoder> decoder_;
  std::vector<dshow::PcmBlock> blocks_;
  int channels_ = 2, rate_ = 48000;  // of the output type
  bool typeAnnounced_ = true;
  bool discontinuity_ = true;
  bool awaitingTime_ = true;  // nothing decoded until a time-stamped piece comes
};

}  // namespace tolmire
