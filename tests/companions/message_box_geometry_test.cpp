/*
 * Tests LayOutMessageBox, which turns the measured sizes of the message lines, the caption width,
 * the style bits, a look and the rectangles to centre over and to stay within into every rectangle
 * of the box. The expected numbers are traced by hand from the converter look, with one check of
 * the ripper look's close button and button row.
 */
#include "companions/message_box_geometry.h"
#include "converter/converter_message_box_look.h"
#include "ripper/ripper_message_box_look.h"

#include <gtest/gtest.h>

#include <ostream>

#include <vector>

namespace {

// A 1024 by 768 screen at the origin, used by most tests both as the area to centre over and as
// the area to stay on.
const win::Rect kScreen{0, 0, 1024, 768};

TEST(MessageBoxGeometry, OneShortLineGivesTheSmallestBox) {
  const std::vector<win::Size> lines = {{100, 13}};
  const win::Rect over = win::Rect::FromSize(100, 100, 800, 530);
  const MessageBoxGeometry g = LayOutMessageBox(lines, 60, 0, kConverterMessageBoxLook, over, kScreen);
  EXPECT_EQ(g.textWidth, 120);
  EXPECT_EQ(g.textHeight, 16);
  // 120 + 50 = 170 is under the 180 minimum, so the box is 180 wide, and 16 + 100 gives 116 high;
  // it is centred in the 800 by 530 rectangle, so its left is 100 + 310 = 410.
  EXPECT_EQ(g.box, win::Rect::FromSize(100 + (800 - 180) / 2, 100 + (530 - 116) / 2, 180, 116));
  EXPECT_EQ(g.text, win::Rect::FromSize(42, 50, 120, 16));
  EXPECT_EQ(g.icon, win::Rect::FromSize(10, 42, 32, 32));
  // A single button 69 wide, its left at half the box width less 35, its top 89 = 116 - 27, the
  // same distance from the bottom as in the two-button test.
  EXPECT_EQ(g.firstButton, win::Rect::FromSize(180 / 2 - 35, 89, 69, 22));
  EXPECT_FALSE(g.secondButtonShown);
  // The close button sits 44 in from the box's right edge.
  EXPECT_EQ(g.close, win::Rect::FromSize(180 - 44, 1, 39, 17));
  EXPECT_EQ(g.title, win::Rect::FromSize(10, 8, 120, 16));
}

// One text-area case: line sizes in, expected text size out; PrintTo lets gtest name the case in
// failure messages.
struct WidthCase {
  const char* name;
  std::vector<win::Size> lines;
  int textWidth;
  int textHeight;
  friend void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.name; }
};

class MessageBoxTextArea : public ::testing::TestWithParam<WidthCase> {};

// w grows to a line's width + 10 only when that line is wider than w.
TEST_P(MessageBoxTextArea, FollowsTheWidestLineAndCountsEveryLine) {
  const WidthCase& c = GetParam();
  // Zero caption width, so only the lines decide the box: at least 180 wide, otherwise text width
  // plus 50, and text height plus 100 high.
  const MessageBoxGeometry g = LayOutMessageBox(c.lines, 0, 4, kConverterMessageBoxLook, kScreen, kScreen);
  EXPECT_EQ(g.textWidth, c.textWidth);
  EXPECT_EQ(g.textHeight, c.textHeight);
  EXPECT_EQ(g.box.Width(), std::max(180, c.textWidth + 50));
  EXPECT_EQ(g.box.Height(), c.textHeight + 100);
  EXPECT_EQ(g.text.top, 50);
}

// The first two cases bracket the threshold: a second line of 310 keeps the width at 320, while
// 311 makes it 331.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxTextArea,
    ::testing::Values(WidthCase{"SecondLineUpToTenWiderKeepsTheFirstsWidth", {{300, 13}, {310, 13}}, 320, 30},
                      WidthCase{"SecondLineElevenWiderWidens", {{300, 13}, {311, 13}}, 331, 30},
                      WidthCase{"NarrowerLaterLinesChangeNothing", {{400, 14}, {20, 14}, {399, 14}}, 420, 47},
                      WidthCase{"EmptyLinesCountTheirHeight", {{0, 13}, {0, 13}}, 10, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessageBoxGeometry, TwoButtonsSitEitherSideOfTheMiddle) {
  const std::vector<win::Size> lines = {{400, 13}};
  // Style 0x44 shows a second button, which secondButtonShown confirms before the positions are
  // checked.
  const MessageBoxGeometry g = LayOutMessageBox(lines, 0, 0x44, kConverterMessageBoxLook, kScreen, kScreen);
  const int w = g.box.Width();
  ASSERT_TRUE(g.secondButtonShown);
  // The first button starts 72 left of the middle and the second 2 right of it.
  EXPECT_EQ(g.firstButton.left, w / 2 - 72);
  EXPECT_EQ(g.secondButton.left, w / 2 + 2);
  EXPECT_EQ(g.firstButton.top, g.box.Height() - 27);
  EXPECT_LT(g.firstButton.right, g.secondButton.left) << "the buttons do not overlap";
}

TEST(MessageBoxGeometry, TheRippersButtonsAndCloseButtonSitWhereItsLookSays) {
  const std::vector<win::Size> lines = {{200, 13}};
  const MessageBoxGeometry g = LayOutMessageBox(lines, 0, 0x44, kRipperMessageBoxLook, kScreen, kScreen);
  const int w = g.box.Width();
  EXPECT_EQ(g.close, win::Rect::FromSize(w - 40, 2, 39, 14));
  EXPECT_EQ(g.firstButton.top, g.box.Height() - 40);
}

TEST(MessageBoxGeometry, ALongCaptionWidensTheBoxInsteadOfBeingCut) {
  const std::vector<win::Size> lines = {{40, 13}};
  // A 260-wide caption over a 40-wide message line, so the caption alone sets the width.
  const MessageBoxGeometry g = LayOutMessageBox(lines, 260, 0, kConverterMessageBoxLook, kScreen, kScreen);
  EXPECT_GE(g.title.Width(), 264);
  EXPECT_LE(g.title.right, g.close.left) << "the title stays clear of the close button";
}

TEST(MessageBoxGeometry, StaysOnTheScreenWhateverItIsCentredOver) {
  const std::vector<win::Size> lines = {{500, 13}, {500, 13}};
  // An owner hanging off the screen's right and bottom edges.
  const win::Rect over = win::Rect::FromSize(900, 700, 800, 530);
  // Centring over a rectangle starting at (900, 700) would put the box past the screen, so it is
  // pushed back until its right and bottom edges meet the screen's.
  const MessageBoxGeometry g = LayOutMessageBox(lines, 0, 0, kConverterMessageBoxLook, over, kScreen);
  EXPECT_EQ(g.box.right, kScreen.right);
  EXPECT_EQ(g.box.bottom, kScreen.bottom);
  // An owner off the top-left corner pushes the box to (0, 0).
  const win::Rect left = win::Rect::FromSize(-700, -300, 200, 100);
  const MessageBoxGeometry h = LayOutMessageBox(lines, 0, 0, kConverterMessageBoxLook, left, kScreen);
  EXPECT_EQ(h.box.left, 0);
  EXPECT_EQ(h.box.top, 0);
}

TEST(MessageBoxGeometry, TheWidestLineAllowedFitsTheScreenWithItsMargins) {
  // A line exactly as wide as MessageBoxMaxLineWidth allows fills the screen less
  // kMessageBoxScreenMargin on each side.
  const int widest = MessageBoxMaxLineWidth(kScreen);
  const std::vector<win::Size> lines = {{widest, 13}};
  const MessageBoxGeometry g = LayOutMessageBox(lines, 0, 0, kConverterMessageBoxLook, kScreen, kScreen);
  EXPECT_EQ(g.box.Width(), kScreen.Width() - 2 * kMessageBoxScreenMargin);
}

}  // namespace
