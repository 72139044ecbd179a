/*
 * Decodes DTS core frames with libdca, mixed by the library down to stereo or mono. FrameSize
 * reports a frame's length from its first 14 bytes, and DecodeFrame turns a whole frame into
 * 16-bit PCM on the shared timeline. Open clears the input and timeline and calls ResetLibrary,
 * which replaces the library state in state_. A failed dca_init leaves state_ null, so FrameSize
 * then finds no frame and DecodeFrame fails.
 */
#include "platform/dshow/decoders/dca_decoder.h"

#include <cstdint>
#include <cstring>
extern "C" {
#include <dca.h>
}

namespace dshow {

namespace {

constexpr int kBlockSamples = 256;

dca_state_t* State(void* state) { return static_cast<dca_state_t*>(state); }

// The four ways a DTS core frame can be laid out: 16-bit or 14-bit words, either byte order.
bool StartsWithSync(const uint8_t* p) {
  static const uint8_t kSyncs[4][4] = {
      {0x7F, 0xFE, 0x80, 0x01}, {0xFE, 0x7F, 0x01, 0x80}, {0x1F, 0xFF, 0xE8, 0x00}, {0xFF, 0x1F, 0x00, 0xE8}};
  for (const auto& sync : kSyncs) {
    if (std::memcmp(p, sync, 4) == 0) return true;
  }
  return false;
}

}  // namespace

DcaDecoder::~DcaDecoder() {
  if (state_ != nullptr) dca_free(State(state_));
}

bool DcaDecoder::Open(const AudioStreamInfo& info, std::string& error) {
  if (info.codec != AudioCodec::kDts) {
    error = std::string("DTS decoder cannot decode ") + AudioCodecName(info.codec);
    return false;
  }
  ClearInput();
  timeline_ = PcmTimeline();
  channels_ = 2;
  ResetLibrary();
  if (state_ == nullptr) {
    error = "DTS: the decoder could not be created";
    return false;
  }
  return true;
}

void DcaDecoder::ResetLibrary() {
  // libdca has no reset; a fresh state also drops the history of the filter banks.
  if (state_ != nullptr) dca_free(State(state_));
  state_ = dca_init(0);
  if (state_ != nullptr) dca_dynrng(State(state_), nullptr, nullptr);
}

size_t DcaDecoder::FrameSize(const uint8_t* header) {
  if (state_ == nullptr || !StartsWithSync(header)) return 0;
  // dca_syncinfo may write into its buffer when it converts 14-bit words.
  uint8_t copy[14];
  std::memcpy(copy, header, sizeof copy);
  int flags = 0, rate = 0, bitrate = 0, frameLength = 0;
  const int size = dca_syncinfo(State(state_), copy, &flags, &rate, &bitrate, &frameLength);
  // A size of zero or below means no frame starts here.
  return size > 0 ? size_t(size) : 0;
}

bool DcaDecoder::DecodeFrame(uint8_t* frame, size_t size, std::vector<PcmBlock>& out) {
  if (state_ == nullptr) return false;
  int flags = 0, rate = 0, bitrate = 0, frameLength = 0;
  if (dca_syncinfo(State(state_), frame, &flags, &rate, &bitrate, &frameLength) == 0 || rate <= 0) return false;
  flags = DCA_STEREO | DCA_ADJUST_LEVEL;
  level_t level = 1;
  if (dca_frame(State(state_), frame, &flags, &level, 0) != 0) {
    // Keeps the damaged frame's length in time with silence, in the channel count of the last good
    // frame.
    timeline_.EmitSilence(size_t(frameLength), channels_, rate, out);
    return false;
  }
  const int mode = flags & DCA_CHANNEL_MASK;
  // Any mode the library reports other than mono is counted as two channels.
  const int channels = mode == DCA_MONO ? 1 : 2;
  channels_ = channels;
  const int blocks = dca_blocks_num(State(state_));
  if (blocks <= 0) return false;
  // Each block holds 256 frames, so 16 blocks give 4096 frames. The buffer is zero-filled so that
  // blocks after a failure stay silent.
  pcm_.assign(size_t(blocks) * kBlockSamples * channels, 0);
  bool sound = true;
  for (int block = 0; block < blocks; ++block) {
    if (dca_block(State(state_)) != 0) {
      sound = false;  // the rest of the frame stays silent
      break;
    }
    const sample_t* samples = dca_samples(State(state_));
    int16_t* target = pcm_.data() + size_t(block) * kBlockSamples * channels;
    for (int i = 0; i < kBlockSamples; ++i) {
      // The library's output is planar, one run of 256 samples per channel. This loop interleaves
      // it, putting channel c of frame i at i * channels + c.
      for (int c = 0; c < channels; ++c) target[i * channels + c] = FloatToS16(float(samples[c * kBlockSamples + i]));
    }
  }
  // The whole frame is emitted even when a block failed, so the timeline advances by the full
  // frame.
  timeline_.Emit(pcm_.data(), size_t(blocks) * kBlockSamples, channels, rate, out);
  return sound;
}

}  // namespace dshow
