/*
 * Tests dialog keyboard handling and modal behaviour. DialogKeysTest builds a modeless
 * RecordingDialog from KeyItems and drives Tab, Shift+Tab, Enter, Escape and arrow keys, counting
 * ok, cancel and per-control notifications. ModalTest runs DoModal with a LaterHand callback that
 * acts on the dialog while its loop runs, ending it through EndDialog or a simulated key or click.
 * It checks return values, when the window is destroyed, the owner's enabled state, and where
 * CenterWindow places a 200 x 100 dialog.
 */
#include "platform/app/dialog.h"

#include <gtest/gtest.h>

#include "platform/app/button.h"
#include "platform/app/combo_box.h"
#include "platform/app/edit.h"
#include "platform/win/windows/activation.h"
#include "tests/support/app_fixture.h"
#include "tests/support/later_hand.h"

namespace {

using namespace app;
using win::WS_DISABLED;
using win::WS_GROUP;
using win::WS_TABSTOP;
using win::WS_VISIBLE;

// Visible tab stop; items without WS_VISIBLE or WS_TABSTOP are left out of Tab order.
constexpr std::uint32_t kStop = WS_VISIBLE | WS_TABSTOP;

// Edit 10, OK (default), a static, check box 11, Cancel, a disabled and a
// hidden tab stop, push button 14, combo 15, three radios 20-22.
std::vector<DialogItem> KeyItems() {
  // Static 30 carries WS_GROUP, which closes the radio group 20-22, so arrows wrap within those
  // three.
  return {
      {10, "Edit", {10, 10, 110, 30}, kStop | WS_GROUP, "text"},
      {IDOK, "Button", {120, 10, 190, 34}, kStop | BS_DEFPUSHBUTTON, "OK"},
      {0, "Static", {10, 40, 110, 60}, WS_VISIBLE, "label"},
      {11, "Button", {10, 70, 110, 90}, kStop | BS_AUTOCHECKBOX, "check"},
      {IDCANCEL, "Button", {120, 40, 190, 64}, kStop | BS_PUSHBUTTON, "Cancel"},
      {12, "Button", {120, 70, 190, 94}, kStop | WS_DISABLED | BS_PUSHBUTTON, "off"},
      {13, "Button", {120, 100, 190, 124}, WS_TABSTOP | BS_PUSHBUTTON, "hidden"},
      {14, "Button", {120, 130, 190, 154}, kStop | BS_PUSHBUTTON, "other"},
      {15, "ComboBox", {10, 100, 110, 200}, kStop | CBS_DROPDOWNLIST, ""},
      {20, "Button", {10, 130, 110, 150}, kStop | WS_GROUP | BS_AUTORADIOBUTTON, "one"},
      {21, "Button", {10, 150, 110, 170}, WS_VISIBLE | BS_AUTORADIOBUTTON, "two"},
      {22, "Button", {10, 170, 110, 190}, WS_VISIBLE | BS_AUTORADIOBUTTON, "three"},
      {30, "Static", {200, 10, 250, 30}, WS_VISIBLE | WS_GROUP, ""},
  };
}

class DialogKeysTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    dialog_.SetLayout(Layout({100, 100, 360, 320}, KeyItems()));
    ASSERT_TRUE(dialog_.CreateModeless());
  }
  win::WindowHandle Item(int id) { return dialog_.Item(id); }

  RecordingDialog dialog_;
};

TEST_F(DialogKeysTest, TabVisitsEnabledVisibleTabStopsInLayoutOrderAndWraps) {
  EXPECT_EQ(win::GetFocus(), Item(10)) << "the first tab stop starts with the focus";
  // Worked order: the label, 12 (disabled), 13 (not visible), 21 and 22 (no tab stop) and 30 are
  // skipped, and after 20 the focus wraps back to 10.
  const std::vector<int> expected{IDOK, 11, IDCANCEL, 14, 15, 20, 10};
  for (int id : expected) {
    Key(win::VK_TAB);
    EXPECT_EQ(win::GetFocus(), Item(id)) << "expected control " << id;
  }
}

TEST_F(DialogKeysTest, ShiftTabGoesBackwards) {
  // From edit 10, going backwards wraps to the last tab stop, 20, and then reaches 15.
  KeyWith(win::VK_SHIFT, win::VK_TAB);
  EXPECT_EQ(win::GetFocus(), Item(20));
  KeyWith(win::VK_SHIFT, win::VK_TAB);
  EXPECT_EQ(win::GetFocus(), Item(15));
}

TEST_F(DialogKeysTest, EnterPressesTheDefaultButtonFromAnEdit) {
  // The edit has the focus at the start, so Enter goes to the BS_DEFPUSHBUTTON, IDOK.
  Key(win::VK_RETURN);
  EXPECT_EQ(dialog_.ok, 1);
  EXPECT_EQ(dialog_.cancel, 0);
  EXPECT_EQ(dialog_.CountOf(IDOK, BN_CLICKED), 1);
  EXPECT_EQ(dynamic_cast<Edit*>(dialog_.Control(10))->GetText(), "text")
      << "Enter is not typed into a single-line edit";
}

TEST_F(DialogKeysTest, EnterPressesTheFocusedPushButtonInstead) {
  win::SetFocus(Item(14));
  Key(win::VK_RETURN);
  EXPECT_EQ(dialog_.CountOf(14, BN_CLICKED), 1);
  EXPECT_EQ(dialog_.ok, 0);
}

TEST_F(DialogKeysTest, EnterFollowsAChangedDefaultId) {
  // wParam 14 makes button 14 the default in place of IDOK.
  win::SendMessage(dialog_.Handle(), DM_SETDEFID, 14, 0);
  Key(win::VK_RETURN);
  EXPECT_EQ(dialog_.CountOf(14, BN_CLICKED), 1);
  EXPECT_EQ(dialog_.ok, 0);
}

TEST_F(DialogKeysTest, EscapeCancels) {
  win::SetFocus(Item(11));
  Key(win::VK_ESCAPE);
  EXPECT_EQ(dialog_.cancel, 1);
  EXPECT_EQ(dialog_.ok, 0);
}

TEST_F(DialogKeysTest, AnOpenComboKeepsEnterAndEscape) {
  auto* combo = dynamic_cast<ComboBox*>(dialog_.Control(15));
  ASSERT_NE(combo, nullptr);
  // Two items, indexes 0 and 1.
  combo->AddString("a");
  combo->AddString("b");
  win::SetFocus(Item(15));
  KeyWith(win::VK_MENU, win::VK_DOWN);
  ASSERT_TRUE(combo->IsDropped());
  // From no selection, Down highlights item 0, which Enter then picks.
  Key(win::VK_DOWN);
  Key(win::VK_RETURN);
  EXPECT_FALSE(combo->IsDropped());
  EXPECT_EQ(combo->GetCurSel(), 0);
  EXPECT_EQ(dialog_.ok, 0) << "Enter picked the item; the dialog did not see it";
  KeyWith(win::VK_MENU, win::VK_DOWN);
  Key(win::VK_ESCAPE);
  EXPECT_FALSE(combo->IsDropped());
  EXPECT_EQ(dialog_.cancel, 0);
  Key(win::VK_ESCAPE);
  EXPECT_EQ(dialog_.cancel, 1) << "closed, the combo leaves Escape to the dialog";
}

TEST_F(DialogKeysTest, ArrowsMoveAndCheckWithinARadioGroup) {
  auto radio = [&](int id) { return dynamic_cast<Button*>(dialog_.Control(id)); };
  win::SetFocus(Item(20));
  // Checks 20 first, so the first Down moves both the focus and the check to 21.
  radio(20)->Click();
  Key(win::VK_DOWN);
  EXPECT_EQ(win::GetFocus(), Item(21));
  EXPECT_EQ(radio(21)->GetCheck(), BST_CHECKED);
  EXPECT_EQ(radio(20)->GetCheck(), BST_UNCHECKED);
  // 21 to 22, then 22 wraps to 20.
  Key(win::VK_DOWN);
  Key(win::VK_DOWN);
  EXPECT_EQ(win::GetFocus(), Item(20)) << "wraps within the group, not into the next one";
  Key(win::VK_UP);
  EXPECT_EQ(win::GetFocus(), Item(22));
}

TEST_F(DialogKeysTest, ArrowsInAnEditMoveTheCaretNotTheFocus) {
  auto* edit = dynamic_cast<Edit*>(dialog_.Control(10));
  // Puts the caret at 4, the end of "text"; Left moves it to 3.
  edit->SetSel(4, 4);
  Key(win::VK_LEFT);
  EXPECT_EQ(win::GetFocus(), Item(10));
  EXPECT_EQ(edit->Caret(), 3);
}

TEST_F(DialogKeysTest, TheFocusedControlGetsTheKeyboardBackWhenTheDialogIsActiveAgain) {
  win::SetActiveWindow(dialog_.Handle());
  win::SetFocus(Item(14));
  // The program loses the desktop's focus, then gets it back.
  win::SetActiveWindow(0);
  EXPECT_EQ(win::GetFocus(), 0u);
  win::SetActiveWindow(dialog_.Handle());
  EXPECT_EQ(win::GetFocus(), Item(14));
  Key(win::VK_RETURN);
  EXPECT_EQ(dialog_.CountOf(14, BN_CLICKED), 1) << "the keys reach the control again";

  // A control that went meanwhile leaves the focus to the dialog.
  win::SetFocus(Item(11));
  win::SetActiveWindow(0);
  // Hidden while the dialog is inactive, so on reactivation the remembered control can no longer
  // take the focus.
  win::ShowWindow(Item(11), win::SW_HIDE);
  win::SetActiveWindow(dialog_.Handle());
  EXPECT_NE(win::GetFocus(), Item(11));
}

TEST_F(DialogKeysTest, CloseSendsCancel) {
  // WM_CLOSE is turned into a cancel, and the modeless window stays in existence.
  win::SendMessage(dialog_.Handle(), win::WM_CLOSE, 0, 0);
  EXPECT_EQ(dialog_.cancel, 1);
  EXPECT_TRUE(win::IsWindow(dialog_.Handle()));
}

class ModalTest : public AppTest {};

TEST_F(ModalTest, EndDialogFromAHandlerEndsTheLoopAfterTheHandlerReturns) {
  Dialog dialog(Layout({200, 200, 400, 300}, {{40, "Button", {10, 10, 90, 34}, kStop, "Stop"}}));
  bool ranOn = false;
  bool stillThere = false;
  // The handler goes on after EndDialog and still sees the window; it is destroyed only after
  // DoModal's loop returns.
  dialog.MapCommand(40, BN_CLICKED, [&] {
    dialog.EndDialog(77);
    ranOn = true;
    stillThere = win::IsWindow(dialog.Handle());
  });
  LaterHand trigger;
  // The callback runs while DoModal's loop is active, so the click reaches the handler and DoModal
  // returns 77.
  trigger.Then([&] { ClickWindow(dialog.Item(40)); });
  EXPECT_EQ(dialog.DoModal(), 77);
  EXPECT_TRUE(ranOn);
  EXPECT_TRUE(stillThere) << "EndDialog only sets the flag";
  EXPECT_FALSE(dialog.IsCreated()) << "the window goes once the loop has returned";
}

TEST_F(ModalTest, EscapeInAModalDialogReturnsCancel) {
  Dialog dialog(Layout({200, 200, 400, 300}, {{IDOK, "Button", {10, 10, 90, 34}, kStop | BS_DEFPUSHBUTTON, "OK"}}));
  LaterHand trigger;
  trigger.Then([] { Key(win::VK_ESCAPE); });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

class EndsAtOnce : public Dialog {
 public:
  using Dialog::Dialog;
  bool OnInitDialog() override {
    // Ending during OnInitDialog makes DoModal return 5 without waiting for input.
    EndDialog(5);
    return true;
  }
};

TEST_F(ModalTest, EndDialogDuringInitialisationReturnsAtOnce) {
  EndsAtOnce dialog(Layout({200, 200, 400, 300}, {}));
  EXPECT_EQ(dialog.DoModal(), 5);
}

TEST_F(ModalTest, TheOwnerIsDisabledWhileTheDialogRuns) {
  Dialog owner(Layout({0, 0, 600, 500}, {}));
  ASSERT_TRUE(owner.CreateModeless());
  Dialog dialog(Layout({200, 200, 400, 300}, {}));
  // Starts true so that a callback that never runs also fails the check.
  bool ownerEnabledDuring = true;
  LaterHand trigger;
  trigger.Then([&] {
    ownerEnabledDuring = win::IsWindowEnabled(owner.Handle());
    dialog.EndDialog(IDOK);
  });
  EXPECT_EQ(dialog.DoModal(owner.Handle()), IDOK);
  EXPECT_FALSE(ownerEnabledDuring);
  // The owner is enabled again once DoModal returns.
  EXPECT_TRUE(win::IsWindowEnabled(owner.Handle()));
}

// A dialog that centres itself as it opens.
class CentredDialog : public Dialog {
 public:
  using Dialog::Dialog;
  bool OnInitDialog() override {
    CenterWindow();
    return true;
  }
};

TEST_F(ModalTest, ADialogCentresOnItsOwnerKeptOnTheScreenOrOnTheScreenWithoutOne) {
  // The headless screen is 1920 x 1080.
  struct Case {
    const char* name;
    win::Rect owner;  // empty: no owner
    int ownerShow;
    // Worked numbers: an owner at x 100..900, y 100..700 has centre (500, 400), giving (400, 350).
    // The owner at 1700..2100, 1000..1200 gives (1800, 1050), clamped to (1920 - 200, 1080 - 100)
    // = (1720, 980). The off-screen owner gives (-200, -100), clamped to (0, 0). With no usable
    // owner the result is ((1920 - 200) / 2, (1080 - 100) / 2) = (860, 490).
    win::Point expected;  // the dialog's 200 x 100 top-left
  } cases[] = {
      {"over its owner", {100, 100, 900, 700}, win::SW_SHOW, {400, 350}},
      {"an owner at the screen's edge: kept on the screen", {1700, 1000, 2100, 1200}, win::SW_SHOW, {1720, 980}},
      {"an owner off the top-left", {-300, -200, 100, 100}, win::SW_SHOW, {0, 0}},
      {"no owner: the screen's middle", {}, 0, {860, 490}},
      {"an owner hidden: the screen's middle", {100, 100, 900, 700}, win::SW_HIDE, {860, 490}},
      {"an owner minimised: the screen's middle", {100, 100, 900, 700}, win::SW_MINIMIZE, {860, 490}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog owner(Layout(c.owner, {}));
    // With an empty rectangle the owner is never created, and DoModal receives 0.
    if (!c.owner.IsEmpty()) {
      ASSERT_TRUE(owner.CreateModeless());
      win::ShowWindow(owner.Handle(), c.ownerShow);
    }
    // Only the 200 x 100 size matters; CenterWindow replaces the (5, 5) position.
    CentredDialog dialog(Layout({5, 5, 205, 105}, {}));
    win::Point at;
    LaterHand trigger;
    trigger.Then([&] {
      at = win::GetWindowRect(dialog.Handle()).TopLeft();
      dialog.EndDialog(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(c.owner.IsEmpty() ? 0 : owner.Handle()), IDOK);
    EXPECT_EQ(at, c.expected);
  }
}

TEST_F(ModalTest, ModelessEndDialogHides) {
  Dialog dialog(Layout({200, 200, 400, 300}, {}));
  ASSERT_TRUE(dialog.CreateModeless());
  EXPECT_TRUE(win::IsWindowVisible(dialog.Handle()));
  // For a modeless dialog, EndDialog only hides the window; it stays created.
  dialog.EndDialog(IDOK);
  EXPECT_FALSE(win::IsWindowVisible(dialog.Handle()));
  EXPECT_TRUE(dialog.IsCreated());
}

}  // namespace
