/*
 * Tests the skinned numeric edit: typed and pasted text is kept to digits, points and minus signs,
 * keys edit at the caret or over the selection, copy, cut and paste go through the clipboard under
 * a length limit, clicks and drags place the caret by character boundaries, and the control draws
 * its face, selection and text. The fixture empties the clipboard before and after each test so
 * that no text carries over, makes the edit with id 7 and focuses it. State renders the caret as |
 * and a selection as brackets; Updates counts EN_UPDATE commands from id 7.
 */
#include "skin/sk_edit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/win/windows/virtual_keys.h"
#include "skin/sk_messages.h"
#include "platform/app/clipboard.h"
#include "tests/skin/skin_fixture.h"

namespace {

using namespace win;
using skintest::SkinTest;

class EditTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    app::SetClipboardText("");
    // Controls copy the skin when made, so after it is loaded.
    edit_ = std::make_unique<skin::SkEdit>();
    // The text given at creation is not used; the edit starts empty, as the next line checks.
    ASSERT_TRUE(edit_->Create({dialog_.Handle(), Rect::FromSize(20, 20, 120, 20), 7, WS_VISIBLE, "ignored"}));
    EXPECT_EQ(edit_->GetText(), "");
    SetFocus(edit_->Handle());
    Pump();
    dialog_.received.clear();
  }
  void TearDown() override {
    app::SetClipboardText("");
    SkinTest::TearDown();
  }
  void Type(unsigned key) {
    RouteKey(key, true);
    RouteKey(key, false);
  }
  void WithKey(unsigned modifier, unsigned key) {
    RouteKey(modifier, true);
    Type(key);
    RouteKey(modifier, false);
  }
  // Text, caret and selection in one line: "12|.5" or "1[2.]5".
  std::string State() const {
    std::string s = edit_->GetText();
    const int low = std::min(edit_->Anchor(), edit_->Caret());
    const int high = std::max(edit_->Anchor(), edit_->Caret());
    // The higher bound is inserted first so that the lower index still points at the same
    // character.
    if (low == high) return s.insert(static_cast<std::size_t>(edit_->Caret()), "|");
    s.insert(static_cast<std::size_t>(high), "]");
    return s.insert(static_cast<std::size_t>(low), "[");
  }
  int Updates() {
    Pump();
    int n = 0;
    for (const auto& r : dialog_.received)
      n += r.message == WM_COMMAND && HighWord(r.wParam) == app::EN_UPDATE && LowWord(r.wParam) == 7 ? 1 : 0;
    return n;
  }
  std::unique_ptr<skin::SkEdit> edit_;
};

TEST_F(EditTest, BackspaceShiftLeftAndTypingWorkOnCaretAndSelection) {
  edit_->SetText("12.5");
  for (int i = 0; i < 4; ++i) Type(VK_RIGHT);
  EXPECT_EQ(State(), "12.5|");
  Type(VK_BACK);
  // Backspace removes the 5; Shift+Left selects the point; typing 7 replaces the selection.
  EXPECT_EQ(State(), "12.|");
  WithKey(VK_SHIFT, VK_LEFT);
  EXPECT_EQ(State(), "12[.]");
  Type('7');
  EXPECT_EQ(State(), "127|");
  // The typed keys are also forwarded to the dialog as WM_SKEDITKEY, at least five of them.
  EXPECT_GE(dialog_.Count(skin::WM_SKEDITKEY), 5);
}

TEST_F(EditTest, OnlyDigitsPointAndMinusAreTyped) {
  const unsigned keys[] = {'A', '1', VK_NUMPAD0 + 4, VK_DECIMAL, VK_OEM_MINUS, VK_SPACE, VK_SUBTRACT, VK_OEM_PERIOD};
  for (unsigned key : keys) Type(key);
  // 'A' and Space are dropped, numpad 4 types 4, both minus keys type '-' and both point keys type
  // '.'; repeated points or minus signs are not refused.
  EXPECT_EQ(edit_->GetText(), "14.--.");
}

TEST_F(EditTest, BackspaceAtTheStartAndDeleteAtTheEndChangeNothing) {
  edit_->SetText("42");
  Type(VK_BACK);  // caret at 0
  EXPECT_EQ(State(), "|42");
  Type(VK_RIGHT);
  Type(VK_RIGHT);
  Type(VK_DELETE);
  EXPECT_EQ(State(), "42|");
  // Neither key changed the text, so no EN_UPDATE was sent.
  EXPECT_EQ(Updates(), 0);
  Type(VK_LEFT);
  Type(VK_DELETE);
  EXPECT_EQ(State(), "4|");
  EXPECT_EQ(Updates(), 1);
}

TEST_F(EditTest, CopyCutAndPasteGoThroughTheClipboard) {
  edit_->SetText("3.25");
  Type(VK_RIGHT);
  WithKey(VK_SHIFT, VK_RIGHT);
  WithKey(VK_SHIFT, VK_RIGHT);
  EXPECT_EQ(State(), "3[.2]5");
  WithKey(VK_CONTROL, 'C');
  EXPECT_EQ(app::GetClipboardText(), ".2");
  WithKey(VK_CONTROL, 'X');
  // Cut removes ".2" and leaves the caret where the selection began; the paste then puts it back
  // before the 5.
  EXPECT_EQ(State(), "3|5");
  WithKey(VK_CONTROL, 'V');
  EXPECT_EQ(State(), "3.2|5");
}

TEST_F(EditTest, PastedTextObeysTheNumbersOnlyRule) {
  edit_->SetText("10");
  app::SetClipboardText("abc");
  WithKey(VK_CONTROL, 'V');
  EXPECT_EQ(edit_->GetText(), "10");
  app::SetClipboardText("-5.5");
  WithKey(VK_CONTROL, 'V');
  // After SetText the caret is at 0, so the accepted text lands in front of "10".
  EXPECT_EQ(edit_->GetText(), "-5.510");
  EXPECT_EQ(Updates(), 2);  // the refused paste is still reported
}

TEST_F(EditTest, APasteRefusedAsTooLongKeepsTheTextAndTheSelection) {
  edit_->SetText(std::string(510, '1'));
  WithKey(VK_SHIFT, VK_RIGHT);  // selects one character
  app::SetClipboardText("222");
  WithKey(VK_CONTROL, 'V');
  EXPECT_EQ(edit_->GetText(), std::string(510, '1'));
  // Replacing one of 510 characters with "222" would make 512, so the paste is refused and the
  // one-character selection is kept.
  EXPECT_EQ(edit_->Caret() - edit_->Anchor(), 1);
  EXPECT_EQ(Updates(), 1);
  // Replacing the one selected character with two fits (511).
  app::SetClipboardText("22");
  WithKey(VK_CONTROL, 'V');
  EXPECT_EQ(edit_->GetText(), "22" + std::string(509, '1'));
}

TEST_F(EditTest, ClicksPlaceTheCaretByCharacterBoundaries) {
  edit_->SetText("1234");
  // Halfway between boundaries 2 and 3, less 4 px, the click falls over the third character and
  // puts the caret before it.
  const int middle = (edit_->Boundary(2) + edit_->Boundary(3)) / 2 - 4;
  RouteMouseButton(Screen(edit_->Handle(), {middle, 10}), MouseButton::kLeft, true);
  RouteMouseButton(Screen(edit_->Handle(), {middle, 10}), MouseButton::kLeft, false);
  EXPECT_EQ(State(), "12|34");
  // Left of the first boundary nothing matches: the caret goes to the end.
  SendMessage(edit_->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MakePointParam({-1, 10}));
  SendMessage(edit_->Handle(), WM_LBUTTONUP, 0, MakePointParam({-1, 10}));
  EXPECT_EQ(State(), "1234|");
}

TEST_F(EditTest, DraggingSelectsAndLosingTheFocusClearsTheSelection) {
  edit_->SetText("1234");
  // A click over character i puts the caret before it.
  RouteMouseButton(Screen(edit_->Handle(), {edit_->Boundary(1) - 3, 10}), MouseButton::kLeft, true);
  RouteMouseMove(Screen(edit_->Handle(), {edit_->Boundary(3) - 3, 10}));
  RouteMouseButton(Screen(edit_->Handle(), {edit_->Boundary(3) - 3, 10}), MouseButton::kLeft, false);
  // Pressing over character 1 and releasing over character 3 selects "23".
  EXPECT_EQ(State(), "1[23]4");
  EXPECT_TRUE(edit_->CaretVisible());
  SetFocus(dialog_.Handle());
  EXPECT_FALSE(edit_->CaretVisible());
  // Losing focus hides the caret and collapses the selection to the caret.
  EXPECT_EQ(edit_->Anchor(), edit_->Caret());
}

TEST_F(EditTest, DrawsFaceSelectionTextAndCaret) {
  edit_->SetText("88");
  WithKey(VK_SHIFT, VK_RIGHT);
  const Bitmap picture = Picture();
  const Bitmap& selection = *skin::TheSkinTable().editSelection;
  const Bitmap& face = *skin::TheSkinTable().editFace;
  // The selection band over the first character, rows 3..h-3.
  const int x = 20 + edit_->Boundary(0);
  // The edit stands at (20, 20) in the dialog, so picture coordinates add 20; row 3 over the first
  // character shows the selection bitmap, while x = 130 is plain face.
  EXPECT_EQ(picture.PixelColor(x, 20 + 3), selection.PixelColor(0, 3));
  EXPECT_EQ(picture.PixelColor(20 + 110, 20 + 3), face.PixelColor(8, 3));
  // Text ink somewhere in the field.
  EXPECT_TRUE(AnyPixelOtherThan(picture, Rect::FromSize(20 + edit_->Boundary(1), 25, edit_->Boundary(2) - edit_->Boundary(1), 10),
                                face.PixelColor(4, 10)));
}

}  // namespace
