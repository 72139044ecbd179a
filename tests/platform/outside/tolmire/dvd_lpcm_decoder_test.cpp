#include "platform/outside/tolmire/dvd_lpcm_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An LPCM piece: the 7-byte header for the format, then the bytes.
std::vector<std::uint8_t> Piece(std::uint8_t format, const std::vector<std::uint8_t>& bytes) {
  const std::uint8_t header[7] = {0xA0, 0x01, 0x00, 0x04, 0x00, format, 0x80};
  std::vector<std::uint8_t> piece(std::begin(header), std::end(header));
  for (std::uint8_t b : bytes) piece.push_back(b);
  return piece;
}

bool Decode(tolmire::DvdLpcmDecoder& decoder, const std::vector<std::uint8_t>& piece, std::int64_t time,
            std::vector<dshow::PcmBlock>& out, std::string& error) {
  return decoder.Decode(piece.data(), piece.size(), time, out, error);
}

TEST(DvdLpcmDecoderTest, Decodes16BitBigEndianStereoAndJoinsSamplesSplitAcrossPieces) {
  tolmire::DvdLpcmDecoder decoder;
  std::string error;
  ASSERT_TRUE(decoder.Open({}, error));
  std::vector<dshow::PcmBlock> out;
  // Two stereo frames: (0x0102, -2) and (0x7FFF, -32768); the second frame
  // is split after its first byte.
  ASSERT_TRUE(Decode(decoder, Piece(0x01, {0x01, 0x02, 0xFF, 0xFE, 0x7F}), 20'000'000, out, error));
  ASSERT_TRUE(Decode(decoder, Piece(0x01, {0xFF, 0x80, 0x00}), dshow::kNoTime, out, error));
  std::vector<std::int16_t> samples;
  for (const dshow::PcmBlock& block : out) {
    EXPECT_EQ(2, block.channels);
    EXPECT_EQ(48000, block.sampleRate);
    samples.insert(samples.end(), block.samples.begin(), block.samples.end());
  }
  EXPECT_EQ((std::vector<std::int16_t>{0x0102, -2, 0x7FFF, -32768}), samples);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(20'000'000, out.front().start);
}

TEST(DvdLpcmDecoderTest, Keeps16BitsOfPaired24BitSamplesAndTheFrontPairOfMany) {
  tolmire::DvdLpcmDecoder decoder;
  std::string error;
  std::vector<dshow::PcmBlock> out;
  // 24 bits, 4 channels (format 0x83): a group holds two samples of every
  // channel, their top 16 bits first (s0c0 s0c1 s0c2 s0c3 s1c0 ...), then the low bytes.
  std::vector<std::uint8_t> group;
  for (int s = 0; s < 2; ++s)
    for (int c = 0; c < 4; ++c) group.insert(group.end(), {std::uint8_t(0x10 * (s + 1) + c), 0x00});
  group.insert(group.end(), 8, 0xAB);
  ASSERT_TRUE(Decode(decoder, Piece(0x83, group), 0, out, error));
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ(2, out[0].channels);
  EXPECT_EQ((std::vector<std::int16_t>{0x1000, 0x1100, 0x2000, 0x2100}), out[0].samples);
}

TEST(DvdLpcmDecoderTest, RefusesAPieceWithoutAHeaderAndForgetsHalfAGroupOnAFormatChange) {
  tolmire::DvdLpcmDecoder decoder;
  std::string error;
  std::vector<dshow::PcmBlock> out;
  const std::uint8_t bad[3] = {0xA0, 0x01, 0x00};
  EXPECT_FALSE(decoder.Decode(bad, sizeof bad, 0, out, error));
  EXPECT_FALSE(error.empty());
  ASSERT_TRUE(Decode(decoder, Piece(0x01, {0x11, 0x22, 0x33}), 0, out, error));  // 3 of 8 bytes
  ASSERT_TRUE(Decode(decoder, Piece(0x00, {0x01, 0x00, 0x02, 0x00}), 0, out, error));  // mono now
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ(1, out[0].channels);
  EXPECT_EQ((std::vector<std::int16_t>{0x0100, 0x0200}), out[0].samples);
}

}  // namespace
