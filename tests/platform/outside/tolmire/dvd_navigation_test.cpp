// The real DVD graph on the fixture: what it reports of the disc, where the
// navigation commands go, the menu's button, streams and frame steps.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/dshow/preview/preview_video_renderer.h"
#include "platform/dshow/runtime/system_clock.h"
#include "ripper/virtual_clock.h"
#include "tests/platform/outside/tolmire/dvd_graph_harness.h"
#include "tests/platform/outside/tolmire/picture_driven_clock.h"
#include "tests/support/temp_folder.h"

namespace {

using dvd_test::GraphUnderTest;
using dvd_test::Recorder;

class DvdNavigationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(graph_.Opened());
    graph_.Deliver();
  }
  // The title time of the last time event, in seconds; -1 before one.
  int EventSeconds() {
    for (auto it = graph_.Events().rbegin(); it != graph_.Events().rend(); ++it)
      if (it->code == EC_DVD_CURRENT_HMSF_TIME) return HmsfSeconds(UnpackHmsfTimecode(it->param1));
    return -1;
  }
  // Waits for a time event at `seconds` (give or take `slack`) after the events seen so far.
  bool WaitForTimeNear(int seconds, int slack = 2) {
    const std::size_t seen = graph_.Events().size();
    return graph_.WaitFor([&] {
      for (std::size_t i = seen; i < graph_.Events().size(); ++i) {
        const dvd_test::Event& e = graph_.Events()[i];
        if (e.code == EC_DVD_CURRENT_HMSF_TIME &&
            std::abs(HmsfSeconds(UnpackHmsfTimecode(e.param1)) - seconds) <= slack)
          return true;
      }
      return false;
    });
  }
  // The first event `code` with `param1` from index `from` on; null when none.
  const dvd_test::Event* Find(LONG code, LONG_PTR param1, std::size_t from = 0) {
    for (std::size_t i = from; i < graph_.Events().size(); ++i)
      if (graph_.Events()[i].code == code && graph_.Events()[i].param1 == param1) return &graph_.Events()[i];
    return nullptr;
  }
  GraphUnderTest graph_;
};

TEST_F(DvdNavigationTest, ListsTheTitlesWithTheirLengthsChaptersAspectAndLanguages) {
  ULONG volumes = 0, volume = 0, titles = 0;
  DVD_DISC_SIDE side = DVD_SIDE_B;
  ASSERT_EQ(S_OK, graph_.info->GetDVDVolumeInfo(&volumes, &volume, &side, &titles));
  EXPECT_EQ(ULONG(dvd_fixture::kTitles), titles);
  EXPECT_EQ(DVD_SIDE_A, side);
  DVD_HMSF_TIMECODE length{};
  EXPECT_EQ(VFW_E_DVD_INVALIDDOMAIN, graph_.info->GetTotalTitleTime(&length, nullptr));

  struct Expected {
    ULONG title;
    int seconds, chapters, aspectX, aspectY, audio, subpictures;
    WORD audio0, audio1;
  } expected[] = {
      {dvd_fixture::kMainTitle, dvd_fixture::kMainSeconds, dvd_fixture::kMainChapters, 4, 3, 0, 0, 0, 0},
      {dvd_fixture::kSoundTitle, dvd_fixture::kSoundSeconds, dvd_fixture::kSoundChapters, 4, 3, 2, 1,
       MakeDvdLanguageCode('e', 'n'), MakeDvdLanguageCode('f', 'r')},
      {dvd_fixture::kShortTitle, dvd_fixture::kShortSeconds, 1, 16, 9, 2, 0, MakeDvdLanguageCode('d', 'e'),
       MakeDvdLanguageCode('e', 's')},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.title);
    ULONG chapters = 0;
    ASSERT_EQ(S_OK, graph_.info->GetNumberOfChapters(e.title, &chapters));
    EXPECT_EQ(ULONG(e.chapters), chapters);
    ASSERT_TRUE(graph_.PlayTitle(e.title));
    ULONG flags = 0;
    ASSERT_EQ(S_OK, graph_.info->GetTotalTitleTime(&length, &flags));
    EXPECT_EQ(e.seconds, HmsfSeconds(length));
    EXPECT_EQ(DVD_TC_FLAG_25fps, flags);
    ASSERT_TRUE(graph_.WaitFor([] { return Recorder::Instance().PictureCount() > 0; }));
    DVD_VideoAttributes video{};
    ASSERT_EQ(S_OK, graph_.info->GetCurrentVideoAttributes(&video));
    EXPECT_EQ(ULONG(e.aspectX), video.ulAspectX);
    EXPECT_EQ(ULONG(e.aspectY), video.ulAspectY);
    EXPECT_EQ(25u, video.ulFrameRate);
    EXPECT_EQ(ULONG(dvd_fixture::kWidth), video.ulSourceResolutionX);
    EXPECT_EQ(ULONG(dvd_fixture::kHeight), video.ulSourceResolutionY);
    ULONG streams = 9, current = 9;
    BOOL disabled = TRUE;
    ASSERT_EQ(S_OK, graph_.info->GetCurrentAudio(&streams, &current));
    EXPECT_EQ(ULONG(e.audio), streams);
    EXPECT_EQ(0u, current);
    DVD_AudioAttributes audio{};
    if (e.audio > 0) {
      ASSERT_EQ(S_OK, graph_.info->GetAudioAttributes(0, &audio));
      EXPECT_EQ(e.audio0, audio.Language);
      ASSERT_EQ(S_OK, graph_.info->GetAudioAttributes(1, &audio));
      EXPECT_EQ(e.audio1, audio.Language);
      EXPECT_EQ(48000u, audio.dwFrequency);
    }
    EXPECT_EQ(E_INVALIDARG, graph_.info->GetAudioAttributes(ULONG(e.audio), &audio));
    ASSERT_EQ(S_OK, graph_.info->GetCurrentSubpicture(&streams, &current, &disabled));
    EXPECT_EQ(ULONG(e.subpictures), streams);
    Recorder::Instance().Reset();
  }
  DVD_SubpictureAttributes sub{};
  ASSERT_TRUE(graph_.PlayTitle(dvd_fixture::kSoundTitle));
  ASSERT_EQ(S_OK, graph_.info->GetSubpictureAttributes(0, &sub));
  EXPECT_EQ(MakeDvdLanguageCode('e', 'n'), sub.Language);

  wchar_t path[1024];
  ULONG actual = 0;
  ASSERT_EQ(S_OK, graph_.info->GetDVDDirectory(path, 1024, &actual));
  EXPECT_EQ(dvd_fixture::Folder().wstring(), std::wstring(path));
  EXPECT_EQ(E_INVALIDARG, graph_.info->GetDVDDirectory(path, 3, &actual));
  EXPECT_EQ(ULONG(dvd_fixture::Folder().wstring().size() + 1), actual);
}

TEST_F(DvdNavigationTest, FirstPlayShowsTheMenuWhoseButtonPlaysTheMainTitle) {
  graph_.TapEvents();
  ASSERT_EQ(S_OK, graph_.control->Run());
  ASSERT_TRUE(graph_.WaitForEvent(EC_DVD_STILL_ON, FALSE));
  ASSERT_TRUE(graph_.HasEvent(EC_DVD_DOMAIN_CHANGE, DVD_DOMAIN_FirstPlay));
  ASSERT_TRUE(graph_.HasEvent(EC_DVD_DOMAIN_CHANGE, DVD_DOMAIN_VideoManagerMenu));
  EXPECT_TRUE(graph_.HasEvent(EC_DVD_BUTTON_CHANGE, dvd_fixture::kMenuButtons));
  EXPECT_EQ(DVD_DOMAIN_VideoManagerMenu, graph_.Domain());
  ULONG buttons = 0, button = 0;
  ASSERT_EQ(S_OK, graph_.info->GetCurrentButton(&buttons, &button));
  EXPECT_EQ(ULONG(dvd_fixture::kMenuButtons), buttons);
  EXPECT_EQ(1u, button);
  EXPECT_EQ(VFW_E_DVD_INVALIDDOMAIN, graph_.dvd->PlayChapter(1, DVD_CMD_FLAG_None));

  ASSERT_EQ(S_OK, graph_.dvd->ActivateButton());
  ASSERT_TRUE(graph_.WaitForEvent(EC_DVD_TITLE_CHANGE, dvd_fixture::kMainTitle));
  ASSERT_TRUE(graph_.WaitForEvent(EC_DVD_CHAPTER_START, 1));
  // The title was there, without the menu's buttons, as soon as it was announced.
  for (const dvd_test::Event* e : {Find(EC_DVD_DOMAIN_CHANGE, DVD_DOMAIN_Title),
                                   Find(EC_DVD_TITLE_CHANGE, dvd_fixture::kMainTitle), Find(EC_DVD_CHAPTER_START, 1)}) {
    ASSERT_TRUE(e && e->raisedWith);
    SCOPED_TRACE(e->code);
    EXPECT_EQ(DVD_DOMAIN_Title, e->raisedWith->domain);
    EXPECT_EQ(ULONG(dvd_fixture::kMainTitle), e->raisedWith->title);
    EXPECT_EQ(0u, e->raisedWith->buttons);
  }
  EXPECT_EQ(DVD_DOMAIN_Title, graph_.Domain());
  EXPECT_TRUE(graph_.HasEvent(EC_DVD_STILL_OFF, 0));
  // The menu's events came in the order the disc went.
  std::vector<LONG_PTR> domains;
  for (const dvd_test::Event& e : graph_.Events())
    if (e.code == EC_DVD_DOMAIN_CHANGE) domains.push_back(e.param1);
  EXPECT_EQ((std::vector<LONG_PTR>{DVD_DOMAIN_FirstPlay, DVD_DOMAIN_VideoManagerMenu, DVD_DOMAIN_Title}), domains);
  ASSERT_EQ(S_OK, graph_.info->GetCurrentButton(&buttons, &button));
  EXPECT_EQ(0u, buttons);
  EXPECT_EQ(VFW_E_DVD_NO_BUTTON, graph_.dvd->ActivateButton());
}

// The streams each title of the fixture has (its titles have no buttons).
struct TitleStreams {
  ULONG title, audio, subpictures;
};
constexpr TitleStreams kTitleStreams[] = {
    {dvd_fixture::kMainTitle, 0, 0}, {dvd_fixture::kSoundTitle, 2, 1}, {dvd_fixture::kShortTitle, 2, 0}};

// Checks that an event was raised with what it announces already in place.
void ExpectRaisedWithWhatItAnnounces(const dvd_test::Event& e) {
  ASSERT_TRUE(e.raisedWith);
  const dvd_test::DvdReport& r = *e.raisedWith;
  switch (e.code) {
    case EC_DVD_DOMAIN_CHANGE: EXPECT_EQ(e.param1, LONG_PTR(r.domain)); break;
    case EC_DVD_TITLE_CHANGE:
      EXPECT_EQ(DVD_DOMAIN_Title, r.domain);
      EXPECT_EQ(e.param1, LONG_PTR(r.title));
      break;
    case EC_DVD_CHAPTER_START: EXPECT_EQ(e.param1, LONG_PTR(r.chapter)); break;
    case EC_DVD_BUTTON_CHANGE:
      EXPECT_EQ(e.param1, LONG_PTR(r.buttons));
      EXPECT_EQ(e.param2, LONG_PTR(r.button));
      break;
    case EC_DVD_AUDIO_STREAM_CHANGE: EXPECT_EQ(e.param1, LONG_PTR(r.audio)); break;
    case EC_DVD_SUBPICTURE_STREAM_CHANGE: EXPECT_EQ(e.param1, LONG_PTR(r.subpicture)); break;
    // A still with buttons waits for one to be activated, one without for its time.
    case EC_DVD_STILL_ON: EXPECT_EQ(e.param1 == TRUE, r.buttons == 0); break;
    default: return;
  }
  if (r.domain != DVD_DOMAIN_Title) return;
  EXPECT_EQ(0u, r.buttons) << "the last menu's buttons";
  const auto* title = std::find_if(std::begin(kTitleStreams), std::end(kTitleStreams),
                                   [&](const TitleStreams& t) { return t.title == r.title; });
  ASSERT_NE(std::end(kTitleStreams), title);
  EXPECT_EQ(title->audio, r.audioStreams) << "title " << r.title;
  EXPECT_EQ(title->subpictures, r.subpictureStreams) << "title " << r.title;
}

// Whoever hears of a new place asks at once for what is there (the ripper
// reads a title's streams on its title event, its buttons on a button
// event): every event of a domain, title, chapter, button, stream or still
// is raised with the state it announces in place. The tap reads that state
// while the thread that raised the event waits, so no timing hides a gap.
TEST_F(DvdNavigationTest, EachEventIsRaisedWithTheStateItAnnounces) {
  graph_.TapEvents();
  using dvd_fixture::kShortTitle;
  using dvd_fixture::kSoundTitle;
  struct Move {
    const char* what;
    std::function<HRESULT(GraphUnderTest&)> command;
    LONG code;  // the event the move ends with
    LONG_PTR param1;
  } moves[] = {
      {"first play to the menu", [](GraphUnderTest& g) { return g.control->Run(); }, EC_DVD_STILL_ON, FALSE},
      {"the menu's button to the main title", [](GraphUnderTest& g) { return g.dvd->ActivateButton(); },
       EC_DVD_CHAPTER_START, 1},
      {"the root menu", [](GraphUnderTest& g) { return g.dvd->ShowMenu(DVD_MENU_Root, DVD_CMD_FLAG_Block); },
       EC_DVD_BUTTON_CHANGE, dvd_fixture::kMenuButtons},
      {"back to the title", [](GraphUnderTest& g) { return g.dvd->Resume(DVD_CMD_FLAG_Block); },
       EC_DVD_DOMAIN_CHANGE, DVD_DOMAIN_Title},
      {"chapter 2 of the sound title",
       [](GraphUnderTest& g) { return g.dvd->PlayChapterInTitle(kSoundTitle, 2, DVD_CMD_FLAG_Block); },
       EC_DVD_CHAPTER_START, 2},
      {"the short title", [](GraphUnderTest& g) { return g.dvd->PlayTitle(kShortTitle, DVD_CMD_FLAG_Block); },
       EC_DVD_TITLE_CHANGE, kShortTitle},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.what);
    graph_.PumpEvents();
    const std::size_t seen = graph_.Events().size();
    ASSERT_EQ(S_OK, move.command(graph_));
    ASSERT_TRUE(graph_.WaitFor([&] { return Find(move.code, move.param1, seen) != nullptr; }));
  }
  for (std::size_t i = 0; i < graph_.Events().size(); ++i) {
    SCOPED_TRACE(testing::Message() << "event " << i << ", code 0x" << std::hex << graph_.Events()[i].code);
    ExpectRaisedWithWhatItAnnounces(graph_.Events()[i]);
  }
}

TEST_F(DvdNavigationTest, TheMenuButtonsAreChosenByDirectionAndByPoint) {
  ASSERT_EQ(S_OK, graph_.control->Run());
  ASSERT_TRUE(graph_.WaitForEvent(EC_DVD_STILL_ON, FALSE));
  ULONG buttons = 0, button = 0;
  ASSERT_EQ(S_OK, graph_.dvd->SelectRelativeButton(DVD_Relative_Lower));
  ASSERT_EQ(S_OK, graph_.info->GetCurrentButton(&buttons, &button));
  EXPECT_EQ(2u, button);
  EXPECT_TRUE(graph_.WaitForEvent(EC_DVD_BUTTON_CHANGE, dvd_fixture::kMenuButtons));
  // A point in the first button selects it; outside every button nothing changes.
  const DVD_POINT first{dvd_fixture::kButtonLeft + 5, dvd_fixture::kButtonTop + 5};
  ASSERT_EQ(S_OK, graph_.dvd->SelectAtPosition(first));
  graph_.info->GetCurrentButton(&buttons, &button);
  EXPECT_EQ(1u, button);
  EXPECT_EQ(VFW_E_DVD_NO_BUTTON, graph_.dvd->SelectAtPosition(DVD_POINT{5, 5}));
  graph_.info->GetCurrentButton(&buttons, &button);
  EXPECT_EQ(1u, button);
  // Activating the second button by its point plays its title.
  const DVD_POINT second{dvd_fixture::kButtonLeft + 5, dvd_fixture::kButton2Top + 5};
  ASSERT_EQ(S_OK, graph_.dvd->ActivateAtPosition(second));
  ASSERT_TRUE(graph_.WaitForEvent(EC_DVD_TITLE_CHANGE, dvd_fixture::kSoundTitle));
  EXPECT_EQ(DVD_DOMAIN_Title, graph_.Domain());
}

TEST_F(DvdNavigationTest, TitleChapterAndTimeCommandsGoWhereTheySay) {
  ASSERT_EQ(S_OK, graph_.control->Run());
  graph_.dvd->SetOption(DVD_HMSF_TimeCodeEvents, TRUE);
  struct Case {
    const char* what;
    std::function<HRESULT(IDvdControl2*)> command;
    ULONG title, chapter;
    int seconds;
  } cases[] = {
      {"chapter 2 of title 2", [](IDvdControl2* d) { return d->PlayChapterInTitle(2, 2, DVD_CMD_FLAG_Block); }, 2, 2, 90},
      {"chapter 3 of title 1", [](IDvdControl2* d) { return d->PlayChapterInTitle(1, 3, DVD_CMD_FLAG_Block); }, 1, 3, 1200},
      {"chapter 2 of the same title", [](IDvdControl2* d) { return d->PlayChapter(2, DVD_CMD_FLAG_Block); }, 1, 2, 600},
      {"25:00 of title 1",
       [](IDvdControl2* d) {
         const DVD_HMSF_TIMECODE at{0, 25, 0, 0};
         return d->PlayAtTime(&at, DVD_CMD_FLAG_Block);
       },
       1, 3, 1500},
      {"title 3", [](IDvdControl2* d) { return d->PlayTitle(3, DVD_CMD_FLAG_Block); }, 3, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(S_OK, c.command(graph_.dvd.Get()));
    // Blocking: the navigator is there when the call returns.
    const DVD_PLAYBACK_LOCATION2 location = graph_.Location();
    EXPECT_EQ(c.title, location.TitleNum);
    EXPECT_EQ(c.chapter, location.ChapterNum);
    EXPECT_NEAR(c.seconds, HmsfSeconds(location.TimeCode), 2);
    EXPECT_TRUE(WaitForTimeNear(c.seconds));
  }
  // Out of range: refused, nothing moves.
  EXPECT_EQ(E_INVALIDARG, graph_.dvd->PlayChapterInTitle(2, 3, DVD_CMD_FLAG_Block));
  EXPECT_EQ(E_INVALIDARG, graph_.dvd->PlayTitle(4, DVD_CMD_FLAG_Block));
  const DVD_HMSF_TIMECODE past{0, 0, 11, 0};
  EXPECT_EQ(E_INVALIDARG, graph_.dvd->PlayAtTime(&past, DVD_CMD_FLAG_Block));
  EXPECT_EQ(3u, graph_.Location().TitleNum);
}

TEST_F(DvdNavigationTest, NextAndPreviousChapterStepThroughTheTitle) {
  ASSERT_TRUE(graph_.PlayTitle(dvd_fixture::kSoundTitle));
  ASSERT_EQ(S_OK, graph_.dvd->PlayNextChapter(DVD_CMD_FLAG_Block));
  EXPECT_TRUE(graph_.WaitForEvent(EC_DVD_CHAPTER_START, 2));
  EXPECT_EQ(2u, graph_.Location().ChapterNum);
  ASSERT_EQ(S_OK, graph_.dvd->PlayPrevChapter(DVD_CMD_FLAG_Block));
  EXPECT_TRUE(graph_.WaitFor([&] { return graph_.Location().ChapterNum == 1; }));
}

TEST_F(DvdNavigationTest, SwitchingTheSoundStreamChangesTheToneHeard) {
  Recorder::Instance().keepSound = true;
  ASSERT_TRUE(graph_.PlayTitle(dvd_fixture::kSoundTitle));
  auto toneAfter = [&](std::int64_t from) {
    std::vector<std::int16_t> pcm;
    int rate = 48000, channels = 2;
    graph_.WaitFor([&] {
      pcm.clear();
      for (const dvd_test::Sound& s : Recorder::Instance().Sounds())
        if (s.time > from) {
          pcm.insert(pcm.end(), s.samples.begin(), s.samples.end());
          rate = s.rate;
          channels = s.channels;
        }
      return pcm.size() >= std::size_t(rate) * channels / 2;  // half a second
    });
    return dvd_test::ToneFrequency(pcm, channels, rate);
  };
  // A decoder's first frame starts from silence: listen from a little later.
  ASSERT_TRUE(graph_.WaitFor([] { return Recorder::Instance().SoundCount() > 0; }));
  const double first = toneAfter(Recorder::Instance().Sounds().front().time + 3'000'000);
  EXPECT_NEAR(dvd_fixture::kSoundToneHz[0], first, 15);
  std::int64_t switchedAt = 0;
  for (const dvd_test::Sound& s : Recorder::Instance().Sounds()) switchedAt = std::max(switchedAt, s.time);
  ASSERT_EQ(S_OK, graph_.dvd->SelectAudioStream(1, DVD_CMD_FLAG_None));
  ULONG streams = 0, current = 0;
  ASSERT_EQ(S_OK, graph_.info->GetCurrentAudio(&streams, &current));
  EXPECT_EQ(1u, current);
  EXPECT_TRUE(graph_.WaitForEvent(EC_DVD_AUDIO_STREAM_CHANGE, 1));
  // What was queued before the switch plays out first.
  EXPECT_NEAR(dvd_fixture::kSoundToneHz[1], toneAfter(switchedAt + 15'000'000), 15);
  EXPECT_EQ(E_INVALIDARG, graph_.dvd->SelectAudioStream(2, DVD_CMD_FLAG_None));
}

TEST_F(DvdNavigationTest, LpcmAndDtsSoundDecodeToTheirTones) {
  Recorder::Instance().keepSound = true;
  ASSERT_TRUE(graph_.PlayTitle(dvd_fixture::kShortTitle));
  for (int stream : {0, 1}) {
    SCOPED_TRACE(stream);
    std::int64_t from = 0;
    if (stream == 1) {
      for (const dvd_test::Sound& s : Recorder::Instance().Sounds()) from = std::max(from, s.time);
      from += 15'000'000;
      ASSERT_EQ(S_OK, graph_.dvd->SelectAudioStream(1, DVD_CMD_FLAG_None));
    } else {
      ASSERT_TRUE(graph_.WaitFor([] { return Recorder::Instance().SoundCount() > 0; }));
      from = Recorder::Instance().Sounds().front().time + 3'000'000;
    }
    std::vector<std::int16_t> pcm;
    int rate = 0, channels = 0;
    ASSERT_TRUE(graph_.WaitFor([&] {
      pcm.clear();
      for (const dvd_test::Sound& s : Recorder::Instance().Sounds())
        if (s.time > from) {
          pcm.insert(pcm.end(), s.samples.begin(), s.samples.end());
          rate = s.rate;
          channels = s.channels;
        }
      return rate > 0 && pcm.size() >= std::size_t(rate) * channels / 2;
    }));
    EXPECT_EQ(48000, rate);
    EXPECT_NEAR(dvd_fixture::kShortToneHz[stream], dvd_test::ToneFrequency(pcm, channels, rate), 20);
  }
}

// The sound title, paused after it played a while, with what was on its way settled.
ComPtr<IPreviewPicture> PauseTheSoundTitle(GraphUnderTest& graph) {
  EXPECT_TRUE(graph.PlayTitle(dvd_fixture::kSoundTitle));
  ComPtr<IFilterGraph> members = QueryAs<IFilterGraph>(graph.control.Get());
  ComPtr<IBaseFilter> renderer;
  if (!members || members->FindFilterByName(L"Video Renderer", renderer.Put()) != S_OK) return {};
  if (!graph.WaitFor([] { return Recorder::Instance().PictureCount() > 10; })) return {};
  EXPECT_EQ(S_OK, graph.dvd->Pause(TRUE));
  LONG state = 0;
  graph.control->GetState(0, &state);
  EXPECT_EQ(State_Paused, state);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  return QueryAs<IPreviewPicture>(renderer.Get());
}

std::size_t StepsCompleted(GraphUnderTest& graph) {
  return std::size_t(std::count_if(graph.Events().begin(), graph.Events().end(),
                                   [](const dvd_test::Event& e) { return e.code == EC_STEP_COMPLETE; }));
}

ULONG FrameCount(IPreviewPicture* pictures) {
  ULONG count = 0;
  pictures->GetFrameCount(&count);
  return count;
}

// Each step is given as soon as the last one reported, as a held key gives
// them; a step of several frames shows each of them.
TEST_F(DvdNavigationTest, AFrameStepShowsOnePictureOfAPausedGraph) {
  ComPtr<IPreviewPicture> pictures = PauseTheSoundTitle(graph_);
  ASSERT_TRUE(pictures);
  ULONG expected = FrameCount(pictures.Get());
  std::size_t steps = StepsCompleted(graph_);
  for (DWORD frames : {1, 1, 1, 3, 1, 3, 3}) {
    SCOPED_TRACE(frames);
    ASSERT_EQ(S_OK, graph_.step->Step(frames, nullptr));
    ASSERT_TRUE(graph_.WaitFor([&] { return StepsCompleted(graph_) > steps; }));
    ++steps;
    expected += frames;
    ASSERT_TRUE(graph_.WaitFor([&] { return FrameCount(pictures.Get()) >= expected; }));
    // A picture too many shows here or at the next step's count.
    EXPECT_EQ(expected, FrameCount(pictures.Get()));
  }
  // Nor does one come after the last step.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(expected, FrameCount(pictures.Get()));
  EXPECT_EQ(steps, StepsCompleted(graph_));
  EXPECT_EQ(E_INVALIDARG, graph_.step->Step(0, nullptr));
}

// The sound the pause holds must not keep the pictures after it from
// coming: steps go on well past what the navigator reads ahead, one by one
// and many at once, and the title plays on with its sound afterwards.
TEST_F(DvdNavigationTest, StepsGoOnPastTheSoundThePauseHolds) {
  ComPtr<IPreviewPicture> pictures = PauseTheSoundTitle(graph_);
  ASSERT_TRUE(pictures);
  ULONG expected = FrameCount(pictures.Get());
  std::size_t steps = StepsCompleted(graph_);
  std::vector<DWORD> table(40, 1);
  table.push_back(60);
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(S_OK, graph_.step->Step(table[i], nullptr));
    ASSERT_TRUE(graph_.WaitFor([&] { return StepsCompleted(graph_) > steps; }));
    ++steps;
    expected += table[i];
    ASSERT_TRUE(graph_.WaitFor([&] { return FrameCount(pictures.Get()) >= expected; }));
    EXPECT_EQ(expected, FrameCount(pictures.Get()));
  }
  const std::size_t sounds = Recorder::Instance().SoundCount(), seen = Recorder::Instance().PictureCount();
  ASSERT_EQ(S_OK, graph_.dvd->Pause(FALSE));
  EXPECT_TRUE(graph_.WaitFor([&] {
    return Recorder::Instance().SoundCount() > sounds + 10 && Recorder::Instance().PictureCount() > seen + 25;
  }));
}

// The system's clock, or a time the test holds it at; advises are refused,
// so waits on it look at the time.
class HeldClock final : public IReferenceClock {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IReferenceClock::kIid || riid == IUnknown::kIid) return GetInterface(static_cast<IReferenceClock*>(this), ppv);
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ULONG(++refs_); }
  ULONG Release() override {
    const long left = --refs_;
    if (left == 0) delete this;
    return ULONG(left);
  }
  HRESULT GetTime(REFERENCE_TIME* time) override {
    if (held_) {
      *time = heldAt_;
      return S_OK;
    }
    return system_->GetTime(time);
  }
  HRESULT AdviseTime(REFERENCE_TIME, REFERENCE_TIME, HEVENT, DWORD*) override { return E_NOTIMPL; }
  HRESULT AdvisePeriodic(REFERENCE_TIME, REFERENCE_TIME, HEVENT, DWORD*) override { return E_NOTIMPL; }
  HRESULT Unadvise(DWORD) override { return S_OK; }
  void Hold() {
    REFERENCE_TIME now = 0;
    system_->GetTime(&now);
    heldAt_ = now;
    held_ = true;
  }
  void MoveOn(REFERENCE_TIME by) { heldAt_ += by; }

 private:
  std::atomic<long> refs_{0};
  ComPtr<IReferenceClock> system_{new CSystemClock()};
  std::atomic<bool> held_{false};
  std::atomic<REFERENCE_TIME> heldAt_{0};
};

// Play after a few seconds of steps goes on from the last stepped picture:
// with the clock held and moved on by hand, half a second of it shows
// pictures, where the stream had otherwise to catch up with all the steps
// first.
TEST_F(DvdNavigationTest, PlayAfterStepsGoesOnFromTheLastSteppedPicture) {
  ComPtr<HeldClock> clock(new HeldClock());
  ASSERT_EQ(S_OK, graph_.filter->SetSyncSource(clock.Get()));
  ComPtr<IPreviewPicture> pictures = PauseTheSoundTitle(graph_);
  ASSERT_TRUE(pictures);
  clock->Hold();
  const std::size_t steps = StepsCompleted(graph_);
  const ULONG expected = FrameCount(pictures.Get()) + 100;
  ASSERT_EQ(S_OK, graph_.step->Step(100, nullptr));
  ASSERT_TRUE(graph_.WaitFor([&] { return StepsCompleted(graph_) > steps; }));
  ASSERT_EQ(expected, FrameCount(pictures.Get()));
  ASSERT_EQ(S_OK, graph_.dvd->Pause(FALSE));
  // A millisecond of clock a look, up to half a second: the steps took four.
  REFERENCE_TIME moved = 0;
  EXPECT_TRUE(graph_.WaitFor([&] {
    if (moved < 5'000'000) {
      clock->MoveOn(10'000);
      moved += 10'000;
    }
    return FrameCount(pictures.Get()) > expected;
  }));
}

TEST_F(DvdNavigationTest, TheRootMenuShowsFromTheTitleAndResumeGoesBack) {
  ASSERT_TRUE(graph_.PlayTitle(dvd_fixture::kMainTitle));
  ASSERT_EQ(VFW_E_DVD_INVALIDDOMAIN, graph_.dvd->Resume(DVD_CMD_FLAG_Block));
  ASSERT_EQ(S_OK, graph_.dvd->ShowMenu(DVD_MENU_Root, DVD_CMD_FLAG_Block));
  EXPECT_TRUE(graph_.WaitForEvent(EC_DVD_DOMAIN_CHANGE, DVD_DOMAIN_VideoTitleSetMenu));
  EXPECT_EQ(DVD_DOMAIN_VideoTitleSetMenu, graph_.Domain());
  EXPECT_TRUE(graph_.WaitFor([&] {
    ULONG buttons = 0, button = 0;
    graph_.info->GetCurrentButton(&buttons, &button);
    return buttons == ULONG(dvd_fixture::kMenuButtons);
  }));
  EXPECT_EQ(E_INVALIDARG, graph_.dvd->ShowMenu(DVD_MENU_ID(9), DVD_CMD_FLAG_None));
  ASSERT_EQ(S_OK, graph_.dvd->Resume(DVD_CMD_FLAG_Block));
  EXPECT_TRUE(graph_.WaitFor([&] { return graph_.Domain() == DVD_DOMAIN_Title; }));
  EXPECT_EQ(ULONG(dvd_fixture::kMainTitle), graph_.Location().TitleNum);
}

TEST_F(DvdNavigationTest, ScansRunTheTitleTimeFasterForwardsAndBackwards) {
  // The pictures drive the clock, as fast as they come: a clock running by
  // itself would outrun a slow machine's decoding, and the scan would start
  // its pieces where the clock stands rather than where the last one ended.
  ComPtr<CVirtualClock> clock(new CVirtualClock());
  ASSERT_EQ(S_OK, graph_.filter->SetSyncSource(clock.Get()));
  const dvd_test::PictureDrivenClock driven(*clock);
  ASSERT_TRUE(graph_.PlayTitle(dvd_fixture::kMainTitle, 2));  // from 10:00
  ASSERT_TRUE(graph_.WaitFor([&] { return EventSeconds() >= 600; }));
  ASSERT_EQ(S_OK, graph_.dvd->PlayForwards(8.0, DVD_CMD_FLAG_None));
  EXPECT_TRUE(graph_.WaitForEvent(EC_DVD_PLAYBACK_RATE_CHANGE, 80000));
  // Eight seconds of title pass in about one of stream time.
  const std::int64_t from = Recorder::Instance().LastSecond();
  const int startSeconds = EventSeconds();
  ASSERT_TRUE(graph_.WaitFor([&] { return EventSeconds() >= startSeconds + 24; }));
  const double stream = double(Recorder::Instance().LastSecond() - from) / 1e7;
  EXPECT_LT(stream, 24.0 / 4);
  EXPECT_EQ(0u, [&] {
    std::size_t heard = 0;
    for (const dvd_test::Sound& sound : Recorder::Instance().Sounds())
      if (sound.time > from + 10'000'000) ++heard;
    return heard;
  }()) << "a scan has no sound";
  ASSERT_EQ(S_OK, graph_.dvd->PlayBackwards(8.0, DVD_CMD_FLAG_None));
  EXPECT_TRUE(graph_.WaitForEvent(EC_DVD_PLAYBACK_RATE_CHANGE, -80000));
  const int turned = EventSeconds();
  ASSERT_TRUE(graph_.WaitFor([&] { return EventSeconds() <= turned - 20; }));
  ASSERT_EQ(S_OK, graph_.dvd->PlayForwards(1.0, DVD_CMD_FLAG_None));
  EXPECT_TRUE(graph_.WaitForEvent(EC_DVD_PLAYBACK_RATE_CHANGE, 10000));
  EXPECT_EQ(E_INVALIDARG, graph_.dvd->PlayForwards(0.0, DVD_CMD_FLAG_None));
}

TEST_F(DvdNavigationTest, ABackwardScanThatReachesTheStartPlaysOnFromThere) {
  ComPtr<CVirtualClock> clock(new CVirtualClock());
  clock->SetMode(CVirtualClock::kRealTimeTimes8);
  ASSERT_EQ(S_OK, graph_.filter->SetSyncSource(clock.Get()));
  ASSERT_TRUE(graph_.PlayTitle(dvd_fixture::kSoundTitle));
  const DVD_HMSF_TIMECODE at{0, 0, 20, 0};
  ASSERT_EQ(S_OK, graph_.dvd->PlayAtTime(&at, DVD_CMD_FLAG_Block));
  ASSERT_EQ(S_OK, graph_.dvd->PlayBackwards(8.0, DVD_CMD_FLAG_None));
  ASSERT_TRUE(graph_.WaitForEvent(EC_DVD_PLAYBACK_RATE_CHANGE, 10000));
  graph_.PumpEvents();
  const std::size_t seen = graph_.Events().size();
  // Forwards from the start again: the title time climbs past 0:02.
  ASSERT_TRUE(graph_.WaitFor([&] {
    for (std::size_t i = seen; i < graph_.Events().size(); ++i)
      if (graph_.Events()[i].code == EC_DVD_CURRENT_HMSF_TIME &&
          HmsfSeconds(UnpackHmsfTimecode(graph_.Events()[i].param1)) == 2)
        return true;
    return false;
  }));
  EXPECT_EQ(ULONG(dvd_fixture::kSoundTitle), graph_.Location().TitleNum);
}

TEST_F(DvdNavigationTest, StopWithResetStartsAgainAtFirstPlay) {
  ASSERT_TRUE(graph_.PlayTitle(dvd_fixture::kSoundTitle));
  ASSERT_EQ(S_OK, graph_.dvd->SetOption(DVD_ResetOnStop, TRUE));
  ASSERT_EQ(S_OK, graph_.control->Stop());
  ASSERT_EQ(S_OK, graph_.dvd->SetOption(DVD_ResetOnStop, FALSE));
  EXPECT_EQ(DVD_DOMAIN_Stop, graph_.Domain());
  graph_.PumpEvents();
  const std::size_t seen = graph_.Events().size();
  // The reset is announced like any other domain change.
  LONG_PTR lastDomain = -1;
  for (const dvd_test::Event& e : graph_.Events())
    if (e.code == EC_DVD_DOMAIN_CHANGE) lastDomain = e.param1;
  EXPECT_EQ(DVD_DOMAIN_Stop, lastDomain);
  ASSERT_EQ(S_OK, graph_.control->Run());
  ASSERT_TRUE(graph_.WaitFor([&] { return graph_.Domain() == DVD_DOMAIN_VideoManagerMenu; }));
  EXPECT_EQ(DVD_DOMAIN_FirstPlay, graph_.Events()[seen].param1);
}

}  // namespace

namespace {

TEST(DvdImageTest, AnIsoImagePlaysAndNamesItsVolume) {
  TempFolder temp;
  const std::filesystem::path image = dvd_fixture::MakeIsoImage(temp.Path(), "FIXTURE_DISC");
  ASSERT_FALSE(image.empty());
  GraphUnderTest graph(image);
  ASSERT_TRUE(graph.Opened());
  graph.Deliver();
  wchar_t text[1024];
  ULONG actual = 0;
  ASSERT_EQ(S_OK, graph.info->GetVolumeLabel(text, 1024, &actual));
  EXPECT_EQ(L"FIXTURE_DISC", std::wstring(text));
  ASSERT_EQ(S_OK, graph.info->GetDVDDirectory(text, 1024, &actual));
  EXPECT_EQ(image.wstring(), std::wstring(text));
  ASSERT_TRUE(graph.PlayTitle(dvd_fixture::kShortTitle));
  EXPECT_TRUE(graph.WaitFor([] { return Recorder::Instance().PictureCount() > 10; }));
  // A folder has no volume label.
  GraphUnderTest folder;
  ASSERT_TRUE(folder.Opened());
  ASSERT_EQ(S_OK, folder.info->GetVolumeLabel(text, 1024, &actual));
  EXPECT_EQ(L"", std::wstring(text));
}

}  // namespace
