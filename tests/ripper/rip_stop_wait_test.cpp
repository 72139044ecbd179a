// The user's stop on the fake disc: the title's end is awaited with the
// thread's messages handled (the window keeps painting), and the title is
// closed once its feeder let go.
#include <gtest/gtest.h>

#include "tests/ripper/rip_dialog_fixture.h"

namespace {

// A WM_TASK code the logic does not know: the test's own note, handled by
// the task window like every other.
constexpr int kTestNote = 99;

class RipStopWaitTest : public RipDialogTest {
 protected:
  // The sound title ripped from 0:01 to 0:11, its feeder held inside the
  // encoder's first picture.
  void RipIntoAHeldEncoder() {
    OpenAndList();
    list.CheckOnly({1});
    ASSERT_TRUE(logic->SetRowRange(1, {0, 0, 1, 0}, {0, 0, 11, 0}));
    StartQueueAt(1);
    ReachMainTitle();
    ASSERT_TRUE(PumpUntil([&] { return logic->Ripping(); }));
    encoders.Hold();
    Deliver(0, 2);
    ASSERT_TRUE(PumpUntil([&] { return encoders.Holding(); })) << "the feeder did not reach the encoder";
  }
};

TEST_F(RipStopWaitTest, TheStopHandlesMessagesWhileItWaitsForTheTitlesEnd) {
  RipIntoAHeldEncoder();
  // The note comes while the stop waits: it finds the rip still on and
  // lets the encoder go, which is what ends the wait.
  bool noteDuringTheWait = false;
  int notes = 0;
  window.watch = [&](int code, int argument) {
    tasks.emplace_back(code, argument);
    if (code != kTestNote) return;
    ++notes;
    noteDuringTheWait = logic->Ripping() && encoders.Holding();
    encoders.Release();
  };
  win::PostMessage(window.Handle(), RipDialogLogic::TaskMessage(), kTestNote, 0);
  logic->StopQueueAndTitle();

  EXPECT_EQ(notes, 1);
  EXPECT_TRUE(noteDuringTheWait);
  // The title ended as stopped and its file was closed once.
  EXPECT_FALSE(logic->Ripping());
  EXPECT_FALSE(logic->QueueRunning());
  ASSERT_EQ(logic->Results().size(), 1u);
  EXPECT_EQ(logic->Results()[0].outcome, RipOutcome::kStopped);
  EXPECT_EQ(encoders.Lines("stop").size(), 1u);
  EXPECT_EQ(logic->ModeFlags(), DECODER_CONTROL::kModePlay);
  EXPECT_TRUE(controls.Shown(rip_ids::kStartRipButton));
  EXPECT_NE(controls.Text(rip_ids::kStateText), "[Converting]");
  // A stop does not go on to the next row.
  Pump();
  EXPECT_EQ(QueueTasks().back(), (std::pair<int, int>{kTestNote, 0}));
}

TEST_F(RipStopWaitTest, StartIsRefusedWhileAStopWaits) {
  RipIntoAHeldEncoder();
  bool queueAfterStart = true;
  window.watch = [&](int code, int argument) {
    tasks.emplace_back(code, argument);
    if (code != kTestNote) return;
    // The user presses Start again while the title is still ending.
    logic->OnStartRip();
    queueAfterStart = logic->QueueRunning();
    encoders.Release();
  };
  win::PostMessage(window.Handle(), RipDialogLogic::TaskMessage(), kTestNote, 0);
  logic->StopQueueAndTitle();
  EXPECT_FALSE(queueAfterStart);
  EXPECT_FALSE(controls.checked[rip_ids::kStartRipButton]);
  EXPECT_FALSE(logic->Ripping());
  EXPECT_FALSE(logic->QueueRunning());
}

TEST_F(RipStopWaitTest, WithoutARunningTitleTheStopOnlyEndsTheQueue) {
  OpenAndList();
  list.CheckOnly({1});
  StartQueueAt(1);  // the disc is being reopened: no title runs yet
  ASSERT_FALSE(logic->Ripping());
  logic->StopQueueAndTitle();
  EXPECT_FALSE(logic->QueueRunning());
  ReachMainTitle();
  ASSERT_TRUE(PumpUntil([&] { return list.StatusText(1) == "-"; })) << "the stopped queue's row is released";
  EXPECT_FALSE(logic->Ripping());
}

}  // namespace
