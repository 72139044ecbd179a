/*
 * Tests how CDvdMpcCore turns graph events and host-window messages into state, owner
 * notifications, message boxes and graph calls, all recorded in one log so their order can be
 * checked. Deliver queues one event and has the core handle it at once. Post followed by Pump
 * sends events through the host window's message loop instead. Several tests delete the core from
 * inside a notification or a message box and check that nothing of it is used afterwards.
 */
#include <gtest/gtest.h>

#include "platform/app/control_messages.h"
#include "platform/app/message_box.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_placement.h"
#include "ripper/dvd_event_texts.h"
#include "tests/ripper/dvd_core_fixture.h"

namespace {

// One core takes the whole table in order, so the final checks see the last event of each kind:
// domain Title, chapter 7, audio 1, subpicture 2. A missing first-play chain starts title 1, and
// an unknown code logs nothing.
TEST_F(DvdCoreTest, EventsBecomeStateAndNotifications) {
  struct Case {
    const char* name;
    LONG code;
    LONG_PTR p1;
    Calls calls;
  } cases[] = {
      {"domain", EC_DVD_DOMAIN_CHANGE, DVD_DOMAIN_Title, {"owner:DomainChange(4)"}},
      {"chapter", EC_DVD_CHAPTER_START, 7, {"owner:ChapterChange(7)"}},
      {"audio", EC_DVD_AUDIO_STREAM_CHANGE, 1, {"owner:AudioChange"}},
      {"subpicture", EC_DVD_SUBPICTURE_STREAM_CHANGE, 2, {"owner:SubpictureChange"}},
      {"angle", EC_DVD_ANGLE_CHANGE, 1, {"owner:AngleChange"}},
      {"button", EC_DVD_BUTTON_CHANGE, 3, {"owner:ButtonChange"}},
      {"operations", EC_DVD_VALID_UOPS_CHANGE, 0x40, {"owner:ValidOperationsChange"}},
      {"rate", EC_DVD_PLAYBACK_RATE_CHANGE, 80000, {"owner:PlaybackRateChange(80000)"}},
      {"angles", EC_DVD_ANGLES_AVAILABLE, 1, {"owner:AnglesAvailable"}},
      {"no first play", EC_DVD_NO_FP_PGC, 0, {"PlayTitle(1,0)"}},
      {"still with buttons", EC_DVD_STILL_ON, 0, {}},
      {"unknown", 0x7777, 1, {}},
  };
  Open();
  for (const Case& c : cases) {
    s->log.clear();
    const int freed = s->freedEvents;
    Deliver(c.code, c.p1);
    EXPECT_EQ(Log(), c.calls) << c.name;
    // The freed-event count grows by one per delivered event, the unknown one included.
    EXPECT_EQ(s->freedEvents, freed + 1) << c.name;  // every event's parameters are given back
  }
  EXPECT_EQ(core->Domain(), DVD_DOMAIN_Title);
  EXPECT_EQ(core->CurrentChapter(), 7);
  EXPECT_EQ(core->CurrentAudioStream(), 1);
  EXPECT_EQ(core->CurrentSubpictureStream(), 2);
  EXPECT_FALSE(core->StillOn());
}

// Manager and title-set menu domains set the menu flag; title, stop and first-play domains clear
// it. The unknown value 9 is stored as the domain, but the flag keeps its last value, true from
// the title-set menu before it.
TEST_F(DvdCoreTest, MenusAreTheManagerAndTitleSetDomains) {
  struct Case {
    LONG_PTR domain;
    bool inMenu;
  } cases[] = {
      {DVD_DOMAIN_VideoManagerMenu, true}, {DVD_DOMAIN_Title, false},  {DVD_DOMAIN_VideoTitleSetMenu, true},
      {9, true},  // not a domain: the menu flag stays
      {DVD_DOMAIN_Stop, false},           {DVD_DOMAIN_FirstPlay, false},
  };
  Open();
  for (const Case& c : cases) {
    Deliver(EC_DVD_DOMAIN_CHANGE, c.domain);
    EXPECT_EQ(core->Domain(), c.domain);
    EXPECT_EQ(core->InMenu(), c.inMenu) << c.domain;
  }
}

// On a title change the core reads the title's data from the fake graph. A length of {2,5,7,3}
// gives 2*3600+5*60+7 = 7507 seconds. The chapter, title and stream counts, the aspect and the
// frame rate come from the fake as well.
TEST_F(DvdCoreTest, ATitleChangeReadsTheTitle) {
  Open();
  s->titleLength = {2, 5, 7, 3};
  Deliver(EC_DVD_TITLE_CHANGE, 2);
  EXPECT_EQ(Log(), (Calls{"owner:TitleChange(2)"}));
  EXPECT_EQ(core->CurrentTitle(), 2);
  EXPECT_EQ(core->TitleCount(), 3);
  EXPECT_EQ(core->ChapterCount(), 2);
  EXPECT_EQ(HmsfSeconds(core->TitleLength()), 2 * 3600 + 5 * 60 + 7);
  EXPECT_EQ(core->AudioStreamCount(), 2);
  EXPECT_EQ(core->SubpictureStreamCount(), 1);
  EXPECT_EQ(core->AspectX(), 16);
  EXPECT_EQ(core->AspectY(), 9);
  EXPECT_EQ(core->FrameRate(), 25);

  // What cannot be read of the next title is not left over from this one.
  s->answers["GetTotalTitleTime"] = VFW_E_DVD_INVALIDDOMAIN;
  // With the length unreadable, both length and chapter count fall to 0 instead of keeping title
  // 2's; the title count stays 3.
  Deliver(EC_DVD_TITLE_CHANGE, 9);
  EXPECT_EQ(core->CurrentTitle(), 9);
  EXPECT_EQ(HmsfSeconds(core->TitleLength()), 0);
  EXPECT_EQ(core->ChapterCount(), 0);
  EXPECT_EQ(core->TitleCount(), 3);
}

// A time event stores the packed timecode: 3 min 25 s gives 205 seconds, with frame 12. It also
// rereads the title length, and the owner gets one StatusUpdate.
TEST_F(DvdCoreTest, TimeEventsUpdateTheStatus) {
  Open();
  s->titleLength = {0, 40, 0, 0};
  Deliver(EC_DVD_CURRENT_HMSF_TIME, PackHmsfTimecode({0, 3, 25, 12}));
  EXPECT_EQ(Log(), (Calls{"owner:StatusUpdate"}));
  EXPECT_EQ(HmsfSeconds(core->CurrentTime()), 3 * 60 + 25);
  EXPECT_EQ(core->CurrentTime().bFrames, 12);
  EXPECT_EQ(core->TitleLength().bMinutes, 40);
  // A length that cannot be read keeps the last one.
  s->answers["GetTotalTitleTime"] = E_FAIL;
  // The failed reread keeps the 40 minutes from before.
  Deliver(EC_DVD_CURRENT_HMSF_TIME, PackHmsfTimecode({0, 3, 26, 0}));
  EXPECT_EQ(core->TitleLength().bMinutes, 40);
}

// A still with parameter 1 is one that Play releases. With 0, the menu buttons release it, so
// StillOn stays false.
TEST_F(DvdCoreTest, StillsWithoutButtonsAreReleasedByPlay) {
  Open();
  Deliver(EC_DVD_STILL_ON, 1);
  EXPECT_TRUE(core->StillOn());
  Deliver(EC_DVD_STILL_OFF);
  EXPECT_FALSE(core->StillOn());
  Deliver(EC_DVD_STILL_ON, 0);  // a menu still: the buttons release it
  EXPECT_FALSE(core->StillOn());
}

TEST_F(DvdCoreTest, DvdErrorsShowTheirTextAndStopTheGraph) {
  // For each error code 1 to 8, from playing: the box with the code's text, then Stop, then the
  // owner, in that order. The core ends stopped.
  for (LONG_PTR code = 1; code <= 8; ++code) {
    Open();
    Reach(CDvdMpcCore::kStatePlaying);
    messages.shown.clear();
    Deliver(EC_DVD_ERROR, code);
    // The disc plays from a folder: the region error has no drive to
    // change, so it too only shows its text.
    EXPECT_EQ(Log(), (Calls{"box:Error", "Stop", "owner:DvdError"})) << code;
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, DvdErrorText(code));
    EXPECT_EQ(messages.shown[0].style, app::MB_ICONINFORMATION);
    // Stopped: Play starts it again rather than doing nothing.
    EXPECT_EQ(core->State(), CDvdMpcCore::kStateStopped);
  }
  // No drive was opened for any error, the region error included.
  EXPECT_TRUE(drive->opened.empty());
  EXPECT_EQ(std::string(DvdErrorText(2)), "Key exchange for DVD copy protection failed.\nCan't playback this DVD-Video disc.");
  EXPECT_NE(std::string(DvdErrorText(4)).find("(with DVDRgn.exe)"), std::string::npos);
  // An error the core does not know still says something.
  EXPECT_EQ(std::string(DvdErrorText(99)), DvdErrorText(DVD_ERROR_Unexpected));
}

// Only open, seek and read warnings show a box before the owner hears; an illegal navigation
// command reaches the owner alone. No warning changes the playing state.
TEST_F(DvdCoreTest, WarningsShowTheFileProblemsOnly) {
  struct Case {
    LONG_PTR code;
    const char* text;
  } cases[] = {
      {DVD_WARNING_Open, "A file on the DVD disc could not be opened. Playback may not continue."},
      {DVD_WARNING_Seek, "Could not move to a different part of a file on the DVD disc. Playback may not continue."},
      {DVD_WARNING_Read, "Could not read part of a file on the DVD disc. Playback may not continue."},
      {DVD_WARNING_IllegalNavCommand, nullptr},
  };
  Open();
  Reach(CDvdMpcCore::kStatePlaying);
  for (const Case& c : cases) {
    s->log.clear();
    messages.shown.clear();
    Deliver(EC_DVD_WARNING, c.code);
    if (c.text) {
      EXPECT_EQ(Log(), (Calls{"box:Warning", "owner:DvdWarning"}));
      ASSERT_EQ(messages.shown.size(), 1u);
      EXPECT_EQ(messages.shown[0].text, c.text);
    } else {
      EXPECT_EQ(Log(), (Calls{"owner:DvdWarning"}));
    }
    EXPECT_EQ(core->State(), CDvdMpcCore::kStatePlaying);  // warnings do not stop
  }
}

// The requested level, 5 here, appears in a yes/no box. The answer goes to
// AcceptParentalLevelChange as 1 for yes and 0 for no.
TEST_F(DvdCoreTest, ParentalLevelChangeIsAskedFor) {
  Open();
  for (int answer : {app::IDYES, app::IDNO}) {
    s->log.clear();
    messages.shown.clear();
    messages.answer = answer;
    Deliver(EC_DVD_PARENTAL_LEVEL_CHANGE, 5);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Accept Parental Level Change Request to level 5?");
    EXPECT_EQ(messages.shown[0].caption, "Accept Change?");
    EXPECT_EQ(messages.shown[0].style, app::MB_YESNO);
    EXPECT_EQ(Log(), (Calls{"box:Accept Change?",
                            std::string("AcceptParentalLevelChange(") + (answer == app::IDYES ? "1" : "0") + ")"}));
  }
}

// Posted events wait in the fake until the host's loop runs. Pumping makes the core take both, in
// order, and leaves the queue empty.
TEST_F(DvdCoreTest, EventsArriveThroughTheHostWindow) {
  Open();
  s->Post(EC_DVD_DOMAIN_CHANGE, DVD_DOMAIN_VideoManagerMenu);
  s->Post(EC_DVD_BUTTON_CHANGE, 2, 1);
  Pump();
  EXPECT_EQ(Log(), (Calls{"owner:DomainChange(2)", "owner:ButtonChange"}));
  EXPECT_TRUE(s->events.empty());
}

// Keys act only on key-up. Return activates; the arrows select relative buttons (left 3, up 1,
// right 4, down 2); Escape and letters do nothing. Mouse moves select and left-button-up activates
// at the point. Right-button-down asks the owner for a context menu, and WM_CLOSE only tells the
// owner.
TEST_F(DvdCoreTest, TheHostWindowsInputDrivesTheMenus) {
  Open();
  const win::WindowHandle h = host->Handle();
  struct Case {
    win::MessageId message;
    win::WParam wParam;
    win::LParam lParam;
    Calls calls;
  } cases[] = {
      {win::WM_KEYUP, win::VK_RETURN, 0, {"ActivateButton"}},
      {win::WM_KEYUP, win::VK_LEFT, 0, {"SelectRelativeButton(3)"}},
      {win::WM_KEYUP, win::VK_UP, 0, {"SelectRelativeButton(1)"}},
      {win::WM_KEYUP, win::VK_RIGHT, 0, {"SelectRelativeButton(4)"}},
      {win::WM_KEYUP, win::VK_DOWN, 0, {"SelectRelativeButton(2)"}},
      {win::WM_KEYUP, win::VK_ESCAPE, 0, {}},
      {win::WM_KEYUP, 'A', 0, {}},
      {win::WM_MOUSEMOVE, 0, win::MakePointParam({40, 30}), {"SelectAtPosition(40,30)"}},
      {win::WM_LBUTTONUP, 0, win::MakePointParam({41, 31}), {"ActivateAtPosition(41,31)"}},
      {win::WM_RBUTTONDOWN, win::MK_RBUTTON, win::MakePointParam({5, 5}), {"owner:ContextMenu"}},
      {win::WM_CLOSE, 0, 0, {"owner:VideoWindowClose"}},
  };
  for (const Case& c : cases) {
    s->log.clear();
    win::SendMessage(h, c.message, c.wParam, c.lParam);
    EXPECT_EQ(Log(), c.calls) << std::hex << c.message << " " << c.wParam;
  }
  EXPECT_TRUE(win::IsWindow(h));  // closing is the owner's decision
  s->log.clear();
  // Resizing the host to 400x300 resizes the video to fill it from 0,0.
  win::MoveWindow(h, 10, 10, 400, 300);
  EXPECT_TRUE(s->Logged("SetWindowPosition(0,0,400,300)"));
}

// The owner deletes the core from inside a notification, with more events
// waiting: nothing of the core is touched afterwards.
class DeletingOwner : public RecordingOwner {
 public:
  // Keeps a reference to the fixture's own core pointer, so a reset destroys the core while its
  // callback is still on the stack.
  DeletingOwner(std::shared_ptr<FakeDvdGraphState> s, std::unique_ptr<CDvdMpcCore>& core)
      : RecordingOwner(std::move(s)), core_(core) {}
  // Records first and deletes after, so the log shows the notification ahead of the core's
  // teardown calls.
  void OnTitleChange(int title) override {
    RecordingOwner::OnTitleChange(title);
    core_.reset();
  }
  void OnVideoWindowClose() override {
    RecordingOwner::OnVideoWindowClose();
    core_.reset();
  }

 private:
  std::unique_ptr<CDvdMpcCore>& core_;
};

// Three events are posted and the first deletes the core. The log must show that notification,
// then the destructor releasing the notify window, and nothing from the chapter or error events.
// Only the first event's parameters were freed.
TEST_F(DvdCoreTest, TheOwnerMayDeleteTheCoreInsideAnEvent) {
  DeletingOwner deleting(s, core);
  Make(&deleting);
  ASSERT_TRUE(core->Init());
  s->log.clear();
  s->Post(EC_DVD_TITLE_CHANGE, 1);
  s->Post(EC_DVD_CHAPTER_START, 1);
  s->Post(EC_DVD_ERROR, DVD_ERROR_Unexpected);
  Pump();
  EXPECT_EQ(core, nullptr);
  // The core let go of the notify window before anything else, and nothing
  // after the deleting event reached a core.
  ASSERT_GE(Log().size(), 2u);
  EXPECT_EQ(Log()[0], "owner:TitleChange(1)");
  EXPECT_EQ(Log()[1], "SetNotifyWindow(0,0,0)");
  EXPECT_FALSE(s->Logged("owner:ChapterChange(1)"));
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(s->freedEvents, 1);
  // Messages still on their way to the host get the default handling.
  win::PostMessage(host->Handle(), CDvdMpcCore::kGraphEventMessage, 0, 0);
  win::SendMessage(host->Handle(), win::WM_KEYUP, win::VK_RETURN, 0);
  Pump();
  EXPECT_FALSE(s->Logged("ActivateButton"));
}

// The error box's callback deletes the core before the box returns; the core must then neither
// stop the graph nor tell the owner.
TEST_F(DvdCoreTest, TheOwnerMayDeleteTheCoreWhileAMessageBoxIsUp) {
  Open();
  Reach(CDvdMpcCore::kStatePlaying);
  messages.whileShown = [&] { core.reset(); };
  s->Post(EC_DVD_ERROR, DVD_ERROR_CopyProtectFail);
  Pump();
  EXPECT_EQ(core, nullptr);
  EXPECT_FALSE(s->Logged("Stop"));
  EXPECT_FALSE(s->Logged("owner:DvdError"));
}

// WM_CLOSE makes the owner delete the core inside the message; the host window survives it.
TEST_F(DvdCoreTest, TheOwnerMayDeleteTheCoreWhenTheVideoWindowCloses) {
  DeletingOwner deleting(s, core);
  Make(&deleting);
  ASSERT_TRUE(core->Init());
  win::SendMessage(host->Handle(), win::WM_CLOSE, 0, 0);
  EXPECT_EQ(core, nullptr);
  EXPECT_TRUE(win::IsWindow(host->Handle()));
}

// Destruction undoes Init's hookup in order: the notify window is cleared, the window style set
// back and the owner cleared. Once the fake's clock is released, no graph object remains.
TEST_F(DvdCoreTest, DestructionGivesTheVideoWindowBackAndReleasesTheGraph) {
  Open();
  core.reset();
  EXPECT_EQ(Log(), (Calls{"SetNotifyWindow(0,0,0)", "put_WindowStyle(" + std::to_string(0x10000000) + ")",
                          "put_Owner(0)"}));
  s->clock.Reset();
  EXPECT_EQ(CUnknown::LiveObjects(), liveBefore);
}

// With no owner, events still update state (title 1) but log no owner calls, and GetVideoRect
// gives an empty rectangle.
TEST_F(DvdCoreTest, ACoreWithoutOwnerNotifiesItself) {
  Make(nullptr);
  ASSERT_TRUE(core->Init());
  s->log.clear();
  Deliver(EC_DVD_TITLE_CHANGE, 1);
  Deliver(EC_DVD_CURRENT_HMSF_TIME, PackHmsfTimecode({0, 0, 1, 0}));
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(core->CurrentTitle(), 1);
  EXPECT_EQ(core->GetVideoRect(), win::Rect{});
}

// The second core hooks the same host. Destroying the first afterwards must leave the host's input
// going to the second, which logs ActivateButton once.
TEST_F(DvdCoreTest, ASecondCoreOnTheSameHostTakesItOver) {
  Open();
  auto first = std::move(core);
  Open();
  first.reset();  // the old core going does not unhook the new one
  s->log.clear();
  win::SendMessage(host->Handle(), win::WM_KEYUP, win::VK_RETURN, 0);
  EXPECT_EQ(Log(), (Calls{"ActivateButton"}));
}

}  // namespace
