/*
 * Keeps the output timeline that the decoders share, and mixes wide layouts down to stereo. Emit
 * anchors times at a pending stamp or continues counting, then cuts the frames into blocks of at
 * most PcmBlock::kMaxBytes. EmitSilence feeds zeros through the same path.
 */
#include "platform/dshow/decoders/pcm_output.h"

#include "platform/com/reference_time.h"

namespace dshow {

void PcmTimeline::Restamp(int64_t time) {
  if (time != kNoTime) pending_ = time;
}

int64_t PcmTimeline::Now() const {
  if (rate_ <= 0) return base_;
  // For example, with base 0 and 1024 frames counted at 48000 Hz: 1024 * 10,000,000 / 48000 =
  // 213333 units.
  return base_ + counted_ * kUnitsPerSecond / rate_;
}

void PcmTimeline::Emit(const int16_t* interleaved, size_t frames, int channels, int sampleRate,
                       std::vector<PcmBlock>& out) {
  if (frames == 0 || channels <= 0 || sampleRate <= 0) return;
  if (pending_ != kNoTime) {
    base_ = pending_;
    counted_ = 0;
    rate_ = sampleRate;
    pending_ = kNoTime;
  } else if (sampleRate != rate_) {
    // A rate change rebases at the current time, so frames already counted keep their times.
    base_ = Now();
    counted_ = 0;
    rate_ = sampleRate;
  }
  // For stereo, 65536 / (2 * 2) = 16384 frames per block.
  const size_t framesPerBlock = PcmBlock::kMaxBytes / (sizeof(int16_t) * size_t(channels));
  for (size_t done = 0; done < frames;) {
    const size_t take = std::min(framesPerBlock, frames - done);
    PcmBlock block;
    block.channels = channels;
    block.sampleRate = sampleRate;
    block.start = Now();
    block.samples.assign(interleaved + done * channels, interleaved + (done + take) * channels);
    counted_ += int64_t(take);
    // Stop is taken after counting, so the next block's start equals it exactly.
    block.stop = Now();
    out.push_back(std::move(block));
    done += take;
  }
}

void PcmTimeline::EmitSilence(size_t frames, int channels, int sampleRate, std::vector<PcmBlock>& out) {
  const std::vector<int16_t> silence(frames * size_t(std::max(channels, 0)), 0);
  Emit(silence.data(), frames, channels, sampleRate, out);
}

void MixToStereo(const int32_t* interleaved, size_t frames, const std::vector<ChannelGain>& gains,
                 std::vector<int16_t>& out) {
  const size_t channels = gains.size();
  float leftSum = 0, rightSum = 0;
  for (const ChannelGain& gain : gains) {
    leftSum += gain.left;
    rightSum += gain.right;
  }
  // Never amplifies: when the left gains sum to 2.2 the scale is 1 / 2.2, and when both sums are
  // below 1 it is 1.
  const float scale = 1.0f / std::max({leftSum, rightSum, 1.0f});
  out.resize(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    float left = 0, right = 0;
    for (size_t c = 0; c < channels; ++c) {
      const float value = float(interleaved[i * channels + c]);
      left += value * gains[c].left;
      right += value * gains[c].right;
    }
    out[i * 2] = ClipToS16(int32_t(std::lrintf(left * scale)));
    out[i * 2 + 1] = ClipToS16(int32_t(std::lrintf(right * scale)));
  }
}

}  // namespace dshow
