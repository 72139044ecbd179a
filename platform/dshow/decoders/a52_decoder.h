#pragma once

// AC-3 on liba52, mixed down to stereo (or mono for mono sources).

#include "platform/dshow/decoders/sync_frame_decoder.h"

struct a52_state_s;

namespace dshow {

class A52Decoder : public SyncFrameDecoder {
 public:
  A52Decoder() = default;
  ~A52Decoder() override;
  A52Decoder(const A52Decoder&) = delete;
  A52Decoder& operator=(const A52Decoder&) = delete;

  bool Open(const AudioStreamInfo& info, std::string& error) override;

 protected:
  size_t HeaderSize() const override { return 7; }
  size_t FrameSize(const uint8_t* header) override;
  bool FrameIsSound(const uint8_t* frame, size_t size) override;
  void ConcealFrame(const uint8_t* frame, size_t size, std::vector<PcmBlock>& out) override;
  bool DecodeFrame(uint8_t* frame, size_t size, std::vector<PcmBlock>& out) override;
  void ResetLibrary() override;
  const char* CodecName() const override { return "AC-3"; }

 private:
  void* state_ = nullptr;  // a52_state_t
  std::vector<int16_t> pcm_;
  int channels_ = 2;  // of the last good frame, for concealment
};

}  // namespace dshow
