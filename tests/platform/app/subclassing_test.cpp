// What the framework offers controls built on its own (the skinned ones):
// taking a window over once it exists, a combo box with a list of its own,
// an edit with editing rules of its own, a dialog's stored owner.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/combo_box.h"
#include "platform/app/dialog.h"
#include "platform/app/edit.h"
#include "platform/app/scroll_bar.h"
#include "platform/app/static_control.h"
#include "tests/support/app_fixture.h"

namespace {

using namespace app;

// Records each run of the PreSubclassWindow hook: how many times it ran, whether the window
// already existed, and the text it found. It then overwrites that text, to show the hook can act
// on the live window.
class TakingStatic : public StaticControl {
 public:
  int calls = 0;
  std::string textSeen;
  bool existed = false;

 protected:
  void PreSubclassWindow() override {
    ++calls;
    existed = win::IsWindow(Handle());
    textSeen = Text();
    SetText("taken");
  }
};

class SubclassingTest : public AppTest {};

TEST_F(SubclassingTest, PreSubclassWindowRunsOnceForBoundAndDirectlyMadeControls) {
  TakingStatic bound;
  RecordingDialog dialog;
  dialog.SetLayout(Layout({0, 0, 200, 100}, {{7, "Static", {10, 10, 100, 30}, win::WS_VISIBLE, "from the layout"}}));
  dialog.BindControl(7, bound);
  ASSERT_TRUE(dialog.CreateModeless());
  // After binding, Control(7) returns the object that was bound, not a framework-made one.
  EXPECT_EQ(dialog.Control(7), &bound);
  EXPECT_EQ(bound.calls, 1);
  EXPECT_TRUE(bound.existed);
  EXPECT_EQ(bound.textSeen, "from the layout");
  EXPECT_EQ(win::GetWindowText(bound.Handle()), "taken");

  // A control created directly with CreateEx runs the same hook, exactly once.
  TakingStatic direct;
  ASSERT_TRUE(direct.CreateEx(kStaticClass, "made here", win::WS_CHILD | win::WS_VISIBLE, 0, {10, 40, 100, 60},
                              dialog.Handle(), 8));
  EXPECT_EQ(direct.calls, 1);
  EXPECT_EQ(direct.textSeen, "made here");
}

// A combo box that shows its items in a list of its own.
class OwnListCombo : public ComboBox {
 public:
  // ShowDropDown and IsDropped are overridden, so the combo's open state lives here.
  // CB_SHOWDROPDOWN and CB_GETDROPPEDSTATE are answered through these overrides.
  bool open = false;
  int itemChanges = 0;
  void ShowDropDown(bool show) override { open = show; }
  bool IsDropped() const override { return open; }

 protected:
  void OnItemsChanged() override { ++itemChanges; }
};

// Looks for a top-level window of the framework's own combo-list class and returns 0 if none is
// shown.
win::WindowHandle FrameworkListPopup() {
  for (win::WindowHandle top : win::GetTopLevelWindows())
    if (win::GetClassName(top) == kComboListClass) return top;
  return 0;
}

TEST_F(SubclassingTest, AComboWithAListOfItsOwnGetsTheMessagesClicksAndKeys) {
  OwnListCombo combo;
  RecordingDialog dialog;
  dialog.SetLayout(Layout({0, 0, 300, 200}, {{5, "ComboBox", {10, 10, 160, 110}, win::WS_VISIBLE | win::WS_TABSTOP, ""}}));
  dialog.BindControl(5, combo);
  ASSERT_TRUE(dialog.CreateModeless());
  for (const char* text : {"a", "b", "c"}) combo.AddString(text);
  combo.DeleteString(1);
  combo.ResetContent();
  // Three adds, one delete and one reset make five calls to OnItemsChanged.
  EXPECT_EQ(combo.itemChanges, 5);

  EXPECT_EQ(win::SendMessage(combo.Handle(), CB_SHOWDROPDOWN, 1, 0), 1);
  EXPECT_TRUE(combo.open);
  EXPECT_EQ(win::SendMessage(combo.Handle(), CB_GETDROPPEDSTATE, 0, 0), 1);
  ClickWindow(combo.Handle());  // a click on the face toggles the list
  EXPECT_FALSE(combo.open);
  win::SetFocus(combo.Handle());
  // VK_F1 + 3 is F4, the key that drops a combo's list, so the list opens again through the
  // override.
  Key(win::VK_F1 + 3);
  EXPECT_TRUE(combo.open);
  EXPECT_EQ(FrameworkListPopup(), 0u) << "the framework's own list never opens";
}

// Items and a selection set before CreateEx carry over to the new window.
TEST_F(SubclassingTest, ItemsAndASelectionMadeBeforeTheWindowCarryOver) {
  RecordingDialog dialog;
  dialog.SetLayout(Layout({0, 0, 300, 200}, {}));
  ASSERT_TRUE(dialog.CreateModeless());
  ComboBox combo;
  for (const char* text : {"low", "middle", "high"}) combo.AddString(text);
  combo.SetCurSel(1);
  ASSERT_TRUE(combo.CreateEx(kComboBoxClass, "", win::WS_CHILD | win::WS_VISIBLE, 0, {10, 10, 160, 130},
                             dialog.Handle(), 5));
  EXPECT_EQ(combo.GetCurSel(), 1);
  EXPECT_EQ(win::GetWindowText(combo.Handle()), "middle");
  // The face and its list, as given.
  const win::Rect dropped = combo.GetDroppedControlRect();
  // 120 is the height of the rectangle the combo was created with, 130 - 10. The dropped rectangle
  // starts at the face's top edge.
  EXPECT_EQ(dropped.Height(), 120);
  EXPECT_EQ(dropped.top, win::GetWindowRect(combo.Handle()).top);
  win::Rect asked;
  // The message form must return the same rectangle as the method.
  win::SendMessage(combo.Handle(), CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LParam>(&asked));
  EXPECT_EQ(asked, dropped);
}

// An edit that changes its text by rules of its own.
class RuledEdit : public Edit {
 public:
  using Edit::Chars;
  using Edit::PlaceSelection;
  using Edit::ReplaceChars;
};

TEST_F(SubclassingTest, AnEditSubclassEditsTheSameTextQuietly) {
  RuledEdit edit;
  RecordingDialog dialog;
  dialog.SetLayout(Layout({0, 0, 300, 100}, {{10, "Edit", {10, 10, 290, 32}, win::WS_VISIBLE, "a\xC3\xA9z"}}));
  dialog.BindControl(10, edit);
  ASSERT_TRUE(dialog.CreateModeless());
  dialog.commands.clear();

  // Afterwards both anchor and caret sit at 3, right after the inserted text.
  edit.ReplaceChars(1, 2, U"12");
  EXPECT_EQ(edit.GetText(), "a12z");
  EXPECT_EQ(win::GetWindowText(edit.Handle()), "a12z");
  EXPECT_EQ(edit.Anchor(), 3);
  EXPECT_EQ(edit.Caret(), 3);
  // Out-of-range positions are clamped to the text's ends, so this call removes everything.
  edit.ReplaceChars(-4, 99, U"");  // clamped: everything
  EXPECT_EQ(edit.Chars(), U"");
  edit.ReplaceChars(0, 0, U"0123");
  // 9 clamps to the length, 4, and -2 clamps to 0. The anchor stays at 4 and the caret at 0, while
  // SelStart and SelEnd report the ends in order.
  edit.PlaceSelection(9, -2);  // clamped; the caret is the moving end
  EXPECT_EQ(edit.Anchor(), 4);
  EXPECT_EQ(edit.Caret(), 0);
  EXPECT_EQ(edit.SelStart(), 0);
  EXPECT_EQ(edit.SelEnd(), 4);
  EXPECT_TRUE(dialog.commands.empty()) << "no EN_UPDATE or EN_CHANGE";
}

TEST_F(SubclassingTest, ADoubleClickInAnEditSelectsAll) {
  RecordingDialog dialog;
  dialog.SetLayout(Layout({0, 0, 300, 100}, {{10, "Edit", {10, 10, 290, 32}, win::WS_VISIBLE, "12:30:00"}}));
  ASSERT_TRUE(dialog.CreateModeless());
  auto* edit = dynamic_cast<Edit*>(dialog.Control(10));
  const win::Point at = At(edit->Handle(), {20, 10});
  // The first click only places the caret; the second click at the same spot selects all 8
  // characters.
  Click(at);
  EXPECT_EQ(edit->SelStart(), edit->SelEnd());
  Click(at);
  EXPECT_EQ(edit->SelStart(), 0);
  EXPECT_EQ(edit->SelEnd(), 8);
}

TEST_F(SubclassingTest, ScrollBarTellsItsPage) {
  ScrollBar bar;
  bar.SetRange(0, 999);
  bar.SetPage(400);
  EXPECT_EQ(bar.Page(), 400);
  bar.SetPos(900);
  // The position is limited to max - page + 1: 999 - 400 + 1 = 600.
  EXPECT_EQ(bar.GetPos(), 600);
}

TEST_F(SubclassingTest, ADialogRunsWithTheOwnerItWasGivenBefore) {
  Dialog owner(Layout({0, 0, 600, 500}, {}));
  ASSERT_TRUE(owner.CreateModeless());
  Dialog dialog(Layout({200, 200, 400, 300}, {}));
  dialog.SetOwner(owner.Handle());
  EXPECT_EQ(dialog.Owner(), owner.Handle());
  bool ownerEnabledDuring = true;
  // Runs inside the modal loop. It samples whether the owner is enabled, then ends the dialog.
  dialog.MapMessage(win::WM_USER + 9, [&](WParam, LParam) -> LResult {
    ownerEnabledDuring = win::IsWindowEnabled(owner.Handle());
    dialog.EndDialog(IDOK);
    return 0;
  });
  // The owner's message is posted before DoModal and handled once the modal loop runs; it then
  // posts the dialog's message.
  owner.MapMessage(win::WM_USER + 8, [&](WParam, LParam) -> LResult {
    dialog.Post(win::WM_USER + 9, 0, 0);
    return 0;
  });
  owner.Post(win::WM_USER + 8, 0, 0);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_FALSE(ownerEnabledDuring);
  // When DoModal returns, the owner is enabled again.
  EXPECT_TRUE(win::IsWindowEnabled(owner.Handle()));

  // A child layout made modeless goes into the stored owner.
  Dialog panel(Layout({10, 10, 110, 60}, {}));
  // With a child style, CreateModeless makes the stored owner the parent.
  panel.Layout().style = win::WS_CHILD | win::WS_VISIBLE;
  panel.SetOwner(owner.Handle());
  ASSERT_TRUE(panel.CreateModeless());
  EXPECT_EQ(win::GetParent(panel.Handle()), owner.Handle());
}

}  // namespace
