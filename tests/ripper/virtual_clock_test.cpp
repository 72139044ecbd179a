#include "ripper/virtual_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/com/com_ptr.h"
#include "platform/dshow/base/clock_signal.h"
#include "tests/platform/dshow/runtime/fake_milliseconds.h"

namespace {

using namespace std::chrono_literals;
// Guards against a lost wake hanging the run; not a speed limit.
constexpr auto kGuard = 10s;

// A virtual clock on a fake millisecond counter whose advises the test
// raises by hand.
struct VirtualClockTest : ::testing::Test {
  FakeMilliseconds ms{50'000};
  ComPtr<CVirtualClock> clock;

  void SetUp() override {
    ReferenceClockSetup setup;
    setup.milliseconds = &ms;
    setup.adviseThread = false;
    clock = ComPtr<CVirtualClock>(new CVirtualClock(setup));
  }
  // How far one read of the clock moves it.
  REFERENCE_TIME Read() {
    const REFERENCE_TIME before = clock->PeekTime();
    return clock->GetPrivateTime() - before;
  }
  // Into mode 2 with the first frame taken (no longer waiting for one).
  void VirtualAfterAFrame() {
    clock->SetMode(CVirtualClock::kVirtual);
    clock->OnFrameTime(0, clock->PeekTime());
  }
  // A frame `ahead` units in front of the clock; how far the clock moved.
  REFERENCE_TIME FrameAhead(REFERENCE_TIME ahead, LONGLONG first = 1'000) {
    const REFERENCE_TIME before = clock->PeekTime();
    clock->OnFrameTime(first, before + ahead - first);
    return clock->PeekTime() - before;
  }
};

TEST_F(VirtualClockTest, StartsAtTheMillisecondCounterAndRunsInRealTime) {
  EXPECT_EQ(clock->PeekTime(), 50'000LL * kUnitsPerMillisecond);
  EXPECT_EQ(clock->Mode(), CVirtualClock::kRealTime);
  ms.Advance(40);
  EXPECT_EQ(Read(), 400'000);
  EXPECT_EQ(Read(), 0);  // nothing passed, nothing added
}

TEST_F(VirtualClockTest, RealTimeSurvivesTheCounterWrap) {
  ms.Set(0xFFFF'FFF0u);
  Read();  // catches up with the jump the test made
  ms.Advance(0x20);
  EXPECT_EQ(Read(), 0x20 * kUnitsPerMillisecond);
}

TEST_F(VirtualClockTest, ModeOneRunsEightTimesRealTime) {
  clock->SetMode(CVirtualClock::kRealTimeTimes8);
  ms.Advance(40);
  EXPECT_EQ(Read(), 8 * 400'000);
  // Frames do not move a clock that is not virtual.
  const REFERENCE_TIME before = clock->PeekTime();
  clock->OnFrameTime(0, before + 5'000'000);
  EXPECT_EQ(clock->PeekTime(), before);
}

TEST_F(VirtualClockTest, EnteringVirtualModeKeepsRealTimeUntilTheFirstFrame) {
  clock->SetMode(CVirtualClock::kVirtual);
  ms.Advance(10);
  EXPECT_EQ(Read(), 100'000);
  ms.Advance(25);
  EXPECT_EQ(Read(), 250'000);
  clock->OnFrameTime(0, clock->PeekTime());  // the frame is due now: no jump
  ms.Advance(1'000);                         // real time no longer counts
  EXPECT_EQ(Read(), 1'000);
}

TEST_F(VirtualClockTest, WithoutFramesFiveReadsAddAMillisecondEachThenTheyCreep) {
  VirtualAfterAFrame();
  const REFERENCE_TIME expected[] = {1'000, 1'000, 1'000, 1'000, 1'000, 100, 100, 100};
  for (REFERENCE_TIME step : expected) EXPECT_EQ(Read(), step);
  // A frame starts the quick steps again.
  FrameAhead(0);
  EXPECT_EQ(Read(), 1'000);
}

TEST_F(VirtualClockTest, FrameStepsByHowFarAheadItIs) {
  struct Case {
    REFERENCE_TIME ahead;
    REFERENCE_TIME moved;
    bool far;
  } cases[] = {
      {1'000'001, 700'000 + 250'000, true}, {1'000'000, 700'000 + 250'000, false},
      {900'001, 700'000 + 250'000, false},  {900'000, 600'000 + 250'000, false},
      {800'001, 600'000 + 250'000, false},  {800'000, 500'000 + 250'000, false},
      {700'001, 500'000 + 250'000, false},  {700'000, 400'000 + 250'000, false},
      {600'001, 400'000 + 250'000, false},  {600'000, 300'000 + 250'000, false},
      {500'001, 300'000 + 250'000, false},  {500'000, 200'000 + 250'000, false},
      {400'001, 200'000 + 250'000, false},  {400'000, 100'000 + 250'000, false},
      {300'001, 100'000 + 250'000, false},  {300'000, 50'000 + 250'000, false},
      {200'001, 50'000 + 250'000, false},   {200'000, 0, false},
      {1, 0, false},                        {-3'000'000, 0, false},
  };
  for (const Case& c : cases) {
    SetUp();
    VirtualAfterAFrame();
    EXPECT_EQ(FrameAhead(c.ahead), c.moved) << "ahead " << c.ahead;
    // A far frame leaves the clock in real time; any other in virtual steps.
    ms.Advance(7);
    EXPECT_EQ(Read(), c.far ? 70'000 : 1'000) << "ahead " << c.ahead;
  }
}

TEST_F(VirtualClockTest, AfterAFarFrameRealTimeLastsUntilTheNextFrame) {
  VirtualAfterAFrame();
  FrameAhead(1'000'001);
  ms.Advance(3);
  EXPECT_EQ(Read(), 30'000);
  ms.Advance(4);
  EXPECT_EQ(Read(), 40'000);
  FrameAhead(0);
  ms.Advance(50);
  EXPECT_EQ(Read(), 1'000);
}

TEST_F(VirtualClockTest, OnlyEnteringVirtualModeWaitsForAFrame) {
  VirtualAfterAFrame();
  clock->SetMode(CVirtualClock::kVirtual);  // already virtual: no new wait
  ms.Advance(10);
  EXPECT_EQ(Read(), 1'000);

  clock->SetMode(CVirtualClock::kRealTime);
  clock->SetMode(CVirtualClock::kVirtual);  // entering again: waits again
  ms.Advance(10);
  // Real time counts from the last frame: virtual steps leave the tick alone.
  EXPECT_EQ(Read(), 200'000);
  ms.Advance(10);
  EXPECT_EQ(Read(), 100'000);
}

TEST_F(VirtualClockTest, UnknownModesAreRefused) {
  clock->SetMode(CVirtualClock::kRealTimeTimes8);
  for (int mode : {-1, 3, 8}) {
    clock->SetMode(mode);
    EXPECT_EQ(clock->Mode(), CVirtualClock::kRealTimeTimes8) << mode;
  }
}

TEST_F(VirtualClockTest, BigStepsWakeTheAdviseThreadOnlyWhenAdvisesWait) {
  VirtualAfterAFrame();
  const auto wakes = clock->WakeRequests();
  FrameAhead(500'000);
  EXPECT_EQ(clock->WakeRequests(), wakes);  // nothing pending

  ClockEvent event;
  DWORD cookie = 0;
  ASSERT_EQ(clock->AdviseTime(clock->PeekTime(), 40'000'000, event.Handle(), &cookie), S_OK);
  const auto afterAdvise = clock->WakeRequests();
  FrameAhead(200'000);  // no step
  EXPECT_EQ(clock->WakeRequests(), afterAdvise);
  FrameAhead(200'001);
  EXPECT_EQ(clock->WakeRequests(), afterAdvise + 1);
  clock->Unadvise(cookie);
}

TEST_F(VirtualClockTest, CatchUpMovesTheClockToANearAdvise) {
  VirtualAfterAFrame();
  ClockEvent event;
  DWORD cookie = 0;
  const REFERENCE_TIME now = clock->PeekTime();

  clock->CatchUpToAdvise();  // nothing pending
  EXPECT_EQ(clock->PeekTime(), now);

  ASSERT_EQ(clock->AdviseTime(now, 5'000'000, event.Handle(), &cookie), S_OK);
  const auto wakes = clock->WakeRequests();
  clock->CatchUpToAdvise();
  EXPECT_EQ(clock->PeekTime(), now + 5'000'000 + 50'000);
  EXPECT_EQ(clock->WakeRequests(), wakes + 1);
  clock->RunDueAdvises();
  EXPECT_TRUE(event.IsRaised());
}

TEST_F(VirtualClockTest, CatchUpIgnoresAdvisesFurtherThanASecondOrBehind) {
  VirtualAfterAFrame();
  struct Case {
    REFERENCE_TIME offset;  // of the advise from the clock's time
    REFERENCE_TIME moved;
  } cases[] = {
      {2 * kUnitsPerSecond, 0},                     // 2 s ahead
      {kUnitsPerSecond + 1, 0},                     // just past a second
      {kUnitsPerSecond, kUnitsPerSecond + 50'000},  // a second exactly
      {-kUnitsPerSecond / 2, 0},                    // behind: the clock is there already
      {-(kUnitsPerSecond + 1), 0},
  };
  for (const Case& c : cases) {
    SetUp();
    VirtualAfterAFrame();
    ClockEvent event;
    DWORD cookie = 0;
    const REFERENCE_TIME now = clock->PeekTime();
    ASSERT_EQ(clock->AdviseTime(now + c.offset, 0, event.Handle(), &cookie), S_OK);
    clock->CatchUpToAdvise();
    EXPECT_EQ(clock->PeekTime() - now, c.moved) << "offset " << c.offset;
    clock->Unadvise(cookie);
  }
}

// The whole loop on real threads: a graph thread waits on an advise, a
// feeder pushes the virtual clock, the advise thread raises the event.
TEST(VirtualClockThreads, FeederPushesTheClockToTheGraphsNextSample) {
  const long before = CUnknown::LiveObjects();
  {
    FakeMilliseconds ms;
    ReferenceClockSetup setup;
    setup.milliseconds = &ms;  // real time never moves: only the feeder does
    ComPtr<CVirtualClock> clock(new CVirtualClock(setup));
    clock->SetMode(CVirtualClock::kVirtual);
    clock->OnFrameTime(0, clock->PeekTime());

    REFERENCE_TIME start = 0;
    clock->GetTime(&start);
    int delivered = 0;
    std::thread graph([&] {
      for (int frame = 1; frame <= 25; ++frame) {  // a second of 25 fps
        ClockEvent due;
        DWORD cookie = 0;
        clock->AdviseTime(start, frame * 400'000LL, due.Handle(), &cookie);
        if (!due.WaitFor(kGuard)) break;
        ++delivered;
      }
    });
    std::atomic<bool> done{false};
    std::thread feeder([&] {
      while (!done) {
        clock->CatchUpToAdvise();
        std::this_thread::yield();
      }
    });
    graph.join();
    done = true;
    feeder.join();
    EXPECT_EQ(delivered, 25);
    EXPECT_GE(clock->PeekTime(), start + 25 * 400'000LL);
  }
  EXPECT_EQ(CUnknown::LiveObjects(), before);
}

}  // namespace
