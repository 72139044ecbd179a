/*
 * Checks Region set operations, its canonical form as bands of rectangles, and BitmapToRegion,
 * which keeps every pixel that is not exactly magenta. Expected pixel counts are compared with
 * PixelCount, which sums the areas of a region's rectangles.
 */
#include "platform/win/drawing/region.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/win/drawing/bitmap.h"

namespace {

using ::testing::ElementsAre;
using win::Bitmap;
using win::Point;
using win::Rect;
using win::Region;

// The sum equals the pixel count only when the rectangles do not overlap, which the union case
// relies on.
int PixelCount(const Region& region) {
  int count = 0;
  for (const Rect& r : region.Rects()) count += r.Width() * r.Height();
  return count;
}

TEST(RegionTest, SetOperationsGiveTheSamePixelsAsAPixelByPixelCount) {
  const Region a(Rect{0, 0, 10, 10});
  const Region b(Rect{5, 5, 15, 15});
  struct Case {
    const char* name;
    Region result;
    int pixels;
    Point inside;
    Point outside;
  };
  // Two 10 x 10 squares overlap in 5 x 5: the union is 100 + 100 - 25 = 175, the intersection 25,
  // and a minus b 75.
  const Case cases[] = {
      {"union", a.Union(b), 175, {12, 12}, {12, 2}},
      {"intersect", a.Intersect(b), 25, {7, 7}, {2, 2}},
      {"subtract", a.Subtract(b), 75, {2, 7}, {7, 7}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PixelCount(c.result), c.pixels) << c.name;
    EXPECT_TRUE(c.result.Contains(c.inside)) << c.name;
    EXPECT_FALSE(c.result.Contains(c.outside)) << c.name;
  }
  EXPECT_EQ(a.Union(b).Bounds(), (Rect{0, 0, 15, 15}));
}

TEST(RegionTest, SamePixelsCompareEqualHoweverBuilt) {
  // The three pieces tile the square and merge into one rectangle, so equality and Rects() depend
  // only on the pixels covered.
  const Region pieces = Region(Rect{0, 0, 5, 10}).Union(Rect{5, 0, 10, 5}).Union(Rect{5, 5, 10, 10});
  EXPECT_EQ(pieces, Region(Rect{0, 0, 10, 10}));
  EXPECT_THAT(pieces.Rects(), ElementsAre(Rect{0, 0, 10, 10}));
  EXPECT_EQ(Region(Rect{0, 0, 10, 10}).Subtract(Rect{0, 0, 10, 10}), Region());
  EXPECT_TRUE(Region(Rect{3, 3, 3, 9}).IsEmpty());
}

TEST(RegionTest, HolesSplitBandsIntoSpans) {
  const Region frame = Region(Rect{0, 0, 10, 10}).Subtract(Rect{2, 2, 8, 8});
  EXPECT_EQ(PixelCount(frame), 64);
  EXPECT_FALSE(frame.Contains({5, 5}));
  EXPECT_TRUE(frame.Contains({9, 5}));
  // The hole splits the middle band, rows 2 to 8, into two spans. That leaves 100 - 36 = 64
  // pixels.
  EXPECT_THAT(frame.Rects(), ElementsAre(Rect{0, 0, 10, 2}, Rect{0, 2, 2, 8}, Rect{8, 2, 10, 8}, Rect{0, 8, 10, 10}));
  EXPECT_EQ(frame.Offset(5, -2).Bounds(), (Rect{5, -2, 15, 8}));
  EXPECT_TRUE(frame.Intersects(Rect{9, 9, 20, 20}));
  EXPECT_FALSE(frame.Intersects(Rect{3, 3, 7, 7}));
}

Bitmap Magenta(int width, int height) {
  Bitmap bitmap(width, height);
  bitmap.Fill(win::kMagenta);
  return bitmap;
}

TEST(BitmapToRegionTest, OnlyTheNonMagentaPixelsRemain) {
  Bitmap bitmap = Magenta(10, 8);
  for (int y = 3; y < 5; ++y)
    for (int x = 4; x < 7; ++x) bitmap.SetPixel(x, y, win::RGB(10, 20, 30));
  // Nearly magenta is not magenta.
  bitmap.SetPixel(0, 7, win::RGB(255, 1, 255));
  auto region = win::BitmapToRegion(bitmap);
  ASSERT_TRUE(region.has_value());
  // The 3 x 2 block gives 6 pixels and the almost-magenta corner one more.
  EXPECT_EQ(*region, Region(Rect{4, 3, 7, 5}).Union(Rect{0, 7, 1, 8}));
  EXPECT_EQ(PixelCount(*region), 7);
}

TEST(BitmapToRegionTest, OneMagentaPixelSplitsItsRow) {
  Bitmap bitmap(10, 1);
  bitmap.Fill(win::RGB(0, 0, 0));
  bitmap.SetPixel(4, 0, win::kMagenta);
  auto region = win::BitmapToRegion(bitmap);
  ASSERT_TRUE(region.has_value());
  EXPECT_THAT(region->Rects(), ElementsAre(Rect{0, 0, 4, 1}, Rect{5, 0, 10, 1}));
}

TEST(BitmapToRegionTest, ManyRunsMakeOneRegion) {
  // 2001 single-pixel runs, every other pixel, 20 to a row.
  Bitmap bitmap = Magenta(40, 101);
  int runs = 0;
  // Every other pixel of 40 gives 20 runs per row. 100 full rows give 2000 runs, and the 2001st is
  // (0, 100).
  for (int y = 0; y < 101 && runs < 2001; ++y)
    for (int x = 0; x < 40 && runs < 2001; x += 2, ++runs) bitmap.SetPixel(x, y, win::RGB(0, 0, 0));
  auto region = win::BitmapToRegion(bitmap);
  ASSERT_TRUE(region.has_value());
  EXPECT_EQ(PixelCount(*region), 2001);
  EXPECT_TRUE(region->Contains({0, 100}));
  EXPECT_FALSE(region->Contains({1, 0}));
}

TEST(BitmapToRegionTest, NoneForAnEmptyOrAllMagentaBitmap) {
  EXPECT_FALSE(win::BitmapToRegion(Bitmap()).has_value());
  EXPECT_FALSE(win::BitmapToRegion(Magenta(5, 5)).has_value());
}

}  // namespace
