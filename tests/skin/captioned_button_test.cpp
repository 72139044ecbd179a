// The captioned skinned button on the headless screen: its caption is
// found in the picture of its dialog, where the caption rules put it, in
// the font and the colours they name, for each state a user brings about.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/app/control_messages.h"
#include "skin/captioned_button.h"
#include "tests/skin/skin_fixture.h"

namespace {

using namespace win;
using skintest::SkinTest;

constexpr COLORREF kOutText = RGB(200, 10, 10);
constexpr COLORREF kInText = RGB(10, 160, 10);
constexpr COLORREF kFocusText = RGB(10, 10, 200);
constexpr COLORREF kFace = RGB(230, 230, 230);

int Distance(COLORREF a, COLORREF b) {
  int d = 0;
  for (int shift : {0, 8, 16}) d += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
  return d;
}

// The box of the pixels inside `area` that differ from the face: the
// caption with its smoothed edges; empty when none.
Rect InkBox(const Bitmap& picture, const Rect& area, COLORREF face = kFace) {
  Rect box{area.right, area.bottom, area.left, area.top};
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (picture.PixelColor(x, y) != face) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
  return box.left < box.right ? box : Rect{};
}

// The caption's colour: the pixel furthest from the face (its strokes'
// cores), named by the nearest of the button's three text colours.
COLORREF CaptionColour(const Bitmap& picture, const Rect& area) {
  COLORREF inkiest = kFace;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (Distance(picture.PixelColor(x, y), kFace) > Distance(inkiest, kFace)) inkiest = picture.PixelColor(x, y);
  COLORREF nearest = inkiest;
  int best = 60;  // further than this from all three: none of them
  for (COLORREF c : {kOutText, kInText, kFocusText})
    if (Distance(inkiest, c) < best) {
      best = Distance(inkiest, c);
      nearest = c;
    }
  return nearest;
}

// Whether any pixel of `area` is exactly `color`.
bool Has(const Bitmap& picture, const Rect& area, COLORREF color) {
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (picture.PixelColor(x, y) == color) return true;
  return false;
}

class CaptionedButtonTest : public SkinTest {
 protected:
  // A 92 x 27 button at (20, 30) of the dialog, as the choosers have them.
  void Make(const std::string& caption, std::uint32_t kind = app::BS_PUSHBUTTON) {
    ASSERT_TRUE(button_.CreateEx("Button", caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind, 0, kPlace,
                                 dialog_.Handle(), 5));
    button_.DrawBorder(true);
    for (auto slot : {app::ImageButton::kBackIn, app::ImageButton::kBackOut, app::ImageButton::kBackFocus})
      button_.SetColor(slot, kFace, false);
    button_.SetColor(app::ImageButton::kForeOut, kOutText, false);
    button_.SetColor(app::ImageButton::kForeIn, kInText, false);
    button_.SetColor(app::ImageButton::kForeFocus, kFocusText);
  }
  // The button's inside, clear of any border it draws.
  static Rect Inside() { return kPlace.Inflate(-2, -2); }
  Point Middle() const { return Screen(button_.Handle(), {46, 13}); }
  void Shoot(const std::string& name) {
    const auto folder = ProgramFolder().parent_path() / "screenshots" / "skin";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(CaptureWindow(dialog_.Handle()).SavePng(folder / (name + ".png")));
  }

  static constexpr Rect kPlace = Rect::FromSize(20, 30, 92, 27);
  skin::CaptionedButton button_;
};

TEST_F(CaptionedButtonTest, ACaptionIsWrittenInTahoma13AndCentredInTheButton) {
  Make("Cancel");
  // The button's own font is not the caption's.
  const Font own{"Verdana", 22, FW_BOLD};
  button_.SetFont(own);
  const Bitmap picture = Picture();
  Shoot("captioned-button");
  const Rect ink = InkBox(picture, Inside());
  ASSERT_FALSE(ink.IsEmpty()) << "no caption";
  EXPECT_EQ(CaptionColour(picture, Inside()), kOutText);
  // Centred both ways (a pixel or two of rounding and side bearings).
  EXPECT_LE(std::abs((ink.left - kPlace.left) - (kPlace.right - ink.right)), 2) << ink.left << ".." << ink.right;
  EXPECT_LE(std::abs((ink.top - kPlace.top) - (kPlace.bottom - ink.bottom)), 3) << ink.top << ".." << ink.bottom;
  // As wide as the caption measures in "Tahoma" 13.
  DeviceContext measure;
  measure.SelectFont(Font{"Tahoma", 13, FW_NORMAL});
  const int tahoma = measure.GetTextExtent("Cancel").cx;
  measure.SelectFont(own);
  ASSERT_GT(measure.GetTextExtent("Cancel").cx, tahoma + 10);
  EXPECT_LE(std::abs(ink.Width() - tahoma), 3) << ink.Width() << " vs " << tahoma;
}

// Mouse over: the "in" colours; pressed: the focus colours, moved by the
// pressed offset; released and left: focused, the focus colours in place.
TEST_F(CaptionedButtonTest, TheCaptionTakesTheColoursAndPlaceOfTheButtonsState) {
  Make("OK");
  const Bitmap first = Picture();
  const Rect normal = InkBox(first, Inside());
  ASSERT_FALSE(normal.IsEmpty());
  EXPECT_EQ(CaptionColour(first, Inside()), kOutText);

  RouteMouseMove(Middle());
  ASSERT_TRUE(button_.IsHover());
  const Bitmap over = Picture();
  EXPECT_EQ(CaptionColour(over, Inside()), kInText) << "mouse over: the in colour";
  EXPECT_EQ(InkBox(over, Inside()), normal) << "in place";

  RouteMouseButton(Middle(), MouseButton::kLeft, true);
  ASSERT_TRUE(button_.IsPushed());
  const Bitmap pressed = Picture();
  Shoot("captioned-button-pressed");
  EXPECT_EQ(CaptionColour(pressed, Inside()), kFocusText) << "pressed: the focus colour";
  EXPECT_EQ(InkBox(pressed, Inside()), normal.Offset(1, 1)) << "moved by the pressed offset";

  RouteMouseButton(Middle(), MouseButton::kLeft, false);
  RouteMouseMove(Screen(dialog_.Handle(), {250, 150}));
  ASSERT_EQ(GetFocus(), button_.Handle());
  ASSERT_FALSE(button_.IsHover());
  const Bitmap focused = Picture();
  EXPECT_EQ(CaptionColour(focused, Inside()), kFocusText) << "focused: the focus colour";
  EXPECT_EQ(InkBox(focused, Inside()), normal) << "in place";
}

TEST_F(CaptionedButtonTest, ADisabledButtonIsEmbossedWhateverItsColours) {
  Make("Cancel");
  const Rect normal = InkBox(Picture(), Inside());
  ASSERT_FALSE(normal.IsEmpty());
  EnableWindow(button_.Handle(), false);
  const Bitmap picture = Picture();
  Shoot("captioned-button-disabled");
  EXPECT_TRUE(Has(picture, Inside(), skin::kShadowColor)) << "the shadow";
  EXPECT_TRUE(Has(picture, Inside(), skin::kHighlightColor)) << "the light";
  EXPECT_NE(CaptionColour(picture, Inside()), kOutText) << "not the button's own colour";
  // The shadow in the measured caption box, the light a pixel right and
  // down of it. An enabled caption is written from the top of that box
  // grown by a pixel on each side, so it stands a pixel higher.
  EXPECT_EQ(InkBox(picture, Inside()), (Rect{normal.left, normal.top + 1, normal.right + 1, normal.bottom + 2}));
}

TEST_F(CaptionedButtonTest, ADefaultPushStyleButtonWritesFromTheLeftInsideItsMargin) {
  Make("OK", app::BS_DEFPUSHBUTTON);
  const Bitmap picture = Picture();
  Shoot("captioned-button-default-push");
  const Rect ink = InkBox(picture, Inside());
  ASSERT_FALSE(ink.IsEmpty());
  EXPECT_EQ(CaptionColour(picture, Inside()), kOutText);
  EXPECT_GE(ink.left, kPlace.left + 4);
  EXPECT_LE(ink.left, kPlace.left + 6) << "left-aligned 4 px in";
  EXPECT_LE(ink.top - kPlace.top, 6) << "from the top, not centred";
}

}  // namespace
