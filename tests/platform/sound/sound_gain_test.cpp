/*
 * Checks the gain helpers that the sound outputs share. GainOf turns an attenuation in hundredths
 * of a decibel into a linear factor, and SideOfChannel places an interleaved channel index on the
 * left, on the right or on neither side. ApplyVolumeAndBalance uses both: volume scales every
 * channel by its factor, and balance scales only the side it turns away from. A negative balance
 * quietens the right side and a positive one the left, while channels on neither side keep the
 * volume alone.
 */
#include "platform/sound/sound_gain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using sound::ApplyVolumeAndBalance;
using sound::ChannelSide;
using sound::GainOf;
using sound::SideOfChannel;

// Attenuations in hundredths of a decibel against their linear factor,
// worked out by hand: 20 dB is a tenth, 6 dB about a half.
TEST(SoundGainTest, DecibelsBecomeTheirLinearFactor) {
  // Above zero the factor stays at one. The bottom is a step: -9999 still gives 10^(-99.99/20),
  // about 1e-5, while -10000 gives exact silence.
  const struct {
    long hundredths;
    float factor;
  } cases[] = {{0, 1.0f}, {500, 1.0f}, {-2000, 0.1f}, {-4000, 0.01f}, {-602, 0.5f}, {-9999, 1.0e-5f},
               {-10000, 0.0f}, {-20000, 0.0f}};
  // The tolerance is a thousandth of the factor plus 1e-7, so the zero cases still have to land
  // within 1e-7 of silence.
  for (const auto& c : cases) EXPECT_NEAR(GainOf(c.hundredths), c.factor, c.factor * 1e-3f + 1e-7f) << c.hundredths;
  EXPECT_EQ(GainOf(-10000), 0.0f) << "the bottom of the scale is silence, not a whisper";
}

TEST(SoundGainTest, ChannelsSitOnTheirSideOfTheRoom) {
  using enum ChannelSide;
  // Front left and right always come first. The centre sits at index 2 for 3, 5, 6 and 7 channels,
  // and the LFE at 3 for 6 and 7. Pairs after those go left then right again: 4 channels are two
  // pairs, and 8 are front, centre and LFE, then two more pairs.
  const struct {
    int channels;
    std::vector<ChannelSide> sides;
  } cases[] = {
      {1, {kNone}},
      {2, {kLeft, kRight}},
      {3, {kLeft, kRight, kNone}},
      {4, {kLeft, kRight, kLeft, kRight}},
      {5, {kLeft, kRight, kNone, kLeft, kRight}},
      {6, {kLeft, kRight, kNone, kNone, kLeft, kRight}},
      {7, {kLeft, kRight, kNone, kNone, kNone, kLeft, kRight}},
      {8, {kLeft, kRight, kNone, kNone, kLeft, kRight, kLeft, kRight}},
  };
  for (const auto& c : cases)
    for (int i = 0; i < c.channels; ++i)
      EXPECT_EQ(SideOfChannel(i, c.channels), c.sides[i]) << c.channels << " channels, index " << i;
  // An index outside 0..channels-1 is never given a side.
  EXPECT_EQ(SideOfChannel(2, 2), kNone) << "past the last channel";
  EXPECT_EQ(SideOfChannel(-1, 2), kNone);
  EXPECT_EQ(SideOfChannel(9, 10), kNone) << "beyond 7.1 nothing is placed";
}

// One stereo frame (1000, -1000) through each setting: what each side keeps.
TEST(SoundGainTest, VolumeScalesBothSidesAndBalanceTheOtherOne) {
  // Volume -2000 keeps a tenth on both sides, and balance 2000 keeps a further tenth on the left
  // only: 1000 becomes 100, then 10.
  const struct {
    const char* what;
    long volume, balance;
    int left, right;
  } cases[] = {
      {"full", 0, 0, 1000, -1000},
      {"silent", -10000, 0, 0, 0},
      {"silent whatever the balance", -10000, 3000, 0, 0},
      {"a tenth", -2000, 0, 100, -100},
      {"right side silent", 0, -10000, 1000, 0},
      {"left side silent", 0, 10000, 0, -1000},
      {"right side at a tenth", 0, -2000, 1000, -100},
      {"left side at a tenth", 0, 2000, 100, -1000},
      {"both: volume then balance", -2000, 2000, 10, -100},
  };
  for (const auto& c : cases) {
    const std::int16_t in[2] = {1000, -1000};
    // Seeded with 7, so a sample the call never writes shows up as 7 rather than passing as a
    // quiet zero.
    std::int16_t out[2] = {7, 7};
    ApplyVolumeAndBalance(in, out, 1, 2, c.volume, c.balance);
    EXPECT_EQ(out[0], c.left) << c.what;
    EXPECT_EQ(out[1], c.right) << c.what;
  }
}

TEST(SoundGainTest, BlocksKeepTheirOrderAndScaleInPlace) {
  // Three 5.1 frames; balance to the left: right-side channels lose 20 dB,
  // centre and LFE keep the volume.
  std::vector<std::int16_t> block;
  for (int frame = 0; frame < 3; ++frame)
    for (int c = 0; c < 6; ++c) block.push_back(std::int16_t(1000 * (frame + 1) + 100 * c));
  const std::vector<std::int16_t> original = block;
  // The same buffer is passed as source and destination, which must work in place.
  ApplyVolumeAndBalance(block.data(), block.data(), 3, 6, 0, -2000);
  for (std::size_t i = 0; i < block.size(); ++i) {
    const int c = int(i % 6);
    // In 5.1 only indices 1 and 5 are on the right; the centre at 2 and the LFE at 3 sit on
    // neither side.
    const bool right = c == 1 || c == 5;
    EXPECT_EQ(block[i], right ? std::lrint(original[i] * 0.1) : original[i]) << "sample " << i;
  }
}

TEST(SoundGainTest, FullScaleStaysInRangeAndNothingIsWrittenForNoFrames) {
  const std::int16_t loud[2] = {32767, -32768};
  std::int16_t out[2] = {0, 0};
  // At full volume the extremes of int16 come back unchanged, with no wrap.
  ApplyVolumeAndBalance(loud, out, 1, 2, 0, 0);
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[1], -32768);
  std::int16_t untouched[2] = {5, 5};
  // A zero or negative frame count, or zero channels, writes nothing.
  ApplyVolumeAndBalance(loud, untouched, 0, 2, -2000, 0);
  ApplyVolumeAndBalance(loud, untouched, -4, 2, -2000, 0);
  ApplyVolumeAndBalance(loud, untouched, 1, 0, -2000, 0);
  EXPECT_EQ(untouched[0], 5);
  EXPECT_EQ(untouched[1], 5);
}

}  // namespace
