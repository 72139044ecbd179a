/*
 * Tests a skinned scroll bar: how its position is clamped, where its thumb sits, how mouse presses
 * and page keys move it, and which colours it paints. ScrollBarTest puts a 13 by 100 pixel bar at
 * 200,20 on the fixture's dialog, with 1000 as range and 400 as page. It then clears the dialog's
 * list of received messages, so each test sees only the notifications it causes.
 */
#include "skin/sk_scroll_bar.h"

#include <gtest/gtest.h>

#include "platform/win/windows/virtual_keys.h"
#include "skin/sk_messages.h"
#include "tests/skin/skin_fixture.h"

namespace {

using namespace win;
using skintest::SkinTest;

TEST(SkScrollBarPosition, IsKeptWithinZeroAndRangeLessPage) {
  skin::SkScrollBar bar;
  struct Case {
    int asked, expected;
  };
  skintest::HostDialog host;
  ASSERT_TRUE(host.CreateAt(Rect::FromSize(0, 0, 50, 120)));
  ASSERT_TRUE(bar.Create(0, 0, 13, 100, 1000, 400, host.Handle()));
  // With range 1000 and page 400 the top position is 600. So 900 is clamped down to 600, -5 is
  // clamped up to 0, and 300 and 600 stand as asked.
  for (const Case c : {Case{900, 600}, Case{-5, 0}, Case{300, 300}, Case{600, 600}}) {
    bar.SetPos(c.asked);
    EXPECT_EQ(bar.GetPos(), c.expected) << c.asked;
  }
}

class ScrollBarTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    // Colours and bitmap are set before Create, and the painting test expects these same two
    // colours.
    bar_.SetColors(0x938681, 0x646464);
    bar_.SetBitmap(skin::TheSkinTable().comboScroll);
    ASSERT_TRUE(bar_.Create(200, 20, 13, 100, 1000, 400, dialog_.Handle()));
    Pump();
    // Messages from creation are dropped here, so Count in a test counts only that test's
    // messages.
    dialog_.received.clear();
  }
  void Press(int y) {
    // Column 6 is near the middle of the 13-pixel-wide bar, so only the y coordinate picks the
    // spot.
    RouteMouseButton(Screen(bar_.Handle(), {6, y}), MouseButton::kLeft, true);
  }
  void Release(int y) {
    RouteMouseButton(Screen(bar_.Handle(), {6, y}), MouseButton::kLeft, false);
  }
  skin::SkScrollBar bar_;
};

TEST_F(ScrollBarTest, ThumbGeometryFollowsPositionRangeAndPage) {
  EXPECT_EQ(bar_.ThumbTop(100), 5);
  // The thumb length is page over range times 90: 400 / 1000 * 90 = 36. At position 0 the thumb
  // covers 5 to 41.
  EXPECT_EQ(bar_.ThumbLength(100), 36);
  bar_.SetPos(600);
  EXPECT_EQ(bar_.ThumbTop(100), 59);  // 600 / 1000 * 90 + 5
}

TEST_F(ScrollBarTest, PressOnTheThumbDragsBelowItPagesDown) {
  // y 30 falls inside the thumb, which spans 5 to 41 at position 0, so the press starts a drag
  // without moving the position.
  Press(30);
  EXPECT_TRUE(bar_.Dragging());
  EXPECT_EQ(bar_.GetPos(), 0);
  // 21 px down over a track of 84: a quarter of the range.
  RouteMouseMove(Screen(bar_.Handle(), {6, 51}));
  // 21 / 84 = 0.25, and 0.25 of the 1000 range gives 250.
  EXPECT_EQ(bar_.GetPos(), 250);
  Release(51);
  EXPECT_FALSE(bar_.Dragging());
  Pump();
  // Release sends exactly one WM_SKSCROLLPOS to the parent. Its wParam holds the new position and
  // its lParam holds the bar's handle.
  ASSERT_EQ(dialog_.Count(skin::WM_SKSCROLLPOS), 1);
  EXPECT_EQ(dialog_.received.back().wParam, 250u);
  EXPECT_EQ(dialog_.received.back().lParam, static_cast<LParam>(bar_.Handle()));

  bar_.SetPos(0);
  // At position 0 the thumb ends at 41, so y 50 is below it. The press steps one page, 400, and
  // does not drag.
  Press(50);
  EXPECT_FALSE(bar_.Dragging());
  EXPECT_EQ(bar_.GetPos(), 400);
  Release(50);
}

TEST_F(ScrollBarTest, PageKeysScrollAndOtherKeysGoToTheParent) {
  SetFocus(bar_.Handle());
  // Each page key moves by the 400 page. Page Down goes 0 to 400, then 800 is clamped to 600. Page
  // Up goes 600 to 200.
  RouteKey(VK_NEXT, true);
  EXPECT_EQ(bar_.GetPos(), 400);
  RouteKey(VK_NEXT, true);
  EXPECT_EQ(bar_.GetPos(), 600);
  RouteKey(VK_PRIOR, true);
  EXPECT_EQ(bar_.GetPos(), 200);
  // The bar does not handle the down arrow, and it reaches the dialog as WM_KEYDOWN.
  RouteKey(VK_DOWN, true);
  Pump();
  ASSERT_GE(dialog_.Count(WM_KEYDOWN), 1);
}

TEST_F(ScrollBarTest, DrawsFrameThumbAndGripInItsColours) {
  const Bitmap picture = Picture();
  const Point at{200, 20};
  EXPECT_EQ(picture.PixelColor(at.x + 0, at.y + 50), 0x646464u);   // left edge: dark
  EXPECT_EQ(picture.PixelColor(at.x + 12, at.y + 50), 0x938681u);  // right edge: light
  EXPECT_EQ(picture.PixelColor(at.x + 5, at.y + 99), 0x938681u);   // bottom: light
  // Thumb (painting uses 99 for the height): T = 5, L = 36; its frame top
  // at T - 4 in the light colour; grip lines from M - 2 = 21 alternate.
  EXPECT_EQ(picture.PixelColor(at.x + 5, at.y + 1), 0x938681u);
  // Row 21 is the first grip line and is light. Rows 22 and 26 are dark, and the thumb face starts
  // at row 27. Here M is 23, halfway down the 36-pixel thumb that starts at 5.
  EXPECT_EQ(picture.PixelColor(at.x + 5, at.y + 21), 0x938681u);
  EXPECT_EQ(picture.PixelColor(at.x + 5, at.y + 22), 0x646464u);
  EXPECT_EQ(picture.PixelColor(at.x + 5, at.y + 26), 0x646464u);
  // The thumb face and the track both show the comboScroll bitmap's colour at 0,0.
  EXPECT_EQ(picture.PixelColor(at.x + 5, at.y + 27), skin::TheSkinTable().comboScroll->PixelColor(0, 0));
  EXPECT_EQ(picture.PixelColor(at.x + 5, at.y + 70), skin::TheSkinTable().comboScroll->PixelColor(0, 0));
}

}  // namespace
