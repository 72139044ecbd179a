#pragma once

#include <cstdint>
#include <string>

namespace outside {

// AMR-NB speech encoder on libopencore-amrnb. Debian's FFmpeg has no AMR
// encoder, so frames are encoded here and handed to libavformat as
// AV_CODEC_ID_AMR_NB packets (the storage format of the .amr and 3GP files:
// one header byte and the speech bits per frame).
class AmrNbEncoder {
 public:
  static constexpr int kSampleRate = 8000;
  static constexpr int kFrameSamples = 160;  // 20 ms
  static constexpr int kMaxFrameBytes = 32;  // the 12.2 kbit/s mode

  AmrNbEncoder() = default;
  ~AmrNbEncoder();
  AmrNbEncoder(const AmrNbEncoder&) = delete;
  AmrNbEncoder& operator=(const AmrNbEncoder&) = delete;

  // bitRate chooses the mode: the fastest of 4750 ... 12200 bit/s that does
  // not exceed it (the slowest when below all); 0 means 12200.
  bool Open(int64_t bitRate, std::string& error);
  bool IsOpen() const { return state_ != nullptr; }
  void Close();

  // Encodes one frame of kFrameSamples mono samples into out (at least
  // kMaxFrameBytes); returns the bytes written, or 0 on failure.
  int Encode(const int16_t* samples, uint8_t* out);

  // The bit rate of the mode in use.
  int BitRate() const;
  static int ModeForBitRate(int64_t bitRate);

 private:
  void* state_ = nullptr;
  int mode_ = 7;
};

}  // namespace outside
