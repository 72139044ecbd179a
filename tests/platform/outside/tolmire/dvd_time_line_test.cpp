#include "platform/outside/tolmire/dvd_time_line.h"

#include <gtest/gtest.h>

namespace {

using tolmire::DvdTimeLine;
constexpr std::int64_t kFirst = DvdTimeLine::kFirstStreamTime;

// 90 kHz ticks in 100 ns units.
constexpr std::int64_t Units(std::int64_t ticks) { return ticks * 1000 / 9; }

TEST(DvdTimeLineTest, StartsAboveZeroAndFollowsTheTimeStamps) {
  DvdTimeLine line;
  EXPECT_FALSE(line.ToStream(48600));
  EXPECT_TRUE(line.OnVobu(48600, 91800));
  EXPECT_EQ(kFirst, *line.ToStream(48600));
  EXPECT_EQ(kFirst + Units(3600), *line.ToStream(52200));
  EXPECT_FALSE(line.OnVobu(91800, 135000));  // contiguous: same segment
  EXPECT_EQ(kFirst + Units(135000 - 48600), line.End());
}

TEST(DvdTimeLineTest, GoesOnWithoutAStepAcrossDiscontinuities) {
  // Three cells whose time stamps each start again at 0.54 s, one minute long.
  DvdTimeLine line;
  std::int64_t lastEnd = 0;
  for (int cell = 0; cell < 3; ++cell) {
    for (std::uint32_t vobu = 0; vobu < 125; ++vobu) {
      const std::uint32_t start = 48600 + vobu * 43200, end = start + 43200;
      const bool fresh = line.OnVobu(start, end);
      EXPECT_EQ(vobu == 0, fresh) << cell << "/" << vobu;
      if (vobu == 0 && cell > 0) {
        EXPECT_EQ(lastEnd, *line.ToStream(start)) << "cell " << cell;
      }
      lastEnd = *line.ToStream(end);
    }
  }
  EXPECT_EQ(kFirst + 3 * Units(125 * 43200), line.End());
}

TEST(DvdTimeLineTest, ReadsTimeStampsAcrossAWrap) {
  // The NAV packets hold 32 bits; a stamp past the wrap lies just after
  // the anchor, not 13 hours before it, whatever its 33rd bit says.
  DvdTimeLine line;
  const std::uint32_t anchor = 0xFFFFFFFFu - 9000;
  line.OnVobu(anchor, anchor + 4500);
  EXPECT_EQ(kFirst + Units(9000 + 901), *line.ToStream(900));
  EXPECT_EQ(kFirst + Units(9000 + 901), *line.ToStream((std::uint64_t(1) << 32) + 900));
  EXPECT_EQ(kFirst - Units(1000), *line.ToStream(anchor - 1000));
}

TEST(DvdTimeLineTest, RestartsWhereToldAfterAJumpAndNoEarlierThanTheFloor) {
  DvdTimeLine line;
  line.OnVobu(48600, 91800);
  line.Restart(50'000'000);
  EXPECT_TRUE(line.OnVobu(900000, 943200));
  EXPECT_EQ(50'000'000, *line.ToStream(900000));
  // A discontinuity after a still: the clock ran on past the end.
  const std::int64_t floor = line.End() + 30'000'000;
  EXPECT_TRUE(line.OnVobu(48600, 91800, floor));
  EXPECT_EQ(floor, *line.ToStream(48600));
  // A floor behind the end does not pull the time back.
  const std::int64_t end = line.End();
  EXPECT_TRUE(line.OnVobu(48600, 91800, end - 5'000'000));
  EXPECT_EQ(end, *line.ToStream(48600));
}

TEST(DvdTimeLineTest, CompressesContentTimeBySpeedFromTheNextSegment) {
  DvdTimeLine line;
  line.SetSpeed(8.0);
  line.OnVobu(0, 45000);
  EXPECT_EQ(kFirst + Units(45000) / 8, *line.ToStream(45000));
  line.SetSpeed(0);  // refused
  EXPECT_EQ(8.0, line.Speed());
}

}  // namespace
