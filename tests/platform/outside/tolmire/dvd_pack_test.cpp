/*
 * Tests the DVD pack parser and the LPCM header reader against hand-built sectors. PackBuilder
 * lays down an MPEG-2 pack header and appends PES packets in call order. Sector() then pads the
 * result to a full sector. ParseDvdPack is expected to return the pieces in packet order.
 */
#include "platform/outside/tolmire/dvd_pack.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tolmire::DvdStreamKind;

// Builds a 2048-byte MPEG-2 pack from PES packets.
class PackBuilder {
 public:
  // The fifth byte's top bits mark MPEG-2; RefusesWhatIsNoMpeg2Pack overwrites that byte to get an
  // MPEG-1 pack.
  PackBuilder() { bytes_ = {0x00, 0x00, 0x01, 0xBA, 0x44, 0, 0x04, 0, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8}; }
  // A PES packet; `scrambled` sets the scrambling bits, `declared` overrides the length field.
  PackBuilder& Pes(int streamId, std::vector<std::uint8_t> payload, std::optional<std::uint64_t> pts = std::nullopt,
                   bool scrambled = false, int declared = -1) {
    // The first byte carries the 10 marker bits, plus 0x10 for the scrambling bits. The second
    // flags a PTS, and the third counts the PTS bytes that follow: five or none.
    std::vector<std::uint8_t> header = {std::uint8_t(scrambled ? 0x91 : 0x81), std::uint8_t(pts ? 0x80 : 0x00),
                                        std::uint8_t(pts ? 5 : 0)};
    if (pts) {
      const std::uint64_t p = *pts;
      // The 33-bit PTS is split into 3, 15 and 15 bits, each followed by a marker bit. For
      // 2^32+12345 the top part is 8, so this byte is 0x29.
      header.push_back(std::uint8_t(0x21 | ((p >> 29) & 0x0E)));
      header.push_back(std::uint8_t(p >> 22));
      header.push_back(std::uint8_t(0x01 | ((p >> 14) & 0xFE)));
      header.push_back(std::uint8_t(p >> 7));
      header.push_back(std::uint8_t(0x01 | ((p << 1) & 0xFE)));
    }
    // Unless overridden, the length counts header and payload: the first video packet below has 8
    // + 6 = 14.
    const int length = declared >= 0 ? declared : int(header.size() + payload.size());
    bytes_.insert(bytes_.end(), {0x00, 0x00, 0x01, std::uint8_t(streamId), std::uint8_t(length >> 8), std::uint8_t(length)});
    bytes_.insert(bytes_.end(), header.begin(), header.end());
    bytes_.insert(bytes_.end(), payload.begin(), payload.end());
    return *this;
  }
  std::vector<std::uint8_t> Sector() const {
    std::vector<std::uint8_t> s = bytes_;
    // 0xFF fills the rest of the 2048 bytes after the last packet.
    s.resize(tolmire::kDvdSectorSize, 0xFF);
    return s;
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

TEST(DvdPackTest, SplitsASectorIntoItsStreamsByIdAndSubstream) {
  const std::uint64_t pts = (std::uint64_t(1) << 32) + 12345;  // uses the 33rd bit
  const std::vector<std::uint8_t> sector = PackBuilder()
                                               .Pes(0xE0, {0, 0, 1, 0xB3, 9, 9}, pts)
                                               .Pes(0xBD, {0x81, 0x02, 0x00, 0x01, 0x0B, 0x77, 0xAA})
                                               .Pes(0xBD, {0x8A, 0x01, 0x00, 0x01, 0x7F, 0xFE})
                                               .Pes(0xBD, {0xA3, 0x01, 0x00, 0x04, 0x00, 0x01, 0x80, 1, 2})
                                               .Pes(0xC2, {0xFF, 0xFD, 0x55}, 900)
                                               .Pes(0xBD, {0x25, 0x00, 0x10})
                                               .Pes(0xBE, {0xFF, 0xFF})
                                               .Sector();
  const tolmire::DvdPackContents contents = tolmire::ParseDvdPack(sector.data(), sector.size());
  ASSERT_TRUE(contents.valid);
  // Seven packets go in, but the 0xBE packet yields no piece.
  ASSERT_EQ(6u, contents.pieces.size());

  // The number is the id's low bits (0x8A gives 2, 0x25 gives 5). AC3 and DTS lose a four-byte
  // substream header, so 7 bytes become 3. Subpictures lose one byte, while LPCM keeps its whole
  // payload and still starts with 0xA3.
  struct Expected {
    DvdStreamKind kind;
    int number, id;
    std::size_t size;
    std::uint8_t first;
  } expected[] = {{DvdStreamKind::kVideo, 0, 0xE0, 6, 0x00},      {DvdStreamKind::kAc3, 1, 0x81, 3, 0x0B},
                  {DvdStreamKind::kDts, 2, 0x8A, 2, 0x7F},        {DvdStreamKind::kLpcm, 3, 0xA3, 9, 0xA3},
                  {DvdStreamKind::kMpegAudio, 2, 0xC2, 3, 0xFF}, {DvdStreamKind::kSubpicture, 5, 0x25, 2, 0x00}};
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const tolmire::DvdPesPiece& piece = contents.pieces[i];
    EXPECT_EQ(expected[i].kind, piece.kind);
    EXPECT_EQ(expected[i].number, piece.number);
    EXPECT_EQ(expected[i].id, piece.id);
    ASSERT_EQ(expected[i].size, piece.size);
    EXPECT_EQ(expected[i].first, piece.data[0]);
    EXPECT_FALSE(piece.scrambled);
  }
  ASSERT_TRUE(contents.pieces[0].pts);
  EXPECT_EQ(pts, *contents.pieces[0].pts);
  // Piece 4 is the MPEG audio packet, stamped 900.
  EXPECT_EQ(900u, contents.pieces[4].pts.value_or(0));
  EXPECT_FALSE(contents.pieces[1].pts);
}

TEST(DvdPackTest, MarksScrambledPayloadsAndStopsAtADamagedPacket) {
  const std::vector<std::uint8_t> sector = PackBuilder()
                                               .Pes(0xE0, {1, 2, 3}, 100, /*scrambled=*/true)
                                               .Pes(0xBD, {0x80, 1, 0, 1, 9}, std::nullopt, false, /*declared=*/4000)
                                               .Sector();
  // The second packet declares 4000 bytes, more than the sector holds, so only the packet before
  // it comes back.
  const tolmire::DvdPackContents contents = tolmire::ParseDvdPack(sector.data(), sector.size());
  ASSERT_TRUE(contents.valid);
  ASSERT_EQ(1u, contents.pieces.size());
  EXPECT_TRUE(contents.pieces[0].scrambled);
}

TEST(DvdPackTest, RefusesWhatIsNoMpeg2Pack) {
  // 0x47 bytes hold no pack start code.
  std::vector<std::uint8_t> garbage(tolmire::kDvdSectorSize, 0x47);
  EXPECT_FALSE(tolmire::ParseDvdPack(garbage.data(), garbage.size()).valid);
  std::vector<std::uint8_t> mpeg1 = PackBuilder().Sector();
  mpeg1[4] = 0x21;  // MPEG-1 pack header
  EXPECT_FALSE(tolmire::ParseDvdPack(mpeg1.data(), mpeg1.size()).valid);
  EXPECT_FALSE(tolmire::ParseDvdPack(nullptr, 0).valid);
}

TEST(DvdPackTest, ReadsTheLpcmFormatFromItsHeader) {
  // The format byte puts quantization in its top two bits (0 for 16, 1 for 20, 2 for 24) and the
  // rate in the next two (0 for 48000, 1 for 96000). Channels minus one sit in the low three, so
  // 0x85 means 24-bit, 48000, 6 channels.
  struct Case {
    std::uint8_t format;
    int bits, rate, channels;
  } cases[] = {{0x01, 16, 48000, 2}, {0x00, 16, 48000, 1}, {0x85, 24, 48000, 6}, {0x51, 20, 96000, 2}};
  for (const Case& c : cases) {
    const std::uint8_t header[7] = {0xA0, 0x01, 0x00, 0x04, 0x00, c.format, 0x80};
    const auto format = tolmire::ParseDvdLpcmHeader(header, sizeof header);
    ASSERT_TRUE(format) << int(c.format);
    EXPECT_EQ(c.bits, format->bitsPerSample);
    EXPECT_EQ(c.rate, format->sampleRate);
    EXPECT_EQ(c.channels, format->channels);
  }
  const std::uint8_t reserved[7] = {0xA0, 0x01, 0x00, 0x04, 0x00, 0xC1, 0x80};  // quantization 3 is reserved
  EXPECT_FALSE(tolmire::ParseDvdLpcmHeader(reserved, 7));
  // Handing over only six of the seven bytes also gives no format.
  EXPECT_FALSE(tolmire::ParseDvdLpcmHeader(reserved, 6));
}

}  // namespace
