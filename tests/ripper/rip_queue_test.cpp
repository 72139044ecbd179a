// The rip queue on the fake disc: WM_TASK in its order, each title's
// start, range, writer and end, stops, refusals and the queue's end.
#include <gtest/gtest.h>

#include <filesystem>

#include "ripper/rip_output_files.h"
#include "ripper/rip_time.h"
#include "skin/screen_saver_guard.h"
#include "tests/ripper/rip_dialog_fixture.h"

namespace {

using Tasks = std::vector<std::pair<int, int>>;

// Adds only a row-choosing helper on top of RipDialogTest; the set-up is the fixture's.
class RipQueueTest : public RipDialogTest {
 protected:
  // Only the sound title (row 1), from 0:01 to 0:11.
  void ChooseSoundTitle() {
    // All other rows are unchecked, so the queue holds only row 1.
    list.CheckOnly({1});
    // The fourth field is a frame count. The end at frame 0 matters for the ripEnd check in the
    // first test.
    ASSERT_TRUE(logic->SetRowRange(1, {0, 0, 1, 0}, {0, 0, 11, 0}));
  }
};

// Traces one row through start, progress and end on the fake disc, checking the graph calls, the
// controls, the writer log and the final prompt.
TEST_F(RipQueueTest, ARowRipsThroughTheTaskMessagesInOrderAndReadsComplete) {
  OpenAndList();
  ChooseSoundTitle();
  ASSERT_TRUE(logic->SetRowAudio(1, 1));
  StartQueueAt(1);
  EXPECT_TRUE(logic->QueueRunning());
  ReachMainTitle();
  ASSERT_TRUE(PumpUntil([&] { return logic->Ripping(); }));

  // The title was started as the row says.
  const RIP_STATE& state = logic->State();
  // Row 1 is ripped as DVD title 2.
  EXPECT_EQ(state.rippedTitle.load(), 2);
  EXPECT_EQ(state.rippedDomain.load(), kDvdDomainTitle);
  EXPECT_EQ(state.ripStart.load(), 1);
  EXPECT_EQ(state.ripEnd.load(), 10) << "an end on frame 0 rips to the second before it";
  // The duration is ripEnd minus ripStart: 10 - 1 = 9 seconds.
  EXPECT_EQ(state.ripDuration.load(), 9);
  // SetRowAudio(1, 1) turns into selecting audio stream 1 on the graph.
  EXPECT_TRUE(source.state->Logged("SelectAudioStream(1,0)"));
  EXPECT_TRUE(source.state->Logged("SetSubpictureState(1,0)")) << "the listed subtitle is shown";
  EXPECT_TRUE(source.state->Logged("SelectSubpictureStream(0,0)"));
  EXPECT_EQ(controls.combos[rip_ids::kSubtitleCombo].first, (std::vector<std::string>{"Hide Subtitle", "English"}));
  EXPECT_EQ(controls.combos[rip_ids::kSubtitleCombo].second, 1);
  EXPECT_TRUE(source.state->Logged("PlayAtTime(0,0,1,0,4)"));
  EXPECT_EQ(controls.combos[rip_ids::kAudioCombo].first, (std::vector<std::string>{"English", "French"}));
  EXPECT_EQ(controls.combos[rip_ids::kAudioCombo].second, 1);
  ASSERT_FALSE(controls.ranges.empty());
  // The range shown is 190 long, not the rip's 9 seconds.
  EXPECT_EQ(controls.ranges.back().length, 190);
  EXPECT_EQ(logic->ModeFlags(), DECODER_CONTROL::kModeRipping);
  EXPECT_EQ(logic->Core()->Clock()->Mode(), CVirtualClock::kVirtual);
  EXPECT_TRUE(controls.Shown(rip_ids::kStopRipButton));
  EXPECT_FALSE(controls.Shown(rip_ids::kStartRipButton));
  const std::string output = out.File("MY DISC/Title02.mp4");
  EXPECT_EQ(logic->Profile().Settings().outputPath, output);
  ASSERT_FALSE(encoders.startArgs.empty());
  // The writer opens the temporary path. The final name is used only after the file is closed.
  EXPECT_EQ(encoders.startArgs.back(), RipTemporaryPath(output)) << "written beside its name until closed";
  EXPECT_EQ(encoders.Log().front(), "start 16:9 9") << "aspect of the title, duration of the rip";

  // Progress follows the disc's time.
  Deliver(0, 100);
  disc->Tick(4);
  ASSERT_TRUE(PumpUntil([&] { return !list.progress.empty(); }));
  EXPECT_EQ(list.progress.back().row, 1);
  EXPECT_EQ(list.progress.back().percent, 33);
  EXPECT_EQ(list.progress.back().text, "33.33 %  Remain: 00:00:06");
  EXPECT_EQ(controls.Text(rip_ids::kRangeText), "[Start: 00:00:01 End: 00:00:10]");
  EXPECT_EQ(controls.Text(rip_ids::kFinishedText), "[Finished  00:00:03]");
  EXPECT_EQ(controls.Text(rip_ids::kSaveAsText), "Save as: Title02.mp4,    Subdirectory: MY DISC/");
  EXPECT_EQ(controls.Text(rip_ids::kStateText), "[Converting]");

  // 10 is ripEnd, so this tick ends the title and, with one row, the whole queue.
  disc->Tick(10);
  ASSERT_TRUE(PumpUntil([&] { return !logic->QueueRunning(); }));
  // Compared exactly, so an added, missing or reordered queue step fails here.
  EXPECT_EQ(QueueTasks(), (Tasks{{0, 0}, {0, 1}, {3, 0}, {0, 2}, {1, 0}}));
  EXPECT_EQ(list.StatusText(1), "Complete");
  EXPECT_EQ(list.StatusText(0), "-");
  // Every one of the 100 delivered items reached the writer.
  EXPECT_EQ(encoders.Lines("video").size(), 100u);
  EXPECT_EQ(encoders.Log().back(), "stop") << "closed once, after the last item";
  EXPECT_EQ(encoders.Lines("stop").size(), 1u);
  ASSERT_EQ(logic->Results().size(), 1u);
  EXPECT_EQ(logic->Results()[0].outcome, RipOutcome::kComplete);
  EXPECT_EQ(prompts.boxes, std::vector<std::string>{"information: Finish 100% converting !"});
  EXPECT_FALSE(logic->Ripping());
  // When the queue ends, the clock is back in real time from the virtual mode it used while
  // ripping.
  EXPECT_EQ(logic->Core()->Clock()->Mode(), CVirtualClock::kRealTime);
  EXPECT_TRUE(controls.Shown(rip_ids::kStartRipButton));
}

// Both rows get a 1 to 6 s range, so each one rips 5 seconds.
TEST_F(RipQueueTest, TwoTitlesInOneQueueEachGetTheirOwnFile) {
  OpenAndList();
  list.CheckOnly({0, 1});
  ASSERT_TRUE(logic->SetRowRange(0, {0, 0, 1, 0}, {0, 0, 6, 0}));
  ASSERT_TRUE(logic->SetRowRange(1, {0, 0, 1, 0}, {0, 0, 6, 0}));
  StartQueueAt(0);
  ReachMainTitle();
  RipToEnd(5);
  // Between titles, the next row reads "Loading..." while the disc is opened again for it.
  const bool reopened = PumpUntil([&] { return list.StatusText(1) == "Loading..."; });
  for (auto& t : tasks) fprintf(stderr, "task %d %d\n", t.first, t.second);
  for (auto& t : list.statusLog) fprintf(stderr, "status %s\n", t.c_str());
  ASSERT_TRUE(reopened) << "the disc is reopened";
  EXPECT_EQ(list.StatusText(0), "Complete");
  ReachMainTitle();
  RipToEnd(5);
  ASSERT_TRUE(PumpUntil([&] { return !logic->QueueRunning(); }));
  // Differs from the one-row sequence by the extra steps for the second title.
  EXPECT_EQ(QueueTasks(), (Tasks{{0, 0}, {3, 0}, {0, 1}, {3, 0}, {0, 2}, {1, 0}}));
  EXPECT_EQ(list.StatusText(0), "Complete");
  EXPECT_EQ(list.StatusText(1), "Complete");
  ASSERT_EQ(logic->Results().size(), 2u);
  // File names follow the title numbers, in queue order.
  EXPECT_EQ(logic->Results()[0].outputPath, out.File("MY DISC/Title01.mp4"));
  EXPECT_EQ(logic->Results()[1].outputPath, out.File("MY DISC/Title02.mp4"));
  EXPECT_EQ(encoders.Lines("start").size(), 2u);
  EXPECT_EQ(encoders.Lines("stop").size(), 2u);
  EXPECT_EQ(FakeDelivery::Instance().registrations, 3) << "the disc was opened once per title";
}

// Stops half-way through a file, then checks that a later start rips the same row again from
// scratch.
TEST_F(RipQueueTest, StopMidRipClosesTheFileLeavesTheRowNotCompleteAndTheNextStartWorks) {
  OpenAndList();
  ChooseSoundTitle();
  StartQueueAt(1);
  ReachMainTitle();
  ASSERT_TRUE(PumpUntil([&] { return logic->Ripping(); }));
  Deliver(0, 50);
  // Waiting until 50 items are written makes the stop land mid-file.
  ASSERT_TRUE(PumpUntil([&] { return encoders.Lines("video").size() == 50; }));
  logic->OnStopRip();
  EXPECT_EQ(prompts.boxes.back(), "question: It is convering now, do you really want to stop ripping ?");
  EXPECT_FALSE(logic->Ripping());
  EXPECT_FALSE(logic->QueueRunning());
  EXPECT_EQ(encoders.Log().back(), "stop");
  EXPECT_EQ(list.StatusText(1), "Stopped");
  Pump();
  // The Pump lets anything that was posted arrive before the task list is compared.
  EXPECT_EQ(QueueTasks(), (Tasks{{0, 0}, {0, 1}})) << "a stop posts nothing";

  // Start again: the same row rips into a new file.
  logic->OnStartRip();
  ASSERT_TRUE(PumpUntil([&] { return list.StatusText(1) == "Loading..."; }));
  ReachMainTitle();
  RipToEnd(9);
  ASSERT_TRUE(PumpUntil([&] { return !logic->QueueRunning(); }));
  EXPECT_EQ(list.StatusText(1), "Complete");
  ASSERT_EQ(logic->Results().size(), 1u);
  EXPECT_EQ(logic->Results()[0].outcome, RipOutcome::kComplete);
  // Two stops: the partial file and the new one.
  EXPECT_EQ(encoders.Lines("stop").size(), 2u);
}

// A title whose data never arrives has to fail with a reason, and the queue must still close the
// file it started.
TEST_F(RipQueueTest, AStalledTitleFailsAndTheQueueEndsWithItsReason) {
  OpenAndList();
  ChooseSoundTitle();
  // The logic is rebuilt with firstWaitPasses = 3, so the first wait gives up after three passes.
  logic.reset();
  // No data ever comes: the first wait gives up after its passes.
  RipDialogServices services = Services();
  services.firstWaitPasses = 3;
  logic = std::make_unique<RipDialogLogic>(window.Handle(), RipDialogPorts{list, controls, prompts}, services,
                                           settings);
  window.Attach(logic.get());
  // AddTitleRow appends, so without this the new logic's rows would follow the old ones and row 1
  // would be the wrong title.
  list.rows.clear();
  ASSERT_TRUE(logic->LoadDvdSource("/discs/MY_MOVIE"));
  ReachMainTitle();
  ASSERT_TRUE(PumpUntil([&] { return logic->ListBuilt(); }));
  ChooseSoundTitle();
  StartQueueAt(1);
  ReachMainTitle();
  ASSERT_TRUE(PumpUntil([&] { return !logic->QueueRunning(); }));
  EXPECT_EQ(list.StatusText(1), "Failed");
  ASSERT_EQ(logic->Results().size(), 1u);
  EXPECT_EQ(logic->Results()[0].outcome, RipOutcome::kFailed);
  ASSERT_FALSE(prompts.boxes.empty());
  // rfind at position 0 checks only the prefix; the box may go on after the reason.
  EXPECT_EQ(prompts.boxes.back().rfind("warning: Ripping finished, but 1 of 1 titles failed:\nTitle02: No picture", 0),
            0u)
      << prompts.boxes.back();
  // No box may report success when a title failed.
  for (const std::string& box : prompts.boxes) EXPECT_EQ(box.find("Finish 100%"), std::string::npos) << box;
  EXPECT_EQ(encoders.Lines("stop").size(), 1u) << "the started file is still closed";
}

// A row whose title cannot be played is marked Failed, and the queue moves on to the next checked
// row.
TEST_F(RipQueueTest, ARefusedStartIsReportedAndTheQueueGoesOnToTheNextCheckedRow) {
  std::vector<FakeTitle> titles = FixtureLikeTitles();
  // Title 2's length is changed before listing; the next assertion checks that three rows are
  // listed.
  titles[2].length = {0, 5, 0, 0};
  OpenAndList(titles);
  ASSERT_EQ(list.RowCount(), 3);
  list.CheckOnly({1, 2});
  ASSERT_TRUE(logic->SetRowRange(2, {0, 0, 1, 0}, {0, 0, 6, 0}));
  // Title 2 cannot be played: its row is refused.
  source.state->answers["PlayChapterInTitle"] = E_FAIL;
  StartQueueAt(1);
  ReachMainTitle();
  ASSERT_TRUE(PumpUntil([&] { return list.StatusText(1) == "Failed"; }));
  // The failure is removed only after row 1 has failed, so row 2 can be played.
  source.state->answers.erase("PlayChapterInTitle");
  ASSERT_TRUE(PumpUntil([&] { return list.StatusText(2) == "Loading..."; })) << "the queue went on";
  ReachMainTitle();
  RipToEnd(5);
  ASSERT_TRUE(PumpUntil([&] { return !logic->QueueRunning(); }));
  EXPECT_EQ(list.StatusText(1), "Failed");
  EXPECT_EQ(list.StatusText(2), "Complete");
  ASSERT_EQ(logic->Results().size(), 2u);
  EXPECT_EQ(logic->Results()[0].reason, "Title 2 could not be reached on the disc.");
  EXPECT_EQ(logic->Results()[1].outcome, RipOutcome::kComplete);
  EXPECT_NE(prompts.boxes.back().find("1 of 2 titles failed"), std::string::npos) << prompts.boxes.back();
}

// A range whose start equals its end (5 s to 5 s) gives a zero duration. It must be refused before
// any writer starts, which is why the encoder log stays empty.
TEST_F(RipQueueTest, AnEmptyRangeIsRefusedWithoutDividingByZero) {
  OpenAndList();
  list.CheckOnly({1});
  ASSERT_TRUE(logic->SetRowRange(1, {0, 0, 5, 0}, {0, 0, 5, 0}));
  StartQueueAt(1);
  ReachMainTitle();
  ASSERT_TRUE(PumpUntil([&] { return !logic->QueueRunning(); }));
  EXPECT_EQ(list.StatusText(1), "Failed");
  ASSERT_EQ(logic->Results().size(), 1u);
  EXPECT_NE(logic->Results()[0].reason.find("empty"), std::string::npos) << logic->Results()[0].reason;
  EXPECT_TRUE(encoders.Log().empty());
}

// With shutDown set, power off must follow the last close, not the end of any earlier title.
TEST_F(RipQueueTest, PowerOffComesOnlyAfterTheLastTitleOfTheQueueWasClosed) {
  settings.shutDown = 1;
  // Two titles of 40 and 35 minutes. Row 0 keeps its own full range, and only row 1 is shortened
  // to 1 to 6 s.
  OpenAndList({{{0, 40, 0, 0}, 1, {}, {}}, {{0, 35, 0, 0}, 1, {}, {}}});
  list.CheckOnly({0, 1});
  ASSERT_TRUE(logic->SetRowRange(1, {0, 0, 1, 0}, {0, 0, 6, 0}));
  StartQueueAt(0);
  ReachMainTitle();
  ASSERT_TRUE(PumpUntil([&] { return logic->Ripping(); }));
  EXPECT_EQ(logic->State().ripDuration.load(), 2389 - 1) << "40:00 ends at 39:59, less 10 s";
  Deliver(0, 25);
  // Moving the clock straight to ripEnd finishes row 0 after only 25 items.
  disc->Tick(logic->State().ripEnd.load());
  ASSERT_TRUE(PumpUntil([&] { return list.StatusText(1) == "Loading..."; }));
  // Nothing is powered off while row 1 is still loading.
  EXPECT_TRUE(std::find(events.begin(), events.end(), "power off") == events.end()) << "not in the middle";
  ReachMainTitle();
  RipToEnd(5);
  ASSERT_TRUE(PumpUntil([&] { return !logic->QueueRunning(); }));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "power off");
  EXPECT_EQ(encoders.Log().back(), "stop") << "every file was closed before";
}

// The timeouts object is installed globally, so the test can see whether the display is kept
// awake.
TEST_F(RipQueueTest, OneScreenSaverGuardIsHeldFromQueueStartToItsEndOrStop) {
  auto timeouts = std::make_shared<skin::InhibitorTimeouts>();
  skin::SetDisplayTimeouts(timeouts);
  OpenAndList();
  ChooseSoundTitle();
  StartQueueAt(1);
  EXPECT_TRUE(logic->ScreenSaverHeld());
  EXPECT_TRUE(timeouts->Inhibiting());
  ReachMainTitle();
  RipToEnd(9);
  ASSERT_TRUE(PumpUntil([&] { return !logic->QueueRunning(); }));
  EXPECT_FALSE(logic->ScreenSaverHeld());
  EXPECT_FALSE(timeouts->Inhibiting());

  // A stop releases the guard just as a finished queue does.
  StartQueueAt(1);
  EXPECT_TRUE(timeouts->Inhibiting());
  logic->OnStopRip();
  EXPECT_FALSE(timeouts->Inhibiting());

  // Both the fixture's settings and the logic's own copy are changed, since the logic reads its
  // copy.
  settings.noScreenSaver = false;
  logic->Settings().noScreenSaver = false;
  StartQueueAt(1);
  EXPECT_FALSE(timeouts->Inhibiting());
  logic->OnStopRip();
  // Clears the global again so later tests do not see this object.
  skin::SetDisplayTimeouts(nullptr);
}

// Pressing start while a rip is paused must not begin a second queue.
TEST_F(RipQueueTest, ResumingAPausedRipWithTheStartButtonOnlyClearsThePause) {
  OpenAndList();
  ChooseSoundTitle();
  StartQueueAt(1);
  ReachMainTitle();
  ASSERT_TRUE(PumpUntil([&] { return logic->Ripping(); }));
  logic->SetRipPaused(true);
  // The count of handled tasks before pressing start; an unchanged count afterwards means no queue
  // step was posted.
  const std::size_t tasksBefore = tasks.size();
  logic->OnStartRip();
  EXPECT_FALSE(logic->Engine().Paused());
  EXPECT_TRUE(logic->Ripping());
  Pump();
  EXPECT_EQ(tasks.size(), tasksBefore) << "no new queue";
  // Finishes the rip so the test ends with the queue done.
  RipToEnd(9);
}

}  // namespace
