/*
 * Drives a DeviceContext over a 20 x 20 white Bitmap and checks the pixels each drawing call
 * leaves behind: lines, shapes, stretched, keyed, blended, copied and tiled bitmaps, clipping, an
 * offset window context and gradients. Every test draws through dc_, which writes straight into
 * canvas_, then reads canvas_ back, mostly as the set of pixels of one colour. Tests that draw
 * several times refill canvas_ with white in between, so each check sees only the latest drawing.
 */
#include "platform/win/drawing/device_context.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

using namespace win;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A white 20 x 20 canvas.
class DeviceContextTest : public ::testing::Test {
 protected:
  DeviceContextTest() { canvas_.Fill(kWhite); }

  // Scans every pixel and keeps the coordinates whose colour matches exactly, so whole shapes can
  // be compared as sets or counted; a near colour is not counted.
  std::set<std::pair<int, int>> PixelsOf(COLORREF color) const {
    std::set<std::pair<int, int>> pixels;
    for (int y = 0; y < canvas_.Height(); ++y)
      for (int x = 0; x < canvas_.Width(); ++x)
        if (canvas_.PixelColor(x, y) == color) pixels.insert({x, y});
    return pixels;
  }

  // Declared before dc_ because members are built in declaration order and dc_ is constructed over
  // canvas_.
  Bitmap canvas_{20, 20};
  DeviceContext dc_{canvas_};
};

TEST_F(DeviceContextTest, LinesLeaveOutTheirEndPoint) {
  struct Case {
    Point from;
    Point to;
    std::set<std::pair<int, int>> drawn;
  };
  // The start point is drawn and the end point is not, in either direction: (2, 5) to (6, 5)
  // covers x 2 to 5, and the reverse covers x 6 down to 3. A line from a point to itself draws
  // nothing.
  const Case cases[] = {
      {{2, 5}, {6, 5}, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
      {{6, 5}, {2, 5}, {{6, 5}, {5, 5}, {4, 5}, {3, 5}}},
      {{3, 1}, {3, 4}, {{3, 1}, {3, 2}, {3, 3}}},
      {{3, 4}, {3, 1}, {{3, 4}, {3, 3}, {3, 2}}},
      {{0, 0}, {4, 4}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {{4, 0}, {0, 4}, {{4, 0}, {3, 1}, {2, 2}, {1, 3}}},
      {{7, 7}, {7, 7}, {}},
  };
  dc_.SelectPen(Pen::Solid(kRed));
  for (const Case& c : cases) {
    canvas_.Fill(kWhite);
    dc_.MoveTo(c.from);
    dc_.LineTo(c.to);
    EXPECT_EQ(PixelsOf(kRed), c.drawn) << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
  }
}

TEST_F(DeviceContextTest, PolylineDrawsEachCornerOnceAndLeavesOutTheLastPoint) {
  dc_.SelectPen(Pen::Solid(kRed));
  // The two segments share the corner (4, 1): the first stops before it and the second starts on
  // it, so it is drawn once. The last point (4, 4) is left out, which gives six pixels.
  const Point points[] = {{1, 1}, {4, 1}, {4, 4}};
  dc_.Polyline(points);
  EXPECT_EQ(PixelsOf(kRed), (std::set<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3}}));
}

TEST_F(DeviceContextTest, FrameAndRectangleKeepInsideTheirRightAndBottomEdges) {
  // The 4 x 3 frame has 4 pixels on its top and bottom rows and 1 on each side of its middle row,
  // 10 in all. The right and bottom edges are exclusive, so (5, 4) is the last corner.
  dc_.FrameRect(Rect{2, 2, 6, 5}, Brush::Solid(kRed));
  EXPECT_EQ(PixelsOf(kRed).size(), 10u);
  EXPECT_EQ(canvas_.PixelColor(5, 4), kRed);
  EXPECT_EQ(canvas_.PixelColor(6, 4), kWhite);
  EXPECT_EQ(canvas_.PixelColor(3, 3), kWhite);

  canvas_.Fill(kWhite);
  dc_.SelectPen(Pen::Solid(kRed));
  dc_.SelectBrush(Brush::Solid(kBlue));
  dc_.Rectangle(Rect{2, 2, 7, 7});
  // In a 5 x 5 box the pen outline takes 25 - 9 = 16 pixels and the brush fills the 3 x 3 inside.
  EXPECT_EQ(PixelsOf(kRed).size(), 16u);
  EXPECT_EQ(PixelsOf(kBlue).size(), 9u);
  EXPECT_EQ(canvas_.PixelColor(7, 7), kWhite);

  // Without a pen the fill is a pixel smaller; with a hollow brush the inside stays.
  canvas_.Fill(kWhite);
  dc_.SelectPen(Pen::Null());
  dc_.Rectangle(Rect{2, 2, 7, 7});
  // With a null pen only rows and columns 2 to 5 are filled: 4 x 4 = 16 pixels, one row and one
  // column short of the box.
  EXPECT_EQ(PixelsOf(kBlue).size(), 16u);
  canvas_.Fill(kWhite);
  dc_.SelectPen(Pen::Solid(kRed));
  dc_.SelectBrush(Brush::Hollow());
  dc_.Rectangle(Rect{2, 2, 7, 7});
  EXPECT_EQ(canvas_.PixelColor(4, 4), kWhite);
}

TEST_F(DeviceContextTest, EllipsesAndRoundedCornersStayInsideTheirBox) {
  dc_.SelectPen(Pen::Solid(kRed));
  dc_.SelectBrush(Brush::Solid(kBlue));
  dc_.Ellipse(Rect{0, 0, 11, 11});
  EXPECT_EQ(canvas_.PixelColor(5, 5), kBlue);
  EXPECT_EQ(canvas_.PixelColor(0, 0), kWhite);
  EXPECT_EQ(canvas_.PixelColor(5, 0), kRed);
  for (auto [x, y] : PixelsOf(kRed)) EXPECT_TRUE(x < 11 && y < 11) << x << "," << y;

  canvas_.Fill(kWhite);
  dc_.SelectBrush(Brush::Hollow());
  dc_.RoundRect(Rect{1, 1, 15, 12}, Size{5, 5});
  EXPECT_EQ(canvas_.PixelColor(1, 1), kWhite);  // corner cut off
  EXPECT_EQ(canvas_.PixelColor(8, 1), kRed);    // top edge
  EXPECT_EQ(canvas_.PixelColor(8, 11), kRed);   // bottom edge, inside the box
  EXPECT_EQ(canvas_.PixelColor(8, 6), kWhite);  // hollow
  for (auto [x, y] : PixelsOf(kRed)) EXPECT_TRUE(x >= 1 && x < 15 && y >= 1 && y < 12) << x << "," << y;
}

TEST_F(DeviceContextTest, StretchingOnePixelCoversTheWholeDestination) {
  Bitmap column(1, 1);
  column.Fill(kRed);
  // One source pixel fills the whole 20 x 14 destination, 280 pixels.
  dc_.StretchBlt(Rect{0, 3, 20, 17}, column, Rect{0, 0, 1, 1});
  EXPECT_EQ(PixelsOf(kRed).size(), 20u * 14u);

  // Two pixels to eight: each repeated four times, no blending between.
  Bitmap pair(2, 1);
  pair.SetPixel(0, 0, kBlack);
  pair.SetPixel(1, 0, kBlue);
  dc_.StretchBlt(Rect{0, 0, 8, 1}, pair, Rect{0, 0, 2, 1});
  for (int x = 0; x < 8; ++x) EXPECT_EQ(canvas_.PixelColor(x, 0), x < 4 ? kBlack : kBlue) << x;
}

TEST_F(DeviceContextTest, TransparentBlitLeavesOutTheKeyColour) {
  Bitmap sprite(3, 1);
  sprite.SetPixel(0, 0, kRed);
  sprite.SetPixel(1, 0, RGB(0, 255, 0));
  sprite.SetPixel(2, 0, kBlue);
  dc_.TransparentBlt(Rect{5, 5, 8, 6}, sprite, Rect{0, 0, 3, 1}, RGB(0, 255, 0));
  EXPECT_EQ(canvas_.PixelColor(5, 5), kRed);
  EXPECT_EQ(canvas_.PixelColor(6, 5), kWhite);
  EXPECT_EQ(canvas_.PixelColor(7, 5), kBlue);
}

TEST_F(DeviceContextTest, AlphaBlendMixesAtTheConstantOpacity) {
  canvas_.Fill(kBlack);
  Bitmap white(4, 4);
  white.Fill(kWhite);
  // Half opacity over black gives 0 + (255 - 0) * 128 / 255, about 128 in each channel.
  dc_.AlphaBlend(Rect{0, 0, 4, 4}, white, Rect{0, 0, 4, 4}, 128);
  EXPECT_NEAR(GetRValue(canvas_.PixelColor(1, 1)), 128, 1);
  // Blending again over the result moves on towards the source.
  dc_.AlphaBlend(Rect{0, 0, 4, 4}, white, Rect{0, 0, 4, 4}, 128);
  // The second pass starts from 128: 128 + (255 - 128) * 128 / 255 is about 192.
  EXPECT_NEAR(GetRValue(canvas_.PixelColor(1, 1)), 192, 1);
  EXPECT_EQ(canvas_.PixelColor(5, 5), kBlack);

  // The source's own alpha counts only when asked.
  Bitmap half(1, 1);
  half.SetPixel(0, 0, kWhite, 128);
  dc_.AlphaBlend(Rect{10, 10, 11, 11}, half, Rect{0, 0, 1, 1}, 255, true);
  EXPECT_NEAR(GetRValue(canvas_.PixelColor(10, 10)), 128, 1);
}

TEST_F(DeviceContextTest, BitBltCopiesPixelsWithTheirAlphaWhereTheSourceHasThem) {
  Bitmap source(2, 2);
  source.Fill(kRed);
  source.SetPixel(1, 1, kBlue, 0);
  dc_.BitBlt(Rect{0, 0, 5, 5}, source, {0, 0});
  EXPECT_EQ(canvas_.PixelColor(0, 0), kRed);
  EXPECT_EQ(canvas_.PixelAlpha(1, 1), 0);
  EXPECT_EQ(canvas_.PixelColor(3, 3), kWhite);  // beyond the source: left alone
}

TEST_F(DeviceContextTest, TilesStartAtTheGivenOrigin) {
  Bitmap tile(2, 1);
  tile.SetPixel(0, 0, kRed);
  tile.SetPixel(1, 0, kBlue);
  // The tile origin of -1 shifts the pattern one pixel left. Canvas x 0 shows tile column 1
  // (blue), x 1 shows column 0 (red), and x 4 shows column (4 + 1) % 2 = 1 (blue). Nothing is
  // drawn at or past the rectangle's right edge at 5.
  dc_.TileBitmap(Rect{0, 0, 5, 2}, tile, {-1, 0});
  EXPECT_EQ(canvas_.PixelColor(0, 0), kBlue);
  EXPECT_EQ(canvas_.PixelColor(1, 0), kRed);
  EXPECT_EQ(canvas_.PixelColor(4, 1), kBlue);
  EXPECT_EQ(canvas_.PixelColor(5, 0), kWhite);
}

TEST_F(DeviceContextTest, ClipsNarrowAndExcludeWhatIsDrawn) {
  dc_.IntersectClipRect(Rect{2, 2, 10, 10});
  dc_.ExcludeClipRect(Rect{4, 4, 6, 6});
  EXPECT_EQ(dc_.ClipBox(), (Rect{2, 2, 10, 10}));
  dc_.FillRect(Rect{0, 0, 20, 20}, kRed);
  // The 8 x 8 intersection holds 64 pixels, and the excluded 2 x 2 hole removes 4.
  EXPECT_EQ(PixelsOf(kRed).size(), 64u - 4u);
  EXPECT_EQ(canvas_.PixelColor(5, 5), kWhite);
  EXPECT_EQ(canvas_.PixelColor(1, 1), kWhite);

  const auto saved = dc_.Save();
  // With the clip region removed, the fill reaches (0, 0). Restore with the value from Save brings
  // back the narrowed clip, so (19, 19) stays white.
  dc_.SelectClipRegion(nullptr);
  dc_.FillRect(Rect{0, 0, 1, 1}, kBlue);
  EXPECT_EQ(canvas_.PixelColor(0, 0), kBlue);
  dc_.Restore(saved);
  dc_.FillRect(Rect{19, 19, 20, 20}, kBlue);
  EXPECT_EQ(canvas_.PixelColor(19, 19), kWhite);
}

TEST_F(DeviceContextTest, WindowContextsDrawAtTheirOriginWithinTheirClip) {
  // As a child window at (5, 5) of its top-level, of which 4 x 4 shows.
  DeviceContext child(canvas_.Surface(), Point{5, 5}, Region(Rect{0, 0, 4, 4}));
  child.FillRect(Rect{0, 0, 10, 10}, kRed);
  EXPECT_EQ(PixelsOf(kRed).size(), 16u);
  EXPECT_EQ(canvas_.PixelColor(5, 5), kRed);
  EXPECT_EQ(child.GetPixel(Point{0, 0}), kRed);
  EXPECT_EQ(canvas_.PixelColor(9, 9), kWhite);
}

TEST_F(DeviceContextTest, GradientRunsFromOneColourToTheOther) {
  dc_.GradientFill(Rect{0, 0, 20, 1}, kBlack, kWhite, GradientDirection::kHorizontal);
  int previous = -1;
  for (int x = 0; x < 20; ++x) {
    const int level = GetRValue(canvas_.PixelColor(x, 0));
    // Each red level must be strictly above the last, so every one of the 20 columns is its own
    // step from black to white.
    EXPECT_GT(level, previous) << x;
    previous = level;
  }
  EXPECT_LT(GetRValue(canvas_.PixelColor(0, 0)), 16);
  EXPECT_GT(GetRValue(canvas_.PixelColor(19, 0)), 239);
  dc_.GradientFill(Rect{0, 5, 1, 15}, kRed, kBlue, GradientDirection::kVertical);
  EXPECT_GT(GetRValue(canvas_.PixelColor(0, 5)), GetRValue(canvas_.PixelColor(0, 14)));
}

}  // namespace
