/*
 * Tests small skin pieces one by one. CDisableScreenSave guards switch the display timeouts off,
 * once through a fake DisplayTimeouts and once through the headless display's inhibitor; nested
 * guards restore only when the last one ends. CReadOnlyEdit shows the parent's background until it
 * is given colours, and takes typing unless its style is read-only. DrawButtonCaption picks its
 * colours from the button's state and embosses disabled captions.
 */
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <set>
#include <memory>

#include "skin/button_caption.h"
#include "skin/read_only_edit.h"
#include "platform/app/control_messages.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/backend/screen_saver.h"
#include "skin/screen_saver_guard.h"
#include "tests/skin/skin_fixture.h"

namespace {

using namespace win;
using skintest::kDialogColor;
using skintest::SkinTest;

// The fake keeps one value for each of the three DisplayTimeout kinds, indexed by the enum's
// integer value. It counts every Set call in writes.
class FakeTimeouts : public skin::DisplayTimeouts {
 public:
  int Get(skin::DisplayTimeout which) override { return values[static_cast<int>(which)]; }
  void Set(skin::DisplayTimeout which, int seconds) override {
    values[static_cast<int>(which)] = seconds;
    ++writes;
  }
  // These starting values are what the guards must put back.
  std::array<int, 3> values{120, 300, 600};
  int writes = 0;
};

class ScreenSaverGuardTest : public ::testing::Test {
 protected:
  // Installing nullptr in TearDown puts the default timeouts back, which the display test below
  // relies on.
  void SetUp() override { skin::SetDisplayTimeouts(fake_); }
  void TearDown() override { skin::SetDisplayTimeouts(nullptr); }
  std::shared_ptr<FakeTimeouts> fake_ = std::make_shared<FakeTimeouts>();
};

TEST_F(ScreenSaverGuardTest, SwitchesTheTimeoutsOffAndRestoresThem) {
  {
    skin::CDisableScreenSave guard;
    // While a guard lives, all three timeouts read 0.
    EXPECT_EQ(fake_->values, (std::array<int, 3>{0, 0, 0}));
  }
  EXPECT_EQ(fake_->values, (std::array<int, 3>{120, 300, 600}));
}

TEST_F(ScreenSaverGuardTest, NestedGuardsRestoreTheRealSettingsOnlyAtTheEnd) {
  auto outer = std::make_unique<skin::CDisableScreenSave>();
  auto inner = std::make_unique<skin::CDisableScreenSave>();
  outer.reset();  // out of order: the inner guard still holds
  EXPECT_EQ(fake_->values, (std::array<int, 3>{0, 0, 0}));
  inner.reset();
  EXPECT_EQ(fake_->values, (std::array<int, 3>{120, 300, 600}));
  // Six writes means three to zero the timeouts and three to restore them. The second guard and
  // the first guard's early end add no writes.
  EXPECT_EQ(fake_->writes, 6);
}

// Without a fake the guards reach the display through the layer's
// inhibitor, which other owners may hold too.
class ScreenSaverGuardDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDisplayBackend(backend_);
    // The count must start at 0, so an inhibitor left over from an earlier test cannot hide a
    // leak.
    ASSERT_EQ(ScreenSaverInhibitor::Count(), 0);
  }
  void TearDown() override { SetDisplayBackend(nullptr); }
  std::shared_ptr<HeadlessBackend> backend_ = std::make_shared<HeadlessBackend>();
};

TEST_F(ScreenSaverGuardDisplayTest, NestedGuardsKeepTheDisplaysSaverOffUntilTheLastGoes) {
  // With no fake installed, the default timeouts go through the inhibitor.
  ASSERT_NE(dynamic_cast<skin::InhibitorTimeouts*>(skin::GetDisplayTimeouts().get()), nullptr);
  auto outer = std::make_unique<skin::CDisableScreenSave>();
  EXPECT_FALSE(backend_->ScreenSaverEnabled());
  auto inner = std::make_unique<skin::CDisableScreenSave>();
  // Two live guards share a single inhibitor.
  EXPECT_EQ(ScreenSaverInhibitor::Count(), 1);
  outer.reset();
  EXPECT_FALSE(backend_->ScreenSaverEnabled());
  inner.reset();
  EXPECT_TRUE(backend_->ScreenSaverEnabled());
  EXPECT_EQ(ScreenSaverInhibitor::Count(), 0);
}

TEST_F(ScreenSaverGuardDisplayTest, AGuardEndingLeavesAnotherOwnersInhibitorInForce) {
  ScreenSaverInhibitor other;
  { skin::CDisableScreenSave guard; }
  EXPECT_FALSE(backend_->ScreenSaverEnabled());
  // Ending the guard releases only its own inhibitor. The other owner's inhibitor keeps the saver
  // off.
  EXPECT_EQ(ScreenSaverInhibitor::Count(), 1);
}

TEST_F(ScreenSaverGuardDisplayTest, PuttingBackTheDefaultReachesTheDisplayAgain) {
  auto fake = std::make_shared<FakeTimeouts>();
  skin::SetDisplayTimeouts(fake);
  { skin::CDisableScreenSave guard; }
  // With the fake installed the guard changes only the fake, so the display's saver stays on.
  EXPECT_TRUE(backend_->ScreenSaverEnabled());
  skin::SetDisplayTimeouts(nullptr);
  skin::CDisableScreenSave guard;
  EXPECT_FALSE(backend_->ScreenSaverEnabled());
  // The second guard went to the display, so the fake kept the values it had put back.
  EXPECT_EQ(fake->values, (std::array<int, 3>{120, 300, 600}));
}

TEST_F(SkinTest, ReadOnlyEditKeepsTheParentsBackgroundUntilGivenOne) {
  skin::CReadOnlyEdit edit;
  ASSERT_TRUE(edit.Create({dialog_.Handle(), Rect::FromSize(10, 10, 120, 20), 4, WS_VISIBLE, ""}));
  DeviceContext dc;
  // CtlColor returns no brush before a back colour is set, so the dialog's colour shows through
  // the edit.
  EXPECT_FALSE(edit.CtlColor(dc).has_value());
  EXPECT_EQ(Picture().PixelColor(60, 18), kDialogColor);

  edit.SetBackColor(RGB(250, 240, 10));
  edit.SetTextColor(RGB(0, 0, 255));
  // Once colours are set, CtlColor returns a brush of the back colour and sets the text colour on
  // the context it is given.
  const auto brush = edit.CtlColor(dc);
  ASSERT_TRUE(brush.has_value());
  EXPECT_EQ(brush->color, RGB(250, 240, 10));
  EXPECT_EQ(dc.TextColor(), RGB(0, 0, 255));
  EXPECT_EQ(Picture().PixelColor(100, 18), RGB(250, 240, 10));
  SetWindowText(edit.Handle(), "00:12:30");
  const Bitmap picture = Picture();
  bool blue = false;
  // The text "00:12:30" counts as drawn if any pixel in this band has the text colour.
  for (int x = 10; x < 80 && !blue; ++x)
    for (int y = 10; y < 30 && !blue; ++y) blue = picture.PixelColor(x, y) == RGB(0, 0, 255);
  EXPECT_TRUE(blue);
}

// The colour edit is an edit in its own colours: it takes what is typed
// unless its style makes it read-only, and the typed digits and the caret
// show in its text colour.
TEST_F(SkinTest, ColourEditTakesTypingUnlessItsStyleIsReadOnly) {
  constexpr COLORREF kBack = RGB(0x52, 0x53, 0x59);
  constexpr COLORREF kText = RGB(255, 255, 255);
  struct Case {
    const char* name;
    std::uint32_t style;
    const char* expected;
  };
  // Select-all-on-click makes typing replace "00". With a limit of 2, the editable case ends as
  // "10" and the 'x' does not get in, while the read-only case keeps "00".
  for (const Case c : {Case{"editable", 0, "10"}, Case{"read-only", app::ES_READONLY, "00"}}) {
    SCOPED_TRACE(c.name);
    skin::CReadOnlyEdit edit;
    const Rect place = Rect::FromSize(20, 20, 40, 20);
    ASSERT_TRUE(edit.Create({dialog_.Handle(), place, 4, WS_VISIBLE | app::ES_NUMBER | app::ES_CENTER | c.style, "00"}));
    edit.SetBackColor(kBack);
    edit.SetTextColor(kText);
    edit.SetLimitText(2);
    edit.SetSelectAllOnClick(true);
    const Point centre = Screen(edit.Handle(), {20, 10});
    RouteMouseMove(centre);
    RouteMouseButton(centre, MouseButton::kLeft, true);
    RouteMouseButton(centre, MouseButton::kLeft, false);
    ASSERT_EQ(GetFocus(), edit.Handle());
    for (const char digit : {'1', '0', 'x'}) {
      // Each character arrives as a key-down with the upper-case key code, then the character,
      // then a key-up.
      RouteKey(static_cast<unsigned char>(std::toupper(digit)), true);
      RouteChar(static_cast<char32_t>(digit));
      RouteKey(static_cast<unsigned char>(std::toupper(digit)), false);
    }
    EXPECT_EQ(edit.GetText(), c.expected);
    const Bitmap typed = Picture();
    int textInk = 0;
    for (int y = place.top; y < place.bottom; ++y)
      for (int x = place.left; x < place.right; ++x) textInk += typed.PixelColor(x, y) == kText;
    EXPECT_GT(textInk, 10) << "the digits in the text colour";
    if (c.style == 0) {
      // Emptied, the field shows its caret alone, in the text colour.
      RouteKey(VK_BACK, true);
      RouteKey(VK_BACK, false);
      RouteKey(VK_BACK, true);
      RouteKey(VK_BACK, false);
      ASSERT_EQ(edit.GetText(), "");
      const Bitmap empty = Picture();
      std::set<int> caretColumns;
      for (int y = place.top; y < place.bottom; ++y)
        for (int x = place.left; x < place.right; ++x)
          if (empty.PixelColor(x, y) == kText) caretColumns.insert(x);
      EXPECT_EQ(caretColumns.size(), 1u);
    }
  }
}

// Counts pixels of a caption drawn on a white card.
struct CaptionInk {
  // The three counts split every non-zero pixel by whether it matches the highlight colour, the
  // shadow colour, or neither.
  int highlight = 0;
  int shadow = 0;
  int other = 0;
};
CaptionInk DrawCaption(const skin::ButtonCaptionState& state) {
  Bitmap card(100, 30);
  // The card is filled with 0, so any non-zero pixel is caption ink.
  card.Fill(RGB(0, 0, 0));
  {
    DeviceContext dc(card);
    skin::DrawButtonCaption(dc, "Rip", Rect{0, 0, 100, 30}, state);
    // The check runs while dc is still alive: after drawing, the context's font must be the
    // default Font again.
    EXPECT_EQ(dc.CurrentFont(), Font{});  // the font comes back
  }
  CaptionInk ink;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x) {
      const COLORREF c = card.PixelColor(x, y);
      if (c == skin::kHighlightColor) ++ink.highlight;
      else if (c == skin::kShadowColor) ++ink.shadow;
      else if (c != 0) ++ink.other;
    }
  return ink;
}

TEST(ButtonCaption, DisabledButtonsAreEmbossedWhateverTheirColours) {
  skin::ButtonCaptionState state;
  state.normal = {RGB(200, 10, 10), 0};
  state.enabled = false;
  // A disabled caption shows both highlight and shadow pixels, even with a red normal colour.
  const CaptionInk disabled = DrawCaption(state);
  EXPECT_GT(disabled.highlight, 0);
  EXPECT_GT(disabled.shadow, 0);
  state.enabled = true;
  const CaptionInk enabled = DrawCaption(state);
  // An enabled caption has no shadow pixels, and its ink is in colours other than the two emboss
  // colours.
  EXPECT_EQ(enabled.shadow, 0);
  EXPECT_GT(enabled.other, 0);
}

TEST(ButtonCaption, ColoursFollowTheButtonsState) {
  skin::ButtonCaptionState state;
  state.normal = {RGB(10, 200, 10), 0};
  state.hoverColors = {RGB(10, 10, 200), 0};
  state.focusColors = {RGB(200, 200, 10), 0};
  struct Case {
    bool pressed, focused, hover;
    COLORREF expected;
  };
  // Hover alone uses hoverColors. Pressed with hover, and focus alone, both use focusColors, so
  // pressed wins over hover.
  for (const Case c : {Case{false, false, false, RGB(10, 200, 10)}, Case{false, false, true, RGB(10, 10, 200)},
                       Case{true, false, true, RGB(200, 200, 10)}, Case{false, true, false, RGB(200, 200, 10)}}) {
    state.pressed = c.pressed;
    state.focused = c.focused;
    state.hover = c.hover;
    Bitmap card(100, 30);
    card.Fill(0);
    {
      DeviceContext dc(card);
      skin::DrawButtonCaption(dc, "Rip", Rect{0, 0, 100, 30}, state);
    }
    int hits = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 100; ++x) hits += card.PixelColor(x, y) == c.expected ? 1 : 0;
    EXPECT_GT(hits, 0) << c.pressed << c.focused << c.hover;
  }
}

}  // namespace
