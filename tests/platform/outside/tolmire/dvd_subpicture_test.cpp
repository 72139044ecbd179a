#include "platform/outside/tolmire/dvd_subpicture.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/outside/tolmire/dvd_overlay.h"

namespace {

using tolmire::DvdOverlay;
using tolmire::DvdSubpicture;

// A 4 x 2 subpicture at (10, 20): the top line two pixels of value 1 then
// value 2 to the end, the bottom line four of value 3; colours 0-3 map to
// table entries 0, 1, 2, 3; contrasts 0, 15, 15, 8; it stops 100 units of
// 1024 ticks after it starts.
std::vector<std::uint8_t> SamplePacket(bool forced = false) {
  std::vector<std::uint8_t> p = {0, 0, 0, 0,           // size and control offset, filled below
                                 0x90, 0x00, 0x20,     // top field: run 2 of 1, then 2 to the line's end
                                 0x13};                // bottom field: run 4 of 3
  const std::size_t first = p.size();
  const std::size_t second = first + 4 + 1 + 3 + 3 + 7 + 5 + 1;
  p.insert(p.end(), {0x00, 0x00, std::uint8_t(second >> 8), std::uint8_t(second)});
  p.push_back(forced ? 0x00 : 0x01);
  p.insert(p.end(), {0x03, 0x32, 0x10});
  p.insert(p.end(), {0x04, 0x8F, 0xF0});
  p.insert(p.end(), {0x05, 0x00, 0xA0, 0x0D, 0x01, 0x40, 0x15});
  p.insert(p.end(), {0x06, 0x00, 0x04, 0x00, 0x07});
  p.push_back(0xFF);
  EXPECT_EQ(second, p.size());
  p.insert(p.end(), {0x00, 100, std::uint8_t(second >> 8), std::uint8_t(second), 0x02, 0xFF});
  p[0] = std::uint8_t(p.size() >> 8);
  p[1] = std::uint8_t(p.size());
  p[2] = std::uint8_t(first >> 8);
  p[3] = std::uint8_t(first);
  return p;
}

TEST(DvdSubpictureTest, DecodesTheRunLengthFieldsColoursAndTimes) {
  const std::vector<std::uint8_t> packet = SamplePacket();
  const auto sp = tolmire::DecodeSubpicturePacket(packet.data(), packet.size(), 50'000'000);
  ASSERT_TRUE(sp);
  EXPECT_EQ(10, sp->x);
  EXPECT_EQ(20, sp->y);
  EXPECT_EQ(4, sp->width);
  EXPECT_EQ(2, sp->height);
  EXPECT_EQ((std::vector<std::uint8_t>{1, 1, 2, 2, 3, 3, 3, 3}), sp->pixels);
  EXPECT_EQ(1, sp->colour[1]);
  EXPECT_EQ(3, sp->colour[3]);
  EXPECT_EQ(8, sp->contrast[3]);
  EXPECT_EQ(0, sp->contrast[0]);
  EXPECT_EQ(50'000'000, sp->start);
  EXPECT_EQ(50'000'000 + 100LL * 1024 * 10'000'000 / 90'000, sp->stop);
  EXPECT_FALSE(sp->forced);
  EXPECT_TRUE(tolmire::DecodeSubpicturePacket(SamplePacket(true).data(), packet.size(), 0)->forced);
}

TEST(DvdSubpictureTest, RefusesDamagedPackets) {
  std::vector<std::uint8_t> packet = SamplePacket();
  std::vector<std::uint8_t> unknownCommand = packet;
  unknownCommand[12] = 0x09;
  std::vector<std::uint8_t> shortPacket(packet.begin(), packet.begin() + 10);
  std::vector<std::uint8_t> badOffset = packet;
  badOffset[3] = 0xF0;
  for (const auto* p : {&unknownCommand, &badOffset})
    EXPECT_FALSE(tolmire::DecodeSubpicturePacket(p->data(), p->size(), 0));
  EXPECT_FALSE(tolmire::DecodeSubpicturePacket(shortPacket.data(), shortPacket.size(), 0));
}

TEST(DvdSubpictureTest, AssemblesAPacketFromItsPieces) {
  const std::vector<std::uint8_t> packet = SamplePacket();
  tolmire::DvdSubpictureAssembler assembler;
  EXPECT_FALSE(assembler.Add(packet.data(), 10, std::int64_t(7'000'000)));
  const auto sp = assembler.Add(packet.data() + 10, packet.size() - 10, std::nullopt);
  ASSERT_TRUE(sp);
  EXPECT_EQ(7'000'000, sp->start);
  // A packet whose first piece had no time is dropped.
  EXPECT_FALSE(assembler.Add(packet.data(), packet.size(), std::nullopt));
}

// A 32 x 32 grey picture in planar 4:2:0.
std::vector<std::uint8_t> GreyPicture() {
  std::vector<std::uint8_t> picture(32 * 32 * 3 / 2, 128);
  std::fill(picture.begin(), picture.begin() + 32 * 32, 16);
  return picture;
}

class DvdOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::uint32_t table[16] = {0x00108080, 0x00EB8080, 0x00515AF0, 0x0029F06E};
    overlay_.SetColourTable(table);
    const std::vector<std::uint8_t> packet = SamplePacket();
    overlay_.Add(*tolmire::DecodeSubpicturePacket(packet.data(), packet.size(), 10'000'000));
  }
  std::uint8_t Luma(const std::vector<std::uint8_t>& picture, int x, int y) { return picture[y * 32 + x]; }
  DvdOverlay overlay_;
};

TEST_F(DvdOverlayTest, BlendsItsColoursByContrastWhileItShows) {
  std::vector<std::uint8_t> picture = GreyPicture();
  ASSERT_TRUE(overlay_.BlendInto(picture.data(), 32, 32, 10'500'000));
  EXPECT_EQ(235, Luma(picture, 10, 20));           // value 1, opaque
  EXPECT_EQ(0x51, Luma(picture, 12, 20));          // value 2, opaque
  EXPECT_EQ((16 * 7 + 0x29 * 9) / 16, Luma(picture, 11, 21));  // value 3, contrast 8 of 15
  EXPECT_EQ(16, Luma(picture, 9, 20));             // outside
  // The chroma of the 2 x 2 block at (12, 20) takes colour 2's Cb and Cr.
  EXPECT_EQ(0xF0, picture[32 * 32 + 10 * 16 + 6]);
  EXPECT_EQ(0x5A, picture[32 * 32 + 16 * 16 + 10 * 16 + 6]);
}

TEST_F(DvdOverlayTest, ShowsNothingBeforeOrAfterItsTimeOrWhileSubtitlesAreOff) {
  struct Case {
    std::int64_t time;
    bool shown;
    bool drawn;
  } cases[] = {{9'999'999, true, false}, {10'000'000, true, true}, {30'000'000, true, false}, {10'500'000, false, false}};
  for (const Case& c : cases) {
    overlay_.SetSubtitlesShown(c.shown);
    std::vector<std::uint8_t> picture = GreyPicture();
    EXPECT_EQ(c.drawn, overlay_.BlendInto(picture.data(), 32, 32, c.time)) << c.time;
  }
  // A forced subpicture (a menu's) shows with subtitles off.
  DvdOverlay forced;
  const std::vector<std::uint8_t> packet = SamplePacket(true);
  forced.Add(*tolmire::DecodeSubpicturePacket(packet.data(), packet.size(), 0));
  forced.SetSubtitlesShown(false);
  std::vector<std::uint8_t> picture = GreyPicture();
  EXPECT_TRUE(forced.BlendInto(picture.data(), 32, 32, 1));
}

TEST_F(DvdOverlayTest, AButtonHighlightRecoloursTheSubpictureInsideItsBox) {
  // Pattern pixels (value 1) take colour 3 at full contrast inside (10, 20)-(10, 21).
  overlay_.SetHighlight(tolmire::DvdHighlight{10, 20, 10, 21, (3u << 20) | (15u << 4)});
  std::vector<std::uint8_t> picture = GreyPicture();
  overlay_.BlendInto(picture.data(), 32, 32, 10'500'000);
  EXPECT_EQ(0x29, Luma(picture, 10, 20));
  EXPECT_EQ(235, Luma(picture, 11, 20));  // outside the box
  overlay_.DropBefore(30'000'000);
  EXPECT_EQ(0u, overlay_.PendingCount());
}

}  // namespace
