// The one rule both conversion modes judge a finished output by.
#include "engine/range_shortfall.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(RangeShortfallTest, WhatAJobShouldReach) {
  struct Case {
    const char* name;
    double source, start, range;  // range below 0: to the source's end
    double expected;
  } cases[] = {
      {"untrimmed: the source's own length", 6, 0, -1, 6},
      {"trimmed inside the source: the range", 6, 2, 2.5, 2.5},
      {"range past the source's end: what is left of it", 6, 4, 5, 2},
      {"to the end from a start: the rest", 6, 2, -1, 4},
      {"length unknown: the range", 0, 0, 3, 3},
      {"neither known: nothing to judge by", 0, 0, -1, 0},
      {"start past the end: nothing", 6, 8, -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ExpectedSeconds(c.source, c.start, c.range), c.expected) << c.name;
  }
}

TEST(RangeShortfallTest, WellShortMeansWholeSecondsAndAShare) {
  EXPECT_FALSE(FallsWellShort(5.9, 6));
  EXPECT_FALSE(FallsWellShort(4.1, 6));   // 1.9 s short
  EXPECT_TRUE(FallsWellShort(3.9, 6));    // 2.1 s and 35 % short
  EXPECT_FALSE(FallsWellShort(95, 100));  // 5 s short, but only 5 %
  EXPECT_TRUE(FallsWellShort(94, 100));
  EXPECT_EQ(ShortfallText(2.96, 6.02), "The source stopped at 2 s of 6 s.");
}

// A file cut to half still announces its whole length in its head: that is
// what its conversion is judged against, however much is left.
TEST(RangeShortfallTest, TheAnnouncedLengthOfACutFileIsItsWholeOne) {
  TempFolder media;
  const std::string whole = MakeMediaClip(media.Path(), "whole.flv", ClipKind::kVideoAudio, 6.0);
  ASSERT_FALSE(whole.empty());
  const std::string cut = (media.Path() / "cut.flv").string();
  std::filesystem::copy_file(whole, cut);
  std::filesystem::resize_file(cut, std::filesystem::file_size(whole) / 2);
  EXPECT_NEAR(AnnouncedSourceSeconds(whole), 6.0, 0.1);
  EXPECT_NEAR(AnnouncedSourceSeconds(cut), 6.0, 0.1);
  EXPECT_EQ(AnnouncedSourceSeconds(media.Write("notes.flv", "not a media file")), 0);
  EXPECT_EQ(AnnouncedSourceSeconds((media.Path() / "missing.flv").string()), 0);
}

}  // namespace
