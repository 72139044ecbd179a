/*
 * Checks timer timing against a clock that moves only when the test advances it. SetUp installs
 * FakeClock on this thread's message queue and TearDown removes it, so the timers read that clock
 * instead of real time. AdvanceAndPump moves the clock, runs one PumpWaiting and returns the ids
 * of the timer messages from that pump. This lets each test state exactly when a timer is due, how
 * missed periods are merged and what order due timers arrive in.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/win/messages/message_loop.h"
#include "platform/win/messages/timer_clock.h"
#include "tests/platform/win/recording_window.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

// Time that moves only when the test says so.
class FakeClock : public win::TimerClock {
 public:
  time_point Now() const override { return now_; }
  void Advance(std::chrono::milliseconds by) { now_ += by; }

 private:
  time_point now_{std::chrono::hours(1)};
};

class FakeClockTimerTest : public ::testing::Test {
 protected:
  void SetUp() override { loop_.Queue()->SetClock(clock_); }
  void TearDown() override { loop_.Queue()->SetClock(nullptr); }

  // Advances the clock and returns the timer ids that fired in one pump.
  std::vector<win::WParam> AdvanceAndPump(std::chrono::milliseconds by) {
    clock_->Advance(by);
    // Counting from the size before the pump leaves out timer messages from earlier pumps.
    const std::size_t before = window_.Calls().size();
    loop_.PumpWaiting();
    std::vector<win::WParam> fired;
    for (std::size_t i = before; i < window_.Calls().size(); ++i)
      if (window_.Calls()[i].message == win::kTimerMessage) fired.push_back(window_.Calls()[i].wParam);
    return fired;
  }

  win::MessageLoop& loop_ = win::MessageLoop::ForCurrentThread();
  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
  RecordingWindow window_;
};

TEST_F(FakeClockTimerTest, TimerComesDueExactlyAtItsIntervalOnTheClock) {
  ASSERT_TRUE(win::SetTimer(window_.Handle(), 1, 100));
  EXPECT_THAT(AdvanceAndPump(99ms), IsEmpty());
  // A timer set at T with interval 100 is due at exactly T+100: 99 ms gives nothing, and one more
  // millisecond fires it.
  EXPECT_THAT(AdvanceAndPump(1ms), ElementsAre(1u));
  EXPECT_THAT(AdvanceAndPump(99ms), IsEmpty());
  EXPECT_THAT(AdvanceAndPump(1ms), ElementsAre(1u));
}

TEST_F(FakeClockTimerTest, MissedPeriodsGiveOneMessageAndTheNextIsAFullIntervalLater) {
  win::SetTimer(window_.Handle(), 1, 100);
  // Set at T and advanced to T+450, four periods have passed but only one message arrives. The
  // next is due at T+550, a full interval after that delivery, not at T+500.
  EXPECT_THAT(AdvanceAndPump(450ms), ElementsAre(1u));
  EXPECT_THAT(AdvanceAndPump(99ms), IsEmpty());
  EXPECT_THAT(AdvanceAndPump(1ms), ElementsAre(1u));
}

TEST_F(FakeClockTimerTest, TimersFireEarliestDueFirstAndShortIntervalsAreRaised) {
  win::SetTimer(window_.Handle(), 2, 30);
  win::SetTimer(window_.Handle(), 3, 20);
  win::SetTimer(window_.Handle(), 4, 1);  // raised to the minimum
  EXPECT_THAT(AdvanceAndPump(std::chrono::milliseconds(win::kMinimumTimerInterval - 1)), IsEmpty());
  // After kMinimumTimerInterval - 1 ms nothing is due. That shows id 4's 1 ms was raised. After 30
  // ms more all three are due, and they are expected in due order: id 4 at the raised minimum,
  // then 20, then 30.
  EXPECT_THAT(AdvanceAndPump(30ms), ElementsAre(4u, 3u, 2u));
}

TEST_F(FakeClockTimerTest, ResettingAnIdRestartsItFromNow) {
  win::SetTimer(window_.Handle(), 1, 100);
  clock_->Advance(80ms);
  // Resetting at +80 ms moves the due time from +100 to +180, so the pump at +130 is empty and the
  // one at +180 fires.
  win::SetTimer(window_.Handle(), 1, 100);
  EXPECT_THAT(AdvanceAndPump(50ms), IsEmpty());
  EXPECT_THAT(AdvanceAndPump(50ms), ElementsAre(1u));
}

TEST_F(FakeClockTimerTest, RunUntilWakesForATimerDueOnTheFakeClock) {
  win::SetTimer(window_.Handle(), 1, 100);
  clock_->Advance(100ms);
  // Due on the clock already: the loop must not wait real time for it.
  loop_.RunUntil([&] { return window_.Count() == 1; });
  EXPECT_EQ(window_.Calls().back().message, win::kTimerMessage);
}

}  // namespace
