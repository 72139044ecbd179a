#pragma once

// DTS on libdca, mixed down to stereo (or mono for mono sources).

#include "platform/dshow/decoders/sync_frame_decoder.h"

namespace dshow {

class DcaDecoder : public SyncFrameDecoder {
 public:
  DcaDecoder() = default;
  ~DcaDecoder() override;
  DcaDecoder(const DcaDecoder&) = delete;
  DcaDecoder& operator=(const DcaDecoder&) = delete;

  bool Open(const AudioStreamInfo& info, std::string& error) override;

 protected:
  size_t HeaderSize() const override { return 14; }
  size_t FrameSize(const uint8_t* header) override;
  bool DecodeFrame(uint8_t* frame, size_t size, std::vector<PcmBlock>& out) override;
  void ResetLibrary() override;
  const char* CodecName() const override { return "DTS"; }

 private:
  void* state_ = nullptr;  // dca_state_t
  std::vector<int16_t> pcm_;
  int channels_ = 2;  // of the last good frame, for the silence that replaces a damaged one
};

}  // namespace dshow
