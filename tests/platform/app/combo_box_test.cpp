/*
 * Tests the drop-down list combo box. Each test starts with combo 5 holding five items and button
 * 6 beside it. The open list is a separate top-level window of class kComboListClass, found by
 * scanning the top-level windows, and item points are taken from its ItemRect. The tests cover
 * sizing, selection by message and by method, opening and picking with the mouse, keys on the
 * closed face and in the open list, closing on focus loss, item removal, and scrolling the
 * highlight into view, along with which CBN_ notifications each action sends.
 */
#include "platform/app/combo_box.h"

#include <gtest/gtest.h>

#include "platform/app/combo_list_popup.h"
#include "tests/support/app_fixture.h"

namespace {

using namespace app;

class ComboBoxTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // The combo is given 100 pixels of height (10..110), which the first test shows covers both
    // the face and the dropped list.
    dialog_.SetLayout(Layout({100, 100, 400, 400}, {
                                                       {5, "ComboBox", {10, 10, 160, 110}, win::WS_VISIBLE | win::WS_TABSTOP | CBS_DROPDOWNLIST, ""},
                                                       {6, "Button", {200, 10, 280, 34}, win::WS_VISIBLE | win::WS_TABSTOP, "b"},
                                                   }));
    ASSERT_TRUE(dialog_.CreateModeless());
    combo_ = dynamic_cast<ComboBox*>(dialog_.Control(5));
    // Indexes 0 to 4, in this order.
    for (const char* text : {"Highest", "Higher", "Normal", "Lower", "Lowest"})
      win::SendMessage(combo_->Handle(), CB_ADDSTRING, 0, reinterpret_cast<LParam>(text));
    dialog_.commands.clear();  // focus notifications of the start
  }
  // Returns 0 while the list is closed.
  win::WindowHandle Popup() const {
    for (win::WindowHandle top : win::GetTopLevelWindows())
      if (win::GetClassName(top) == kComboListClass) return top;
    return 0;
  }
  // Screen point of item i in the open list.
  win::Point ItemPoint(int index) {
    // Only valid while the list is open; ItemRect is in the popup's client coordinates, and At
    // converts the centre to a screen point.
    auto* popup = dynamic_cast<ComboListPopup*>(Wnd::FromHandle(Popup()));
    const win::Rect r = popup->ItemRect(index);
    return At(popup->Handle(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }

  RecordingDialog dialog_;
  ComboBox* combo_ = nullptr;
};

TEST_F(ComboBoxTest, TheGivenHeightIsTheFaceAndItsList) {
  // The client area is only the face; the dropped rectangle carries the full 100.
  EXPECT_EQ(win::GetClientRect(combo_->Handle()).Height(), combo_->FaceHeight());
  win::Rect dropped;
  win::SendMessage(combo_->Handle(), CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LParam>(&dropped));
  EXPECT_EQ(dropped.Height(), 100);
}

TEST_F(ComboBoxTest, SetCurSelSelectsQuietlyAndTheTextFollows) {
  EXPECT_EQ(win::SendMessage(combo_->Handle(), CB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(win::SendMessage(combo_->Handle(), CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(win::GetWindowText(combo_->Handle()), "Normal");
  // Index 9 is past the five items: the call returns CB_ERR and also clears the selection to -1.
  EXPECT_EQ(win::SendMessage(combo_->Handle(), CB_SETCURSEL, 9, 0), CB_ERR);
  EXPECT_EQ(combo_->GetCurSel(), -1);
  // Selecting by program sends no notifications.
  EXPECT_TRUE(dialog_.commands.empty());
}

TEST_F(ComboBoxTest, ClickOpensAndPickingAnItemSelectsAndNotifiesOnce) {
  ClickWindow(combo_->Handle());
  ASSERT_TRUE(combo_->IsDropped());
  ASSERT_NE(Popup(), 0u);
  EXPECT_EQ(dialog_.CountOf(5, CBN_DROPDOWN), 1);
  Click(ItemPoint(3));
  EXPECT_FALSE(combo_->IsDropped());
  EXPECT_EQ(Popup(), 0u);
  EXPECT_EQ(combo_->GetCurSel(), 3);
  EXPECT_EQ(dialog_.CountOf(5, CBN_SELCHANGE), 1);
  EXPECT_EQ(dialog_.CountOf(5, CBN_CLOSEUP), 1);
  // The same item again: no change, no CBN_SELCHANGE.
  ClickWindow(combo_->Handle());
  Click(ItemPoint(3));
  EXPECT_EQ(dialog_.CountOf(5, CBN_SELCHANGE), 1);
  // CBN_SELENDOK comes for both picks, while CBN_SELCHANGE comes only when the index actually
  // changes.
  EXPECT_EQ(dialog_.CountOf(5, CBN_SELENDOK), 2);
}

TEST_F(ComboBoxTest, AClickElsewhereClosesWithoutChoosing) {
  combo_->SetCurSel(1);
  ClickWindow(combo_->Handle());
  ASSERT_TRUE(combo_->IsDropped());
  Click(Center(dialog_.Item(6)));
  EXPECT_FALSE(combo_->IsDropped());
  EXPECT_EQ(combo_->GetCurSel(), 1);
  EXPECT_EQ(dialog_.CountOf(5, CBN_SELCHANGE), 0);
  EXPECT_EQ(dialog_.CountOf(6, BN_CLICKED), 0) << "the closing click is the list's";
  // The first click opens the list; the second, on the face, closes it.
  ClickWindow(combo_->Handle());
  ClickWindow(combo_->Handle());
  EXPECT_FALSE(combo_->IsDropped()) << "a second click on the face closes";
}

TEST_F(ComboBoxTest, ArrowsOnTheClosedFaceSelectAndNotify) {
  win::SetFocus(combo_->Handle());
  // From no selection, Down selects 0; Down, End and Up each change the index, but Down at index 4
  // does not, giving 3 SELCHANGEs.
  Key(win::VK_DOWN);
  EXPECT_EQ(combo_->GetCurSel(), 0);
  Key(win::VK_END);
  EXPECT_EQ(combo_->GetCurSel(), 4);
  Key(win::VK_DOWN);
  EXPECT_EQ(combo_->GetCurSel(), 4) << "stops at the last item";
  Key(win::VK_UP);
  EXPECT_EQ(combo_->GetCurSel(), 3);
  EXPECT_EQ(dialog_.CountOf(5, CBN_SELCHANGE), 3);
}

TEST_F(ComboBoxTest, LosingTheFocusClosesTheList) {
  ClickWindow(combo_->Handle());
  ASSERT_TRUE(combo_->IsDropped());
  win::SetFocus(dialog_.Item(6));
  EXPECT_FALSE(combo_->IsDropped());
}

TEST_F(ComboBoxTest, ItemsAreReadAndRemoved) {
  char buffer[32] = {};
  // "Lowest" is 6 characters; the length does not count the terminator.
  EXPECT_EQ(win::SendMessage(combo_->Handle(), CB_GETLBTEXTLEN, 4, 0), 6);
  win::SendMessage(combo_->Handle(), CB_GETLBTEXT, 4, reinterpret_cast<LParam>(buffer));
  EXPECT_STREQ(buffer, "Lowest");
  combo_->SetCurSel(3);
  // Returns the 4 items left; the selection at 3 moves to 2 because an item before it was removed.
  EXPECT_EQ(win::SendMessage(combo_->Handle(), CB_DELETESTRING, 1, 0), 4);
  EXPECT_EQ(combo_->GetCurSel(), 2) << "the selection follows its item";
  win::SendMessage(combo_->Handle(), CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(combo_->GetCount(), 0);
  EXPECT_EQ(combo_->GetCurSel(), -1);
  EXPECT_EQ(win::SendMessage(combo_->Handle(), CB_GETLBTEXTLEN, 0, 0), CB_ERR);
}

TEST_F(ComboBoxTest, ALongListScrollsToKeepTheHighlightInView) {
  // 35 items in all, far more than the 100-pixel list shows at once.
  for (int i = 0; i < 30; ++i) combo_->AddString("item " + std::to_string(i));
  win::SetFocus(combo_->Handle());
  // Alt+Down opens the list from the keyboard.
  KeyWith(win::VK_MENU, win::VK_DOWN);
  auto* popup = dynamic_cast<ComboListPopup*>(Wnd::FromHandle(Popup()));
  ASSERT_NE(popup, nullptr);
  // With no selection, the first Down highlights 0, so 20 presses reach 19.
  for (int i = 0; i < 20; ++i) Key(win::VK_DOWN);
  const win::Rect hot = popup->ItemRect(popup->Hot());
  EXPECT_EQ(popup->Hot(), 19);
  // The highlighted item lies within the client area, so the list has scrolled.
  EXPECT_GE(hot.top, 0);
  EXPECT_LE(hot.bottom, win::GetClientRect(popup->Handle()).bottom);
  Key(win::VK_RETURN);
  EXPECT_EQ(combo_->GetCurSel(), 19);
}

}  // namespace
