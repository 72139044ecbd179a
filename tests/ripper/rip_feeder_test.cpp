// The title's feeder: the merge into each writer, and every way a title
// ends (complete, failed, stopped) with the messages it leaves.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/ripper/rip_engine_fixture.h"

namespace {

using Lines = std::vector<std::string>;
using PostList = std::vector<std::pair<int, int>>;

class RipFeederTest : public RipEngineTest {
 protected:
  // Fills the rings as the delivery would, before the feeder starts, so
  // the merge order does not depend on thread timing.
  void Deliver(std::initializer_list<std::pair<char, std::int64_t>> items) {
    // The ternary sends 'v' to Frame and every other kind to Sound, and each call must report 1. A
    // failed ASSERT here returns only from this helper, so the test itself carries on.
    for (const auto& [kind, time] : items) ASSERT_EQ(kind == 'v' ? Frame(time) : Sound(time), 1);
  }
  // The rip reaches its end: the feeder ends once the rings are drained.
  void ReachEnd() { state.ripPosition = state.ripEnd.load(); }

  // The byte count ends every expected picture line in the writer log, which reads "video 352x288
  // @<time>" followed by this suffix.
  const std::string kPicture = " " + std::to_string(kPictureBytes);
  // Every expected sound line ends with this fixed suffix.
  const std::string kBlock = " 4608";
};

// Times are in units where 10'000'000 is one second. The gate is the later head, 10'000'000. The
// block at 9'600'000 falls before it and is dropped. Every later item is logged relative to the
// gate, so 10'240'000 is logged as @240000.
TEST_F(RipFeederTest, ItemsAreMergedByTimeFromTheLaterHeadOnAndTheTitleCompletes) {
  // Sound starts first; the picture's head (1.0 s) is the later and the gate.
  Deliver({{'a', 9'600'000}, {'a', 10'000'000}, {'v', 10'000'000}, {'a', 10'240'000}, {'v', 10'400'000},
           {'a', 10'400'000}, {'v', 10'800'000}});
  // The end is set before the feeder starts, so it stops as soon as both rings are empty.
  ReachEnd();
  RunToEnd(Job());
  EXPECT_EQ(engine.Outcome(), RipOutcome::kComplete) << engine.FailureText();
  // The gate is the larger of the two first times: max(10'000'000 for the picture, 9'600'000 for
  // the sound).
  EXPECT_EQ(engine.StartGate(), 10'000'000);
  EXPECT_EQ(encoders.Log(), (Lines{"video 352x288 @0" + kPicture, "audio 2/48000 @0" + kBlock,
                                   "audio 2/48000 @240000" + kBlock, "video 352x288 @400000" + kPicture,
                                   "audio 2/48000 @400000" + kBlock, "video 352x288 @800000" + kPicture}))
      << "the early block is not written; on equal times the picture goes first";
  // A title that completes leaves this same pair list as the failed titles below. A stop leaves
  // none.
  EXPECT_EQ(Posts(), (PostList{{3, 0}, {0, 4}}));
  EXPECT_EQ(state.lastFinishedRow.load(), 3);
  // Each ring keeps the first time it saw, even after draining. The sound ring still shows the
  // dropped 9'600'000 block.
  EXPECT_EQ(engine.VideoRing().firstTime.load(), 10'000'000);
  EXPECT_EQ(engine.AudioRing().firstTime.load(), 9'600'000);
  // The writer is closed on the UI thread, not by the feeder.
  engine.StopFeeder();
  auto writer = engine.TakeWriter();
  ASSERT_TRUE(writer);
  std::string error;
  EXPECT_TRUE(writer->Close(error));
  // Closing logs "stop" as the writer's last line.
  EXPECT_EQ(encoders.Log().back(), "stop");
  EXPECT_FALSE(engine.TakeWriter()) << "closed once";
}

// Both first items are at 4'000'000, so that time becomes @0. In the log, the open call is
// numbered 0, pictures 1 and blocks 2.
TEST_F(RipFeederTest, TheRecordWritersOpenFromBothFirstItemsAndGetEveryItem) {
  Deliver({{'v', 4'000'000}, {'a', 4'000'000}, {'v', 4'400'000}});
  ReachEnd();
  RunToEnd(Job(RipWriterKind::kQuendle));
  EXPECT_EQ(engine.Outcome(), RipOutcome::kComplete) << engine.FailureText();
  EXPECT_EQ(encoders.Log(), (Lines{"quendle 0", "quendle 1 @0" + kPicture, "quendle 2 @0" + kBlock,
                                   "quendle 1 @400000" + kPicture}));
  // The source fields come from the delivered items. Output fields the job leaves unset take the
  // values asserted here.
  const QUENDLE_CmdPara_t& q = encoders.quendleOpen;
  EXPECT_EQ(q.sourceWidth, kWidth);
  EXPECT_EQ(q.sourceHeight, kHeight);
  EXPECT_EQ(q.sourceFrameRate, 25.0);
  EXPECT_EQ(q.sourceChannels, 2);
  EXPECT_EQ(q.sourceSampleRate, 48000);
  EXPECT_EQ(q.bitsPerSample, 16);
  EXPECT_EQ(q.outputWidth, 320);
  EXPECT_EQ(q.outputFrameRate, 23.976) << "none set: 23.976";
  EXPECT_EQ(q.outputChannels, 2);
  EXPECT_EQ(q.outputSampleRate, 44100);
  // The path is built from the job's output folder, the MOVIE subdirectory and the Title02 name.
  EXPECT_EQ(encoders.quendlePath, "/out/MOVIE/Title02.mp4");

  // The feeder is stopped before the rings are reset, and the writer is dropped. The posts and rip
  // position are cleared so the second run starts from nothing.
  engine.StopFeeder();
  engine.TakeWriter();
  engine.ResetFrameRings();
  posts.clear();
  state.ripPosition = 0;
  // Sound is delivered first this time. At equal times the picture is still written first.
  Deliver({{'a', 4'000'000}, {'v', 4'000'000}});
  ReachEnd();
  RunToEnd(Job(RipWriterKind::kMorvane));
  EXPECT_EQ(engine.Outcome(), RipOutcome::kComplete) << engine.FailureText();
  // Lines filters out the quendle lines, which stay in the shared log from the first run.
  EXPECT_EQ(encoders.Lines("morvane"), (Lines{"morvane 0", "morvane 1 @0" + kPicture, "morvane 2 @0" + kBlock}));
  const MORVANE_Cmd_t& m = encoders.morvaneOpen;
  EXPECT_EQ(m.sourceWidth, kWidth);
  EXPECT_EQ(m.sourceChannels, 2);
  EXPECT_EQ(m.outputChannels, 2);
  EXPECT_EQ(m.outputSampleRate, 44100);
  EXPECT_EQ(m.frameRate, 25.0);
  // The three fixed fields are checked together through their sum.
  EXPECT_EQ(m.fixedOne1 + m.fixedOne2 + m.fixedOne3, 3);
  EXPECT_EQ(encoders.morvaneBase, "Title02");
  EXPECT_EQ(encoders.morvaneMaker, "velk");
  EXPECT_EQ(encoders.morvaneFolder, "/opt/velk/");
}

TEST_F(RipFeederTest, NoDataWithinTheFirstWaitFailsTheTitleAndTheQueueGoesOn) {
  // Twenty passes of 10 ms each make a 200 ms first wait.
  waitsMoveTheClock = true;  // each wait of the first wait is a pass of 10 ms
  RipFeedJob job = Job();
  job.firstWaitPasses = 20;
  RunToEnd(std::move(job));
  EXPECT_EQ(engine.Outcome(), RipOutcome::kFailed);
  EXPECT_NE(engine.FailureText().find("No picture or sound"), std::string::npos) << engine.FailureText();
  // The feeder slept exactly the counted number of passes before giving up.
  EXPECT_EQ(sleeps.load(), 20);
  EXPECT_EQ(Posts(), (PostList{{3, 0}, {0, 4}}));
  // No item ever arrived, so no writer was opened.
  EXPECT_TRUE(encoders.Log().empty());
}

// Sleeps taken while paused do not count toward the five passes. Without that rule, the title
// would fail long before the 50th sleep.
TEST_F(RipFeederTest, APauseDuringTheFirstWaitDoesNotGiveUpTheTitle) {
  SetPaused(true);
  OnSleep([this] {
    // Long past the five counted passes; then resume and deliver.
    if (sleeps.load() == 50) {
      SetPaused(false);
      // This one picture becomes the gate, so it is logged at @0.
      Frame(kFrame);
      ReachEnd();
    }
  });
  RipFeedJob job = Job();
  job.firstWaitPasses = 5;
  RunToEnd(std::move(job));
  EXPECT_EQ(engine.Outcome(), RipOutcome::kComplete) << engine.FailureText();
  EXPECT_EQ(encoders.Log(), (Lines{"video 352x288 @0" + kPicture}));
}

TEST_F(RipFeederTest, AStallEndsTheTitleAsFailedButAPauseDoesNot) {
  Deliver({{'v', kFrame}});
  RipFeedJob job = Job();
  job.stallLimit = std::chrono::milliseconds(15000);
  // Paused from the start, for a minute of the stall clock: no failure.
  SetPaused(true);
  engine.StartFeeder(std::move(job));
  while (engine.VideoRing().Count() > 0) std::this_thread::yield();
  // A minute of stall clock passes while paused, four times the 15-second limit.
  nowMs = 60'000;
  // The yields give the feeder thread time to notice the clock if it would.
  for (int i = 0; i < 1000; ++i) std::this_thread::yield();
  ASSERT_EQ(engine.feederDone.load(), 0);
  // Resumed, and nothing comes while the stall clock runs on.
  SetPaused(false);
  // The clock moves one second per pass until the feeder gives up, which happens some time after
  // the 15-second limit is crossed.
  while (engine.feederDone.load() == 0) {
    nowMs += 1'000;
    std::this_thread::yield();
  }
  EXPECT_EQ(engine.Outcome(), RipOutcome::kFailed);
  EXPECT_NE(engine.FailureText().find("stopped delivering"), std::string::npos) << engine.FailureText();
  EXPECT_EQ(Posts(), (PostList{{3, 0}, {0, 4}}));
}

// Each case shows title 2 in the title domain, then moves off it at the given position. Cutting
// away at 60 fails the title; leaving at 99 counts as reaching the end.
TEST_F(RipFeederTest, ATitleCutShortFailsWhileOneThatEndsAtTheRipEndCompletes) {
  struct Case {
    const char* name;
    int position;
    bool changeTitle;  // else the domain changes
    RipOutcome outcome;
  } cases[] = {
      {"title change at 1:00 of a rip to 1:40", 60, true, RipOutcome::kFailed},
      {"menu at 1:00", 60, false, RipOutcome::kFailed},
      {"title change in the last second", 99, true, RipOutcome::kComplete},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from empty rings, the ripped title shown, and no posts.
    engine.ResetFrameRings();
    engine.SetShownTitle(2);
    engine.SetShownDomain(kDvdDomainTitle);
    posts.clear();
    Deliver({{'v', kFrame}});
    // The position is set before the shown title or domain changes.
    state.ripPosition = c.position;
    if (c.changeTitle) {
      engine.SetShownTitle(1);
    } else {
      engine.SetShownDomain(3);
    }
    RunToEnd(Job());
    EXPECT_EQ(engine.Outcome(), c.outcome) << engine.FailureText();
    EXPECT_EQ(Posts(), (PostList{{3, 0}, {0, 4}}));
    // Stopping here lets the next case reset the rings with no feeder running.
    engine.StopFeeder();
  }
}

TEST_F(RipFeederTest, AStopFromTheUiEndsTheTitleAsStoppedAndPostsNothing) {
  Deliver({{'v', kFrame}, {'a', kFrame}});
  engine.StartFeeder(Job());
  while (engine.VideoRing().Count() + engine.AudioRing().Count() > 0) std::this_thread::yield();
  engine.StopFeeder();  // what StopEncoding does first
  // StopFeeder returns only after the done flag is set.
  EXPECT_EQ(engine.feederDone.load(), 1);
  EXPECT_EQ(engine.Outcome(), RipOutcome::kStopped);
  EXPECT_TRUE(Posts().empty());
  EXPECT_EQ(state.lastFinishedRow.load(), 3);
  EXPECT_EQ(encoders.Log().size(), 2u) << "what came before the stop was written";
}

// Record writers open only from the first items. A stop on the third sleep, before any item
// arrives, leaves nothing to open.
TEST_F(RipFeederTest, AStopDuringTheFirstWaitOpensNoRecordWriter) {
  OnSleep([this] {
    if (sleeps.load() == 3) engine.stopRequest = 1;
  });
  RunToEnd(Job(RipWriterKind::kQuendle));
  EXPECT_EQ(engine.Outcome(), RipOutcome::kStopped);
  EXPECT_TRUE(encoders.Log().empty());
  EXPECT_TRUE(Posts().empty());
}

TEST_F(RipFeederTest, AWriterThatRefusesFailsTheTitleWithItsReason) {
  // The fake accepts the first video item and refuses from its second video call on. The log then
  // holds two video lines.
  encoders.RefuseFrom("video", 2);
  Deliver({{'v', kFrame}, {'v', 2 * kFrame}, {'v', 3 * kFrame}});
  state.ripPosition = 10;  // not at the end: only the refusal ends it
  RunToEnd(Job());
  EXPECT_EQ(engine.Outcome(), RipOutcome::kFailed);
  // The refused picture is at 2 * kFrame. Measured from the gate at kFrame, that is one frame in,
  // reported as 0.040 s.
  EXPECT_NE(engine.FailureText().find("sarvex refused the picture at 0.040 s"), std::string::npos)
      << engine.FailureText();
  EXPECT_EQ(encoders.Lines("video").size(), 2u) << "nothing more is handed on after a refusal";
  EXPECT_EQ(Posts(), (PostList{{3, 0}, {0, 4}}));
}

TEST_F(RipFeederTest, AFailureReportedFromOutsideEndsTheRunningTitle) {
  Deliver({{'v', kFrame}});
  engine.StartFeeder(Job());
  while (engine.VideoRing().Count() > 0) std::this_thread::yield();
  // The outside failure's text becomes the title's failure text unchanged.
  engine.FailTitle("The DVD reported an error.");
  // Blocks until the feeder has ended.
  engine.feederDone.WaitUntilSet();
  EXPECT_EQ(engine.Outcome(), RipOutcome::kFailed);
  EXPECT_EQ(engine.FailureText(), "The DVD reported an error.");
  EXPECT_EQ(Posts(), (PostList{{3, 0}, {0, 4}}));
}

// The run is repeated twenty times so that a race between StartFeeder and StopFeeder has chances
// to show.
TEST_F(RipFeederTest, TheDoneFlagIsClearedBeforeTheFeederRunsAndAStopRightAfterStartWaitsForIt) {
  // The first wait lasts until the stop.
  OnSleep([this] {
    while (engine.stopRequest.load() == 0) std::this_thread::yield();
  });
  for (int i = 0; i < 20; ++i) {
    engine.ResetFrameRings();
    // The flag reads 1 between runs, so a 0 after StartFeeder can only come from StartFeeder
    // itself.
    ASSERT_EQ(engine.feederDone.load(), 1);
    engine.StartFeeder(Job());
    // The flag is already clear when StartFeeder returns. A StopFeeder issued right away therefore
    // waits for this run and not a stale one.
    EXPECT_EQ(engine.feederDone.load(), 0);
    engine.StopFeeder();
    EXPECT_EQ(engine.feederDone.load(), 1);
    EXPECT_FALSE(engine.FeederStarted());
    EXPECT_EQ(engine.Outcome(), RipOutcome::kStopped);
  }
}

}  // namespace
