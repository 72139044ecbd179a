/*
 * Tests the static kinds of skinned control. SkStatic splits its text into lines, caps its text
 * length, aligns by style and draws a shadow when disabled. SkGroupBox keeps a gap in its top edge
 * and takes its caption away from the window text. SkIcon shows its bitmap through a mask.
 * SkProgressCtrl rounds its fill length up to whole steps and tiles the skin bitmaps. The pixel
 * checks compare captures against kDialogColor to find where a control has drawn.
 */
#include <gtest/gtest.h>

#include <string>

#include "skin/sk_group_box.h"
#include "skin/sk_icon.h"
#include "skin/sk_progress_ctrl.h"
#include "skin/sk_static.h"
#include "tests/skin/skin_fixture.h"

namespace {

using namespace win;
using skintest::kDialogColor;
using skintest::SkinTest;

// The leftmost and rightmost columns of the area holding a pixel other
// than the dialog's colour; -1 when none.
std::pair<int, int> InkColumns(const Bitmap& picture, const Rect& area) {
  // The scan runs column by column from the left. A column stops at its first non-background
  // pixel, and last moves right with each inked column. For example, ink only in columns 25 and 40
  // gives {25, 40}.
  int first = -1;
  int last = -1;
  for (int x = area.left; x < area.right; ++x)
    for (int y = area.top; y < area.bottom; ++y)
      if (picture.PixelColor(x, y) != kDialogColor) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

TEST_F(SkinTest, StaticSplitsItsTextIntoLines) {
  skin::SkStatic label;
  ASSERT_TRUE(label.Create({dialog_.Handle(), Rect::FromSize(10, 10, 100, 40), 1, WS_VISIBLE, "First\nSecond"}));
  EXPECT_EQ(label.LineCount(), 2);
  EXPECT_EQ(label.GetLine(0), "First");
  EXPECT_EQ(label.GetLine(1), "Second");
  // Asking for a line past the last gives an empty string.
  EXPECT_EQ(label.GetLine(2), "");
}

TEST_F(SkinTest, SettingTheTextChangesWhatIsShownAndWhatTheWindowReports) {
  skin::SkStatic label;
  ASSERT_TRUE(label.Create({dialog_.Handle(), Rect::FromSize(10, 10, 150, 20), 1, WS_VISIBLE, "Old"}));
  Picture();
  // SetWindowText on the control's handle changes both the control's Text and what the window
  // reports.
  ASSERT_TRUE(SetWindowText(label.Handle(), "New text here"));
  EXPECT_EQ(label.Text(), "New text here");
  EXPECT_EQ(GetWindowText(label.Handle()), "New text here");
  // The parent repaints under the control, so the old glyphs go.
  EXPECT_FALSE(GetUpdateRegion(dialog_.Handle()).IsEmpty());

  // 1500 characters are cut to kMaxText, both in Text and in the window's own text.
  const std::string longText(1500, '7');
  SetWindowText(label.Handle(), longText);
  EXPECT_EQ(label.Text(), longText.substr(0, skin::SkStatic::kMaxText));
  EXPECT_EQ(GetWindowText(label.Handle()).size(), skin::SkStatic::kMaxText);
}

TEST_F(SkinTest, StaticPlacesLinesByItsAlignment) {
  struct Case {
    std::uint32_t alignment;
    const char* name;
  };
  const Case cases[] = {{SS_LEFT, "left"}, {SS_CENTER, "centre"}, {SS_RIGHT, "right"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    skin::SkStatic label;
    ASSERT_TRUE(label.Create({dialog_.Handle(), Rect::FromSize(20, 20, 100, 16), 1, WS_VISIBLE | c.alignment, "88"}));
    DeviceContext measure;
    measure.SelectFont(Font{"Tahoma", 11, FW_BOLD});
    const int width = measure.GetTextExtent("88").cx;
    // The expected left is a 2-pixel margin for left, (100 - width) / 2 for centre, and 100 -
    // width - 2 for right. For a width of 14 that gives 2, 43 and 84.
    const int expectedLeft = c.alignment == SS_LEFT ? 2 : c.alignment == SS_CENTER ? (100 - width) / 2 : 100 - width - 2;
    const auto [first, last] = InkColumns(Picture(), Rect::FromSize(20, 20, 100, 16));
    ASSERT_GE(first, 0);
    // Glyph ink lies within the measured cell.
    EXPECT_GE(first - 20, expectedLeft);
    EXPECT_LE(last - 20, expectedLeft + width);
    EXPECT_LE(first - 20, expectedLeft + 2);
  }
}

// Dark means every channel is below 30. The dialog's 40,90,160 and white both fail this test.
bool Dark(COLORREF c) { return GetRValue(c) < 30 && GetGValue(c) < 30 && GetBValue(c) < 30; }

TEST_F(SkinTest, DisabledStaticDrawsAShadow) {
  skin::SkStatic label;
  ASSERT_TRUE(label.Create({dialog_.Handle(), Rect::FromSize(20, 20, 100, 16), 1, WS_VISIBLE, "88"}));
  // With these colours the enabled label draws no near-black pixel. Any dark pixel after disabling
  // therefore comes from the shadow.
  label.SetTextColors(0, RGB(255, 255, 255), 0);
  Bitmap enabled = Picture();
  EnableWindow(label.Handle(), false);
  // The label is invalidated so it repaints in its disabled state.
  InvalidateRect(label.Handle(), nullptr, true);
  Bitmap disabled = Picture();
  int black_enabled = 0;
  int black_disabled = 0;
  for (int y = 20; y < 36; ++y)
    for (int x = 20; x < 120; ++x) {
      black_enabled += Dark(enabled.PixelColor(x, y)) ? 1 : 0;
      black_disabled += Dark(disabled.PixelColor(x, y)) ? 1 : 0;
    }
  EXPECT_EQ(black_enabled, 0);
  EXPECT_GT(black_disabled, 0);
}

TEST_F(SkinTest, GroupBoxKeepsAGapInItsTopEdgeEvenWithoutCaption) {
  skin::SkGroupBox box;
  ASSERT_TRUE(box.Create({dialog_.Handle(), Rect::FromSize(10, 10, 200, 100), 1, WS_VISIBLE, ""}));
  EXPECT_EQ(GetWindowText(box.Handle()), "");
  const Bitmap picture = Picture();
  DeviceContext measure;
  measure.SelectFont(Font{"Tahoma", 12, FW_BOLD});
  // The top edge is drawn halfway down a line of 12-point bold Tahoma, measured from the box's top
  // at 10.
  const int edge = 10 + measure.GetTextMetrics().height / 2;
  const COLORREF frame = 0x505050;
  EXPECT_EQ(picture.PixelColor(10 + 30, edge), frame);
  // Columns 6 to 11 of the top edge stay in the dialog's colour, though the caption is empty.
  for (int x = 6; x < 12; ++x) EXPECT_EQ(picture.PixelColor(10 + x, edge), kDialogColor) << x;
  EXPECT_EQ(picture.PixelColor(10 + 1, 10 + 60), frame);  // left edge
}

TEST_F(SkinTest, GroupBoxTakesItsCaptionOverAndDrawsItInRed) {
  skin::SkGroupBox box;
  ASSERT_TRUE(box.Create({dialog_.Handle(), Rect::FromSize(10, 10, 200, 100), 1, WS_VISIBLE, "Output"}));
  EXPECT_EQ(box.Caption(), "Output");
  EXPECT_EQ(GetWindowText(box.Handle()), "");
  const Bitmap picture = Picture();
  bool red = false;
  // A red caption pixel has red above 150 and both green and blue below 100.
  for (int y = 10; y < 26 && !red; ++y)
    for (int x = 21; x < 80 && !red; ++x) {
      const COLORREF c = picture.PixelColor(x, y);
      red = GetRValue(c) > 150 && GetGValue(c) < 100 && GetBValue(c) < 100;
    }
  EXPECT_TRUE(red);
}

TEST_F(SkinTest, IconShowsImageZeroAndSetIconReplacesIt) {
  Bitmap red(32, 32);
  red.Fill(RGB(220, 0, 0));
  skin::SkIcon icon;
  ASSERT_TRUE(icon.Create({dialog_.Handle(), Rect::FromSize(50, 50, 32, 32), 1}, std::move(red)));
  // 60,60 is 10,10 inside the icon placed at 50,50.
  EXPECT_EQ(Picture().PixelColor(60, 60), RGB(220, 0, 0));
  Bitmap see_through(32, 32);
  see_through.Fill(RGB(0, 220, 0));
  // This icon pixel is set with zero arguments, and at 60,60 the dialog's colour shows through it.
  see_through.SetPixel(10, 10, 0, 0);
  icon.SetIcon(std::move(see_through));
  const Bitmap picture = Picture();
  EXPECT_EQ(picture.PixelColor(61, 61), RGB(0, 220, 0));
  EXPECT_EQ(picture.PixelColor(60, 60), kDialogColor);  // through the icon's mask
}

TEST(SkProgressFill, LengthIsRoundedUpToWholeStepsOfTheHeight) {
  struct Case {
    int width, height, position, lower, upper, expected;
  };
  // 33 of 0 to 100 over 200 pixels is 66, rounded up to 6 * 12 = 72. Full gives 200, rounded up to
  // 204 = 17 * 12. 1 of 200 is 1 pixel, rounded up to 12.
  const Case cases[] = {
      {200, 12, 33, 0, 100, 72},   // 66 px rounded up to six 12-px steps
      {200, 12, 0, 0, 100, 0},     // at the lower bound: nothing
      {200, 12, 100, 0, 100, 204}, // full: the last step reaches past the end, clipped when drawn
      {200, 12, 50, 50, 50, 0},    // empty range: nothing, no division by zero
      {200, 12, 1, 0, 200, 12},    // one pixel's worth is one whole step
  };
  for (const Case& c : cases) {
    skin::SkProgressCtrl bar;
    bar.SetRange(c.lower, c.upper);
    bar.SetPos(c.position);
    EXPECT_EQ(bar.FillLength(c.width, c.height), c.expected) << c.position << " in " << c.lower << ".." << c.upper;
  }
}

TEST_F(SkinTest, ProgressTilesItsFillUpToTheRoundedLength) {
  skin::SkProgressCtrl bar;
  ASSERT_TRUE(bar.Create({dialog_.Handle(), Rect::FromSize(20, 30, 200, 12), 1, WS_VISIBLE | WS_BORDER}));
  // Creating the progress drops WS_BORDER from its style.
  EXPECT_EQ(GetWindowStyle(bar.Handle()) & WS_BORDER, 0u);
  // Row 6 of each bitmap is compared with screen row 36, which is 30 + 6.
  const COLORREF back = skin::TheSkinTable().progressBack->PixelColor(0, 6);
  const COLORREF fill = skin::TheSkinTable().progressFill->PixelColor(0, 6);
  ASSERT_NE(back, fill);
  bar.SetRange(0, 100);
  bar.SetPos(33);
  Bitmap picture = Picture();
  // The 72-pixel fill covers columns 0 to 71 from the bar's left. Column 72 is background.
  EXPECT_EQ(picture.PixelColor(20 + 71, 36), fill);
  EXPECT_EQ(picture.PixelColor(20 + 72, 36), back);

  bar.SetPos(0);
  picture = Picture();
  EXPECT_EQ(picture.PixelColor(20, 36), back);

  bar.SetRange(5, 5);  // empty range: drawn, without fill
  picture = Picture();
  EXPECT_EQ(picture.PixelColor(20, 36), back);
  // With an empty range, both ends of the 200-pixel bar, columns 20 and 219, show the background
  // bitmap.
  EXPECT_EQ(picture.PixelColor(219, 36), back);
}

}  // namespace
