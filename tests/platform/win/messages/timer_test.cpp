/*
 * Tests timers against the real clock. SetTimer makes a repeating kTimerMessage with the id in
 * wParam and 0 in lParam, until KillTimer removes it. Missed periods merge into one message, and a
 * due timer comes after posted messages. Setting an id again restarts that timer. Ids belong to
 * each window, and a timer set from another thread wakes a sleeping loop. Waits use three or six
 * intervals as margin against scheduling delay.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/win/messages/message_loop.h"
#include "tests/platform/win/recording_window.h"

namespace {

using ::testing::ElementsAre;
using win::kTimerMessage;
using win::MessageLoop;

constexpr unsigned kShort = 10;          // milliseconds
constexpr unsigned kNever = 3'600'000;   // an hour: never due within a test
constexpr win::MessageId kPosted = win::kUserMessage + 20;

void SleepPast(unsigned milliseconds) {
  // Three intervals: long enough that a timer that was still alive would have come due.
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds * 3));
}

class TimerTest : public ::testing::Test {
 protected:
  MessageLoop& loop_ = MessageLoop::ForCurrentThread();
};

TEST_F(TimerTest, RepeatingTimerKeepsFiringWithItsIdUntilKilled) {
  RecordingWindow window;
  ASSERT_TRUE(win::SetTimer(window.Handle(), 7, kShort));
  loop_.RunUntil([&] { return window.Count() == 3; });
  for (const auto& call : window.Calls()) {
    EXPECT_EQ(call.message, kTimerMessage);
    EXPECT_EQ(call.wParam, 7u);
    EXPECT_EQ(call.lParam, 0);
  }
  EXPECT_TRUE(win::KillTimer(window.Handle(), 7));
  // A second kill of the same id returns false, since the timer is already gone.
  EXPECT_FALSE(win::KillTimer(window.Handle(), 7));
  SleepPast(kShort);
  loop_.PumpWaiting();
  // Still 3 after a due period and a pump, so the kill stopped further messages.
  EXPECT_EQ(window.Count(), 3);
}

TEST_F(TimerTest, TimerKilledInItsOwnHandlerFiresOnce) {
  RecordingWindow window;
  window.SetHandler([&](win::MessageId, win::WParam wParam, win::LParam) -> win::LResult {
    // Killing the firing timer's own id inside its handler stops the repeats.
    win::KillTimer(window.Handle(), wParam);
    return 0;
  });
  win::SetTimer(window.Handle(), 1, kShort);
  loop_.RunUntil([&] { return window.Count() == 1; });
  SleepPast(kShort);
  loop_.PumpWaiting();
  EXPECT_EQ(window.Count(), 1);
}

TEST_F(TimerTest, MissedPeriodsGiveOneMessage) {
  RecordingWindow window;
  win::SetTimer(window.Handle(), 1, kShort);
  // Six intervals pass without pumping, but one pump gives one timer message.
  std::this_thread::sleep_for(std::chrono::milliseconds(kShort * 6));
  loop_.PumpWaiting();
  EXPECT_EQ(window.Count(), 1);
  win::KillTimer(window.Handle(), 1);
}

TEST_F(TimerTest, PostedMessagesComeBeforeADueTimer) {
  RecordingWindow window;
  win::SetTimer(window.Handle(), 1, kShort);
  SleepPast(kShort);
  window.Post(kPosted, 0, 0);
  loop_.PumpWaiting();
  // The timer was due before the post was made, yet the post is expected first.
  EXPECT_THAT(window.Messages(), ElementsAre(kPosted, kTimerMessage));
  win::KillTimer(window.Handle(), 1);
}

TEST_F(TimerTest, SettingAnIdAgainRestartsItInsteadOfAddingOne) {
  RecordingWindow window;
  win::SetTimer(window.Handle(), 1, kShort);
  // Setting id 1 again restarts it with an hour interval instead of adding a second timer. So all
  // three messages must come from id 2.
  win::SetTimer(window.Handle(), 1, kNever);
  win::SetTimer(window.Handle(), 2, kShort);
  loop_.RunUntil([&] { return window.Count() == 3; });
  for (const auto& call : window.Calls()) EXPECT_EQ(call.wParam, 2u);
}

TEST_F(TimerTest, SameIdOnTwoWindowsAreTwoTimers) {
  RecordingWindow fast;
  RecordingWindow slow;
  win::SetTimer(fast.Handle(), 1, kShort);
  win::SetTimer(slow.Handle(), 1, kNever);
  loop_.RunUntil([&] { return fast.Count() == 2; });
  EXPECT_EQ(slow.Count(), 0);
  // The kill still succeeds for slow's id 1, showing the two windows' id 1 timers are separate.
  EXPECT_TRUE(win::KillTimer(slow.Handle(), 1));
  EXPECT_TRUE(win::KillTimer(fast.Handle(), 1));
}

TEST_F(TimerTest, TimerSetFromAnotherThreadWakesASleepingLoop) {
  RecordingWindow window;
  // Set while this thread sleeps in RunUntil. The loop must wake to start waiting for the new due
  // time.
  std::thread other([&] { win::SetTimer(window.Handle(), 4, kShort); });
  loop_.RunUntil([&] { return window.Count() == 1; });
  other.join();
  EXPECT_EQ(window.Calls()[0].wParam, 4u);
  win::KillTimer(window.Handle(), 4);
}

}  // namespace
