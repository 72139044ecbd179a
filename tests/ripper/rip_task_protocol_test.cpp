// The pieces of the task protocol on the fake disc: the rip range, the
// queue's skipping of unchecked rows, the profile reload and the answers
// of StartTitleConversion.
#include <gtest/gtest.h>

#include "ripper/rip_time.h"
#include "tests/ripper/rip_dialog_fixture.h"

namespace {

using Tasks = std::vector<std::pair<int, int>>;
using RipTaskProtocolTest = RipDialogTest;

// The title is 3:10, that is 190 s, so an open or overlong end gives ripEnd 189; the long case's
// 1:30:00 is 5400 s and gives ripEnd 5389.
TEST_F(RipTaskProtocolTest, TheRipRangeIsClampedToTheTitleAndEndsBeforeItsLastSecond) {
  struct Case {
    const char* name;
    DVD_HMSF_TIMECODE length, start, end;
    int ripStart, ripEnd;
    DVD_HMSF_TIMECODE storedStart, storedEnd;
  } cases[] = {
      {"a start past the title", {0, 3, 10, 0}, {0, 5, 0, 0}, {0, 1, 0, 0}, 1, 59, {0, 0, 1, 20}, {0, 1, 0, 0}},
      {"no end: to the title's end", {0, 3, 10, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}, 1, 189, {0, 0, 1, 0}, {0, 3, 10, 0}},
      {"an end past the title", {0, 3, 10, 0}, {0, 0, 1, 0}, {0, 10, 0, 0}, 1, 189, {0, 0, 1, 0}, {0, 3, 10, 0}},
      {"an end on a frame", {0, 3, 10, 0}, {0, 0, 1, 0}, {0, 0, 11, 5}, 1, 11, {0, 0, 1, 0}, {0, 0, 11, 5}},
      {"long rips end 10 s early", {2, 0, 0, 0}, {0, 0, 1, 0}, {1, 30, 0, 0}, 1, 5389, {0, 0, 1, 0}, {1, 30, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Row 0 is a 30-minute title and row 1 the case's own, played as title 2.
    OpenAndList({{{0, 30, 0, 0}, 1, {}, {}}, {c.length, 1, {}, {}}});
    logic->SelectRow(1);
    ASSERT_TRUE(logic->SetRowRange(1, c.start, c.end));
    logic->Core()->Play();
    disc->EnterTitle(2);
    Pump();
    logic->PrepareRipRange();
    EXPECT_EQ(logic->State().ripStart.load(), c.ripStart);
    EXPECT_EQ(logic->State().ripEnd.load(), c.ripEnd);
    EXPECT_EQ(logic->State().ripDuration.load(), c.ripEnd - c.ripStart);
    EXPECT_EQ(CompareTimecodes(logic->Row(1).output.start, c.storedStart), 0);
    EXPECT_EQ(CompareTimecodes(logic->Row(1).output.end, c.storedEnd), 0);
    const DVD_HMSF_TIMECODE& s = c.storedStart;
    // rfind from position 0 returning 0 means the last logged call starts with PlayAtTime and the
    // stored start's hours, minutes, seconds and frames.
    EXPECT_EQ(source.state->log.back().rfind("PlayAtTime(" + std::to_string(s.bHours) + "," + std::to_string(s.bMinutes) +
                                                 "," + std::to_string(s.bSeconds) + "," + std::to_string(s.bFrames),
                                             0),
              0u)
        << source.state->log.back();
    // The logic is dropped and the rows and log cleared, so the next case builds everything again
    // through OpenAndList.
    window.Attach(nullptr);
    logic.reset();
    list.rows.clear();
    source.state->log.clear();
  }
}

TEST_F(RipTaskProtocolTest, CompareTimecodesWeighsSecondsThenFrames) {
  // A minute outweighs 59 seconds and 24 frames, an hour outweighs 59:59, and frames decide only
  // when the seconds are equal.
  EXPECT_EQ(CompareTimecodes({0, 1, 0, 0}, {0, 0, 59, 24}), 1);
  EXPECT_EQ(CompareTimecodes({1, 0, 0, 0}, {0, 59, 59, 0}), 1);
  EXPECT_EQ(CompareTimecodes({0, 0, 5, 1}, {0, 0, 5, 2}), -1);
  EXPECT_EQ(CompareTimecodes({0, 0, 5, 2}, {0, 0, 5, 2}), 0);
}

TEST_F(RipTaskProtocolTest, UncheckedRowsAreSkippedWithoutReopeningTheDisc) {
  OpenAndList();
  list.CheckOnly({});
  // The delivery registration count is read before the start; an unchanged count afterwards shows
  // the disc was not reopened for any row.
  const int registrations = FakeDelivery::Instance().registrations;
  logic->OnStartRip();
  ASSERT_TRUE(PumpUntil([&] { return !logic->QueueRunning(); }));
  EXPECT_EQ(QueueTasks(), (Tasks{{0, 0}, {0, 1}, {0, 2}, {1, 0}}));
  EXPECT_EQ(FakeDelivery::Instance().registrations, registrations);
  EXPECT_EQ(list.StatusText(0), "-");
  EXPECT_TRUE(logic->Results().empty());
}

TEST_F(RipTaskProtocolTest, StartIsRefusedUntilTheDiscIsReady) {
  // The source is loaded but never listed, so the disc is not ready: start and stop leave their
  // buttons unchecked, ask nothing and queue no task.
  Make();
  ASSERT_TRUE(logic->LoadDvdSource("/discs/MY_MOVIE"));
  logic->OnStartRip();
  EXPECT_FALSE(logic->QueueRunning());
  EXPECT_FALSE(controls.checked[rip_ids::kStartRipButton]);
  logic->OnStopRip();
  EXPECT_FALSE(controls.checked[rip_ids::kStopRipButton]);
  EXPECT_TRUE(prompts.boxes.empty()) << "no question before the disc is ready";
  Pump();
  EXPECT_TRUE(QueueTasks().empty());
}

TEST_F(RipTaskProtocolTest, StartTitleConversionAnswersWhyItDidNotStart) {
  OpenAndList();
  logic->SelectRow(1);
  // The list left the disc stopped.
  EXPECT_EQ(logic->StartTitleConversion(2), RipDialogLogic::kCoreStopped);
  logic->Core()->Play();
  disc->EnterMenu();
  Pump();
  EXPECT_EQ(logic->StartTitleConversion(2), RipDialogLogic::kNotInTitle);
  // The fast start runs: the user is told.
  disc->EnterTitle(1);
  Pump();
  logic->SetClockMode(DECODER_CONTROL::kModeFastStart);
  EXPECT_EQ(logic->StartTitleConversion(2), RipDialogLogic::kFastStartRunning);
  EXPECT_EQ(prompts.boxes.back(),
            "warning: It is fast forwarding to main movie , so you could not start conversion now!");
  logic->SetClockMode(DECODER_CONTROL::kModePlay);
  EXPECT_EQ(logic->StartTitleConversion(2), RipDialogLogic::kStarted);
  EXPECT_EQ(logic->StartTitleConversion(2), RipDialogLogic::kAlreadyRipping);
  logic->StopEncoding();
  EXPECT_FALSE(logic->Ripping());
}

TEST_F(RipTaskProtocolTest, AProfileReloadRenamesThePickerAndStoresTheChoice) {
  // 58 characters fit the picker's caption as they are; the 59-character name is cut to its first
  // 55 and given "...", while the tooltip keeps it whole.
  const std::string name58(58, 'n');
  const std::string name59 = std::string(55, 'm') + "xxxx";
  UseProfileFiles("<xml><datalist><ipod><profile name=\"" + name58 +
                      "\" datalist=\"s\" format=\"mp4\"/><profile name=\"" + name59 +
                      "\" datalist=\"s\" format=\"mp4\"/></ipod></datalist></xml>",
                  "<xml><datalist><s><vcodec default=\"0\">H.264</vcodec></s></datalist></xml>");
  settings.profile = 0;
  Make();
  controls.panelVisible = true;
  struct Case {
    int profile;
    std::string caption, tooltip;
  } cases[] = {{0, name58, name58}, {1, std::string(55, 'm') + "...", name59}};
  for (const Case& c : cases) {
    // The stored CurrentProfile is what the reload reads, and argument 1 asks it to rename the
    // picker too.
    ASSERT_EQ(win::WriteRegistryString(kRipperSettingsKey, std::to_string(c.profile), "CurrentProfile"), 1);
    logic->OnTaskMessage(RipDialogLogic::kTaskReloadProfile, 1);
    EXPECT_EQ(controls.pickerCaption, c.caption);
    EXPECT_EQ(controls.pickerTooltip, c.tooltip);
    EXPECT_EQ(logic->Profile().ProfileIndex(), c.profile);
  }
  EXPECT_EQ(controls.comboRefreshes, 2);
  // Each reload with argument 1 refreshed the combos once and sent the panel (1, 0), the same pair
  // that rebuilds the panel's tree.
  EXPECT_EQ(controls.panelMessages, (std::vector<std::pair<int, int>>{{1, 0}, {1, 0}}));
  EXPECT_EQ(Stored("CurrentFormat"), "0");
  EXPECT_EQ(Stored("CurrentProfile"), "1");
  // Without renaming.
  controls.pickerCaption.clear();
  // Argument 0 reloads without renaming, so the cleared caption stays empty.
  logic->OnTaskMessage(RipDialogLogic::kTaskReloadProfile, 0);
  EXPECT_EQ(controls.pickerCaption, "");
  logic->OnTaskMessage(RipDialogLogic::kTaskUncheckPicker, 0);
  EXPECT_FALSE(controls.checked[rip_ids::kPickerButton]);
  logic->OnTaskMessage(RipDialogLogic::kTaskDiscReady, 1);
  EXPECT_EQ(logic->State().discReady.load(), 1);
}

}  // namespace

namespace {

TEST_F(RipTaskProtocolTest, PlayingARowPlaysItsTitleOrReopensTheDiscFirst) {
  OpenAndList();
  logic->SelectRow(1);
  logic->Core()->Play();
  disc->EnterTitle(1);
  Pump();
  // Played while the disc is already in a title, the row plays at once and the title playing at
  // that moment is recorded.
  logic->PlayTitleRow(2);
  EXPECT_TRUE(source.state->Logged("PlayChapterInTitle(2,1,4)"));
  EXPECT_EQ(list.StatusText(1), "Play");
  EXPECT_EQ(logic->State().rippedTitle.load(), 1) << "the title that played when asked";

  // From a menu the disc is reopened; the fast start then plays the row.
  disc->EnterMenu();
  Pump();
  logic->PlayTitleRow(2);
  // From a menu the play is deferred: the pending action is stored and the row shows Loading...
  // until the fast start reaches the main title.
  EXPECT_EQ(logic->State().pendingReloadAction.load(), kReloadPlayRow);
  EXPECT_EQ(list.StatusText(1), "Loading...");
  source.state->log.clear();
  ReachMainTitle();
  ASSERT_TRUE(PumpUntil([&] { return list.StatusText(1) == "Play"; }));
  EXPECT_TRUE(source.state->Logged("PlayChapterInTitle(2,1,4)"));
  EXPECT_FALSE(logic->Ripping());
}

TEST_F(RipTaskProtocolTest, ADvdErrorDuringARipFailsTheTitle) {
  OpenAndList();
  list.CheckOnly({1});
  ASSERT_TRUE(logic->SetRowRange(1, {0, 0, 1, 0}, {0, 0, 30, 0}));
  StartQueueAt(1);
  ReachMainTitle();
  ASSERT_TRUE(PumpUntil([&] { return logic->Ripping(); }));
  Deliver(0, 10);
  // The error comes after ten items were delivered, so the title is under way when it fails and
  // the encoder is stopped.
  source.state->Post(EC_DVD_ERROR, 1);
  ASSERT_TRUE(PumpUntil([&] { return !logic->QueueRunning(); }));
  EXPECT_EQ(list.StatusText(1), "Failed");
  ASSERT_EQ(logic->Results().size(), 1u);
  EXPECT_EQ(logic->Results()[0].reason, "The DVD reported an error and playback stopped.");
  EXPECT_EQ(encoders.Log().back(), "stop");
}

TEST_F(RipTaskProtocolTest, NoProgressIsShownOnceNothingRemains) {
  OpenAndList();
  list.CheckOnly({1});
  ASSERT_TRUE(logic->SetRowRange(1, {0, 0, 1, 0}, {0, 0, 30, 0}));
  StartQueueAt(1);
  ReachMainTitle();
  ASSERT_TRUE(PumpUntil([&] { return logic->Ripping(); }));
  Deliver(0, 10);
  // Past the end: no progress text, no WM_TASK 2; the title ends.
  disc->Tick(40);
  ASSERT_TRUE(PumpUntil([&] { return !logic->QueueRunning(); }));
  for (const auto& task : tasks) EXPECT_NE(task.first, RipDialogLogic::kTaskProgress);
  EXPECT_TRUE(list.progress.empty());
  EXPECT_EQ(list.StatusText(1), "Complete");
}

TEST_F(RipTaskProtocolTest, ALateProgressMessageDoesNotBringTheBarBackOnAFinishedRow) {
  OpenAndList();
  list.CheckOnly({1});
  ASSERT_TRUE(logic->SetRowRange(1, {0, 0, 1, 0}, {0, 0, 30, 0}));
  StartQueueAt(1);
  ReachMainTitle();
  ASSERT_TRUE(PumpUntil([&] { return logic->Ripping(); }));
  // While the feeder runs, a progress message fills the row's cell.
  logic->OnTaskMessage(RipDialogLogic::kTaskProgress, 40);
  ASSERT_EQ(list.progress.size(), 1u);
  EXPECT_EQ(list.progress.back().row, 1);
  EXPECT_EQ(list.progress.back().percent, 40);

  Deliver(0, 10);
  disc->Tick(40);
  ASSERT_TRUE(PumpUntil([&] { return !logic->QueueRunning(); }));
  ASSERT_EQ(list.StatusText(1), "Complete");
  // One posted before the title ended, handled after it: the row stays Complete.
  const std::size_t shown = list.progress.size();
  // A progress message handled after the title ended is ignored: no bar is added and the status
  // stays Complete.
  logic->OnTaskMessage(RipDialogLogic::kTaskProgress, 99);
  EXPECT_EQ(list.progress.size(), shown);
  EXPECT_EQ(list.StatusText(1), "Complete");
}

}  // namespace
