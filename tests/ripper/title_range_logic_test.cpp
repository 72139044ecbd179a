// The rip range beside the title list: typed times, the slider, the
// guards around the program's own writes, the stream combos and the
// list's clicks.
#include <gtest/gtest.h>

#include "tests/ripper/title_range_fixture.h"

namespace {

// Row 1's title lasts 190 s (3:10): a start at or after the end, a start equal to the length or an
// end beyond it each warn and leave the record at 1..190, while an end exactly at the length is
// accepted.
TEST_F(TitleRangeTest, TypedRangesAreCheckedAgainstTheRowsTitle) {
  Listed();
  const struct {
    const char* start[3];
    const char* end[3];
    const char* warning;  // nullptr: accepted
    int storedStart, storedEnd;
  } cases[] = {
      {{"00", "00", "05"}, {"00", "00", "03"}, TitleRangeLogic::kStartAfterEndText, 1, 190},
      {{"00", "00", "07"}, {"00", "00", "07"}, TitleRangeLogic::kStartAfterEndText, 1, 190},
      {{"00", "03", "10"}, {"00", "03", "10"}, TitleRangeLogic::kStartPastLengthText, 1, 190},  // start = length
      {{"00", "00", "10"}, {"00", "03", "11"}, TitleRangeLogic::kEndPastLengthText, 1, 190},
      {{"00", "00", "03"}, {"00", "00", "05"}, nullptr, 3, 5},
      {{"00", "01", "00"}, {"00", "03", "10"}, nullptr, 60, 190},  // end = length
      {{"0", "0", "9"}, {"0", "1", "75"}, nullptr, 9, 135},        // one digit; 75 s count as such
  };
  for (const auto& c : cases) {
    // Each case starts from the row's full range, with fields read as hours, minutes, seconds and
    // a frame byte, so {0, 3, 10, 0} is 190 s; the slider is reset to -1 so that a rejected case
    // shows it untouched.
    ASSERT_TRUE(logic->SetRowRange(1, {0, 0, 1, 0}, {0, 3, 10, 0}));
    ranges->SelectTitleRow(1);
    range.left = range.right = -1;
    prompts.boxes.clear();
    Type(c.start[0], c.start[1], c.start[2], c.end[0], c.end[1], c.end[2]);
    // The label carries only the start seconds and the end's minutes and seconds, which is enough
    // to tell the seven cases apart.
    const std::string typed = std::string(c.start[2]) + "-" + c.end[1] + ":" + c.end[2];
    if (c.warning) {
      ASSERT_EQ(prompts.boxes.size(), 1u) << typed;
      EXPECT_EQ(prompts.boxes[0], std::string("warning: ") + c.warning);
      EXPECT_EQ(range.left, -1) << "the slider stays: " << typed;
    } else {
      EXPECT_TRUE(prompts.boxes.empty()) << typed;
      EXPECT_EQ(range.left, c.storedStart) << typed;
      EXPECT_EQ(range.right, c.storedEnd) << typed;
      EXPECT_EQ(list.rows[1].text.startSeconds, c.storedStart) << "column 3: " << typed;
      EXPECT_EQ(list.rows[1].text.endSeconds, c.storedEnd) << "column 4: " << typed;
    }
    // Either way, the record holds the accepted range or, after a warning, the 1..190 set at the
    // top of the loop.
    EXPECT_EQ(StoredStart(1), c.storedStart) << typed;
    EXPECT_EQ(StoredEnd(1), c.storedEnd) << typed;
  }
  // Row 0 keeps the 1 s start it had from listing.
  EXPECT_EQ(StoredStart(0), 1) << "the other row is untouched";
}

TEST_F(TitleRangeTest, AnEmptyEditWaitsSilentlyAndNothingHappensWithoutADisc) {
  Listed();
  ranges->SelectTitleRow(1);
  // The empty minute edit leaves the range incomplete, so it is neither checked nor stored.
  Type("00", "00", "03", "00", "", "05");
  // Complete and reversed (9 s after 3 s): the one warning of this test.
  Type("00", "00", "09", "00", "00", "03");
  // A non-numeric edit counts like an empty one: no warning.
  Type("00", "00", "3", "00", "x", "05");
  ASSERT_EQ(prompts.boxes.size(), 1u) << "only the complete, reversed range warns";
  EXPECT_EQ(StoredStart(1), 1);
  // With the disc cleared, even a reversed range no longer warns.
  ranges->OnClear();
  prompts.boxes.clear();
  Type("00", "00", "09", "00", "00", "03");
  EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(TitleRangeTest, TheSliderStoresWholeSecondsAndThumbsThatMeetLeaveOneSecond) {
  Listed();
  ranges->SelectTitleRow(1);
  const struct {
    double left, right;
    int start, end;
  } cases[] = {{30.2, 95.8, 30, 95}, {20.0, 20.0, 20, 21}, {20.7, 20.9, 20, 21}, {1, 190, 1, 190}};
  for (const auto& c : cases) {
    range.left = c.left;
    range.right = c.right;
    EXPECT_EQ(ranges->OnRangeChanged(), 0);
    EXPECT_EQ(StoredStart(1), c.start) << c.left;
    EXPECT_EQ(StoredEnd(1), c.end) << c.left;
    EXPECT_EQ(list.rows[1].text.startSeconds, c.start);
    EXPECT_EQ(list.rows[1].text.endSeconds, c.end);
    EXPECT_EQ(range.right, c.right) << "the slider is left as the user put it";
  }
  // 3725 s is 1 h 2 min 5 s, which the edits show as 01:02:05.
  range.left = 62;
  range.right = 3725;
  ranges->OnRangeChanged();
  EXPECT_EQ(range.EditsText(), "00:01:02-01:02:05");
  EXPECT_EQ(logic->Row(1).output.end.bFrames, 0) << "the frame byte is kept";
}

// A window whose controls report the program's own writes back at once.
class EchoingRange : public FakeRipRange {
 public:
  // Once set, each write to the slider or to an edit calls straight back into the handlers, so any
  // write the logic makes re-enters it while it is still running.
  TitleRangeLogic* ranges = nullptr;
  void SetSliderSelection(double l, double r) override {
    FakeRipRange::SetSliderSelection(l, r);
    if (ranges) ranges->OnRangeChanged();
  }
  void SetEditText(int id, const std::string& text) override {
    FakeRipRange::SetEditText(id, text);
    if (ranges) ranges->OnTimeEditChange();
  }
};

TEST_F(TitleRangeTest, TheProgramsOwnWritesDoNotComeBackAsUserChanges) {
  OpenAndList();
  EchoingRange echo;
  ranges = std::make_unique<TitleRangeLogic>(*logic, list, controls, echo, prompts);
  echo.ranges = ranges.get();
  ranges->SelectTitleRow(1);
  // The start of a rip shows its range for the row; the record is not the slider's to change.
  ranges->ShowTitleRange(1, 1, 190, 40, 20);
  EXPECT_TRUE(prompts.boxes.empty()) << "half-written edits are not read";
  EXPECT_EQ(StoredStart(1), 1);
  EXPECT_EQ(StoredEnd(1), 190);
  EXPECT_EQ(echo.EditsText(), "00:00:40-00:00:20");
  EXPECT_EQ(list.rows[1].text.startSeconds, 40);
  EXPECT_FALSE(ranges->EditWriting());
  EXPECT_FALSE(ranges->RangeSetting());
  // A drag writes the edits under the guard too: one store, no warning.
  echo.left = 5;
  echo.right = 9;
  // The drag's edit writes echo into OnTimeEditChange while the guard is up, so the range is
  // stored from the slider alone.
  ranges->OnRangeChanged();
  EXPECT_TRUE(prompts.boxes.empty());
  EXPECT_EQ(StoredStart(1), 5);
  EXPECT_EQ(StoredEnd(1), 9);
}

TEST_F(TitleRangeTest, ARowsRangeComesFromItsRecord) {
  Listed();
  // 1800 s is row 0's 30:00 title.
  EXPECT_EQ(controls.ranges.back().length, 1800) << "the list shows row 0's range when built";
  // 0:02 to 1:04 is 2 s to 64 s.
  ASSERT_TRUE(logic->SetRowRange(1, {0, 0, 2, 0}, {0, 1, 4, 0}));
  ranges->ShowTitleRange(1);
  EXPECT_EQ(range.minimum, 1);
  EXPECT_EQ(range.maximum, 190);
  EXPECT_EQ(range.left, 2);
  EXPECT_EQ(range.right, 64);
  EXPECT_EQ(range.EditsText(), "00:00:02-00:01:04");
  EXPECT_EQ(list.rows[1].text.startSeconds, 2);
  // A title's start shows the range it rips for the current row.
  ranges->SelectTitleRow(1);
  // 70 s appears in the edits as 00:01:10.
  ranges->ShowCurrentRowRange(190, 7, 70);
  EXPECT_EQ(range.minimum, 1);
  EXPECT_EQ(range.left, 7);
  EXPECT_EQ(range.EditsText(), "00:00:07-00:01:10");
  EXPECT_EQ(list.rows[1].text.endSeconds, 70);
  const int writes = range.sliderWrites;
  // With two rows, indexes 2 and -1 are out of range and write nothing to the slider.
  ranges->ShowTitleRange(2);  // no such row
  ranges->ShowTitleRange(-1);
  EXPECT_EQ(range.sliderWrites, writes);
}

TEST_F(TitleRangeTest, StreamChoicesGoToTheRowAndTheDisc) {
  Listed();
  ranges->SelectTitleRow(1);
  EXPECT_EQ(controls.combos[rip_ids::kAudioCombo].first, (std::vector<std::string>{"English", "French"}));
  // Subtitle entry 0 is the hide choice, so the one subtitle stream sits at entry 1.
  EXPECT_EQ(controls.combos[rip_ids::kSubtitleCombo].first, (std::vector<std::string>{"Hide Subtitle", "English"}));
  source.state->log.clear();
  ranges->OnAudioChoice(1);
  EXPECT_EQ(logic->Row(1).streams.audioIndex, 1);
  // The audio entry index goes to the stream call as it is.
  EXPECT_TRUE(source.state->Logged("SelectAudioStream(1,0)"));

  source.state->log.clear();
  ranges->OnSubtitleChoice(1);
  EXPECT_EQ(logic->Row(1).streams.subtitleIndex, 1);
  EXPECT_TRUE(source.state->Logged("SetSubpictureState(1,0)"));
  EXPECT_TRUE(source.state->Logged("SelectSubpictureStream(0,0)")) << "entry n is stream n - 1";

  source.state->log.clear();
  // Entry 0 turns the subpicture off and selects no stream.
  ranges->OnSubtitleChoice(0);
  EXPECT_EQ(logic->Row(1).streams.subtitleIndex, 0);
  EXPECT_TRUE(source.state->Logged("SetSubpictureState(0,0)")) << "entry 0 hides the subpicture";
  EXPECT_FALSE(source.state->Logged("SelectSubpictureStream(0,0)"));
  EXPECT_EQ(logic->Row(0).streams.subtitleIndex, 0) << "row 0 is untouched";
}

TEST_F(TitleRangeTest, ListClicksMakeTheRowCurrentAndShowItsRange) {
  Listed();
  app::ListViewNotify click;
  click.item = 1;
  click.subItem = 2;
  // A click on any column of item 1 makes row 1 current, marks it, and shows its 190 s range and
  // its two sound tracks.
  ranges->OnListNotify(app::NM_CLICK, click);
  EXPECT_EQ(logic->State().currentRow.load(), 1);
  EXPECT_EQ(list.mark, 1);
  EXPECT_EQ(range.maximum, 190);
  EXPECT_EQ(controls.combos[rip_ids::kAudioCombo].first.size(), 2u);

  // The selection moved by keys: selected and focused, whatever the check box says.
  app::ListViewNotify changed;
  changed.item = 0;
  changed.newState = app::LVIS_SELECTED;
  ranges->OnListNotify(app::LVN_ITEMCHANGED, changed);
  EXPECT_EQ(logic->State().currentRow.load(), 1) << "selected alone is not the move";
  // Selected together with focused moves the row; another state bit set alongside changes nothing.
  changed.newState = app::LVIS_SELECTED | app::LVIS_FOCUSED | 0x2000;
  ranges->OnListNotify(app::LVN_ITEMCHANGED, changed);
  EXPECT_EQ(logic->State().currentRow.load(), 0);
  EXPECT_EQ(range.maximum, 1800);

  // No item, or a disc not ready: nothing.
  click.item = -1;
  ranges->OnListNotify(app::NM_CLICK, click);
  ranges->OnListNotify(app::NM_DBLCLK, click);
  EXPECT_EQ(logic->State().currentRow.load(), 0);
  // With the disc not ready, even a click on a real item is ignored.
  logic->State().discReady = 0;
  click.item = 1;
  ranges->OnListNotify(app::NM_CLICK, click);
  EXPECT_EQ(logic->State().currentRow.load(), 0);
  logic->State().discReady = 1;

  ranges->OnListNotify(app::LVN_COLUMNCLICK, click);
  EXPECT_EQ(range.windowTitle, " *");
}

TEST_F(TitleRangeTest, ADoubleClickReopensTheDiscToPlayTheRowUnlessTheQueueRuns) {
  Listed();
  const int registrations = FakeDelivery::Instance().registrations;
  // The double click makes row 1 current, sets the pending reload to play it and shows
  // "Loading..." in its status until the disc has been opened again.
  ranges->OnListDoubleClick(1, 0);
  EXPECT_EQ(logic->State().currentRow.load(), 1);
  EXPECT_EQ(logic->State().pendingReloadAction.load(), kReloadPlayRow);
  EXPECT_EQ(list.StatusText(1), "Loading...");
  EXPECT_EQ(FakeDelivery::Instance().registrations, registrations + 1) << "the disc was opened again";
  ReachMainTitle();
  // Once the main title is reached, the pending action runs and the row's status turns to "Play".
  ASSERT_TRUE(PumpUntil([&] { return list.StatusText(1) == "Play"; }));
  EXPECT_EQ(logic->RowCount(), 2) << "a play keeps the list";
}

}  // namespace
