#pragma once

// AAC on FAAD2: ADTS byte streams, or raw access units with the
// AudioSpecificConfig from the container (MP4, Matroska) as codec private
// data. Mixed down to at most two channels.

#include "platform/dshow/decoders/sync_frame_decoder.h"

namespace dshow {

class FaadDecoder : public SyncFrameDecoder {
 public:
  FaadDecoder() = default;
  ~FaadDecoder() override;
  FaadDecoder(const FaadDecoder&) = delete;
  FaadDecoder& operator=(const FaadDecoder&) = delete;

  bool Open(const AudioStreamInfo& info, std::string& error) override;
  bool Decode(const uint8_t* data, size_t size, int64_t start100ns, std::vector<PcmBlock>& out,
              std::string& error) override;

 protected:
  size_t HeaderSize() const override { return 7; }
  size_t FrameSize(const uint8_t* header) override;
  bool DecodeFrame(uint8_t* frame, size_t size, std::vector<PcmBlock>& out) override;
  void ResetLibrary() override;
  const char* CodecName() const override { return "AAC"; }

 private:
  bool StartLibrary(std::string& error);
  void Output(const void* samples, const void* frameInfo, std::vector<PcmBlock>& out);

  void* handle_ = nullptr;  // NeAACDecHandle
  bool configured_ = false;  // the library knows the stream's layout
  std::vector<uint8_t> config_;  // AudioSpecificConfig; empty for ADTS
  int containerRate_ = 0;
  std::vector<uint8_t> packet_;
  std::vector<int32_t> wide_;
  std::vector<int16_t> pcm_;
};

}  // namespace dshow
