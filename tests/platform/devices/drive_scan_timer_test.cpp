/*
 * Tests DriveScanTimer, which arms a window timer and, on its own tick, lists the optical drives
 * once. It then tries each drive holding a disc until one opens. The fixture's lister counts its
 * calls and returns sr1 and sr2 with discs and sr0 without. Load records each node tried and
 * succeeds only for sr2. TearDown clears the replacement lister.
 */
#include "platform/devices/drive_scan_timer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/devices/optical_drive_list.h"
#include "platform/win/messages/message_loop.h"
#include "tests/platform/win/recording_window.h"

namespace {

using ::testing::ElementsAre;

constexpr std::uintptr_t kScanTimer = 100;
constexpr std::uintptr_t kOtherTimer = 7;

class DriveScanTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    devices::SetOpticalDriveLister([this] {
      ++listed_;
      return std::vector<devices::OpticalDrive>{
          {"/dev/sr1", {}, true, "B", ""}, {"/dev/sr0", {}, false, "", ""}, {"/dev/sr2", {}, true, "C", ""}};
    });
  }
  void TearDown() override { devices::SetOpticalDriveLister(nullptr); }

  bool Load(const std::string& node) {
    tried_.push_back(node);
    return node == "/dev/sr2";
  }

  win::MessageLoop& loop_ = win::MessageLoop::ForCurrentThread();
  int listed_ = 0;
  std::vector<std::string> tried_;
};

TEST_F(DriveScanTimerTest, OnlyItsOwnTickScansAndOnlyOnce) {
  RecordingWindow window;
  devices::DriveScanTimer scan(window.Handle(), kScanTimer);
  const auto load = [this](const std::string& node) { return Load(node); };
  // A one-hour interval keeps the timer from firing by itself, so the test makes ticks by calling
  // OnTimer directly.
  ASSERT_TRUE(scan.Arm(3'600'000));

  // OnTimer returns whether the id was its own; another id returns false and lists nothing.
  EXPECT_FALSE(scan.OnTimer(kOtherTimer, load));
  EXPECT_EQ(listed_, 0);
  EXPECT_TRUE(scan.Armed());

  // Its own tick kills the timer and lists once. It tries sr1 then sr2, skipping sr0 because it
  // holds no disc, and remembers sr2 as opened.
  EXPECT_TRUE(scan.OnTimer(kScanTimer, load));
  EXPECT_EQ(listed_, 1);
  EXPECT_THAT(tried_, ElementsAre("/dev/sr1", "/dev/sr2"));
  EXPECT_EQ(scan.Opened(), "/dev/sr2");
  EXPECT_FALSE(scan.Armed());
  EXPECT_FALSE(win::KillTimer(window.Handle(), kScanTimer));  // already killed

  // A tick made before the kill is its own, yet scans nothing more.
  EXPECT_TRUE(scan.OnTimer(kScanTimer, load));
  EXPECT_FALSE(scan.OnTimer(kOtherTimer, load));
  EXPECT_EQ(listed_, 1);
}

TEST_F(DriveScanTimerTest, AWindowWithAnotherTimerScansOnceThroughItsLoop) {
  RecordingWindow window;
  devices::DriveScanTimer scan(window.Handle(), kScanTimer);
  int otherTicks = 0;
  // The handler offers each timer message to scan.OnTimer first and counts only the ones it
  // declines. So the window's timer-message count is the other ticks plus exactly one scan tick.
  window.SetHandler([&](win::MessageId message, win::WParam wParam, win::LParam) -> win::LResult {
    if (message != win::kTimerMessage) return 0;
    if (scan.OnTimer(wParam, [this](const std::string& node) { return Load(node); })) return 0;
    ++otherTicks;
    return 0;
  });
  win::SetTimer(window.Handle(), kOtherTimer, 10);
  ASSERT_TRUE(scan.Arm(30));
  // Runs until the 30 ms scan has fired and at least eight 10 ms ticks have arrived, leaving time
  // for the scan timer to fire again if it were still armed.
  loop_.RunUntil([&] { return !scan.Armed() && otherTicks >= 8; });
  win::KillTimer(window.Handle(), kOtherTimer);
  EXPECT_EQ(listed_, 1);
  EXPECT_EQ(window.CountOf(win::kTimerMessage), otherTicks + 1);
}

TEST_F(DriveScanTimerTest, NoDriveHoldingADiscScansSilently) {
  // Replaces the fixture's lister for this test only; TearDown clears it.
  devices::SetOpticalDriveLister([] { return std::vector<devices::OpticalDrive>{{"/dev/sr0", {}, false, "", ""}}; });
  RecordingWindow window;
  devices::DriveScanTimer scan(window.Handle(), kScanTimer);
  ASSERT_TRUE(scan.Arm(3'600'000));
  // With no disc in any drive, the tick still counts as its own but tries nothing and opens
  // nothing.
  EXPECT_TRUE(scan.OnTimer(kScanTimer, [this](const std::string& node) { return Load(node); }));
  EXPECT_TRUE(tried_.empty());
  EXPECT_EQ(scan.Opened(), "");
}

TEST_F(DriveScanTimerTest, ArmingForAWindowThatIsGoneFails) {
  auto window = std::make_unique<RecordingWindow>();
  const win::WindowHandle handle = window->Handle();
  window.reset();
  devices::DriveScanTimer scan(handle, kScanTimer);
  // Arm fails for a destroyed window. OnTimer still recognises its own id and returns true, but
  // lists nothing, even with a null load callback.
  EXPECT_FALSE(scan.Arm(300));
  EXPECT_FALSE(scan.OnTimer(kOtherTimer, nullptr));
  EXPECT_TRUE(scan.OnTimer(kScanTimer, nullptr));
  EXPECT_EQ(listed_, 0);
}

}  // namespace
