/*
 * Tests CDvdMpcCore's commands through the DvdCoreTest fixture. Each test opens a core on the fake
 * graph, brings it into a state with Reach (which clears the log), sends one command, then
 * compares the graph calls the fake logged and the state the core reports. Table-driven tests call
 * Open again for every row. That replaces the previous core with a fresh one over the same shared
 * fake state, so each row starts from a stopped, opened disc with an empty log.
 */
#include <gtest/gtest.h>

#include "platform/win/windows/window_placement.h"
#include "tests/ripper/dvd_core_fixture.h"

namespace {

// Short names for the core's states, so the case tables below stay readable.
constexpr int kNone = CDvdMpcCore::kStateNone;
constexpr int kStopped = CDvdMpcCore::kStateStopped;
constexpr int kPlaying = CDvdMpcCore::kStatePlaying;
constexpr int kStepping = CDvdMpcCore::kStateFrameStepping;
constexpr int kPaused = CDvdMpcCore::kStatePaused;
constexpr int kScanning = CDvdMpcCore::kStateScanning;

// Writes a window handle as a number, the form it takes inside the logged call strings.
std::string Handle(const app::Wnd& w) { return std::to_string(w.Handle()); }

// Init's expected order: the sync source first, then the notify window, then the video window's
// style, owner and position. The host was created 320x240, so the video fills it from 0,0. After
// that come the message drain and three options.
TEST_F(DvdCoreTest, InitBuildsTheGraphOnTheVirtualClockAndTakesTheVideoWindow) {
  Make(&owner);
  core->SetDvdPath("/discs/movie");
  ASSERT_TRUE(core->Init());
  EXPECT_EQ(source.lastPath, "/discs/movie");
  EXPECT_EQ(core->State(), kStopped);
  ASSERT_NE(core->Clock(), nullptr);
  // The core must hand back the very clock the fake state holds, compared as IReferenceClock
  // pointers.
  EXPECT_EQ(static_cast<IReferenceClock*>(core->Clock()), s->clock.Get());
  const std::string host_ = Handle(*host);
  EXPECT_EQ(Log(), (Calls{"SetSyncSource", "SetNotifyWindow(" + host_ + ",2024,0)",
                          // caption and frame go, the child bit stays alone
                          "put_WindowStyle(" + std::to_string(VIDEO_WS_CHILD | 0x10000000) + ")",
                          "put_Owner(" + host_ + ")", "SetWindowPosition(0,0,320,240)",
                          "put_MessageDrain(" + host_ + ")", "SetOption(1,0)", "SetOption(2,1)", "SetOption(3,1)"}));
  EXPECT_TRUE(core->WindowAttached());
}

// Without SetDvdPath the core asks the graph source for /dev/dvd.
TEST_F(DvdCoreTest, AnEmptyPathOpensTheDefaultDrive) {
  Make(&owner);
  ASSERT_TRUE(core->Init());
  EXPECT_EQ(source.lastPath, "/dev/dvd");
}

// 258 'a' bytes followed by two two-byte characters. The stored path keeps exactly the 258 plain
// bytes, so neither character is split. A later short path replaces it whole.
TEST_F(DvdCoreTest, LongPathsAreCutAtACharacterBoundary) {
  Make(&owner);
  std::string path(258, 'a');
  path += "\xC3\xA9\xC3\xA9";  // two-byte characters across the limit
  core->SetDvdPath(path);
  EXPECT_EQ(core->DvdPath().size(), 258u);
  core->SetDvdPath("/discs/short");
  EXPECT_EQ(core->DvdPath(), "/discs/short");
}

// Failures up to and including SetSyncSource leave kNone; later ones leave kStopped. Each row
// resets the source flags and answers and makes a new core. Once that core is destroyed and the
// clock released, the live-object count must be back at the baseline, so every failed Init frees
// what it built.
TEST_F(DvdCoreTest, InitFailsAtTheFirstStepThatFails) {
  struct Case {
    const char* name;
    std::function<void(DvdCoreTest&)> arrange;
    int stateAfter;
  } cases[] = {
      {"no graph", [](DvdCoreTest& t) { t.source.build = false; }, kNone},
      {"graph without DVD control", [](DvdCoreTest& t) { t.source.withoutDvdControl = true; }, kNone},
      {"clock refused", [](DvdCoreTest& t) { t.s->answers["SetSyncSource"] = E_FAIL; }, kNone},
      {"notify window refused", [](DvdCoreTest& t) { t.s->answers["SetNotifyWindow"] = E_FAIL; }, kStopped},
      {"owner refused", [](DvdCoreTest& t) { t.s->answers["put_Owner"] = E_FAIL; }, kStopped},
      {"option refused", [](DvdCoreTest& t) { t.s->answers["SetOption"] = E_FAIL; }, kStopped},
  };
  for (const Case& c : cases) {
    source.build = true;
    source.withoutDvdControl = false;
    s->answers.clear();
    c.arrange(*this);
    Make(&owner);
    EXPECT_FALSE(core->Init()) << c.name;
    EXPECT_EQ(core->State(), c.stateAfter) << c.name;
    core.reset();
    // The fake state's clock holds a reference of its own; releasing it lets the count return to
    // the fixture's baseline.
    s->clock.Reset();
    EXPECT_EQ(CUnknown::LiveObjects(), liveBefore) << c.name;
  }
}

// Hosting on a zero handle fails Init and attaches no video window.
TEST_F(DvdCoreTest, InitRefusesAHostThatIsNotAnAppWindow) {
  core = std::make_unique<CDvdMpcCore>(&owner, win::WindowHandle{0}, Services());
  EXPECT_FALSE(core->Init());
  EXPECT_FALSE(core->WindowAttached());
}

// Open leaves the host hidden; the first Play shows it.
TEST_F(DvdCoreTest, FirstPlayShowsTheHostWindow) {
  Open();
  EXPECT_FALSE(win::IsWindowVisible(host->Handle()));
  EXPECT_TRUE(SUCCEEDED(core->Play()));
  EXPECT_TRUE(win::IsWindowVisible(host->Handle()));
}

// From stopped the core runs the graph, lifts the pause and plays forwards at rate 1. From
// playing, only a still needs StillOff. Stepping needs Run, paused plays before unpausing, and
// scanning only drops back to rate 1. Every row ends playing with no still.
TEST_F(DvdCoreTest, PlayDependsOnTheState) {
  struct Case {
    int from;
    bool still;
    Calls calls;
  } cases[] = {
      {kStopped, false, {"Run", "Pause(0)", "PlayForwards(1,0)"}},
      {kPlaying, false, {}},
      {kPlaying, true, {"StillOff"}},
      {kStepping, false, {"Run", "PlayForwards(1,0)"}},
      {kPaused, false, {"PlayForwards(1,0)", "Pause(0)"}},
      {kScanning, false, {"PlayForwards(1,0)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << (c.still ? " in a still" : ""));
    Open();
    Reach(c.from, c.still);
    EXPECT_EQ(core->Play(), S_OK);
    EXPECT_EQ(Log(), c.calls);
    EXPECT_EQ(core->State(), kPlaying);
    EXPECT_FALSE(core->StillOn());
  }
}

// Before Init there is no graph, so Play fails. A refused PlayForwards returns the graph's own
// HRESULT and leaves the core stopped.
TEST_F(DvdCoreTest, PlayFailsWithoutAGraphAndKeepsTheStateWhenRefused) {
  Make(&owner);
  EXPECT_TRUE(FAILED(core->Play()));
  Open();
  s->answers["PlayForwards"] = E_FAIL;
  EXPECT_EQ(core->Play(), E_FAIL);
  EXPECT_EQ(core->State(), kStopped);
}

// Only playing and scanning cores pause, each sending Pause(1). The other states send nothing and
// keep their state, and a core with no graph refuses.
TEST_F(DvdCoreTest, PauseIsRefusedWhenStoppedSteppingOrPaused) {
  struct Case {
    int from;
    bool allowed;
  } cases[] = {{kStopped, false}, {kStepping, false}, {kPaused, false}, {kPlaying, true}, {kScanning, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    Open();
    Reach(c.from);
    EXPECT_EQ(core->Pause(), c.allowed);
    EXPECT_EQ(Log(), c.allowed ? Calls{"Pause(1)"} : Calls{});
    EXPECT_EQ(core->State(), c.allowed ? kPaused : c.from);
  }
  Make(&owner);
  EXPECT_FALSE(core->Pause());
}

// When paused, the core unpauses before stopping. Stop is always bracketed by option 1 set to 1
// and back to 0, the value Init leaves it at.
TEST_F(DvdCoreTest, StopResetsToTheStartAndUnpausesFirst) {
  Open();
  Reach(kPaused);
  EXPECT_TRUE(core->Stop());
  EXPECT_EQ(Log(), (Calls{"Pause(0)", "SetOption(1,1)", "Stop", "SetOption(1,0)"}));
  EXPECT_EQ(core->State(), kStopped);

  Open();
  Reach(kPlaying);
  EXPECT_TRUE(core->Stop());
  EXPECT_EQ(Log(), (Calls{"SetOption(1,1)", "Stop", "SetOption(1,0)"}));

  Make(&owner);  // nothing built: nothing to stop
  s->log.clear();
  // Refused with an empty log, since nothing was built.
  EXPECT_FALSE(core->Stop());
  EXPECT_TRUE(Log().empty());
}

// Each row tests one direction at rate 8. The prelude depends on the state: a still is released, a
// pause lifted, a step run.
TEST_F(DvdCoreTest, ScansAtEightTimesFromEveryPlayingState) {
  struct Case {
    int from;
    bool still;
    bool forwards;
    Calls calls;
  } cases[] = {
      {kStopped, false, true, {}},
      {kPlaying, false, true, {"PlayForwards(8,0)"}},
      {kPlaying, true, true, {"StillOff", "PlayForwards(8,0)"}},
      {kPaused, false, true, {"Pause(0)", "PlayForwards(8,0)"}},
      {kStepping, false, false, {"Run", "PlayBackwards(8,0)"}},
      {kScanning, false, false, {"PlayBackwards(8,0)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << (c.forwards ? " forwards" : " backwards"));
    Open();
    Reach(c.from, c.still);
    // Stopped is the one state from which scanning is refused; then nothing is sent and the state
    // stays.
    const bool allowed = c.from != kStopped;
    EXPECT_EQ(c.forwards ? core->FastForward() : core->FastBackward(), allowed);
    EXPECT_EQ(Log(), c.calls);
    EXPECT_EQ(core->State(), allowed ? kScanning : c.from);
  }
}

// The navigation commands share one prelude by state.
TEST_F(DvdCoreTest, NavigationCommandsLeaveStillsPausesAndStepsFirst) {
  // The calls each state needs before any navigation command; a stopped disc is run and unpaused
  // first.
  struct Prelude {
    int from;
    bool still;
    Calls calls;
  } preludes[] = {
      {kStopped, false, {"Run", "Pause(0)"}},
      {kPlaying, false, {}},
      {kPlaying, true, {"StillOff"}},
      {kPaused, false, {"Pause(0)"}},
      {kStepping, false, {"Run"}},
      {kScanning, false, {}},
  };
  // The one call each command adds after the prelude.
  struct Command {
    const char* name;
    std::function<bool(CDvdMpcCore&)> run;
    std::string call;
    bool keepsScan;  // a scanning disc scans on; otherwise it plays afterwards
  } commands[] = {
      {"title", [](CDvdMpcCore& c) { return c.PlayTitle(2, 1); }, "PlayChapterInTitle(2,1,4)", false},
      {"chapter", [](CDvdMpcCore& c) { return c.PlayChapter(3); }, "PlayChapter(3,4)", false},
      {"time", [](CDvdMpcCore& c) { return c.PlayAtTime({0, 12, 30, 0}); }, "PlayAtTime(0,12,30,0,4)", false},
      // A skip on a paused disc sets it playing (the prelude let it go):
      // the core says so, not "paused" while the picture moves.
      {"previous", [](CDvdMpcCore& c) { return c.PrevChapter(); }, "PlayPrevChapter(0)", true},
      {"next", [](CDvdMpcCore& c) { return c.NextChapter(); }, "PlayNextChapter(0)", true},
  };
  // Every command is tried from every prelude: 5 commands by 6 states, 30 fresh cores. Each log
  // must be the prelude's calls followed by the command's single call.
  for (const Command& command : commands) {
    for (const Prelude& p : preludes) {
      SCOPED_TRACE(testing::Message() << command.name << " from " << p.from << (p.still ? " in a still" : ""));
      Open();
      Reach(p.from, p.still);
      EXPECT_TRUE(command.run(*core));
      Calls expected = p.calls;
      expected.push_back(command.call);
      EXPECT_EQ(Log(), expected);
      // Only chapter skips keep a scanning disc scanning; title, chapter and time jumps leave
      // every state playing.
      EXPECT_EQ(core->State(), command.keepsScan && p.from == kScanning ? kScanning : kPlaying);
    }
  }
  Make(&owner);  // no graph: refused
  EXPECT_FALSE(core->PlayTitle(1, 1));
  EXPECT_FALSE(core->NextChapter());
}

// Only VFW_E_DVD_OPERATION_INHIBITED reaches the owner as CommandInhibited; E_INVALIDARG just
// makes the command return false. Either way the core stays playing.
TEST_F(DvdCoreTest, AnInhibitedTitleOrChapterTellsTheOwner) {
  struct Case {
    HRESULT answer;
    bool told;
  } cases[] = {{VFW_E_DVD_OPERATION_INHIBITED, true}, {E_INVALIDARG, false}};
  for (const Case& c : cases) {
    Open();
    Reach(kPlaying);
    s->answers["PlayChapterInTitle"] = c.answer;
    s->answers["PlayChapter"] = c.answer;
    EXPECT_FALSE(core->PlayTitle(2, 1));
    EXPECT_FALSE(core->PlayChapter(2));
    EXPECT_EQ(s->Logged("owner:CommandInhibited"), c.told);
    EXPECT_EQ(core->State(), kPlaying);
    s->answers.clear();
  }
  // Titles and chapters count from 1: nothing is sent for anything less.
  s->log.clear();
  EXPECT_FALSE(core->PlayTitle(0, 1));
  EXPECT_FALSE(core->PlayChapter(-1));
  EXPECT_TRUE(Log().empty());
}

// A step holds StepComplete false until EC_STEP_COMPLETE is delivered. A second FrameStep in
// between is refused and sends nothing, so the log has one Step(1).
TEST_F(DvdCoreTest, ASecondFrameStepWaitsForTheFirstToComplete) {
  Open();
  Reach(kPlaying);
  EXPECT_TRUE(core->FrameStep());
  EXPECT_FALSE(core->StepComplete());
  EXPECT_FALSE(core->FrameStep());
  EXPECT_EQ(Log(), (Calls{"Step(1)"}));
  EXPECT_EQ(core->State(), kStepping);
  Deliver(EC_STEP_COMPLETE);
  EXPECT_TRUE(core->StepComplete());
  EXPECT_TRUE(core->FrameStep());
  EXPECT_EQ(Log(), (Calls{"Step(1)", "Step(1)"}));

  // A refused step does not hold up the next one.
  Deliver(EC_STEP_COMPLETE);
  // A refused Step leaves StepComplete true, so it does not block later steps.
  s->answers["Step"] = E_FAIL;
  EXPECT_FALSE(core->FrameStep());
  EXPECT_TRUE(core->StepComplete());
}

// From stepping, the root menu first runs the graph and then shows the menu; the core reports
// playing and in a menu. A further menu request while in a menu sends Resume(1) and leaves the
// menu instead of opening the one asked for.
TEST_F(DvdCoreTest, AMenuRequestInAMenuLeavesIt) {
  Open();
  EXPECT_FALSE(core->ShowRootMenu());  // stopped: refused
  EXPECT_TRUE(Log().empty());
  Reach(kStepping);
  EXPECT_TRUE(core->ShowRootMenu());
  EXPECT_EQ(Log(), (Calls{"Run", "ShowMenu(3,5)"}));  // flushed, and waited for
  EXPECT_TRUE(core->InMenu());
  EXPECT_EQ(core->State(), kPlaying);
  s->log.clear();
  EXPECT_TRUE(core->ShowChapterMenu());
  EXPECT_EQ(Log(), (Calls{"Resume(1)"}));
  EXPECT_FALSE(core->InMenu());

  s->log.clear();
  struct Case {
    std::function<bool(CDvdMpcCore&)> show;
    int menu;
  } menus[] = {
      {[](CDvdMpcCore& c) { return c.ShowSubpictureMenu(); }, DVD_MENU_Subpicture},
      {[](CDvdMpcCore& c) { return c.ShowAudioMenu(); }, DVD_MENU_Audio},
      {[](CDvdMpcCore& c) { return c.ShowAngleMenu(); }, DVD_MENU_Angle},
      {[](CDvdMpcCore& c) { return c.ShowChapterMenu(); }, DVD_MENU_Chapter},
  };
  // Each menu type sends its own ShowMenu. The root request after it leaves the menu again, so
  // every round starts outside one.
  for (const Case& c : menus) {
    s->log.clear();
    EXPECT_TRUE(c.show(*core));
    EXPECT_EQ(Log(), (Calls{"ShowMenu(" + std::to_string(c.menu) + ",5)"}));
    EXPECT_TRUE(core->ShowDvdMenu(DVD_MENU_Root));  // leaves it again
  }
  // A refused ShowMenu returns false and the in-menu flag stays off.
  s->answers["ShowMenu"] = E_FAIL;
  EXPECT_FALSE(core->ShowRootMenu());
  EXPECT_FALSE(core->InMenu());
}

// Counts and current streams are read back from the graph, so raising the fake's subpicture count
// to 3 shows in SubpictureStreamCount. Turning subpictures off and on sends SetSubpictureState,
// and SubpictureOff follows it.
TEST_F(DvdCoreTest, StreamSelectionsReadTheStreamsBack) {
  Open();
  Reach(kPlaying);
  EXPECT_TRUE(core->SelectAudio(1));
  EXPECT_EQ(core->AudioStreamCount(), 2);
  EXPECT_EQ(core->CurrentAudioStream(), 1);
  EXPECT_TRUE(core->ShowSubpicture(false));
  EXPECT_TRUE(core->SubpictureOff());
  EXPECT_EQ(core->SubpictureStreamCount(), 1);
  s->subpictureCount = 3;
  EXPECT_TRUE(core->SelectSubpicture(2));
  EXPECT_EQ(core->CurrentSubpictureStream(), 2);
  EXPECT_EQ(core->SubpictureStreamCount(), 3);
  EXPECT_TRUE(core->ShowSubpicture(true));
  EXPECT_FALSE(core->SubpictureOff());
  EXPECT_EQ(Log(), (Calls{"SelectAudioStream(1,0)", "SetSubpictureState(0,0)", "SelectSubpictureStream(2,0)",
                          "SetSubpictureState(1,0)"}));
  // A refused selection still shows what the graph plays.
  s->answers["SelectAudioStream"] = E_INVALIDARG;
  // After a refused selection, the current stream is read from the graph (here 0), not taken from
  // the request (5). A negative index is refused.
  s->audioCurrent = 0;
  EXPECT_FALSE(core->SelectAudio(5));
  EXPECT_EQ(core->CurrentAudioStream(), 0);
  EXPECT_FALSE(core->SelectAudio(-1));
}

// Names come from DvdLanguageName. A non-language code and a zero code both return true with an
// empty name. An index past the streams returns false and leaves a single space in the string.
TEST_F(DvdCoreTest, LanguageNamesOfTheStreams) {
  Open();
  s->audioLanguages = {MakeDvdLanguageCode('e', 'n'), MakeDvdLanguageCode('q', 'q'), 0};
  std::string name;
  EXPECT_TRUE(core->GetAudioLanguage(0, name));
  EXPECT_EQ(name, "English");
  EXPECT_TRUE(core->GetAudioLanguage(1, name));  // not a language: no name
  EXPECT_EQ(name, "");
  EXPECT_TRUE(core->GetAudioLanguage(2, name));  // none given
  EXPECT_EQ(name, "");
  EXPECT_FALSE(core->GetAudioLanguage(3, name));  // no such stream
  EXPECT_EQ(name, " ");
  EXPECT_TRUE(core->GetSubpictureLanguage(0, name));
  EXPECT_EQ(name, "German");
  EXPECT_FALSE(core->GetSubpictureLanguage(1, name));
  EXPECT_EQ(name, " ");
}

// With a graph open, the drive is the folder the fake reports, ending in VIDEO_TS. A core without
// Init returns false and empties the string.
TEST_F(DvdCoreTest, TheDvdDriveIsTheFolderTheDiscPlaysFrom) {
  Open();
  std::string drive;
  EXPECT_TRUE(core->GetDvdDrive(drive));
  EXPECT_EQ(drive, "/media/disc/VIDEO_TS");
  Make(&owner);
  EXPECT_FALSE(core->GetDvdDrive(drive));
  EXPECT_EQ(drive, "");
}

}  // namespace
