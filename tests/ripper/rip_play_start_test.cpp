// A disc opened with the fast start switched off ("FastMode" 0) on the fake
// disc: it plays from its start in real time, never runs to a main title,
// and still gets its title list, plays and rips rows.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/ripper/rip_dialog_fixture.h"

namespace {

class RipPlayStartTest : public RipDialogTest {
 protected:
  void SetUp() override {
    RipDialogTest::SetUp();
    settings.needFast = false;
  }
  // Opens the disc, which rests in its first menu, and waits for the list.
  void OpenWithoutFastStart() {
    Make();
    ASSERT_TRUE(logic->LoadDvdSource("/discs/MY_MOVIE"));
    disc->EnterMenu();
    ASSERT_TRUE(PumpUntil([&] { return logic->ListBuilt() && logic->State().discReady.load() == 1; }))
        << "no list without the fast start";
  }
  int TasksOf(int code) const {
    return static_cast<int>(std::count_if(tasks.begin(), tasks.end(), [code](const auto& t) { return t.first == code; }));
  }
};

TEST_F(RipPlayStartTest, TheListIsBuiltOnceTheDiscIsOpenWithoutAnyMainTitle) {
  Make();
  ASSERT_TRUE(logic->LoadDvdSource("/discs/MY_MOVIE"));
  // Plain playback from the start, nothing run fast.
  EXPECT_EQ(logic->ModeFlags(), DECODER_CONTROL::kModePlay);
  EXPECT_EQ(logic->Engine().fastForward.load(), 0);
  EXPECT_EQ(logic->Core()->Clock()->Mode(), CVirtualClock::kRealTime);
  disc->EnterMenu();
  ASSERT_TRUE(PumpUntil([&] { return logic->ListBuilt() && logic->State().discReady.load() == 1; }));

  // The titles of three minutes and more, as the fast start lists them.
  ASSERT_EQ(list.RowCount(), 2);
  EXPECT_EQ(logic->Row(0).dvdTitle, 1);
  EXPECT_EQ(logic->Row(1).dvdTitle, 2);
  EXPECT_EQ(list.rows[0].text.name, "Title_001.mp4");
  EXPECT_TRUE(list.IsRowChecked(0));
  EXPECT_FALSE(list.IsRowChecked(1));
  EXPECT_EQ(controls.combos[rip_ids::kAudioCombo].first, (std::vector<std::string>{"No Audio"}));
  // Shown where the fast start shows it: the list in the big area, the
  // video in the small box.
  EXPECT_TRUE(controls.Shown(rip_ids::kTitleList));
  EXPECT_FALSE(controls.startupPicture);
  EXPECT_EQ(controls.moved[rip_ids::kVideoHost], (win::Rect{585, 301, 585 + 180, 301 + 133}));
  // The disc stopped after the listing; nothing says it goes forward.
  EXPECT_EQ(logic->Core()->State(), CDvdMpcCore::kStateStopped);
  EXPECT_EQ(controls.Text(rip_ids::kStateText), "[Stop]");
  EXPECT_TRUE(controls.Shown(rip_ids::kPlayButton));
  EXPECT_FALSE(controls.Shown(rip_ids::kPauseButton));
  EXPECT_FALSE(controls.checked[rip_ids::kPauseRipButton]);
  EXPECT_EQ(TasksOf(RipDialogLogic::kTaskDiscOpened), 1);
}

TEST_F(RipPlayStartTest, AStartPostedForAnEarlierOpeningIsNotTakenByTheNext) {
  Make();
  ASSERT_TRUE(logic->LoadDvdSource("/discs/MY_MOVIE"));
  // Opened again before the first opening's start was handled.
  ASSERT_TRUE(logic->LoadDvdSource("/discs/MY_MOVIE"));
  ASSERT_TRUE(PumpUntil([&] { return logic->ListBuilt() && logic->State().discReady.load() == 1; }));
  Pump();
  EXPECT_EQ(TasksOf(RipDialogLogic::kTaskDiscOpened), 2);
  EXPECT_EQ(TasksOf(RipDialogLogic::kTaskDiscReady), 1) << "only the second opening started";
  EXPECT_EQ(list.RowCount(), 2);
}

TEST_F(RipPlayStartTest, PlayReopensTheDiscAndPlaysTheRowsTitleFromItsMenu) {
  OpenWithoutFastStart();
  logic->SelectRow(1);
  logic->ReloadDvdSource(kReloadPlayRow);
  EXPECT_EQ(list.StatusText(1), "Loading...");
  disc->EnterMenu();
  ASSERT_TRUE(PumpUntil([&] { return list.StatusText(1) == "Play"; }));
  CDvdMpcCore& core = *logic->Core();
  EXPECT_EQ(core.CurrentTitle(), 2);
  EXPECT_EQ(core.Domain(), kDvdDomainTitle);
  EXPECT_EQ(core.State(), CDvdMpcCore::kStatePlaying);
  EXPECT_EQ(logic->ModeFlags(), DECODER_CONTROL::kModePlay);
  // Played once, not reopened over and over.
  Pump();
  EXPECT_EQ(logic->Core(), &core);
}

TEST_F(RipPlayStartTest, ACheckedRowRipsWholeThroughTheQueue) {
  OpenWithoutFastStart();
  list.CheckOnly({1});  // the sound title, 3:10, its listed range untouched
  StartQueueAt(1);
  disc->EnterMenu();  // the reopened disc rests at its start again
  ASSERT_TRUE(PumpUntil([&] { return logic->Ripping(); })) << "the row's rip did not start";
  const RIP_STATE& state = logic->State();
  EXPECT_EQ(state.rippedTitle.load(), 2);
  EXPECT_EQ(state.rippedDomain.load(), kDvdDomainTitle);
  // The whole title as listed: from 0:01 to the second before its end.
  EXPECT_EQ(state.ripStart.load(), 1);
  EXPECT_EQ(state.ripEnd.load(), 189);
  EXPECT_EQ(logic->ModeFlags(), DECODER_CONTROL::kModeRipping);
  Deliver(0, 100);
  disc->Tick(100);
  ASSERT_TRUE(PumpUntil([&] { return controls.Text(rip_ids::kStateText) == "[Converting]"; }));
  disc->Tick(189);
  ASSERT_TRUE(PumpUntil([&] { return !logic->QueueRunning(); }));
  EXPECT_EQ(list.StatusText(1), "Complete");
  ASSERT_EQ(logic->Results().size(), 1u);
  EXPECT_EQ(logic->Results()[0].outcome, RipOutcome::kComplete) << logic->Results()[0].reason;
  EXPECT_EQ(encoders.Lines("video").size(), 100u);
  // Once it ended the line says what the disc does, not "[Converting]".
  EXPECT_EQ(controls.Text(rip_ids::kStateText), "[Play]");
  EXPECT_EQ(controls.Text(rip_ids::kRangeText), "");
  EXPECT_TRUE(controls.Shown(rip_ids::kPauseButton));
  EXPECT_FALSE(controls.Shown(rip_ids::kPlayButton));
}

TEST_F(RipPlayStartTest, ARowWhoseTitleNeverComesUpIsGivenUpAndTheQueueEnds) {
  OpenWithoutFastStart();
  list.CheckOnly({1});
  StartQueueAt(1);
  // The disc refuses to play titles now (its start forbids it).
  source.state->answers["PlayChapterInTitle"] = VFW_E_DVD_OPERATION_INHIBITED;
  ASSERT_TRUE(PumpUntil([&] { return !logic->QueueRunning(); }));
  EXPECT_EQ(list.StatusText(1), "Failed");
  ASSERT_EQ(logic->Results().size(), 1u);
  EXPECT_EQ(logic->Results()[0].outcome, RipOutcome::kFailed);
  EXPECT_EQ(logic->Results()[0].reason, "Title 2 could not be reached on the disc.");
  EXPECT_FALSE(logic->Ripping());
}

}  // namespace
