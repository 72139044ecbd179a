// The frame callbacks tolmire calls: what they copy, drop and block on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/com/reference_time.h"
#include "tests/platform/dshow/runtime/fake_milliseconds.h"
#include "tests/ripper/rip_engine_fixture.h"

namespace {

using RipCallbacksTest = RipEngineTest;

TEST_F(RipCallbacksTest, RingsAreAllocatedOnceAlignedAndStartEmpty) {
  FrameRing& video = engine.VideoRing();
  FrameRing& audio = engine.AudioRing();
  EXPECT_EQ(video.Capacity(), 60);
  EXPECT_EQ(video.SlotBytes(), 1'048'576u);
  EXPECT_EQ(audio.Capacity(), 960);
  EXPECT_EQ(audio.SlotBytes(), 65'536u);
  ASSERT_EQ(Frame(kFrame), 1);
  const std::uint8_t* store = video.Head().data;
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(store) % 32, 0u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(engine.WorkBuffer1()) % 32, 0u);
  ASSERT_TRUE(engine.AllocFrameRings());  // again: the same store
  engine.ResetFrameRings();
  EXPECT_EQ(video.Count(), 0);
  EXPECT_EQ(video.firstTime.load(), -1);
  ASSERT_EQ(Frame(kFrame), 1);
  EXPECT_EQ(video.Head().data, store) << "the first write goes to slot 0 of the same store";
}

TEST_F(RipCallbacksTest, TheWorkBuffersStartZeroedAndAResetLeavesThemToTheDelivery) {
  RIP_STATE fresh{};
  RipEngine other(fresh, Waits());
  ASSERT_TRUE(other.AllocFrameRings());
  const auto allZero = [](const char* buffer) {
    for (std::size_t i = 0; i < RipEngine::kWorkBufferBytes; ++i)
      if (buffer[i] != 0) return false;
    return true;
  };
  EXPECT_TRUE(allZero(other.WorkBuffer1()));
  EXPECT_TRUE(allZero(other.WorkBuffer2()));

  // What the delivery copied last stays: a reset is not the buffers' owner.
  std::memset(other.WorkBuffer1(), 0x11, RipEngine::kWorkBufferBytes);
  other.ResetFrameRings();
  EXPECT_EQ(other.WorkBuffer1()[RipEngine::kWorkBufferBytes / 3], 0x11);

  // Once registered, tolmire's delivery threads copy into the work buffers
  // whenever a picture or sound block comes, also while the next title's
  // rings are reset on the UI thread.
  std::atomic<bool> copying{true};
  std::thread delivery([&] {
    while (copying.load()) {
      std::memset(other.WorkBuffer1(), 0x5a, RipEngine::kWorkBufferBytes);
      std::memset(other.WorkBuffer2(), 0x3c, RipEngine::kWorkBufferBytes);
    }
  });
  for (int i = 0; i < 3; ++i) other.ResetFrameRings();
  copying = false;
  delivery.join();
  EXPECT_EQ(other.WorkBuffer1()[0], 0x5a);
  EXPECT_EQ(other.WorkBuffer1()[RipEngine::kWorkBufferBytes - 1], 0x5a);
  EXPECT_EQ(other.WorkBuffer2()[RipEngine::kWorkBufferBytes / 2], 0x3c);
  EXPECT_EQ(other.VideoRing().Count(), 0);
  EXPECT_EQ(other.stopRequest.load(), 0);
}

TEST_F(RipCallbacksTest, NothingIsCopiedWithoutDataOrWhileNotInTheRippedTitle) {
  struct Case {
    const char* name;
    std::function<void(RipCallbacksTest&)> arrange;
  } cases[] = {
      {"stop requested", [](RipCallbacksTest& t) { t.engine.stopRequest = 1; }},
      {"no disc", [](RipCallbacksTest& t) { t.engine.SetDiscOpen(false); }},
      {"a menu", [](RipCallbacksTest& t) { t.engine.SetShownDomain(3); }},
      {"another title", [](RipCallbacksTest& t) { t.engine.SetShownTitle(3); }},
      {"past the rip's end", [](RipCallbacksTest& t) { t.state.ripPosition = 100; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.ResetFrameRings();
    engine.SetDiscOpen(true);
    engine.SetShownTitle(2);
    engine.SetShownDomain(kDvdDomainTitle);
    state.ripPosition = 0;
    c.arrange(*this);
    EXPECT_EQ(Frame(kFrame), 1);
    EXPECT_EQ(Sound(kFrame), 1);
    EXPECT_EQ(engine.VideoRing().Count(), 0);
    EXPECT_EQ(engine.AudioRing().Count(), 0);
  }
  engine.ResetFrameRings();
  EXPECT_EQ(engine.OnVideoFrame(kWidth, kHeight, 0, 0, picture.data()), 1) << "no time";
  EXPECT_EQ(engine.OnVideoFrame(kWidth, kHeight, 0, kFrame, nullptr), 1) << "no picture";
  EXPECT_EQ(engine.OnAudioSamples(2, 48000, 0, kFrame, sound.data()), 1) << "no samples";
  EXPECT_EQ(engine.VideoRing().Count() + engine.AudioRing().Count(), 0);
}

TEST_F(RipCallbacksTest, SoundIsPlayedWhileNotRippingAndHeldBackDuringTheFastStart) {
  engine.ripping = 0;
  EXPECT_EQ(Sound(kFrame), 0);
  engine.fastForward = 1;
  EXPECT_EQ(Sound(2 * kFrame), -1);
  EXPECT_EQ(engine.AudioRing().Count(), 0);
}

TEST_F(RipCallbacksTest, OnlyLaterTimesAreAcceptedAndAFullRingDropsTheNewest) {
  ASSERT_EQ(Frame(kFrame), 1);
  ASSERT_EQ(Frame(kFrame), 1);      // equal: dropped
  ASSERT_EQ(Frame(kFrame - 1), 1);  // earlier: dropped
  ASSERT_EQ(Frame(kFrame + 1), 1);  // one unit later: taken
  EXPECT_EQ(engine.VideoRing().Count(), 2);
  for (int i = 2; i < 60; ++i) ASSERT_EQ(Frame(kFrame + i), 1);
  ASSERT_EQ(engine.VideoRing().Count(), 60);
  const int sleepsBefore = sleeps.load();
  EXPECT_EQ(Frame(kFrame + 1000), 1);
  EXPECT_EQ(engine.VideoRing().Count(), 60);
  EXPECT_EQ(sleeps.load(), sleepsBefore) << "a dropped frame returns without waiting";
  // The oldest stays at the head: the newest was dropped.
  EXPECT_EQ(engine.VideoRing().Head().time, kFrame);
  EXPECT_EQ(engine.VideoRing().Head().size, kPictureBytes);
  EXPECT_EQ(engine.VideoRing().Head().first, kWidth);
  EXPECT_EQ(engine.VideoRing().Head().second, kHeight);
}

TEST_F(RipCallbacksTest, NoPictureOrSoundBlockOverrunsASlot) {
  // 1024 x 1024 needs 1.5 MiB; 8 channels of 8192 samples need 128 KiB.
  EXPECT_EQ(Frame(kFrame, 1024, 1024), 1);
  EXPECT_EQ(engine.VideoRing().Count(), 0);
  EXPECT_NE(engine.FailureText().find("1024x1024"), std::string::npos) << engine.FailureText();
  EXPECT_EQ(Sound(kFrame, 8, 8192), 1);
  EXPECT_EQ(engine.AudioRing().Count(), 0);
  EXPECT_EQ(Sound(2 * kFrame, 4, 8192), 1);  // exactly one slot
  EXPECT_EQ(engine.AudioRing().Count(), 1);
  // Negative sizes whose product looks harmless are refused too.
  EXPECT_EQ(Frame(2 * kFrame, -4, -4), 1);
  EXPECT_EQ(engine.VideoRing().Count(), 0);
  // The largest DVD picture fits.
  EXPECT_EQ(Frame(3 * kFrame, 720, 576), 1);
  EXPECT_EQ(engine.VideoRing().Count(), 1);
}

TEST_F(RipCallbacksTest, BackPressureHoldsTheDeliveryUntilTheFeederCatchesUp) {
  engine.feederDone = 0;  // as while a feeder runs
  for (int i = 1; i <= 5; ++i) ASSERT_EQ(Frame(i * kFrame), 1);
  EXPECT_EQ(sleeps.load(), 0);
  // The sixth picture waits until the ring is down to five again.
  OnSleep([this] {
    if (sleeps.load() == 3) engine.VideoRing().PopHead();
  });
  ASSERT_EQ(Frame(6 * kFrame), 1);
  EXPECT_EQ(sleeps.load(), 3);
  EXPECT_EQ(engine.VideoRing().Count(), 5);
  // Sound waits above half the ring.
  sleeps = 0;
  for (int i = 1; i <= 480; ++i) ASSERT_EQ(Sound(i * kFrame), 1);
  EXPECT_EQ(sleeps.load(), 0);
  OnSleep([this] { engine.stopRequest = 1; });  // a stop ends any wait
  ASSERT_EQ(Sound(481 * kFrame), 1);
  EXPECT_EQ(sleeps.load(), 1);
  engine.feederDone = 1;
}

TEST_F(RipCallbacksTest, BothCallbacksBlockWhilePausedUntilResumedOrStopped) {
  engine.feederDone = 0;
  SetPaused(true);
  OnSleep([this] {
    if (sleeps.load() == 4) SetPaused(false);
  });
  ASSERT_EQ(Frame(kFrame), 1);
  EXPECT_EQ(sleeps.load(), 4);
  EXPECT_EQ(engine.VideoRing().Count(), 1) << "taken once resumed";

  sleeps = 0;
  SetPaused(true);
  ASSERT_EQ(Sound(kFrame), 1);  // paused sound waits as well; resumed on the 4th sleep
  EXPECT_EQ(sleeps.load(), 4);
  EXPECT_EQ(engine.AudioRing().Count(), 1);

  sleeps = 0;
  SetPaused(true);
  OnSleep([this] {
    if (sleeps.load() == 2) engine.stopRequest = 1;
  });
  ASSERT_EQ(Frame(2 * kFrame), 1);
  ASSERT_EQ(Sound(2 * kFrame), 1);
  EXPECT_EQ(engine.VideoRing().Count(), 1) << "a stop while paused copies nothing";
  EXPECT_EQ(engine.AudioRing().Count(), 1);
  engine.feederDone = 1;
}

TEST_F(RipCallbacksTest, AnAcceptedFrameNudgesTheVirtualClock) {
  FakeMilliseconds ms;
  ReferenceClockSetup setup;
  setup.milliseconds = &ms;
  setup.adviseThread = false;
  ComPtr<CVirtualClock> clock(new CVirtualClock(setup));
  clock->SetMode(CVirtualClock::kVirtual);
  engine.SetClock(clock);
  const REFERENCE_TIME before = clock->PeekTime();
  picture.resize(kPictureBytes);
  // Due 2 s ahead of the clock: the largest step, 700,000 + 250,000.
  ASSERT_EQ(engine.OnVideoFrame(kWidth, kHeight, 1000, before + 2 * kUnitsPerSecond, picture.data()), 1);
  EXPECT_EQ(clock->PeekTime() - before, 950'000);
  // A dropped frame moves nothing.
  const REFERENCE_TIME after = clock->PeekTime();
  ASSERT_EQ(engine.OnVideoFrame(kWidth, kHeight, 1000, before + 2 * kUnitsPerSecond, picture.data()), 1);
  EXPECT_EQ(clock->PeekTime(), after);
  engine.SetClock(nullptr);
}

// On a busy machine the UI thread takes the graph's events in late. Near the
// rip's end a callback asks the UI thread for a turn and judges its item
// only once what the graph told before has been taken in: nothing past the
// end, nor the menu after the title, gets into the rip however late the UI
// thread runs. Before that, no turn is asked.
TEST_F(RipCallbacksTest, NearTheEndAnItemIsJudgedOnlyOnceTheUiThreadHasTakenInWhatCameBefore) {
  struct Case {
    const char* notYetTakenIn;
    std::function<void(RipCallbacksTest&)> takeIn;
  };
  const Case cases[] = {
      {"the menu after the title", [](RipCallbacksTest& t) { t.engine.SetShownDomain(2); }},
      {"the time at the rip's end", [](RipCallbacksTest& t) { t.state.ripPosition = 100; }},
      {"another title", [](RipCallbacksTest& t) { t.engine.SetShownTitle(3); }},
  };
  constexpr std::int64_t kSecond = kUnitsPerSecond;
  const auto eventually = [](const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    return done();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notYetTakenIn);
    engine.TakeWriter();
    engine.ResetFrameRings();
    engine.SetShownTitle(2);
    engine.SetShownDomain(kDvdDomainTitle);
    state.ripEnd = 100;
    state.ripDuration = 99;  // from 1 s on
    state.ripPosition = 1;
    // The UI thread's side: a turn asked is taken, with whatever the graph
    // had told by then.
    std::atomic<std::uint64_t> asked{0}, taken{0};
    std::mutex turn;
    std::function<void(RipCallbacksTest&)> pending;
    engine.SetUiTurnRequest([&](std::uint64_t ticket) {
      asked = ticket;
      return true;
    });
    OnSleep([&] {
      std::lock_guard lock(turn);
      if (taken.load() == asked.load()) return;
      if (pending) pending(*this);
      pending = nullptr;
      taken = asked.load();
      engine.UiTurnTaken(taken);
    });

    ASSERT_EQ(Frame(kSecond), 1);
    ASSERT_EQ(Sound(kSecond), 1);
    engine.StartFeeder(Job());
    // The feeder opens at its first items, then takes them.
    ASSERT_TRUE(eventually([&] { return engine.VideoRing().Count() == 0 && engine.AudioRing().Count() == 0; }));
    ASSERT_EQ(engine.StartGate(), kSecond);

    // Well before the end, and just before it with nothing new to take in.
    for (const std::int64_t time : {50 * kSecond, 99 * kSecond + kFrame}) {
      const std::uint64_t before = asked.load();
      ASSERT_EQ(Frame(time), 1);
      EXPECT_EQ(engine.VideoRing().LastAcceptedTime(), time) << time;
      EXPECT_EQ(asked.load() > before, time >= 99 * kSecond) << time;
    }
    // Past the end: the graph has told what the UI thread has not yet
    // taken in when the picture comes.
    {
      std::lock_guard lock(turn);
      pending = c.takeIn;
    }
    const std::int64_t past = 100 * kSecond + kFrame;
    ASSERT_EQ(Frame(past), 1);
    EXPECT_GT(taken.load(), 0u);
    EXPECT_NE(engine.VideoRing().LastAcceptedTime(), past) << "a picture past the end is not copied";
    ASSERT_EQ(Sound(past), 1);
    EXPECT_NE(engine.AudioRing().LastAcceptedTime(), past) << "nor sound";
    // Nothing may still run the UI thread's side when its values go.
    engine.StopFeeder();
    OnSleep(nullptr);
    engine.SetUiTurnRequest(nullptr);
  }
}

}  // namespace
