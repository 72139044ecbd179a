#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/dshow/decoders/audio_decoder.h"
#include "platform/dshow/base/pcm_delivery.h"
#include "platform/dshow/base/transform_filter.h"

// The filter kit's own audio decoders, one class id per codec.
inline constexpr CLSID CLSID_KitMpegAudioDecoder = MakeGuid("{6F3C1A60-8B0E-4C57-9E1D-2A7B5C3E9F10}");
inline constexpr CLSID CLSID_KitAc3Decoder = MakeGuid("{6F3C1A61-8B0E-4C57-9E1D-2A7B5C3E9F10}");
inline constexpr CLSID CLSID_KitDtsDecoder = MakeGuid("{6F3C1A62-8B0E-4C57-9E1D-2A7B5C3E9F10}");
inline constexpr CLSID CLSID_KitAacDecoder = MakeGuid("{6F3C1A63-8B0E-4C57-9E1D-2A7B5C3E9F10}");
inline constexpr CLSID CLSID_KitVorbisDecoder = MakeGuid("{6F3C1A64-8B0E-4C57-9E1D-2A7B5C3E9F10}");

// Audio decoder filter on one of the kit's decoder libraries (libmad,
// liba52, libdca, FAAD2, Tremor): compressed audio in, 16-bit interleaved
// PCM out in blocks of at most 64 KiB, cut to the segment like the
// libavcodec decoder's. The output keeps the container's rate and one or two
// channels; the libraries mix anything wider down to stereo.
class CKitAudioDecoderFilter final : public CTransformFilter {
 public:
  static constexpr int kMaxBlockBytes = PcmRun::kMaxBlockBytes;

  CKitAudioDecoderFilter(dshow::AudioCodec codec, IUnknown* outer = nullptr, HRESULT* hr = nullptr);
  ~CKitAudioDecoderFilter() override;

  static const CLSID& ClassIdFor(dshow::AudioCodec codec);
  static const wchar_t* FilterNameFor(dshow::AudioCodec codec);
  static ClassConstructor ConstructorFor(dshow::AudioCodec codec);
  // The audio subtypes a codec's filter takes, the one offered first.
  static const std::vector<GUID>& SubtypesFor(dshow::AudioCodec codec);
  // The codec whose filter takes this type, if any.
  static std::optional<dshow::AudioCodec> CodecForMediaType(const CMediaType& mt);
  static constexpr dshow::AudioCodec kAllCodecs[] = {dshow::AudioCodec::kMpegAudio, dshow::AudioCodec::kAc3,
                                                     dshow::AudioCodec::kDts, dshow::AudioCodec::kAac,
                                                     dshow::AudioCodec::kVorbis};

  dshow::AudioCodec Codec() const { return codec_; }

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
  bool OutputFormat(int* channels, int* rate) const;
  void FlushDecoder();
  // A new segment arrived since the last sample: what is buffered belongs
  // to the old one.
  void FlushOnNewSegment();
  HRESULT DeliverBlocks();
  HRESULT DeliverBlock(const dshow::PcmBlock& block);

  dshow::AudioCodec codec_;
  std::unique_ptr<dshow::AudioDecoder> decoder_;
  std::vector<dshow::PcmBlock> blocks_;
  std::vector<std::int16_t> adapted_;
  int outChannels_ = 0, outRate_ = 0;  // what the output pin carries now
  bool typeChanged_ = false;           // the next sample announces a new type
  bool discontinuity_ = true;
  REFERENCE_TIME segmentStart_ = 0, segmentStop_ = 0;
  bool segmentKnown_ = false;
};
