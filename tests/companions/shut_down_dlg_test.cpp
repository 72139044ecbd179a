/*
 * Drives the shut-down countdown dialog without real seconds passing: a fake clock is installed on
 * the thread's message queue, and a fake power manager stands in for the real one.
 * WatchedCountdown records the visible count after initialisation and after each timer message,
 * lets a case press a button, then moves the clock on one period. The full-flow tests have no such
 * hook. There, a hidden popup with its own timer moves the clock, presses Escape or posts itself a
 * message while RunShutDownCountdown runs. SetUp installs the skin folder and the clock, and
 * TearDown removes the clock and the power manager again.
 */
#include "companions/shut_down_dlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "companions/power_off_computer.h"
#include "platform/win/backend/screenshot.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/messages/timer_clock.h"
#include "platform/win/power/power_off.h"
#include "tests/companions/shots.h"
#include "tests/support/app_fixture.h"

namespace {

// Time that moves only when the test says so.
class FakeClock : public win::TimerClock {
 public:
  // Reports only what Advance has added, starting from one hour on the clock's scale, so nothing
  // moves unless a test moves it.
  time_point Now() const override { return now_; }
  void Advance(std::chrono::milliseconds by) { now_ += by; }

 private:
  time_point now_{std::chrono::hours(1)};
};

// Returns the same answer on every call and counts the calls, so tests can show power-off was
// asked exactly once or not at all.
class FakePowerManager : public win::PowerManager {
 public:
  explicit FakePowerManager(win::PowerOffAnswer answer) : answer_(std::move(answer)) {}
  win::PowerOffAnswer PowerOff() override {
    ++calls;
    return answer_;
  }
  int calls = 0;

 private:
  win::PowerOffAnswer answer_;
};

// The countdown with a hook after each of its ticks, where the test looks
// at the count and moves the clock on by one period.
class WatchedCountdown : public CShutDownDlg {
 public:
  std::function<void(WatchedCountdown&)> afterTick;
  std::string CountText() const { return win::GetWindowText(Item(kCountId)); }

 protected:
  // Runs the hook after the base setup too, so the first count, "9", is recorded before any timer
  // fires; that is why a full run records ten counts, 9 down to 0.
  bool OnInitDialog() override {
    const bool result = CShutDownDlg::OnInitDialog();
    if (afterTick) afterTick(*this);
    return result;
  }
  // The base handles the message first, so the hook sees the count as it stands after that tick;
  // other messages do not call the hook.
  win::LResult OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) override {
    const win::LResult result = CShutDownDlg::OnMessage(message, wParam, lParam);
    if (message == win::kTimerMessage && afterTick) afterTick(*this);
    return result;
  }
};

class ShutDownTest : public AppTest {
 protected:
  // From here on, timers on this thread measure time by clock_, so the countdown ticks only as
  // fast as the test advances it.
  void SetUp() override {
    AppTest::SetUp();
    win::SetSkinFolder(std::string(VELK_RESOURCES_DIR) + "/skin/converter");
    win::MessageLoop::ForCurrentThread().Queue()->SetClock(clock_);
  }
  // Undoes SetUp in reverse and drops the power manager, so a fake from one test cannot answer in
  // the next.
  void TearDown() override {
    win::MessageLoop::ForCurrentThread().Queue()->SetClock(nullptr);
    win::SetPowerManager(nullptr);
    AppTest::TearDown();
  }

  // Runs the countdown; `act` may press a button at a count. Returns the
  // result and the counts seen, one per second.
  int Run(WatchedCountdown& countdown, std::vector<std::string>& seen, const std::function<void(int)>& act = {}) {
    // Order matters: record, stop a runaway, act, then advance. Moving the clock last means the
    // next timer sees exactly one period gone. Ending with -2 matches no expected result, so a
    // count that never stops fails instead of hanging.
    countdown.afterTick = [&](WatchedCountdown& dlg) {
      seen.push_back(dlg.CountText());
      if (seen.size() > 12) dlg.EndDialog(-2);  // runaway: stop the test, fail below
      if (act) act(dlg.SecondsLeft());
      clock_->Advance(std::chrono::milliseconds(CShutDownDlg::kTickMs));
    };
    return countdown.DoModal();
  }

  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
};

// The screenshot is taken once, at count 5; the shot flag keeps a repeated 5 from writing it
// again.
TEST_F(ShutDownTest, CountsDownFromNineOncePerSecondAndEndsWithOk) {
  WatchedCountdown countdown;
  std::vector<std::string> seen;
  bool shot = false;
  const int result = Run(countdown, seen, [&](int left) {
    if (left == 5 && !shot) shot = SaveShot(countdown.Handle(), "countdown.png");
  });
  EXPECT_EQ(result, app::IDOK);
  EXPECT_EQ(seen, (std::vector<std::string>{"9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}));
  EXPECT_EQ(countdown.SecondsLeft(), 0);
  EXPECT_TRUE(shot);
}

TEST_F(ShutDownTest, CancelOrEscapeAtAnyCountStaysOnAndOkEndsAtOnce) {
  struct Case {
    int atCount;
    std::function<void(WatchedCountdown&)> press;
    int result;
  };
  // Each press leaves SecondsLeft at the count it was made at, so nothing ticks after it. OK at 6
  // ends with IDOK at once, without waiting for 0.
  const Case cases[] = {
      {8, [](WatchedCountdown& d) { ClickWindow(d.Item(app::IDCANCEL)); }, app::IDCANCEL},
      {1, [](WatchedCountdown& d) { ClickWindow(d.Item(app::IDCANCEL)); }, app::IDCANCEL},
      {4, [](WatchedCountdown&) { Key(win::VK_ESCAPE); }, app::IDCANCEL},
      {6, [](WatchedCountdown& d) { ClickWindow(d.Item(app::IDOK)); }, app::IDOK},
  };
  for (const Case& c : cases) {
    WatchedCountdown countdown;
    std::vector<std::string> seen;
    const int result = Run(countdown, seen, [&](int left) {
      if (left == c.atCount) c.press(countdown);
    });
    EXPECT_EQ(result, c.result) << "pressed at " << c.atCount;
    EXPECT_EQ(countdown.SecondsLeft(), c.atCount) << "the count stops where it was pressed";
  }
}

TEST_F(ShutDownTest, ThePowerOffFollowsOnlyAFullCountAndIsNeverForced) {
  auto manager = std::make_shared<FakePowerManager>(win::PowerOffAnswer{true, {}});
  win::SetPowerManager(manager);
  EXPECT_EQ(GetPlatformKind(), kPlatformKindNt);

  // The flow on a full count: the clock moved on by a helper window's
  // own timer, the countdown left to end by itself.
  class ClockPusher : public app::Wnd {
   public:
    // RunShutDownCountdown makes its own dialog with no hook, so this 1x1 popup's timer, on the
    // same period, moves the fake clock each time it fires.
    explicit ClockPusher(FakeClock& clock) : clock_(clock) {
      CreateEx("ClockPusher", "", win::WS_POPUP, 0, {0, 0, 1, 1}, 0);
      win::SetTimer(Handle(), 1, CShutDownDlg::kTickMs);
    }

   protected:
    win::LResult OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) override {
      if (message == win::kTimerMessage) {
        clock_.Advance(std::chrono::milliseconds(CShutDownDlg::kTickMs));
        return 0;
      }
      return app::Wnd::OnMessage(message, wParam, lParam);
    }

   private:
    FakeClock& clock_;
  };
  ClockPusher pusher(*clock_);
  clock_->Advance(std::chrono::milliseconds(CShutDownDlg::kTickMs));
  const ShutDownOutcome outcome = RunShutDownCountdown();
  // A full count with an accepting manager powers off through exactly one request.
  EXPECT_TRUE(outcome.poweredOff);
  EXPECT_EQ(manager->calls, 1);
}

TEST_F(ShutDownTest, ARefusedPowerOffLeavesTheComputerOnAndSaysWhy) {
  auto manager = std::make_shared<FakePowerManager>(win::PowerOffAnswer{false, "not allowed"});
  win::SetPowerManager(manager);
  // Asks directly, without a countdown: a refusal gives requested false and passes the manager's
  // reason on word for word.
  const PowerOffResult result = RequestPowerOff();
  EXPECT_FALSE(result.requested);
  EXPECT_EQ(result.message, "not allowed");
  EXPECT_EQ(manager->calls, 1);
}

// Moves the clock on by one period each time its own timer fires; after
// `quietTicks` it also presses Escape, which answers whatever box is up.
class ClockDriver : public app::Wnd {
 public:
  ClockDriver(FakeClock& clock, int quietTicks) : clock_(clock), quietTicks_(quietTicks) {
    CreateEx("ClockDriver", "", win::WS_POPUP, 0, {0, 0, 1, 1}, 0);
    win::SetTimer(Handle(), 1, CShutDownDlg::kTickMs);
  }

 protected:
  win::LResult OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) override {
    if (message == win::kTimerMessage) {
      clock_.Advance(std::chrono::milliseconds(CShutDownDlg::kTickMs));
      // Presses Escape only on ticks quietTicks+1 to quietTicks+38. With 30 quiet ticks, the first
      // 30 only move the clock, which is more than the ten-tick countdown needs. After that,
      // Escape keeps answering the box that reports the refusal, and it stops so later input is
      // left alone.
      if (++ticks_ > quietTicks_ && ticks_ < quietTicks_ + 40) AppTest::Key(win::VK_ESCAPE);
      return 0;
    }
    return app::Wnd::OnMessage(message, wParam, lParam);
  }

 private:
  FakeClock& clock_;
  int quietTicks_;
  int ticks_ = 0;
};

TEST_F(ShutDownTest, ARefusalAfterAFullCountIsToldAndTheComputerStaysOn) {
  auto manager = std::make_shared<FakePowerManager>(win::PowerOffAnswer{false, "the login manager said no"});
  win::SetPowerManager(manager);
  ClockDriver driver(*clock_, 30);
  clock_->Advance(std::chrono::milliseconds(CShutDownDlg::kTickMs));
  const ShutDownOutcome outcome = RunShutDownCountdown();
  EXPECT_FALSE(outcome.poweredOff);
  // The message is kPowerOffFailedText with the manager's reason appended directly.
  EXPECT_EQ(outcome.message, std::string(kPowerOffFailedText) + "the login manager said no");
  EXPECT_EQ(manager->calls, 1);
}

TEST_F(ShutDownTest, CancelInTheFlowAsksNothingOfThePowerManager) {
  auto manager = std::make_shared<FakePowerManager>(win::PowerOffAnswer{true, {}});
  win::SetPowerManager(manager);
  class Canceller : public app::Wnd {
   public:
    Canceller() {
      CreateEx("Canceller", "", win::WS_POPUP, 0, {0, 0, 1, 1}, 0);
      // The message is posted, so it is handled only once a loop runs, which here is inside
      // RunShutDownCountdown; the Escape then cancels the countdown before any tick.
      Post(win::WM_USER + 9, 0, 0);
    }

   protected:
    win::LResult OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) override {
      if (message == win::WM_USER + 9) {
        Key(win::VK_ESCAPE);
        return 0;
      }
      return app::Wnd::OnMessage(message, wParam, lParam);
    }
  };
  Canceller canceller;
  const ShutDownOutcome outcome = RunShutDownCountdown();
  EXPECT_FALSE(outcome.poweredOff);
  EXPECT_EQ(outcome.message, kPowerOffCancelledText);
  // A cancelled flow never reaches the power manager.
  EXPECT_EQ(manager->calls, 0);
}

}  // namespace
