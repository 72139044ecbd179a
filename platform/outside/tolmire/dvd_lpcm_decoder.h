#pragma once

#include <cstdint>
#include <vector>

#include "platform/dshow/decoders/audio_decoder.h"
#include "platform/dshow/decoders/pcm_output.h"
#include "platform/outside/tolmire/dvd_pack.h"

namespace tolmire {

// DVD linear PCM (16, 20 or 24 bits, 48 or 96 kHz, up to 8 channels, big
// endian, the wider samples packed in pairs) to 16-bit interleaved PCM, the
// kit's decoders' output. Each piece handed to Decode starts with the 7-byte
// LPCM header its pack carried; samples split across pieces are joined.
// More than two channels keep the front pair. Streaming-thread only.
class DvdLpcmDecoder final : public dshow::AudioDecoder {
 public:
  bool Open(const dshow::AudioStreamInfo& info, std::string& error) override;
  bool Decode(const std::uint8_t* data, std::size_t size, std::int64_t start100ns,
              std::vector<dshow::PcmBlock>& out, std::string& error) override;
  void Flush() override;
  void Drain(std::vector<dshow::PcmBlock>& out) override;

 private:
  // Bytes that hold two samples of every channel.
  static std::size_t GroupBytes(const DvdLpcmFormat& format);

  DvdLpcmFormat format_;
  bool haveFormat_ = false;
  std::vector<std::uint8_t> pending_;  // an incomplete group from the last piece
  std::vector<std::int16_t> pcm_;
  dshow::PcmTimeline timeline_;
};

}  // namespace tolmire
