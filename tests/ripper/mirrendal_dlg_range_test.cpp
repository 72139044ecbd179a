// The rip range in the ripper's main window on the DVD fixture, as a user
// sets it: digits typed into the six time edits (a click into a field, then
// its keys), the warnings for a range the title cannot give, and the range
// slider drawn with its handles and span where the range puts them.
#include "tests/ripper/mirrendal_dlg_fixture.h"

#include <cctype>

#include "ripper/rip_time.h"
#include "ripper/title_range_logic.h"

using namespace ripwindow;
using namespace ripwintest;

namespace {

class MirrendalRangeTest : public MirrendalDlgTest {
 protected:
  // Opens the fixture and makes the row of `title` current with a click.
  int OpenAndPick(int title) {
    OpenWindow();
    OpenFixture();
    const int row = RowOfTitle(title);
    EXPECT_GE(row, 0) << "title " << title << " is not listed";
    if (row < 0) return row;
    ClickRow(row);
    EXPECT_EQ(Logic().State().currentRow.load(), row);
    return row;
  }
  void ClickRow(int row) {
    TitleListView& list = window->TitleList();
    const win::Rect cell = list.GetItemRect(row);
    ClickScreen(win::ClientToScreen(list.Handle(), {200, (cell.top + cell.bottom) / 2}));
    Pump();
  }
  // One key typed into the focused control.
  static void Press(char key) {
    const unsigned virtualKey = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(key)));
    win::RouteKey(virtualKey, true);
    win::RouteChar(static_cast<char32_t>(key));
    win::RouteKey(virtualKey, false);
    Pump();
  }
  int StoredStart(int row) { return TimecodeSeconds(Logic().Row(row).output.start); }
  int StoredEnd(int row) { return TimecodeSeconds(Logic().Row(row).output.end); }
  // The window's pixels of the control's rectangle.
  static int CountColour(const win::Bitmap& picture, const win::Rect& area, win::COLORREF colour) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) n += picture.PixelColor(x, y) == colour;
    return n;
  }
  // Where the slider's handles stand in the window: client x of each.
  win::Point HandleLefts() {
    app::RangeSlider& slider = window->RangeSlider();
    return {kRangeSlider.left + slider.LeftHandleRect().left, kRangeSlider.left + slider.RightHandleRect().left};
  }
};

TEST_F(MirrendalRangeTest, DigitsTypedIntoAFieldShowThereAndTheRowTakesTheRange) {
  const int row = OpenAndPick(dvd_fixture::kSoundTitle);
  ASSERT_GE(row, 0);
  ASSERT_EQ(window->ControlText(kStartSecondsId), "01");
  const win::Bitmap before = win::CaptureWindow(window->Handle());

  // The click selects the field's two digits; the first key replaces them.
  Click(kStartSecondsId);
  EXPECT_EQ(win::GetFocus(), window->Item(kStartSecondsId));
  EXPECT_EQ(window->TimeEdit(kStartSecondsId).SelStart(), 0);
  EXPECT_EQ(window->TimeEdit(kStartSecondsId).SelEnd(), 2);
  Press('1');
  Press('0');
  EXPECT_EQ(window->ControlText(kStartSecondsId), "10");
  // Letters and a third digit are not taken: number-only, two at most.
  Press('a');
  Press('7');
  EXPECT_EQ(window->ControlText(kStartSecondsId), "10");

  EXPECT_EQ(StoredStart(row), 10);
  EXPECT_EQ(StoredEnd(row), dvd_fixture::kSoundSeconds);
  EXPECT_EQ(window->TitleList().GetItemText(row, 3), "00:00:10");
  EXPECT_DOUBLE_EQ(window->RangeSlider().Left(), 10.0) << "the slider follows the typed start";
  EXPECT_TRUE(boxes->seen.empty());

  // What the user sees: the field's pixels changed, and its digits are
  // white on the field's own colour.
  Shoot("typed-range");
  const win::Bitmap after = win::CaptureWindow(window->Handle());
  const win::Rect field = win::Rect::FromSize(657, kTimeEditTop, kTimeEdit.cx, kTimeEdit.cy);
  int changed = 0;
  for (int y = field.top; y < field.bottom; ++y)
    for (int x = field.left; x < field.right; ++x) changed += before.PixelColor(x, y) != after.PixelColor(x, y);
  EXPECT_GT(changed, 5) << "the field looks as it did";
  EXPECT_GT(CountColour(after, field, win::RGB(255, 255, 255)), 5) << "white digits";
  EXPECT_GT(CountColour(after, field, kTimeEditBack), 30) << "on the field's own background";

  // The end typed the same way, in reading order: on the way (00:00:10,
  // then 00:00:02) the end is not after the start, which each key is told
  // with the warning; the keys stay in the field and the typing goes on
  // until the range is 00:00:10 to 00:00:20.
  TypeInto(kEndMinutesId, "00");
  TypeInto(kEndSecondsId, "20");
  EXPECT_EQ(window->ControlText(kEndMinutesId), "00");
  EXPECT_EQ(window->ControlText(kEndSecondsId), "20");
  EXPECT_EQ(StoredStart(row), 10);
  EXPECT_EQ(StoredEnd(row), 20);
  EXPECT_EQ(window->TitleList().GetItemText(row, 4), "00:00:20");
  EXPECT_DOUBLE_EQ(window->RangeSlider().Right(), 20.0);
  EXPECT_EQ(boxes->seen.size(), 3u);
  for (const SeenBox& box : boxes->seen) EXPECT_EQ(box.text, TitleRangeLogic::kStartAfterEndText);
}

// A range the title cannot give is refused with its warning: the fields
// keep what was typed, the row keeps its range, and the focus comes back to
// the field so that the user types on.
TEST_F(MirrendalRangeTest, ATypedRangeOutsideTheTitleIsRefusedWithItsWarning) {
  const int row = OpenAndPick(dvd_fixture::kSoundTitle);  // 3:10 long
  ASSERT_GE(row, 0);
  struct Step {
    int id;
    const char* digits;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* warning;
  };
  const Case cases[] = {
      {"start past the end of the title", {{kStartMinutesId, "04"}}, TitleRangeLogic::kStartPastLengthText},
      {"start at the title's length", {{kStartMinutesId, "03"}, {kStartSecondsId, "10"}},
       TitleRangeLogic::kStartPastLengthText},
      {"end past the end of the title", {{kEndMinutesId, "05"}}, TitleRangeLogic::kEndPastLengthText},
      {"start after the end", {{kEndMinutesId, "00"}, {kStartSecondsId, "30"}}, TitleRangeLogic::kStartAfterEndText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole title again, shown in the fields by a click on its row.
    ASSERT_TRUE(Logic().SetRowRange(row, TimecodeFromSeconds(1), TimecodeFromSeconds(dvd_fixture::kSoundSeconds)));
    ClickRow(row);
    boxes->seen.clear();
    // Every key but the last makes a range the title can give.
    for (std::size_t i = 0; i + 1 < c.steps.size(); ++i) TypeInto(c.steps[i].id, c.steps[i].digits);
    const std::string lastDigits = c.steps.back().digits;
    TypeInto(c.steps.back().id, lastDigits.substr(0, lastDigits.size() - 1));
    ASSERT_TRUE(boxes->seen.empty()) << boxes->seen[0].text;
    const int start = StoredStart(row), end = StoredEnd(row);
    Press(lastDigits.back());
    ASSERT_EQ(boxes->seen.size(), 1u) << "one warning";
    EXPECT_EQ(boxes->seen[0].caption, "warning");
    EXPECT_EQ(boxes->seen[0].text, c.warning);
    const Step& last = c.steps.back();
    EXPECT_EQ(window->ControlText(last.id), last.digits) << "the field keeps what was typed";
    EXPECT_EQ(StoredStart(row), start);
    EXPECT_EQ(StoredEnd(row), end);
    EXPECT_EQ(win::GetFocus(), window->Item(last.id)) << "the focus is back in the field";
  }
  // The title's own length is a valid end.
  ASSERT_TRUE(Logic().SetRowRange(row, TimecodeFromSeconds(1), TimecodeFromSeconds(dvd_fixture::kSoundSeconds)));
  ClickRow(row);
  boxes->seen.clear();
  TypeInto(kStartSecondsId, "05");
  TypeInto(kEndMinutesId, "03");
  TypeInto(kEndSecondsId, "10");
  EXPECT_TRUE(boxes->seen.empty());
  EXPECT_EQ(StoredStart(row), 5);
  EXPECT_EQ(StoredEnd(row), dvd_fixture::kSoundSeconds);
}

// The slider under the picture box shows the range: two raised handles
// and the span between them in the selection colour, moving as the typed
// range moves.
TEST_F(MirrendalRangeTest, TheSliderShowsItsHandlesAndSpanWhereTheRangePutsThem) {
  const int row = OpenAndPick(dvd_fixture::kSoundTitle);
  ASSERT_GE(row, 0);
  const auto handlesShown = [&](const win::Bitmap& picture) {
    const win::Point at = HandleLefts();
    for (const int x : {at.x, at.y}) {
      const win::Rect face{x + 2, kRangeSlider.top + 2, x + 14, kRangeSlider.bottom - 2};
      if (CountColour(picture, face, app::RangeSlider::kHandleFace) < 50) return false;
    }
    return true;
  };
  const win::Bitmap whole = win::CaptureWindow(window->Handle());
  EXPECT_TRUE(handlesShown(whole));
  const win::Point wide = HandleLefts();
  const int mid = kRangeSlider.top + kRangeSlider.Height() / 2;
  const win::Rect wideSpan{wide.x + 16, mid - 1, wide.y, mid + 1};
  EXPECT_EQ(CountColour(whole, wideSpan, app::RangeSlider::kSpanColor), wideSpan.Width() * wideSpan.Height())
      << "the span fills the groove between the handles";

  TypeInto(kEndMinutesId, "01");
  TypeInto(kStartSecondsId, "30");
  ASSERT_EQ(StoredStart(row), 30);
  ASSERT_EQ(StoredEnd(row), 70);
  Shoot("range-slider");
  const win::Bitmap narrow = win::CaptureWindow(window->Handle());
  EXPECT_TRUE(handlesShown(narrow));
  const win::Point moved = HandleLefts();
  EXPECT_GT(moved.x, wide.x);
  EXPECT_LT(moved.y, wide.y);
  EXPECT_EQ(CountColour(narrow, {moved.y + 20, mid - 1, kRangeSlider.right - 10, mid + 1}, app::RangeSlider::kSpanColor), 0)
      << "no span past the end handle";
  EXPECT_GT(CountColour(narrow, {moved.x + 16, mid - 1, moved.y, mid + 1}, app::RangeSlider::kSpanColor), 0);

  // A typed start of 0 on the slider's scale from 1: the row rips from the
  // title's beginning, and the handle stands at the slider's left end.
  // (From the minutes field, so the click into the seconds selects them.)
  TypeInto(kStartMinutesId, "00");
  TypeInto(kStartSecondsId, "00");
  EXPECT_EQ(StoredStart(row), 0);
  EXPECT_TRUE(boxes->seen.empty());
  EXPECT_DOUBLE_EQ(window->RangeSlider().Left(), window->RangeSlider().Min());
  EXPECT_TRUE(handlesShown(win::CaptureWindow(window->Handle())));
  EXPECT_EQ(HandleLefts().x, kRangeSlider.left);
}

TEST_F(MirrendalRangeTest, BeforeADiscTheSliderShowsItsHandlesAtTheStart) {
  OpenWindow();
  const win::Bitmap picture = win::CaptureWindow(window->Handle());
  for (const int x : {kRangeSlider.left, kRangeSlider.left + 16}) {
    const win::Rect face{x + 2, kRangeSlider.top + 2, x + 14, kRangeSlider.bottom - 2};
    EXPECT_GE(CountColour(picture, face, app::RangeSlider::kHandleFace), 50) << x;
  }
}

}  // namespace
