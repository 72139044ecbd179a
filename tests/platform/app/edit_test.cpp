/*
 * Tests the Edit control inside a dialog the fixture builds. A table of cases drives keys, typing,
 * clipboard, text limit and styles, then checks the control's text and window text, the selection
 * bounds, and how many EN_CHANGE notifications the dialog recorded. Mouse tests cover clicks and
 * drags, SetWindowText, multi-byte caret steps, alignment measured on a captured picture, and a
 * field that selects all on a click. Each test creates a modeless RecordingDialog and looks the
 * edit up by its id.
 */
#include "platform/app/edit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <utility>

#include "platform/app/clipboard.h"
#include "platform/win/backend/screenshot.h"
#include "tests/support/app_fixture.h"

namespace {

using namespace app;

// Steps: BS, DEL, L, R, SL, SR (with Shift), HOME, END, SEND, CA, CC, CX,
// CV (Ctrl+letter), T:text (typed).
struct EditCase {
  // Also serves as the generated test name, through the lambda at the end of the instantiation.
  const char* name;
  const char* initial;
  // selStart and selEnd are applied with SetSel before any step runs.
  int selStart;
  int selEnd;
  // ORed into WS_VISIBLE | WS_TABSTOP, so 0 gives a plain single-line edit.
  std::uint32_t style;
  // When non-zero it is sent as EM_LIMITTEXT; when zero no message is sent at all.
  int limit;  // 0: default
  // Always written to the clipboard, even when empty, so a paste only ever sees this case's text.
  const char* clipboard;
  // Tokens separated by blanks, so a T: step cannot type a space.
  const char* steps;
  // Expected both from GetText and from the window text, so the two must agree.
  const char* text;
  int expectStart;
  int expectEnd;
  // Counted only after the dialog's commands are cleared, so notifications from creating the
  // dialog and from SetSel are not included.
  int changes;  // EN_CHANGE count
};

class EditTest : public AppTest, public ::testing::WithParamInterface<EditCase> {
 protected:
  // Reads one blank-separated token at a time. Each token becomes one key press, one chord, or one
  // piece of typed text.
  static void RunSteps(const std::string& steps) {
    std::istringstream in(steps);
    std::string step;
    while (in >> step) {
      // The fixed names are compared first. Any other two-character token starting with C sends
      // its second character as the key code while Ctrl is held, so CV is Ctrl+V. An unknown token
      // records a failure but the remaining steps still run.
      if (step == "BS") Key(win::VK_BACK);
      else if (step == "DEL") Key(win::VK_DELETE);
      else if (step == "L") Key(win::VK_LEFT);
      else if (step == "R") Key(win::VK_RIGHT);
      else if (step == "SL") KeyWith(win::VK_SHIFT, win::VK_LEFT);
      else if (step == "SR") KeyWith(win::VK_SHIFT, win::VK_RIGHT);
      else if (step == "HOME") Key(win::VK_HOME);
      else if (step == "END") Key(win::VK_END);
      else if (step == "SEND") KeyWith(win::VK_SHIFT, win::VK_END);
      else if (step.size() == 2 && step[0] == 'C') KeyWith(win::VK_CONTROL, static_cast<unsigned>(step[1]));
      else if (step.rfind("T:", 0) == 0) Type(step.substr(2));
      else ADD_FAILURE() << "unknown step " << step;
    }
  }
};

TEST_P(EditTest, KeysEditTextCaretAndSelection) {
  const EditCase& c = GetParam();
  RecordingDialog dialog;
  // Control id 10 is the only control, so it is also the one that takes the focus once the dialog
  // is created.
  dialog.SetLayout(Layout({0, 0, 300, 100}, {{10, "Edit", {10, 10, 290, 32}, win::WS_VISIBLE | win::WS_TABSTOP | c.style, c.initial}}));
  ASSERT_TRUE(dialog.CreateModeless());
  auto* edit = dynamic_cast<Edit*>(dialog.Control(10));
  // Asserted so the case stops here unless the keys below can go to the edit.
  ASSERT_EQ(win::GetFocus(), edit->Handle());
  if (c.limit) win::SendMessage(edit->Handle(), EM_LIMITTEXT, static_cast<WParam>(c.limit), 0);
  // The clipboard is set before SetSel and before the clear below.
  SetClipboardText(c.clipboard);
  edit->SetSel(c.selStart, c.selEnd);
  // Example from CutAndPaste: "hello" with 0..2 selected. CX leaves "llo" (one change), END puts
  // the caret at 3, and CV gives "llohe" with the caret at 5 (two changes).
  dialog.commands.clear();
  RunSteps(c.steps);
  EXPECT_EQ(edit->GetText(), c.text);
  EXPECT_EQ(win::GetWindowText(edit->Handle()), c.text);
  EXPECT_EQ(edit->SelStart(), c.expectStart);
  EXPECT_EQ(edit->SelEnd(), c.expectEnd);
  EXPECT_EQ(dialog.CountOf(10, EN_CHANGE), c.changes);
}

// Example from LimitCutsAPaste: "ab" with a limit of 3 accepts only the "x" of "xyz", giving "abx"
// with the caret at 3. In ShiftLeftSelectsThenTypingReplaces, SL selects the "." at 2..3 and
// typing 7 replaces it.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditTest,
    ::testing::Values(
        EditCase{"BackspaceAtEnd", "12.5", 4, 4, 0, 0, "", "BS", "12.", 3, 3, 1},
        EditCase{"BackspaceAtStartDoesNothing", "ab", 0, 0, 0, 0, "", "BS", "ab", 0, 0, 0},
        EditCase{"BackspaceDeletesSelection", "hello", 1, 4, 0, 0, "", "BS", "ho", 1, 1, 1},
        EditCase{"DeleteAtCaret", "abc", 1, 1, 0, 0, "", "DEL", "ac", 1, 1, 1},
        EditCase{"DeleteAtEndDoesNothing", "abc", 3, 3, 0, 0, "", "DEL", "abc", 3, 3, 0},
        EditCase{"ShiftLeftSelectsThenTypingReplaces", "12.", 3, 3, 0, 0, "", "SL T:7", "127", 3, 3, 1},
        EditCase{"LeftCollapsesSelectionToItsStart", "abcd", 1, 3, 0, 0, "", "L", "abcd", 1, 1, 0},
        EditCase{"ShiftRightStopsAtTheEnd", "ab", 1, 1, 0, 0, "", "SR SR SR", "ab", 1, 2, 0},
        EditCase{"HomeShiftEnd", "word", 2, 2, 0, 0, "", "HOME SEND", "word", 0, 4, 0},
        EditCase{"TypingInserts", "ac", 1, 1, 0, 0, "", "T:b", "abc", 2, 2, 1},
        EditCase{"NumberRefusesLetters", "1", 1, 1, ES_NUMBER, 0, "", "T:a2b", "12", 2, 2, 1},
        EditCase{"NumberStillPastesAnything", "", 0, 0, ES_NUMBER, 0, "x9", "CV", "x9", 2, 2, 1},
        EditCase{"LimitStopsTyping", "abc", 3, 3, 0, 4, "", "T:de", "abcd", 4, 4, 1},
        EditCase{"LimitCutsAPaste", "ab", 2, 2, 0, 3, "xyz", "CV", "abx", 3, 3, 1},
        EditCase{"ReplacingASelectionAtTheLimit", "abcd", 0, 2, 0, 4, "", "T:z", "zcd", 1, 1, 1},
        EditCase{"ReadOnlyIgnoresEdits", "keep", 4, 4, ES_READONLY, 0, "x", "BS DEL T:a CV", "keep", 4, 4, 0},
        EditCase{"CutAndPaste", "hello", 0, 2, 0, 0, "", "CX END CV", "llohe", 5, 5, 2},
        EditCase{"SelectAllAndType", "old", 1, 1, 0, 0, "", "CA T:n", "n", 1, 1, 1},
        EditCase{"PasteStopsAtALineBreak", "", 0, 0, 0, 0, "one\ntwo", "CV", "one", 3, 3, 1}),
    [](const auto& info) { return std::string(info.param.name); });

class EditMouseTest : public AppTest {};

TEST_F(EditMouseTest, ClickPlacesTheCaretAndDragSelects) {
  RecordingDialog dialog;
  dialog.SetLayout(Layout({0, 0, 300, 100}, {
                                                {10, "Edit", {10, 10, 290, 32}, win::WS_VISIBLE | win::WS_TABSTOP, "abcdefgh"},
                                                {11, "Button", {10, 50, 90, 74}, win::WS_VISIBLE | win::WS_TABSTOP, "b"},
                                            }));
  ASSERT_TRUE(dialog.CreateModeless());
  auto* edit = dynamic_cast<Edit*>(dialog.Control(10));
  // The focus starts on the button, so the first click must also move the focus into the edit.
  win::SetFocus(dialog.Item(11));
  // At turns a point in the edit's client area into the point the click is routed to; x 1 lies
  // before the first character.
  Click(At(edit->Handle(), {1, 10}));
  EXPECT_EQ(win::GetFocus(), edit->Handle());
  EXPECT_EQ(edit->Caret(), 0);
  Click(At(edit->Handle(), {270, 10}));
  EXPECT_EQ(edit->Caret(), 8) << "a click past the text puts the caret at its end";
  // Drag from the start to beyond the end.
  win::RouteMouseButton(At(edit->Handle(), {1, 10}), win::MouseButton::kLeft, true);
  // x 400 lies beyond the edit's 280-pixel width. The selection still stops at the text's length,
  // 8.
  win::RouteMouseMove(At(edit->Handle(), {400, 10}));
  win::RouteMouseButton(At(edit->Handle(), {400, 10}), win::MouseButton::kLeft, false);
  EXPECT_EQ(edit->SelStart(), 0);
  EXPECT_EQ(edit->SelEnd(), 8);
}

TEST_F(EditMouseTest, SetTextNotifiesAndResetsTheCaret) {
  RecordingDialog dialog;
  dialog.SetLayout(Layout({0, 0, 300, 100}, {{10, "Edit", {10, 10, 290, 32}, win::WS_VISIBLE, "abc"}}));
  ASSERT_TRUE(dialog.CreateModeless());
  auto* edit = dynamic_cast<Edit*>(dialog.Control(10));
  // The caret is put at the end first, so a reset to 0 can be seen.
  edit->SetSel(3, 3);
  win::SetWindowText(edit->Handle(), "xy");
  EXPECT_EQ(edit->GetText(), "xy");
  EXPECT_EQ(edit->Caret(), 0);
  // A single SetWindowText gives exactly one notification.
  EXPECT_EQ(dialog.CountOf(10, EN_CHANGE), 1);
}

TEST_F(EditMouseTest, MultiByteCharactersAreOneCaretStep) {
  RecordingDialog dialog;
  // The two escaped bytes after h make up one character. Caret position 2 is therefore after that
  // character, not between its bytes.
  dialog.SetLayout(Layout({0, 0, 300, 100}, {{10, "Edit", {10, 10, 290, 32}, win::WS_VISIBLE | win::WS_TABSTOP, "h\xC3\xA9llo"}}));
  ASSERT_TRUE(dialog.CreateModeless());
  auto* edit = dynamic_cast<Edit*>(dialog.Control(10));
  edit->SetSel(2, 2);
  Key(win::VK_BACK);
  // A single Backspace removes both bytes of the character, leaving "hllo".
  EXPECT_EQ(edit->GetText(), "hllo");
}

}  // namespace

namespace {

// The columns of the edit's picture that hold ink darker than its white
// background: the first and the one past the last; {-1, -1} for none.
std::pair<int, int> InkColumns(const win::Bitmap& picture, const win::Rect& area) {
  // Scans column by column. The inner loop stops at the first pixel in a column that differs from
  // colors::kWindow. For example, ink in columns 50 to 57 gives {50, 58}.
  int first = -1, last = -1;
  for (int x = area.left; x < area.right; ++x)
    for (int y = area.top; y < area.bottom; ++y)
      if (picture.PixelColor(x, y) != colors::kWindow) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  // last is returned plus one so that end minus first is the width. When no column holds ink, both
  // values are -1.
  return {first, last < 0 ? -1 : last + 1};
}

}  // namespace

// ES_CENTER and ES_RIGHT place a text that fits; clicks find the characters
// where they are drawn.
TEST_F(EditMouseTest, AlignedTextStandsWhereItsStyleSaysAndClicksFollowIt) {
  struct Case {
    const char* name;
    std::uint32_t style;
  };
  for (const Case c : {Case{"left", 0}, Case{"centre", ES_CENTER}, Case{"right", ES_RIGHT}}) {
    SCOPED_TRACE(c.name);
    RecordingDialog dialog;
    // The edit spans x 10 to 130, 120 pixels, and its text "00" is narrow enough to fit, so the
    // style decides where it is drawn.
    dialog.SetLayout(Layout({0, 0, 300, 100}, {{10, "Edit", {10, 10, 130, 32}, win::WS_VISIBLE | c.style, "00"}}));
    ASSERT_TRUE(dialog.CreateModeless());
    auto* edit = dynamic_cast<Edit*>(dialog.Control(10));
    // The focus is taken away before the capture, so the edit is measured as drawn without the
    // focus.
    win::SetFocus(0);
    const win::Bitmap picture = win::CaptureWindow(dialog.Handle());
    // The scan area stays one pixel inside the edit on the left and right.
    const auto [first, end] = InkColumns(picture, {11, 12, 129, 30});
    ASSERT_GE(first, 0) << "no text drawn";
    // The gaps are measured from the edit's outer edges, 10 and 130. For example, 8 pixels of ink
    // starting at 66 end at 74, giving gaps of 56 and 56.
    const int leftGap = first - 10, rightGap = 130 - end;
    // A difference of up to 2 pixels is allowed, because an odd leftover width cannot be split
    // evenly.
    if (c.style == ES_CENTER) EXPECT_LE(std::abs(leftGap - rightGap), 2) << leftGap << " " << rightGap;
    else if (c.style == ES_RIGHT) EXPECT_LT(rightGap, leftGap);
    else EXPECT_LT(leftGap, rightGap);
    // A click just right of the text's middle puts the caret between the
    // two digits; one left of the text, before them.
    Click(win::Point{first + (end - first) / 2 + 1, 21});
    EXPECT_EQ(edit->Caret(), 1);
    Click(win::Point{first - 1, 21});
    EXPECT_EQ(edit->Caret(), 0);
    // Destroyed before the next case creates its dialog in the same place.
    dialog.DestroyWindow();
  }
}

// A field that selects all on a click: the click that brings the focus
// selects the whole text and the digits typed next replace it; a click in
// the focused field places the caret as usual.
TEST_F(EditMouseTest, AClickIntoASelectAllFieldLetsTypingReplaceIt) {
  RecordingDialog dialog;
  dialog.SetLayout(Layout({0, 0, 300, 100}, {
                                                {10, "Edit", {10, 10, 60, 32}, win::WS_VISIBLE | win::WS_TABSTOP | ES_NUMBER | ES_CENTER, "00"},
                                                {11, "Edit", {70, 10, 120, 32}, win::WS_VISIBLE | win::WS_TABSTOP, "ab"},
                                            }));
  ASSERT_TRUE(dialog.CreateModeless());
  auto* field = dynamic_cast<Edit*>(dialog.Control(10));
  auto* other = dynamic_cast<Edit*>(dialog.Control(11));
  // With a limit of 2, the third typed digit must be refused.
  field->SetLimitText(2);
  field->SetSelectAllOnClick(true);
  // The focus is moved elsewhere, so the click below is the one that brings the focus to the
  // field.
  win::SetFocus(other->Handle());
  dialog.commands.clear();
  ClickWindow(field->Handle());
  EXPECT_EQ(win::GetFocus(), field->Handle());
  EXPECT_EQ(field->SelStart(), 0);
  EXPECT_EQ(field->SelEnd(), 2);
  // The first digit replaces the whole selected "00", giving "1". The second appends, giving "10".
  // The third hits the limit, so only two changes are counted.
  Type("1");
  EXPECT_EQ(field->GetText(), "1");
  Type("0");
  EXPECT_EQ(field->GetText(), "10");
  Type("7");
  EXPECT_EQ(field->GetText(), "10") << "the limit holds";
  EXPECT_EQ(dialog.CountOf(10, EN_CHANGE), 2);
  // Focused already: a click at its left places the caret.
  Click(At(field->Handle(), {1, 10}));
  EXPECT_EQ(field->SelStart(), field->SelEnd());
  EXPECT_EQ(field->Caret(), 0);
  // A field without the setting keeps the usual click.
  ClickWindow(other->Handle());
  EXPECT_EQ(other->SelStart(), other->SelEnd());
}
