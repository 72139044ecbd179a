/*
 * Tests PcmTimeline, which cuts interleaved 16-bit PCM into PcmBlocks of at most kMaxBytes and
 * stamps each with start and stop in reference-time units, plus the helpers FloatToS16, ClipToS16
 * and MixToStereo. Restamp sets where the next block starts, with only the newest stamp counting;
 * Emit advances the time by frames over rate, across rate and channel changes; Reset keeps
 * counting from the last stop until a new stamp arrives.
 */
#include <gtest/gtest.h>

#include "platform/com/reference_time.h"
#include "platform/dshow/decoders/pcm_output.h"

namespace {

using dshow::PcmBlock;
using dshow::PcmTimeline;

constexpr int64_t kSecond = kUnitsPerSecond;

TEST(PcmTimelineTest, LongOutputIsCutIntoBlocksOfAtMost64KiBThatJoinUp) {
  PcmTimeline timeline;
  const size_t frames = 40000;  // 160000 bytes of stereo
  std::vector<int16_t> samples(frames * 2);
  // Each sample holds its own index, wrapping as int16_t does, so the first sample of a block
  // shows where in the input it begins.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(i);
  std::vector<PcmBlock> out;
  timeline.Restamp(kSecond);
  timeline.Emit(samples.data(), frames, 2, 48000, out);

  // 160000 bytes in blocks of at most 64 KiB (65536 bytes) need ceil(160000 / 65536) = 3 blocks.
  ASSERT_EQ(out.size(), 3u);
  size_t total = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_LE(out[i].samples.size() * sizeof(int16_t), PcmBlock::kMaxBytes);
    EXPECT_EQ(out[i].samples.front(), int16_t(total * 2)) << "block " << i << " continues the samples";
    if (i > 0) {
      EXPECT_EQ(out[i].start, out[i - 1].stop);
    }
    total += out[i].Frames();
  }
  EXPECT_EQ(total, frames);
  EXPECT_EQ(out.front().start, kSecond);
  // 40000 frames at 48 kHz last 5/6 s, so the last stop is kSecond + 40000 * kSecond / 48000;
  // summing per-block rounding must not drift from it.
  EXPECT_EQ(out.back().stop, kSecond + int64_t(frames) * kSecond / 48000);
}

TEST(PcmTimelineTest, ContinuesAcrossRateChangesAndTakesNewStamps) {
  PcmTimeline timeline;
  std::vector<int16_t> silence(4410 * 2, 0);
  std::vector<PcmBlock> out;
  timeline.Emit(silence.data(), 480, 2, 48000, out);    // 10 ms, no stamp yet: from 0
  timeline.Emit(silence.data(), 441, 2, 44100, out);    // 10 ms at another rate
  timeline.Restamp(dshow::kNoTime);                     // "no time" keeps counting
  timeline.Emit(silence.data(), 4410, 1, 44100, out);   // 100 ms
  timeline.Restamp(5 * kSecond);
  timeline.Emit(silence.data(), 441, 2, 44100, out);

  // 480 frames at 48 kHz and 441 at 44.1 kHz are 10 ms each, so block 1 runs 10 to 20 ms; 4410
  // mono frames add 100 ms for a stop at 120 ms despite the kNoTime restamp; the 5 s stamp then
  // restarts the count.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].start, 0);
  EXPECT_EQ(out[1].start, kSecond / 100);
  EXPECT_EQ(out[1].stop, 2 * kSecond / 100);
  EXPECT_EQ(out[2].stop, 12 * kSecond / 100);
  EXPECT_EQ(out[3].start, 5 * kSecond);
  EXPECT_EQ(out[3].stop, 5 * kSecond + kSecond / 100);
}

TEST(PcmTimelineTest, ResetContinuesFromTheLastStopUntilANewStamp) {
  PcmTimeline timeline;
  std::vector<int16_t> silence(480 * 2, 0);
  std::vector<PcmBlock> out;
  timeline.Restamp(3 * kSecond);
  timeline.Restamp(kSecond);  // only the newest stamp counts
  timeline.Emit(silence.data(), 480, 2, 48000, out);
  // Reset comes with no new stamp, so the second block must pick up at the first block's stop.
  timeline.Reset();
  timeline.Emit(silence.data(), 480, 2, 48000, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].start, kSecond);
  EXPECT_EQ(out[1].start, out[0].stop);
}

TEST(SampleConversionTest, ClipsInsteadOfWrappingAround) {
  // 0.5 gives 16384, so the scale is 32768; values past full scale saturate and NaN maps to
  // silence.
  EXPECT_EQ(dshow::FloatToS16(0.5f), 16384);
  EXPECT_EQ(dshow::FloatToS16(1.5f), 32767);
  EXPECT_EQ(dshow::FloatToS16(-1.5f), -32768);
  EXPECT_EQ(dshow::FloatToS16(std::nanf("")), 0);
  EXPECT_EQ(dshow::ClipToS16(40000), 32767);
  EXPECT_EQ(dshow::ClipToS16(-40000), -32768);
}

TEST(SampleConversionTest, SurroundMixStaysWithinFullScaleAndDropsTheLfe) {
  // Each row is one source channel's {left, right} gain; the LFE row is all zero.
  const std::vector<dshow::ChannelGain> gains = {{1, 0}, {0, 1}, {0.7071f, 0.7071f}, {0, 0}};  // L R C LFE
  std::vector<int16_t> stereo;
  const int32_t loud[2][4] = {{32767, 32767, 32767, 32767}, {-32768, -32768, -32768, -32768}};
  // Two frames of four channels, the first all at positive full scale, the second all at negative
  // full scale; output is interleaved stereo.
  dshow::MixToStereo(&loud[0][0], 2, gains, stereo);
  ASSERT_EQ(stereo.size(), 4u);
  EXPECT_GE(stereo[0], 32700);  // full scale in, full scale out: scaled, not clipped
  EXPECT_GE(stereo[1], 32700);
  EXPECT_LE(stereo[2], -32700);
  EXPECT_LE(stereo[3], -32700);

  const int32_t lfeOnly[4] = {0, 0, 0, 32767};
  // One frame with only the LFE loud must mix to silence on both sides.
  dshow::MixToStereo(lfeOnly, 1, gains, stereo);
  EXPECT_EQ(stereo, (std::vector<int16_t>{0, 0}));
}

}  // namespace
