#include "platform/dshow/decoders/a52_decoder.h"

#include <cstdint>
extern "C" {
#include <a52dec/a52.h>
}

namespace dshow {

namespace {

constexpr int kBlocks = 6;
constexpr int kBlockSamples = 256;

a52_state_t* State(void* state) { return static_cast<a52_state_t*>(state); }

// CRC-16 with polynomial 0x8005, MSB first, as AC-3 frames carry it: over a
// whole frame after the sync word the remainder is zero. liba52 does not
// check it, and without it any 0x0B77 in damaged data decodes as noise.
uint16_t Crc16(const uint8_t* data, size_t size) {
  uint16_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    crc ^= uint16_t(data[i]) << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x8005) : uint16_t(crc << 1);
  }
  return crc;
}

}  // namespace

A52Decoder::~A52Decoder() {
  if (state_ != nullptr) a52_free(State(state_));
}

bool A52Decoder::Open(const AudioStreamInfo& info, std::string& error) {
  if (info.codec != AudioCodec::kAc3) {
    error = std::string("AC-3 decoder cannot decode ") + AudioCodecName(info.codec);
    return false;
  }
  ClearInput();
  timeline_ = PcmTimeline();
  channels_ = 2;
  ResetLibrary();
  if (state_ == nullptr) {
    error = "AC-3: the decoder could not be created";
    return false;
  }
  return true;
}

void A52Decoder::ResetLibrary() {
  // liba52 has no reset; a fresh state also drops the overlap of the last block.
  if (state_ != nullptr) a52_free(State(state_));
  state_ = a52_init(0);
  if (state_ != nullptr) a52_dynrng(State(state_), nullptr, nullptr);  // full dynamic range, as encoded
}

size_t A52Decoder::FrameSize(const uint8_t* header) {
  if (header[0] != 0x0B || header[1] != 0x77) return 0;
  int flags = 0, rate = 0, bitrate = 0;
  return size_t(a52_syncinfo(const_cast<uint8_t*>(header), &flags, &rate, &bitrate));
}

bool A52Decoder::FrameIsSound(const uint8_t* frame, size_t size) { return Crc16(frame + 2, size - 2) == 0; }

void A52Decoder::ConcealFrame(const uint8_t* frame, size_t size, std::vector<PcmBlock>& out) {
  int flags = 0, rate = 0, bitrate = 0;
  if (a52_syncinfo(const_cast<uint8_t*>(frame), &flags, &rate, &bitrate) == 0) return;
  timeline_.EmitSilence(kBlocks * kBlockSamples, channels_, rate, out);
  // The damaged frame's audio is missing from the overlap of the next one.
  ResetLibrary();
}

bool A52Decoder::DecodeFrame(uint8_t* frame, size_t size, std::vector<PcmBlock>& out) {
  if (state_ == nullptr) return false;
  int flags = 0, rate = 0, bitrate = 0;
  if (a52_syncinfo(frame, &flags, &rate, &bitrate) == 0) return false;
  flags = A52_STEREO | A52_ADJUST_LEVEL;
  sample_t level = 1;
  if (a52_frame(State(state_), frame, &flags, &level, 0) != 0) {
    timeline_.EmitSilence(kBlocks * kBlockSamples, channels_, rate, out);
    return false;
  }
  const int mode = flags & A52_CHANNEL_MASK;
  const int channels = (mode == A52_MONO || mode == A52_CHANNEL1 || mode == A52_CHANNEL2) ? 1 : 2;
  channels_ = channels;
  pcm_.assign(size_t(kBlocks) * kBlockSamples * channels, 0);
  bool sound = true;
  for (int block = 0; block < kBlocks && sound; ++block) {
    if (a52_block(State(state_)) != 0) {
      sound = false;  // the rest of the frame stays silent
      break;
    }
    const sample_t* samples = a52_samples(State(state_));
    int16_t* target = pcm_.data() + size_t(block) * kBlockSamples * channels;
    for (int i = 0; i < kBlockSamples; ++i) {
      for (int c = 0; c < channels; ++c) target[i * channels + c] = FloatToS16(float(samples[c * kBlockSamples + i]));
    }
  }
  timeline_.Emit(pcm_.data(), size_t(kBlocks) * kBlockSamples, channels, rate, out);
  return sound;
}

}  // namespace dshow
