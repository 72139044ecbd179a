/*
 * Tests the skinned combo box: arrow keys step through its items and wrap, and its drop-down list
 * is laid out, scrolled, placed above when near the screen's bottom, hot-tracked by the mouse,
 * closed when focus leaves and faded in. The fixture points the skin table's layered-window entry
 * at RecordFade, which logs each alpha into the global faded vector and then sets it as usual, so
 * fade steps can be compared. MakeCombo replaces any earlier combo with a new one, fills it with
 * "Item i" strings, focuses it and clears the received messages; SelChanges counts CBN_SELCHANGE
 * commands from control id 9.
 */
#include "skin/sk_combo_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/win/windows/virtual_keys.h"
#include "skin/sk_messages.h"
#include "tests/skin/skin_fixture.h"

namespace {

using namespace win;
using skintest::SkinTest;

// Global because the skin table holds a plain function pointer, so RecordFade cannot capture
// state; SetUp clears it for each test.
std::vector<int> faded;
bool RecordFade(WindowHandle window, COLORREF key, std::uint8_t alpha, unsigned flags) {
  faded.push_back(alpha);
  return SetLayeredWindowAttributes(window, key, alpha, flags);
}

class ComboTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    faded.clear();
    // Set after the base SetUp, so every combo made in the test uses the recording entry.
    skin::TheSkinTable().layeredWindowEntry = &RecordFade;
  }
  // A combo at (20, 30) in the dialog, 120 wide, with `count` items and a
  // dropped height of `reach`.
  skin::SkComboBox& MakeCombo(int count, int reach = 100, Point at = {20, 30}) {
    combo_ = std::make_unique<skin::SkComboBox>();
    // The given rectangle's height is the dropped reach; the face's own height is checked apart
    // from it.
    EXPECT_TRUE(combo_->Create({dialog_.Handle(), Rect::FromSize(at.x, at.y, 120, reach), 9}));
    for (int i = 0; i < count; ++i) combo_->AddString("Item " + std::to_string(i));
    SetFocus(combo_->Handle());
    Pump();
    dialog_.received.clear();
    return *combo_;
  }
  int SelChanges() {
    Pump();
    int n = 0;
    for (const auto& r : dialog_.received)
      n += r.message == WM_COMMAND && HighWord(r.wParam) == app::CBN_SELCHANGE && LowWord(r.wParam) == 9 ? 1 : 0;
    return n;
  }
  static void Key(unsigned key) {
    RouteKey(key, true);
    RouteKey(key, false);
  }
  // Items are laid out as this text height plus 4 px each, so the layout tests measure with the
  // same default context.
  static int TextHeight() {
    DeviceContext measure;
    return measure.GetTextExtent("Item 0").cy;
  }
  std::unique_ptr<skin::SkComboBox> combo_;
};

TEST_F(ComboTest, ArrowsStepThroughTheItemsWrappingAndNotifyOncePerStep) {
  skin::SkComboBox& combo = MakeCombo(3);
  combo.SetCurSelAndRedraw(2);
  // Starting from item 2, Down wraps to 0 and Up wraps back to 2, while Left and Right act like Up
  // and Down; Escape changes nothing, so four steps give four notifications.
  EXPECT_EQ(SelChanges(), 0);  // selecting from code tells nobody
  Key(VK_DOWN);
  EXPECT_EQ(combo.GetCurSel(), 0);
  EXPECT_EQ(SelChanges(), 1);
  Key(VK_UP);
  EXPECT_EQ(combo.GetCurSel(), 2);
  Key(VK_LEFT);
  EXPECT_EQ(combo.GetCurSel(), 1);
  Key(VK_RIGHT);
  EXPECT_EQ(combo.GetCurSel(), 2);
  Key(VK_ESCAPE);
  EXPECT_EQ(combo.GetCurSel(), 2);
  EXPECT_EQ(SelChanges(), 4);
}

TEST_F(ComboTest, ArrowsOnAnEmptyComboOrWithoutSelectionStayInRange) {
  skin::SkComboBox& empty = MakeCombo(0);
  for (unsigned key : {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT}) Key(key);
  // With no items every arrow leaves the selection at -1 and notifies nobody.
  EXPECT_EQ(empty.GetCurSel(), -1);
  EXPECT_EQ(SelChanges(), 0);

  skin::SkComboBox& combo = MakeCombo(4);
  Key(VK_UP);
  // Without a selection Up goes to the last item (3), and Down goes to the first.
  EXPECT_EQ(combo.GetCurSel(), 3);
  combo.SetCurSel(-1);
  Key(VK_DOWN);
  EXPECT_EQ(combo.GetCurSel(), 0);

  // Open list: no hot item yet, Up goes to the last item, not before the first.
  Key(VK_RETURN);
  ASSERT_TRUE(combo.IsDropped());
  Key(VK_UP);
  EXPECT_EQ(combo.List().HotItem(), 3);
  Key(VK_DOWN);
  EXPECT_EQ(combo.List().HotItem(), 0);
}

TEST_F(ComboTest, AShortListFitsWithoutScrollBar) {
  skin::SkComboBox& combo = MakeCombo(3, 100);
  combo.ShowDropDown(true);
  const skin::ComboWindow& list = combo.List();
  ASSERT_TRUE(list.IsOpen());
  const int h = TextHeight();
  ASSERT_EQ(list.ItemRects().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // Items start 3 px from the top and 5 px from each side; if the text were 13 px high, rows
    // would start at 3, 20 and 37 and the popup would be 3 * 17 + 5 = 56 px high.
    EXPECT_EQ(list.ItemRects()[i].top, 3 + i * (h + 4));
    EXPECT_EQ(list.ItemRects()[i].left, 5);
  }
  const Rect popup = GetWindowRect(list.Handle());
  EXPECT_EQ(popup.Height(), 3 * (h + 4) + 5);
  EXPECT_EQ(list.ItemRects()[0].right, popup.Width() - 5);
  EXPECT_FALSE(list.ScrollBarNeeded());
  // Below the face, from the combo's left edge.
  const Rect face = GetWindowRect(combo.Handle());
  EXPECT_EQ(popup.left, face.left);
  // The popup opens 18 px below the face's top.
  EXPECT_EQ(popup.top, face.top + 18);
}

TEST_F(ComboTest, ALongListScrollsAndIsNotCutAt250Items) {
  skin::SkComboBox& combo = MakeCombo(20, 100);
  combo.ShowDropDown(true);
  const skin::ComboWindow& list = combo.List();
  const int h = TextHeight();
  int fitting = 0;
  while ((fitting + 1) * (h + 4) + 5 < 100) ++fitting;
  EXPECT_EQ(list.FittingItems(), fitting);
  EXPECT_EQ(GetWindowRect(list.Handle()).Height(), fitting * (h + 4) + 5);
  ASSERT_TRUE(list.ScrollBarNeeded());
  // The scroll range is 100 units per item, so 20 items give 2000 and a page is fitting * 100.
  EXPECT_EQ(list.ScrollBar().Range(), 2000);
  EXPECT_EQ(list.ScrollBar().Page(), fitting * 100);
  EXPECT_EQ(GetWindowRect(list.ScrollBar().Handle()).Width(), 13);

  skin::SkComboBox& big = MakeCombo(300, 100);
  big.ShowDropDown(true);
  // All 300 items get rectangles.
  ASSERT_EQ(big.List().ItemRects().size(), 300u);
  Key(VK_UP);  // to the last item, scrolled into view
  EXPECT_EQ(big.List().HotItem(), 299);
  // Scrolled so that the last item is the bottom visible row: with 5 fitting rows the offset is
  // 295 item heights.
  EXPECT_EQ(big.List().ScrollOffset(), (299 - big.List().FittingItems() + 1) * big.List().ItemHeight());
  Key(VK_RETURN);
  EXPECT_EQ(big.GetCurSel(), 299);
  EXPECT_FALSE(big.IsDropped());
}

TEST_F(ComboTest, NearTheBottomOfTheScreenTheListOpensAbove) {
  // The dialog sits low on the screen, too low for the list to fit below the face.
  MoveWindow(dialog_.Handle(), 100, 520, 300, 70);
  skin::SkComboBox& combo = MakeCombo(3, 100, {20, 30});
  combo.ShowDropDown(true);
  const Rect popup = GetWindowRect(combo.List().Handle());
  const Rect face = GetWindowRect(combo.Handle());
  // Opening above places the popup's top at the face's top plus 18, less the face's height, the
  // popup's height and 2 px, so its bottom stays above the face.
  EXPECT_EQ(popup.top, face.top + 18 - face.Height() - popup.Height() - 2);
  EXPECT_LT(popup.bottom, face.top);
}

TEST_F(ComboTest, TheFirstThreeMovesAreIgnoredThenTheItemUnderTheMouseIsHot) {
  skin::SkComboBox& combo = MakeCombo(3);
  combo.ShowDropDown(true);
  const skin::ComboWindow& list = combo.List();
  const Rect second = list.ItemRects()[1];
  const Point over = ClientToScreen(list.Handle(), {second.left + 4, second.top + 4});
  for (int i = 0; i < 3; ++i) {
    RouteMouseMove(over);
    // The first three moves over the list leave no hot item.
    EXPECT_EQ(list.HotItem(), -1);
  }
  RouteMouseMove(over);
  EXPECT_EQ(list.HotItem(), 1);
  // The hot item is drawn with its bitmap and white text.
  const Bitmap popup = CaptureWindow(list.Handle());
  EXPECT_EQ(popup.PixelColor(second.left + 1, second.bottom - 2),
            skin::TheSkinTable().comboHotItem->PixelColor(0, 0));
  // The bottom row of the unhovered item 0 is not drawn with the hot bitmap.
  EXPECT_NE(popup.PixelColor(second.left + 1, list.ItemRects()[0].bottom - 2),
            skin::TheSkinTable().comboHotItem->PixelColor(0, 0));

  RouteMouseButton(over, MouseButton::kLeft, true);
  EXPECT_EQ(combo.GetCurSel(), 1);
  // The button press itself picks the item and closes the list; one notification follows.
  EXPECT_FALSE(combo.IsDropped());
  RouteMouseButton(over, MouseButton::kLeft, false);
  EXPECT_EQ(SelChanges(), 1);
}

TEST_F(ComboTest, FocusGoingIntoTheListKeepsItOpenElsewhereClosesIt) {
  skin::SkComboBox& combo = MakeCombo(3);
  RouteMouseButton(ClientToScreen(combo.Handle(), {5, 5}), MouseButton::kLeft, true);
  RouteMouseButton(ClientToScreen(combo.Handle(), {5, 5}), MouseButton::kLeft, false);
  ASSERT_TRUE(combo.IsDropped());
  SetFocus(combo.List().Handle());
  // Focus moving into the list keeps it open, while focus on the dialog closes it.
  EXPECT_TRUE(combo.IsDropped());
  SetFocus(combo.Handle());
  SetFocus(dialog_.Handle());
  EXPECT_FALSE(combo.IsDropped());
}

TEST_F(ComboTest, TheListFadesInBySteps) {
  skin::SkComboBox& combo = MakeCombo(3);
  combo.ShowDropDown(true);
  MessageLoop::ForCurrentThread().RunUntil([&] { return combo.List().Alpha() == 255; });
  // The alpha rises by 20 from 0 to 240, then the last step is held at 255; RunUntil pumps the
  // thread's messages until the list reports full alpha.
  const std::vector<int> expected{0, 20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240, 255};
  EXPECT_EQ(faded, expected);
  EXPECT_EQ(GetLayeredAlpha(combo.List().Handle()), 255);
}

TEST_F(ComboTest, WithoutTheFadeEntryTheListShowsAtOnce) {
  skin::TheSkinTable().layeredWindowEntry = nullptr;
  skin::SkComboBox& combo = MakeCombo(3);
  combo.ShowDropDown(true);
  // With no entry the list never becomes layered, is fully opaque at once, and RecordFade is never
  // called.
  EXPECT_EQ(GetWindowExStyle(combo.List().Handle()) & WS_EX_LAYERED, 0u);
  EXPECT_EQ(combo.List().Alpha(), 255);
  EXPECT_TRUE(faded.empty());
}

TEST_F(ComboTest, FaceShowsTheButtonAndTheSelectedText) {
  skin::SkComboBox& combo = MakeCombo(3);
  const Bitmap& button = *skin::TheSkinTable().comboButton;
  const Bitmap& face = *skin::TheSkinTable().comboFace;
  Bitmap picture = Picture();
  // The button's pixel lies 9 px in from the combo's right edge, on row 10.
  EXPECT_EQ(picture.PixelColor(20 + 120 - 9, 30 + 10), button.PixelColor(9, 10));
  // The window is as high as the face, not as the 100 px reach it was created with.
  EXPECT_EQ(GetWindowRect(combo.Handle()).Height(), combo.FaceHeight());
  // Every column of the face is the same; text ink differs from it.
  const auto ink = [&](const Bitmap& p) {
    int n = 0;
    for (int y = 3; y < 17; ++y)
      for (int x = 3; x < 63; ++x) n += p.PixelColor(20 + x, 30 + y) != face.PixelColor(4, y) ? 1 : 0;
    return n;
  };
  EXPECT_EQ(ink(picture), 0);
  combo.SetCurSelAndRedraw(1);
  EXPECT_GT(ink(Picture()), 0);
}

}  // namespace
