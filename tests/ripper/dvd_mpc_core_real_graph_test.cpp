// The navigation core on the real DVD graph (tolmire on the fixture disc),
// hosted by a headless window whose message loop carries the graph's events
// to the core. Waits pump that loop; their limits only end a wait that
// would otherwise hang, and are generous: a loaded machine runs the graph's
// threads late.

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/wnd.h"
#include "platform/com/unknown.h"
#include "platform/win/backend/headless_backend.h"
#include "platform/win/messages/message_loop.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "ripper/dvd_mpc_core.h"
#include "ripper/tolmire_graph_source.h"
#include "tests/platform/dshow/runtime/fake_milliseconds.h"
#include "tests/support/dvd_fixture.h"

namespace {

using namespace std::chrono_literals;

int ThreadCount() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') ++count;
    closedir(dir);
  }
  return count;
}

int Seconds(const DVD_HMSF_TIMECODE& t) { return t.bHours * 3600 + t.bMinutes * 60 + t.bSeconds; }

// The owner: what the core told it, in order.
class LoggingOwner final : public IDvdMpcCallback {
 public:
  void OnDomainChange(int domain) override { Add("domain " + std::to_string(domain)); }
  void OnTitleChange(int title) override { Add("title " + std::to_string(title)); }
  void OnChapterChange(int chapter) override { Add("chapter " + std::to_string(chapter)); }
  void OnAudioChange() override { Add("audio"); }
  void OnDvdError() override { Add("error"); }
  void OnStatusUpdate() override { ++statusUpdates; }

  bool Has(const std::string& entry) const { return Index(entry) >= 0; }
  // Position of the first `entry` at or after `from`; -1 when none.
  int Index(const std::string& entry, int from = 0) const {
    for (int i = from; i < static_cast<int>(log.size()); ++i)
      if (log[i] == entry) return i;
    return -1;
  }
  std::string Joined() const {
    std::string all;
    for (const std::string& e : log) all += e + "; ";
    return all;
  }

  std::vector<std::string> log;
  int statusUpdates = 0;
  // Runs after each logged notification (an owner may delete the core there).
  std::function<void(const std::string&)> after;

 private:
  void Add(std::string entry) {
    log.push_back(entry);
    if (after) after(entry);
  }
};

class DvdCoreRealGraphTest : public ::testing::Test {
 public:
  void SetUp() override {
    disc = dvd_fixture::Folder();
    ASSERT_FALSE(disc.empty());
    win::SetDisplayBackend(std::make_shared<win::HeadlessBackend>());
    host = std::make_unique<app::Wnd>();
    ASSERT_TRUE(host->CreateEx("", "", win::WS_POPUP, 0, win::Rect::FromSize(0, 0, kHostWidth, kHostHeight), 0));
    liveBefore = CUnknown::LiveObjects();
  }
  void TearDown() override {
    core.reset();
    Pump();  // events posted before the core went reach the host's default handling
    EXPECT_EQ(CUnknown::LiveObjects(), liveBefore) << "the core or its graph left objects behind";
    host.reset();
    win::SetDisplayBackend(nullptr);
  }

  DvdCoreServices Services() {
    DvdCoreServices services;
    services.graphs = &TolmireGraphSource::Instance();
    return services;
  }
  void Open(DvdCoreServices services) {
    core = std::make_unique<CDvdMpcCore>(&owner, host->Handle(), std::move(services));
    core->SetDvdPath(disc.string());
    ASSERT_TRUE(core->Init());
    ASSERT_EQ(core->State(), CDvdMpcCore::kStateStopped);
  }
  void Open() { Open(Services()); }

  void Pump() { win::MessageLoop::ForCurrentThread().PumpWaiting(); }
  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 120s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      Pump();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(2ms);
    }
  }
  bool WaitForLog(const std::string& entry, int from = 0) {
    return WaitFor([&] { return owner.Index(entry, from) >= 0; });
  }
  // Plays `title` from its first chapter, by default eight times faster
  // than real time (the short title would end at once).
  void PlayTitle(int title, int mode = CVirtualClock::kRealTimeTimes8) {
    core->Clock()->SetMode(mode);
    const int from = static_cast<int>(owner.log.size());
    ASSERT_TRUE(core->PlayTitle(title, 1));
    ASSERT_TRUE(WaitForLog("title " + std::to_string(title), from)) << owner.Joined();
    ASSERT_EQ(core->CurrentTitle(), title);
  }
  // The domain change comes before the menu's first navigation packet is
  // read: until then the menu has no buttons, and a key or click finds
  // nothing to act on. A click is placed on the picture on show, so it
  // also waits for the menu's picture (smaller than the titles'): over the
  // last picture of a title the point would miss the menu's buttons.
  int MenuButtons() {
    ULONG available = 0, current = 0;
    if (FAILED(core->DvdInfo()->GetCurrentButton(&available, &current))) return 0;
    return static_cast<int>(available);
  }
  bool MenuPictureOnShow() {
    DVD_VideoAttributes video{};
    return SUCCEEDED(core->DvdInfo()->GetCurrentVideoAttributes(&video)) &&
           video.ulSourceResolutionX == ULONG(dvd_fixture::kWidth) &&
           video.ulSourceResolutionY == ULONG(dvd_fixture::kHeight);
  }
  bool WaitForMenuButtons() {
    return WaitFor(
        [&] { return core->InMenu() && MenuButtons() == dvd_fixture::kMenuButtons && MenuPictureOnShow(); });
  }
  DVD_PLAYBACK_LOCATION2 Location() {
    DVD_PLAYBACK_LOCATION2 location{};
    EXPECT_EQ(core->DvdInfo()->GetCurrentLocation(&location), S_OK);
    return location;
  }
  // A point of the picture as the host window shows it.
  win::LParam WindowPointOf(int x, int y) {
    const win::Rect client = win::GetClientRect(host->Handle());
    const int wx = x * client.Width() / dvd_fixture::kWidth;
    const int wy = y * client.Height() / dvd_fixture::kHeight;
    return static_cast<win::LParam>((wy << 16) | (wx & 0xFFFF));
  }
  void Send(win::MessageId message, win::WParam wParam, win::LParam lParam) {
    win::LResult result = 0;
    ASSERT_TRUE(core->DvdCoreWndProc(message, wParam, lParam, result));
  }

  static constexpr int kHostWidth = 320, kHostHeight = 240;
  std::filesystem::path disc;
  LoggingOwner owner;
  std::unique_ptr<app::Wnd> host;
  std::unique_ptr<CDvdMpcCore> core;
  long liveBefore = 0;
};

TEST_F(DvdCoreRealGraphTest, EachTitleReportsTheDiscsTitlesItsLengthChaptersAndPicture) {
  Open();
  std::string drive;
  ASSERT_TRUE(core->GetDvdDrive(drive));
  EXPECT_NE(drive.find(disc.filename().string()), std::string::npos) << drive;
  ASSERT_TRUE(SUCCEEDED(core->Play()));

  struct Case {
    int title, seconds, chapters, audioStreams, aspectX, aspectY;
  };
  const Case cases[] = {
      {dvd_fixture::kMainTitle, dvd_fixture::kMainSeconds, dvd_fixture::kMainChapters, -1, 4, 3},
      {dvd_fixture::kSoundTitle, dvd_fixture::kSoundSeconds, dvd_fixture::kSoundChapters, 2, 4, 3},
      {dvd_fixture::kShortTitle, dvd_fixture::kShortSeconds, -1, 2, 16, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("title " + std::to_string(c.title));
    PlayTitle(c.title, c.title == dvd_fixture::kShortTitle ? CVirtualClock::kRealTime : CVirtualClock::kRealTimeTimes8);
    EXPECT_EQ(core->TitleCount(), dvd_fixture::kTitles);
    EXPECT_NEAR(Seconds(core->TitleLength()), c.seconds, 1);
    if (c.chapters > 0) {
      EXPECT_EQ(core->ChapterCount(), c.chapters);
    }
    if (c.audioStreams >= 0) {
      EXPECT_EQ(core->AudioStreamCount(), c.audioStreams);
    }
    EXPECT_EQ(core->AspectX(), c.aspectX);
    EXPECT_EQ(core->AspectY(), c.aspectY);
    EXPECT_EQ(core->Domain(), DVD_DOMAIN_Title);
    EXPECT_FALSE(core->InMenu());
  }
}

TEST_F(DvdCoreRealGraphTest, FirstPlayReachesTheMenuWhoseButtonsStartTheirTitles) {
  Open();
  ASSERT_TRUE(SUCCEEDED(core->Play()));
  ASSERT_TRUE(WaitFor([&] { return core->InMenu(); })) << owner.Joined();
  const int firstPlay = owner.Index("domain " + std::to_string(DVD_DOMAIN_FirstPlay));
  ASSERT_GE(firstPlay, 0) << owner.Joined();
  const int menu = std::max(owner.Index("domain " + std::to_string(DVD_DOMAIN_VideoManagerMenu)),
                            owner.Index("domain " + std::to_string(DVD_DOMAIN_VideoTitleSetMenu)));
  EXPECT_GT(menu, firstPlay) << owner.Joined();
  EXPECT_FALSE(owner.Has("domain " + std::to_string(DVD_DOMAIN_Title))) << "the menu waits for a choice";
  ASSERT_TRUE(WaitForMenuButtons()) << MenuButtons() << " buttons; " << owner.Joined();

  // Keys: down to the second button, then activate it.
  Send(win::WM_KEYUP, win::VK_DOWN, 0);
  Send(win::WM_KEYUP, win::VK_RETURN, 0);
  const std::string titleDomain = "domain " + std::to_string(DVD_DOMAIN_Title);
  ASSERT_TRUE(WaitForLog("title 2", menu)) << owner.Joined();
  const int reached = owner.Index(titleDomain, menu);
  ASSERT_GE(reached, 0) << owner.Joined();
  EXPECT_LT(reached, owner.Index("title 2", menu)) << "the domain is told before the title: " << owner.Joined();
  EXPECT_EQ(core->Domain(), DVD_DOMAIN_Title);
  EXPECT_FALSE(core->InMenu());
  EXPECT_EQ(Location().TitleNum, 2u);

  // Back to the menu; the mouse picks the first button where the window shows it.
  ASSERT_TRUE(core->ShowDvdMenu(DVD_MENU_Title));
  ASSERT_TRUE(WaitFor([&] { return core->Domain() == DVD_DOMAIN_VideoManagerMenu; })) << owner.Joined();
  EXPECT_TRUE(core->InMenu());
  ASSERT_TRUE(WaitForMenuButtons()) << MenuButtons() << " buttons; " << owner.Joined();
  const int back = static_cast<int>(owner.log.size());
  const int x = (dvd_fixture::kButtonLeft + dvd_fixture::kButtonRight) / 2;
  const int y = (dvd_fixture::kButtonTop + dvd_fixture::kButtonBottom) / 2;
  Send(win::WM_MOUSEMOVE, 0, WindowPointOf(x, y));
  Send(win::WM_LBUTTONUP, 0, WindowPointOf(x, y));
  ASSERT_TRUE(WaitForLog("title 1", back)) << owner.Joined();
  EXPECT_LT(owner.Index(titleDomain, back), owner.Index("title 1", back)) << owner.Joined();
  EXPECT_EQ(Location().TitleNum, 1u);
}

TEST_F(DvdCoreRealGraphTest, TitleChapterAndTimeCommandsGoWhereTheySay) {
  Open();
  ASSERT_TRUE(SUCCEEDED(core->Play()));
  PlayTitle(dvd_fixture::kSoundTitle);
  EXPECT_EQ(Location().TitleNum, ULONG(dvd_fixture::kSoundTitle));
  EXPECT_EQ(core->State(), CDvdMpcCore::kStatePlaying);

  // Chapter 2 starts at 1:30: the chapter and the time both say so.
  int from = static_cast<int>(owner.log.size());
  ASSERT_TRUE(core->PlayChapter(2));
  ASSERT_TRUE(WaitForLog("chapter 2", from)) << owner.Joined();
  ASSERT_TRUE(WaitFor([&] { return Seconds(core->CurrentTime()) >= 90; }));
  EXPECT_LE(Seconds(core->CurrentTime()), 95);
  EXPECT_EQ(core->CurrentChapter(), 2);
  EXPECT_EQ(Location().ChapterNum, 2u);
  EXPECT_EQ(Location().TitleNum, ULONG(dvd_fixture::kSoundTitle));

  // Back in time, into chapter 1.
  from = static_cast<int>(owner.log.size());
  DVD_HMSF_TIMECODE at{};
  at.bSeconds = 30;
  ASSERT_TRUE(core->PlayAtTime(at));
  ASSERT_TRUE(WaitForLog("chapter 1", from)) << owner.Joined();
  ASSERT_TRUE(WaitFor([&] { return Seconds(core->CurrentTime()) >= 30 && Seconds(core->CurrentTime()) < 90; }));
  EXPECT_LE(Seconds(core->CurrentTime()), 35);
  const DVD_PLAYBACK_LOCATION2 location = Location();
  EXPECT_EQ(location.ChapterNum, 1u);
  EXPECT_GE(Seconds(location.TimeCode), 30);
  EXPECT_LT(Seconds(location.TimeCode), 40);
  EXPECT_GT(owner.statusUpdates, 0);

  // A chapter the title does not have changes nothing.
  EXPECT_FALSE(core->PlayChapter(dvd_fixture::kSoundChapters + 5));
  EXPECT_EQ(Location().TitleNum, ULONG(dvd_fixture::kSoundTitle));

  // Another title.
  PlayTitle(dvd_fixture::kShortTitle, CVirtualClock::kRealTime);
  EXPECT_EQ(Location().TitleNum, ULONG(dvd_fixture::kShortTitle));
  EXPECT_EQ(core->CurrentChapter(), 1);
}

TEST_F(DvdCoreRealGraphTest, AudioStreamsSwitchAndNameTheirLanguages) {
  Open();
  ASSERT_TRUE(SUCCEEDED(core->Play()));
  struct Case {
    int title;
    const char* names[2];
  };
  const Case cases[] = {
      {dvd_fixture::kSoundTitle, {"English", "French"}},
      {dvd_fixture::kShortTitle, {"German", "Spanish"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("title " + std::to_string(c.title));
    PlayTitle(c.title, CVirtualClock::kRealTime);
    ASSERT_EQ(core->AudioStreamCount(), 2);
    for (int stream = 0; stream < 2; ++stream) {
      std::string name;
      EXPECT_TRUE(core->GetAudioLanguage(stream, name));
      EXPECT_EQ(name, c.names[stream]);
    }
    std::string none;
    EXPECT_FALSE(core->GetAudioLanguage(7, none));
    EXPECT_EQ(none, " ");

    // The chosen stream carries over from title to title: switch to the other.
    const int other = 1 - core->CurrentAudioStream();
    const int from = static_cast<int>(owner.log.size());
    ASSERT_TRUE(core->SelectAudio(other));
    EXPECT_EQ(core->CurrentAudioStream(), other);
    ASSERT_TRUE(WaitForLog("audio", from)) << owner.Joined();
    EXPECT_EQ(core->CurrentAudioStream(), other);
    ULONG count = 0, current = 0;
    ASSERT_EQ(core->DvdInfo()->GetCurrentAudio(&count, &current), S_OK);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(current, ULONG(other));
    EXPECT_EQ(core->Domain(), DVD_DOMAIN_Title);
  }
}

TEST_F(DvdCoreRealGraphTest, PauseHoldsTheTitleTimeResumeAndStopMoveOn) {
  Open();
  ASSERT_TRUE(SUCCEEDED(core->Play()));
  PlayTitle(dvd_fixture::kMainTitle);
  ASSERT_TRUE(WaitFor([&] { return Seconds(core->CurrentTime()) >= 3; }));

  ASSERT_TRUE(core->Pause());
  EXPECT_EQ(core->State(), CDvdMpcCore::kStatePaused);
  EXPECT_FALSE(core->Pause()) << "paused already";
  WaitFor([] { return false; }, 200ms);  // what was shown before the pause arrives
  const int held = Seconds(core->CurrentTime());
  // Half a second at eight times would be four seconds of title.
  WaitFor([] { return false; }, 500ms);
  EXPECT_LE(Seconds(core->CurrentTime()), held + 1);

  ASSERT_TRUE(SUCCEEDED(core->Play()));
  EXPECT_EQ(core->State(), CDvdMpcCore::kStatePlaying);
  ASSERT_TRUE(WaitFor([&] { return Seconds(core->CurrentTime()) >= held + 3; }));

  ASSERT_TRUE(core->Stop());
  EXPECT_EQ(core->State(), CDvdMpcCore::kStateStopped);
  ASSERT_TRUE(WaitFor([&] { return core->Domain() == DVD_DOMAIN_Stop; })) << owner.Joined();
  EXPECT_FALSE(core->Pause()) << "nothing plays";

  // Playing again starts the disc from its beginning.
  const int from = static_cast<int>(owner.log.size());
  ASSERT_TRUE(SUCCEEDED(core->Play()));
  ASSERT_TRUE(WaitForLog("domain " + std::to_string(DVD_DOMAIN_FirstPlay), from)) << owner.Joined();
  ASSERT_TRUE(WaitFor([&] { return core->InMenu(); })) << owner.Joined();
}

// The clock's milliseconds are the test's: each step moves them a little and
// lets the graph take what fell due, so the title time the core hears is
// set against exactly how many milliseconds the clock counted.
class DvdCoreClockModeTest : public DvdCoreRealGraphTest {
 public:
  DvdCoreServices Services() {
    DvdCoreServices services = DvdCoreRealGraphTest::Services();
    services.clock.milliseconds = &ms;
    services.clock.adviseThread = false;
    return services;
  }
  // Raises what fell due until the picture renderer waits for a time still to come.
  bool SettleAdvises() {
    CVirtualClock& clock = *core->Clock();
    return WaitFor(
        [&] {
          clock.RunDueAdvises();
          return clock.Scheduler().PendingCount() > 0 && clock.Scheduler().NextAdviseTime() > clock.PeekTime();
        },
        60s);
  }
  // Moves the counter in `step` ms until the core's title time reaches
  // `second`; the milliseconds that took.
  long MillisecondsUntil(int second, int step) {
    long spent = 0;
    while (Seconds(core->CurrentTime()) < second) {
      ms.Advance(step);
      spent += step;
      REFERENCE_TIME now = 0;
      core->Clock()->GetTime(&now);
      if (!SettleAdvises()) {
        ADD_FAILURE() << "the graph stopped taking the clock's time";
        return -1;
      }
      Pump();
      if (spent > 120'000) {
        ADD_FAILURE() << "no title time after two minutes of clock";
        return -1;
      }
    }
    return spent;
  }

  FakeMilliseconds ms;
};

TEST_F(DvdCoreClockModeTest, ModeOneRunsTheTitleEightTimesFasterThanModeZero) {
  Open(Services());
  ASSERT_TRUE(SUCCEEDED(core->Play()));
  const int from = static_cast<int>(owner.log.size());
  ASSERT_TRUE(core->PlayTitle(dvd_fixture::kMainTitle, 1));
  ASSERT_TRUE(WaitForLog("title 1", from)) << owner.Joined();

  core->Clock()->SetMode(CVirtualClock::kRealTime);
  constexpr int kStep0 = 20;
  ASSERT_GE(MillisecondsUntil(1, kStep0), 0);
  const int start0 = Seconds(core->CurrentTime());
  const long realTime = MillisecondsUntil(start0 + 4, kStep0);
  ASSERT_GT(realTime, 0);
  EXPECT_NEAR(realTime, 4'000, kStep0 + 40) << "mode 0: a title second per second";

  core->Clock()->SetMode(CVirtualClock::kRealTimeTimes8);
  constexpr int kStep1 = 5;
  const int start1 = Seconds(core->CurrentTime());
  ASSERT_GE(MillisecondsUntil(start1 + 1, kStep1), 0);
  const long eightTimes = MillisecondsUntil(start1 + 17, kStep1);
  ASSERT_GT(eightTimes, 0);
  EXPECT_NEAR(eightTimes, 2'000, kStep1 + 40) << "mode 1: eight title seconds per second";
  EXPECT_NEAR(double(realTime) / 4 / (double(eightTimes) / 16), 8.0, 0.5);
}

TEST_F(DvdCoreRealGraphTest, TheOwnerMayCloseTheCoreFromInsideANotification) {
  Open();
  ASSERT_TRUE(SUCCEEDED(core->Play()));
  core->Clock()->SetMode(CVirtualClock::kRealTimeTimes8);
  // Title, chapter and time events follow the title change in the queue.
  owner.after = [&](const std::string& entry) {
    if (entry == "title 2") core.reset();
  };
  ASSERT_TRUE(core->PlayTitle(dvd_fixture::kSoundTitle, 1));
  ASSERT_TRUE(WaitFor([&] { return core == nullptr; })) << owner.Joined();
  const std::size_t told = owner.log.size();
  WaitFor([] { return false; }, 300ms);  // what the graph posted before it went
  EXPECT_EQ(owner.log.size(), told) << "nothing reaches the owner after the core went: " << owner.Joined();
  EXPECT_EQ(owner.log.back(), "title 2");
}

TEST_F(DvdCoreRealGraphTest, CloseAndReopenLeaveNoObjectOrThreadBehind) {
  auto playAndClose = [&] {
    Open();
    ASSERT_TRUE(SUCCEEDED(core->Play()));
    PlayTitle(dvd_fixture::kSoundTitle);
    ASSERT_TRUE(WaitFor([&] { return Seconds(core->CurrentTime()) >= 2; }));
    core.reset();
    Pump();
  };
  playAndClose();  // what a first graph starts once for the process stays
  const int threads = ThreadCount();
  EXPECT_EQ(CUnknown::LiveObjects(), liveBefore);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    playAndClose();
    EXPECT_EQ(CUnknown::LiveObjects(), liveBefore);
    EXPECT_TRUE(WaitFor([&] { return ThreadCount() <= threads; }, 60s)) << ThreadCount() << " threads, " << threads
                                                                        << " before";
  }
}

}  // namespace
