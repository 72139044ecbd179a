// What the ripper's window shows of the disc's state, on the DVD fixture
// through the user's clicks, keys and the popup menu: after each playback
// command the state line, the Play and Pause place and the row's status
// say what the disc does, and the pause-rip button shows pressed only while
// a rip is held.
#include "tests/ripper/mirrendal_dlg_fixture.h"

#include "ripper/rip_time.h"
#include "ripper/time_dlg.h"

using namespace ripwindow;
using namespace ripwintest;

namespace {

class MirrendalStateTest : public MirrendalDlgTest {
 protected:
  CDvdMpcCore& Core() { return *Logic().Core(); }
  bool WaitCore(const std::function<bool(CDvdMpcCore&)>& done) {
    return PumpUntil([&] { return Logic().Core() && done(*Logic().Core()); }, std::chrono::seconds(60));
  }
  // Play and Pause share one place: true when Pause is the one shown.
  bool PauseShown() { return window->ControlShown(kPauseId) && !window->ControlShown(kPlayId); }
  bool PlayShown() { return window->ControlShown(kPlayId) && !window->ControlShown(kPauseId); }
  // Play on the first row: the disc is reopened, runs fast to its main
  // title and then plays the row's title at normal speed.
  void PlayTheFirstRow() {
    Click(kPlayId);
    ASSERT_TRUE(WaitCore([&](CDvdMpcCore& c) {
      return c.State() == CDvdMpcCore::kStatePlaying && c.CurrentTitle() == dvd_fixture::kMainTitle &&
             c.Domain() == kDvdDomainTitle && Logic().ModeFlags() == DECODER_CONTROL::kModePlay &&
             window->TitleList().StatusText(0) == "Play";
    })) << "the main title does not play";
  }
  // The main title plays through Play, then Pause holds it.
  void PlayThenPause() {
    PlayTheFirstRow();
    ASSERT_TRUE(PauseShown());
    Click(kPauseId);
    ASSERT_EQ(Core().State(), CDvdMpcCore::kStatePaused);
    ASSERT_EQ(window->ControlText(kStateTextId), "[Pause]");
    ASSERT_TRUE(PlayShown());
  }
  // Types into an edit as a user does: a click, Ctrl+A, the digits.
  static void TypeInto(app::Wnd& edit, const std::string& text) {
    ClickScreen(Centre(edit.Handle()));
    win::RouteKey(win::VK_CONTROL, true);
    win::RouteKey('A', true);
    win::RouteKey('A', false);
    win::RouteKey(win::VK_CONTROL, false);
    for (char c : text) win::RouteChar(static_cast<char32_t>(c));
  }
  // Moves the mouse off the buttons, so no button shows its hover picture.
  static void MouseAway() {
    win::RouteMouseMove({700, 20});
    Pump();
  }
};

// Each command that sets a paused disc going again: afterwards the line
// and the button follow, and the disc's time moves on.
TEST_F(MirrendalStateTest, ACommandThatSetsAPausedDiscGoingShowsItPlaying) {
  OpenWindow();
  OpenFixture();
  struct Case {
    const char* name;
    std::function<void()> run;
    int state;
    const char* text;
  } cases[] = {
      {"next chapter", [this] { Click(kNextChapterId); }, CDvdMpcCore::kStatePlaying, "[Play]"},
      {"previous chapter", [this] { Click(kPrevChapterId); }, CDvdMpcCore::kStatePlaying,
       "[Play]"},
      {"go to time",
       [this] {
         boxes->onDialog = [](app::Wnd* wnd) {
           auto* dialog = dynamic_cast<CTimeDlg*>(wnd);
           if (!dialog) return false;
           TypeInto(dialog->Hours(), "00");
           TypeInto(dialog->Minutes(), "12");
           TypeInto(dialog->Seconds(), "00");
           ClickScreen(Centre(dialog->Item(app::IDOK)));
           return true;
         };
         PickFromVideoMenu(kMenuGoToTime);
         boxes->onDialog = nullptr;
       },
       CDvdMpcCore::kStatePlaying, "[Play]"},
      {"root menu", [this] { PickFromVideoMenu(kMenuRootMenu); }, CDvdMpcCore::kStatePlaying,
       "[Play]"},
      {"fast forward", [this] { Click(kFastForwardId); }, CDvdMpcCore::kStateScanning,
       "[Loading]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayThenPause();
    const DVD_HMSF_TIMECODE pausedAt = Core().CurrentTime();
    c.run();
    EXPECT_EQ(Core().State(), c.state);
    EXPECT_EQ(window->ControlText(kStateTextId), c.text);
    EXPECT_TRUE(PauseShown()) << "Play still offered while the disc goes";
    // It does go: its time moves on (the menu's still does not count).
    if (std::string(c.name) != "root menu") {
      EXPECT_TRUE(WaitCore([&](CDvdMpcCore& core) {
        return CompareTimecodes(core.CurrentTime(), pausedAt) != 0;
      })) << "the disc did not move on";
    }
    // Back to the row's title for the next case.
    Click(kStopId);
    ASSERT_TRUE(PlayShown());
  }
}

TEST_F(MirrendalStateTest, StopEndsTheRowsPlayStatusAndShowsPlay) {
  OpenWindow();
  OpenFixture();
  PlayTheFirstRow();
  ASSERT_TRUE(PumpUntil([&] { return window->ControlText(kStateTextId) == "[Play]"; }));
  Click(kStopId);
  EXPECT_EQ(Core().State(), CDvdMpcCore::kStateStopped);
  EXPECT_EQ(window->TitleList().StatusText(0), "-");
  EXPECT_EQ(window->ControlText(kStateTextId), "[Stop]");
  EXPECT_TRUE(PlayShown());
  // The popup menu's Stop says the same.
  PlayTheFirstRow();
  PickFromVideoMenu(kMenuStop);
  EXPECT_EQ(window->TitleList().StatusText(0), "-");
  EXPECT_TRUE(PlayShown());
}

// A double click on a row of a stopped disc reopens it and plays the row's
// title: once it plays, Pause stands in the shared place, with the fast
// start and without it.
TEST_F(MirrendalStateTest, ARowPlayedByADoubleClickShowsPause) {
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast start" : "FastMode 0");
    window.reset();
    startUp.rip.needFast = fast;
    OpenWindow();
    OpenFixture();
    ASSERT_EQ(Core().State(), CDvdMpcCore::kStateStopped);
    ASSERT_TRUE(PlayShown());
    TitleListView& list = window->TitleList();
    const int row = RowOfTitle(dvd_fixture::kSoundTitle);
    ASSERT_GE(row, 0);
    const win::Rect cell = list.GetSubItemRect(row, 2);
    const win::Point at = win::ClientToScreen(list.Handle(), {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
    ClickScreen(at);
    ClickScreen(at);
    Pump();
    ASSERT_TRUE(WaitCore([&](CDvdMpcCore& c) {
      return c.State() == CDvdMpcCore::kStatePlaying && c.CurrentTitle() == dvd_fixture::kSoundTitle &&
             c.Domain() == kDvdDomainTitle && list.StatusText(row) == "Play";
    })) << "the row's title does not play";
    EXPECT_TRUE(PauseShown()) << "Play still offered while the row plays";
  }
}

TEST_F(MirrendalStateTest, ThePauseRipButtonShowsPressedOnlyWhileARipIsHeld) {
  OpenWindow();
  CxSkinButton& pauseRip = window->SkinButtonOf(kPauseRipId);
  MouseAway();
  EXPECT_EQ(pauseRip.ShownFace(), CxSkinButton::Face::kNormal) << "pressed before any disc";
  OpenFixture();
  MouseAway();
  EXPECT_EQ(pauseRip.GetCheck(), app::BST_UNCHECKED);
  EXPECT_EQ(pauseRip.ShownFace(), CxSkinButton::Face::kNormal) << "pressed once the list is built";

  // During playback it holds nothing and stays up.
  PlayTheFirstRow();
  Click(kPauseRipId);
  MouseAway();
  EXPECT_EQ(pauseRip.ShownFace(), CxSkinButton::Face::kNormal);
  EXPECT_EQ(Core().State(), CDvdMpcCore::kStatePlaying);
  Click(kStopId);

  // A rip: pressed while held, up again once it goes on and once it stops.
  const int row = RowOfTitle(dvd_fixture::kMainTitle);
  for (int r = 0; r < window->TitleList().RowCount(); ++r) window->TitleList().SetCheck(r, r == row);
  ASSERT_TRUE(Logic().SetRowRange(row, TimecodeFromSeconds(0), TimecodeFromSeconds(600)));
  Click(kStartRipId);
  ASSERT_TRUE(PumpUntil([&] { return Logic().Ripping(); })) << "the rip did not start";
  MouseAway();
  EXPECT_EQ(pauseRip.ShownFace(), CxSkinButton::Face::kNormal) << "pressed while the rip runs";
  Click(kPauseRipId);
  MouseAway();
  EXPECT_EQ(pauseRip.ShownFace(), CxSkinButton::Face::kDown) << "not pressed while the rip is held";
  Click(kStartRipId);
  MouseAway();
  EXPECT_EQ(Logic().Engine().Control().value[DECODER_CONTROL::kPauseIndex].load(), 0);
  EXPECT_EQ(pauseRip.ShownFace(), CxSkinButton::Face::kNormal);
  boxes->answers = {app::IDYES};
  Click(kStopRipId);
  ASSERT_TRUE(PumpUntil([&] { return !Logic().Ripping(); }));
  MouseAway();
  EXPECT_EQ(pauseRip.ShownFace(), CxSkinButton::Face::kNormal) << "pressed after the stop";
}

// The rip button is up whenever it is offered: at start-up, with the list
// built, when a start finds nothing to rip, while a rip is held (Start then
// takes the rip on) and once the rip has stopped.
TEST_F(MirrendalStateTest, TheRipButtonIsNeverLeftPressedWhileNothingRips) {
  OpenWindow();
  CxSkinButton& startRip = window->SkinButtonOf(kStartRipId);
  MouseAway();
  EXPECT_EQ(startRip.GetCheck(), app::BST_UNCHECKED);
  EXPECT_EQ(startRip.ShownFace(), CxSkinButton::Face::kNormal) << "pressed at start-up";
  // Refused without a disc.
  Click(kStartRipId);
  MouseAway();
  EXPECT_EQ(startRip.ShownFace(), CxSkinButton::Face::kNormal) << "pressed by a start without a disc";
  OpenFixture();
  MouseAway();
  EXPECT_EQ(startRip.ShownFace(), CxSkinButton::Face::kNormal) << "pressed once the list is built";

  // No row checked: the queue runs through and ends at once.
  for (int r = 0; r < window->TitleList().RowCount(); ++r) window->TitleList().SetCheck(r, false);
  Click(kStartRipId);
  ASSERT_TRUE(PumpUntil([&] { return !Logic().QueueRunning(); }));
  MouseAway();
  EXPECT_TRUE(window->ControlShown(kStartRipId));
  EXPECT_EQ(startRip.ShownFace(), CxSkinButton::Face::kNormal) << "pressed with nothing ripped";

  const int row = RowOfTitle(dvd_fixture::kMainTitle);
  window->TitleList().SetCheck(row, true);
  ASSERT_TRUE(Logic().SetRowRange(row, TimecodeFromSeconds(0), TimecodeFromSeconds(600)));
  Click(kStartRipId);
  ASSERT_TRUE(PumpUntil([&] { return Logic().Ripping(); })) << "the rip did not start";
  EXPECT_FALSE(window->ControlShown(kStartRipId));
  EXPECT_TRUE(window->ControlShown(kStopRipId));
  Click(kPauseRipId);
  MouseAway();
  ASSERT_TRUE(window->ControlShown(kStartRipId));
  EXPECT_EQ(startRip.ShownFace(), CxSkinButton::Face::kNormal) << "pressed while it offers to go on";
  Click(kStartRipId);
  boxes->answers = {app::IDYES};
  Click(kStopRipId);
  ASSERT_TRUE(PumpUntil([&] { return !Logic().Ripping(); }));
  MouseAway();
  EXPECT_TRUE(window->ControlShown(kStartRipId));
  EXPECT_EQ(startRip.ShownFace(), CxSkinButton::Face::kNormal) << "pressed after the stop";
  EXPECT_EQ(window->SkinButtonOf(kStopRipId).GetCheck(), app::BST_UNCHECKED);
}

TEST_F(MirrendalStateTest, OnceARipEndsTheStateLineAndButtonsSayWhatTheDiscDoes) {
  OpenWindow();
  OpenFixture();
  // The last ten seconds of the sound title: the disc then goes back to its
  // menu, where no time event comes to mend a stale line.
  const int row = RowOfTitle(dvd_fixture::kSoundTitle);
  ASSERT_GE(row, 0);
  for (int r = 0; r < window->TitleList().RowCount(); ++r) window->TitleList().SetCheck(r, r == row);
  ASSERT_TRUE(Logic().SetRowRange(row, TimecodeFromSeconds(180), TimecodeFromSeconds(190)));
  Click(kStartRipId);
  ASSERT_TRUE(PumpUntil([&] { return window->ControlText(kStateTextId) == "[Converting]"; }));
  ASSERT_TRUE(PumpUntil([&] { return !Logic().QueueRunning(); })) << "the queue did not end";
  ASSERT_EQ(window->TitleList().StatusText(row), "Complete");
  ASSERT_EQ(Core().State(), CDvdMpcCore::kStatePlaying);
  EXPECT_EQ(window->ControlText(kStateTextId), "[Play]");
  EXPECT_TRUE(PauseShown());
  EXPECT_EQ(window->ControlText(kRangeTextId), "");
  EXPECT_EQ(window->ControlText(kFinishedTextId), "");
  MouseAway();
  EXPECT_EQ(window->SkinButtonOf(kPauseRipId).ShownFace(), CxSkinButton::Face::kNormal);
  Shoot("state-after-rip");
}

}  // namespace
