#pragma once

// MPEG audio layers 1-3 on libmad.

#include <mad.h>

#include "platform/dshow/decoders/audio_decoder.h"
#include "platform/dshow/decoders/pcm_output.h"
#include "platform/dshow/decoders/stamped_bytes.h"

namespace dshow {

class MadDecoder : public AudioDecoder {
 public:
  MadDecoder();
  ~MadDecoder() override;
  MadDecoder(const MadDecoder&) = delete;
  MadDecoder& operator=(const MadDecoder&) = delete;

  bool Open(const AudioStreamInfo& info, std::string& error) override;
  bool Decode(const uint8_t* data, size_t size, int64_t start100ns, std::vector<PcmBlock>& out,
              std::string& error) override;
  void Flush() override;
  void Drain(std::vector<PcmBlock>& out) override;

 private:
  void ResetLibrary();
  // Strips an ID3v2 tag at the start of the stream; false while its header is incomplete.
  bool SkipLeadingTag();
  // Runs libmad over the buffer; returns the number of damaged frames.
  int DecodeBuffered(std::vector<PcmBlock>& out);
  void EmitFrame(std::vector<PcmBlock>& out);

  mad_stream stream_{};
  mad_frame frame_{};
  mad_synth synth_{};
  StampedBytes input_;
  PcmTimeline timeline_;
  std::vector<int16_t> pcm_;
  bool atStreamStart_ = true;  // no frame decoded since Open / Flush
  bool tagChecked_ = false;
  size_t tagBytesLeft_ = 0;
};

}  // namespace dshow
