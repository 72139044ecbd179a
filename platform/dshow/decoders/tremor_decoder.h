#pragma once

// Vorbis on Tremor (integer decoder). The three header packets come either
// as codec private data (Matroska's Xiph lacing, or three 16-bit
// length-prefixed packets) or as the first three packets, as in Ogg.
// One packet a Decode call. More than two channels are mixed to stereo.

#include <memory>

#include "platform/dshow/decoders/audio_decoder.h"
#include "platform/dshow/decoders/pcm_output.h"

namespace dshow {

class TremorDecoder : public AudioDecoder {
 public:
  TremorDecoder();
  ~TremorDecoder() override;
  TremorDecoder(const TremorDecoder&) = delete;
  TremorDecoder& operator=(const TremorDecoder&) = delete;

  bool Open(const AudioStreamInfo& info, std::string& error) override;
  bool Decode(const uint8_t* data, size_t size, int64_t start100ns, std::vector<PcmBlock>& out,
              std::string& error) override;
  void Flush() override;
  void Drain(std::vector<PcmBlock>& out) override;

 private:
  struct Library;
  bool Header(const uint8_t* data, size_t size, std::string& error);
  void Output(std::vector<PcmBlock>& out);

  std::unique_ptr<Library> library_;
  int headers_ = 0;  // header packets taken, 3 = ready to decode
  int64_t packetNumber_ = 0;
  PcmTimeline timeline_;
  std::vector<int32_t> wide_;
  std::vector<int16_t> pcm_;
};

// Splits Vorbis codec private data into its three header packets; false when
// it is neither Xiph-laced nor length-prefixed or the sizes do not add up.
bool SplitVorbisHeaders(const std::vector<uint8_t>& codecPrivate, std::vector<std::vector<uint8_t>>& headers);

}  // namespace dshow
