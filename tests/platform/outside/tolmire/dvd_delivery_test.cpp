// What the real DVD graph hands to the delivery callbacks: stream times,
// the pace set by the ripper's clock in its three modes, stopping the
// delivery, and a graph that leaves nothing behind.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>

#include "platform/com/unknown.h"
#include "ripper/virtual_clock.h"
#include "tests/platform/outside/tolmire/dvd_graph_harness.h"
#include "tests/platform/outside/tolmire/picture_driven_clock.h"

namespace {

using dvd_test::GraphUnderTest;
using dvd_test::Picture;
using dvd_test::PictureDrivenClock;
using dvd_test::Recorder;

constexpr std::int64_t kFrame = 400'000;  // 25 frames a second

class DvdDeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(graph_.Opened());
    control_.value[DECODER_CONTROL::kModeIndex] = DECODER_CONTROL::kModePlay;
    graph_.Deliver(&control_);
    clock_ = ComPtr<CVirtualClock>(new CVirtualClock());
    ASSERT_EQ(S_OK, graph_.filter->SetSyncSource(clock_.Get()));
  }
  void TearDown() override {
    Recorder::Instance().SetOnPicture(nullptr);
    driven_.reset();
  }

  // Waits for a time event at `seconds` of title time or later.
  bool WaitForTitleSecond(int seconds) {
    return graph_.WaitFor([&] {
      for (const dvd_test::Event& e : graph_.Events())
        if (e.code == EC_DVD_CURRENT_HMSF_TIME && HmsfSeconds(UnpackHmsfTimecode(e.param1)) >= seconds) return true;
      return false;
    });
  }
  // Checks that second times strictly increase and are never 0, and that
  // from `from` on each picture follows the last by exactly one frame.
  void ExpectContinuous(const std::vector<Picture>& pictures, std::size_t from) {
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      ASSERT_NE(0, pictures[i].second) << i;
      if (i > 0) {
        ASSERT_GT(pictures[i].second, pictures[i - 1].second) << i;
      }
      if (i > from) {
        ASSERT_EQ(kFrame, pictures[i].second - pictures[i - 1].second) << "picture " << i;
      }
    }
  }

  GraphUnderTest graph_;
  DECODER_CONTROL control_{};
  ComPtr<CVirtualClock> clock_;
  std::optional<PictureDrivenClock> driven_;
};

TEST_F(DvdDeliveryTest, StreamTimesRunOnWithoutABreakAcrossCellsAndChapters) {
  // A clock running by itself (even eight times fast) outruns a slow
  // machine's decoding, and the graph then rightly starts the next cell
  // where the clock stands; the test's clock waits for the pictures.
  ASSERT_TRUE(graph_.PlayTitle(dvd_fixture::kMainTitle));
  driven_.emplace(*clock_);
  struct Seam {
    ULONG title;
    DVD_HMSF_TIMECODE before;
    int after;  // seconds of title time past the seam
  } seams[] = {{dvd_fixture::kMainTitle, {0, 0, 57, 0}, 63},        // the first cell's end: time stamps start again
               {dvd_fixture::kSoundTitle, {0, 1, 27, 0}, 93}};      // the second chapter's start
  for (const Seam& seam : seams) {
    SCOPED_TRACE(seam.title);
    if (graph_.Location().TitleNum != seam.title) {
      ASSERT_TRUE(graph_.PlayTitle(seam.title));
    }
    ASSERT_EQ(S_OK, graph_.dvd->PlayAtTime(&seam.before, DVD_CMD_FLAG_Block));
    const std::size_t jumped = Recorder::Instance().PictureCount();
    graph_.PumpEvents();
    const std::size_t seen = graph_.Events().size();
    ASSERT_TRUE(graph_.WaitFor([&] {
      for (std::size_t i = seen; i < graph_.Events().size(); ++i)
        if (graph_.Events()[i].code == EC_DVD_CURRENT_HMSF_TIME &&
            HmsfSeconds(UnpackHmsfTimecode(graph_.Events()[i].param1)) >= seam.after)
          return true;
      return false;
    }));
    // A few pictures after the jump may still be the old place's, and the
    // jump itself may leave a gap; from then on, one frame after another.
    ExpectContinuous(Recorder::Instance().Pictures(), jumped + 8);
  }
  EXPECT_TRUE(graph_.HasEvent(EC_DVD_CHAPTER_START, 2));
  const std::vector<dvd_test::Sound> sounds = Recorder::Instance().Sounds();
  ASSERT_GT(sounds.size(), 10u);
  for (std::size_t i = 1; i < sounds.size(); ++i) ASSERT_GT(sounds[i].time, sounds[i - 1].time) << i;
}

TEST_F(DvdDeliveryTest, EightTimesTheClockPlaysEightTimesAsFast) {
  // Stream time delivered per second of real time, over a stretch of pictures.
  auto pace = [&](int mode, std::size_t pictures) {
    clock_->SetMode(mode);
    std::mutex lock;
    std::vector<std::pair<std::int64_t, std::chrono::steady_clock::time_point>> seen;
    Recorder::Instance().SetOnPicture([&](const Picture& p) {
      std::lock_guard guard(lock);
      seen.emplace_back(p.second, std::chrono::steady_clock::now());
    });
    graph_.WaitFor([&] {
      std::lock_guard guard(lock);
      return seen.size() >= pictures;
    });
    Recorder::Instance().SetOnPicture(nullptr);
    std::lock_guard guard(lock);
    // The first ones came at the old pace, or late ones catch up.
    const auto& a = seen[pictures / 4];
    const auto& b = seen.back();
    const double real = std::chrono::duration<double>(b.second - a.second).count();
    return double(b.first - a.first) / 1e7 / real;
  };
  ASSERT_TRUE(graph_.PlayTitle(dvd_fixture::kMainTitle));
  const double normal = pace(CVirtualClock::kRealTime, 60);
  const double fast = pace(CVirtualClock::kRealTimeTimes8, 200);
  EXPECT_NEAR(1.0, normal, 0.25);
  // Eight times on a quick machine; one that decodes slower than that (a
  // sanitizer build among other work) still leaves real time well behind.
  // The clock's own pace is the clock's test.
  EXPECT_GT(fast / normal, 2.0);
  EXPECT_LT(fast / normal, 10.0);
  // The time events keep pace: about eight a second at eight times.
  EXPECT_TRUE(graph_.HasEvent(EC_DVD_CURRENT_HMSF_TIME, PackHmsfTimecode({0, 0, 3, 0})));
}

TEST_F(DvdDeliveryTest, TheVirtualClockDeliversAMinuteOfTitleWellBeforeAMinutePassesAndDropsNothing) {
  // The ripper's side: every picture is taken at once and moves the clock
  // (OnVideoFrame), a feeder pushes the clock to the next advise.
  control_.value[DECODER_CONTROL::kModeIndex] = DECODER_CONTROL::kModeRipping;
  Recorder::Instance().soundAnswer = 1;
  ASSERT_TRUE(graph_.PlayTitle(dvd_fixture::kMainTitle));
  const std::size_t start = Recorder::Instance().PictureCount();
  clock_->SetMode(CVirtualClock::kVirtual);
  Recorder::Instance().SetOnPicture([&](const Picture& p) { clock_->OnFrameTime(p.first, p.second); });
  std::atomic<bool> done{false};
  std::thread feeder([&] {
    while (!done) {
      clock_->CatchUpToAdvise();
      std::this_thread::yield();
    }
  });
  const std::int64_t from = Recorder::Instance().LastSecond();
  // Real time would need a minute; a limit of half that shows it is not real time.
  const bool delivered = graph_.WaitFor([&] { return Recorder::Instance().LastSecond() - from >= 600'000'000; },
                                        std::chrono::seconds(30));
  done = true;
  feeder.join();
  Recorder::Instance().SetOnPicture(nullptr);
  ASSERT_TRUE(delivered);
  // Across the first cell's end too: no picture was dropped.
  ExpectContinuous(Recorder::Instance().Pictures(), start + 2);
}

TEST_F(DvdDeliveryTest, ClearingTheCallbacksReturnsOnlyOnceDeliveryHasStopped) {
  std::atomic<int> slow{0};
  Recorder::Instance().SetOnPicture([&](const Picture&) {
    ++slow;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  });
  ASSERT_TRUE(graph_.PlayTitle(dvd_fixture::kSoundTitle));
  ASSERT_TRUE(graph_.WaitFor([] { return Recorder::Instance().InFlight() > 0; }));
  graph_.StopDelivery();
  EXPECT_EQ(0, Recorder::Instance().InFlight());
  const std::size_t pictures = Recorder::Instance().PictureCount();
  const std::size_t sounds = Recorder::Instance().SoundCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(pictures, Recorder::Instance().PictureCount());
  EXPECT_EQ(sounds, Recorder::Instance().SoundCount());
  EXPECT_GT(slow.load(), 0);
}

TEST_F(DvdDeliveryTest, TheVolumeGoesToTheSoundRenderer) {
  ASSERT_TRUE(graph_.audio);
  ASSERT_EQ(S_OK, graph_.audio->put_Volume(-2500));
  LONG volume = 0;
  ASSERT_EQ(S_OK, graph_.audio->get_Volume(&volume));
  EXPECT_EQ(-2500, volume);
  EXPECT_EQ(E_INVALIDARG, graph_.audio->put_Volume(1));
  EXPECT_EQ(E_INVALIDARG, graph_.audio->put_Balance(10001));
}

TEST(DvdGraphLifetimeTest, StopCloseAndReopenLeaveNoThreadOrObjectBehind) {
  auto playAndClose = [] {
    GraphUnderTest graph;
    ASSERT_TRUE(graph.Opened());
    graph.Deliver();
    ASSERT_TRUE(graph.PlayTitle(dvd_fixture::kSoundTitle));
    ASSERT_TRUE(graph.WaitFor([] { return Recorder::Instance().PictureCount() > 5; }));
    ASSERT_EQ(S_OK, graph.control->Stop());
  };
  playAndClose();  // what a process sets up once (the sound device) is set up now
  const long objects = CUnknown::LiveObjects();
  const int threads = dvd_test::ThreadCount();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    playAndClose();
    EXPECT_EQ(objects, CUnknown::LiveObjects());
    EXPECT_EQ(threads, dvd_test::ThreadCount());
  }
}

}  // namespace
