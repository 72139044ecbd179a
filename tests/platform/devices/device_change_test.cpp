/*
 * Tests the mapping between device node paths and the numeric drive units carried in a
 * device-change message's lParam, and the posting of arrival and removal messages to a window.
 * DriveUnitOf gives each node one positive number and DeviceNodeOfUnit turns it back into the
 * node. PostMediaArrival and PostMediaRemoval queue a WM_DEVICECHANGE, which the current thread's
 * message loop delivers to a RecordingWindow.
 */
#include "platform/devices/device_change.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/win/messages/message_loop.h"
#include "tests/platform/win/recording_window.h"

namespace {

using devices::DBT_DEVICEARRIVAL;
using devices::DBT_DEVICEREMOVECOMPLETE;
using devices::WM_DEVICECHANGE;

TEST(DriveUnits, EachNodeKeepsOneNonZeroNumberAndGivesItsNodeBack) {
  const win::LParam first = devices::DriveUnitOf("/dev/unit-test-a");
  const win::LParam second = devices::DriveUnitOf("/dev/unit-test-b");
  // Units start above zero, so 0 means no drive. Asking again for the same node returns the same
  // unit, and empty text gets 0.
  EXPECT_GT(first, 0);
  EXPECT_GT(second, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(devices::DriveUnitOf("/dev/unit-test-a"), first);
  EXPECT_EQ(devices::DeviceNodeOfUnit(first), "/dev/unit-test-a");
  EXPECT_EQ(devices::DeviceNodeOfUnit(second), "/dev/unit-test-b");
  EXPECT_EQ(devices::DriveUnitOf(""), 0);
  // Unknown units map back to empty text: 0, negatives and numbers never handed out.
  EXPECT_EQ(devices::DeviceNodeOfUnit(0), "");
  EXPECT_EQ(devices::DeviceNodeOfUnit(-1), "");
  EXPECT_EQ(devices::DeviceNodeOfUnit(1'000'000), "");
}

// Four threads each number ten nodes five times over. Every thread must see the same sequence, so
// each node gets its number once, even under races, and later calls reuse it.
TEST(DriveUnits, ThreadsNumberingTheSameNodesAgree) {
  std::vector<std::vector<win::LParam>> seen(4);
  std::vector<std::thread> threads;
  for (auto& units : seen) {
    threads.emplace_back([&units] {
      for (int i = 0; i < 50; ++i) units.push_back(devices::DriveUnitOf("/dev/race" + std::to_string(i % 10)));
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const auto& units : seen) EXPECT_EQ(units, seen[0]);
  // The first ten entries of seen[0] are race0 to race9 in order, so each maps back to its own
  // node.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(devices::DeviceNodeOfUnit(seen[0][i]), "/dev/race" + std::to_string(i));
}

TEST(DeviceChangeMessage, ArrivalAndRemovalReachTheWindowWithTheDrivesUnit) {
  win::MessageLoop& loop = win::MessageLoop::ForCurrentThread();
  RecordingWindow window;
  ASSERT_TRUE(devices::PostMediaArrival(window.Handle(), "/dev/sr0"));
  ASSERT_TRUE(devices::PostMediaRemoval(window.Handle(), "/dev/sr0"));
  // An empty node posts nothing, so only the two earlier messages are queued when the loop is
  // pumped.
  EXPECT_FALSE(devices::PostMediaArrival(window.Handle(), ""));
  // Posting only queues; the window sees nothing until PumpWaiting dispatches the waiting
  // messages, in posting order.
  loop.PumpWaiting();
  ASSERT_EQ(window.Calls().size(), 2u);
  const RecordingWindow::Call& arrival = window.Calls()[0];
  EXPECT_EQ(arrival.message, WM_DEVICECHANGE);
  EXPECT_EQ(arrival.wParam, DBT_DEVICEARRIVAL);
  EXPECT_EQ(devices::ArrivedDeviceNode(arrival.wParam, arrival.lParam), "/dev/sr0");
  const RecordingWindow::Call& removal = window.Calls()[1];
  EXPECT_EQ(removal.wParam, DBT_DEVICEREMOVECOMPLETE);
  // The removal carries the same unit as the arrival, so the node can still be read through
  // DeviceNodeOfUnit.
  EXPECT_EQ(devices::DeviceNodeOfUnit(removal.lParam), "/dev/sr0");
  // A removal names no arrived disc.
  EXPECT_EQ(devices::ArrivedDeviceNode(removal.wParam, removal.lParam), "");
}

TEST(DeviceChangeMessage, PostingToAWindowThatIsGoneFails) {
  auto window = std::make_unique<RecordingWindow>();
  const win::WindowHandle handle = window->Handle();
  // Destroying the window invalidates the handle, so a later post reports failure instead of
  // queueing.
  window.reset();
  EXPECT_FALSE(devices::PostMediaArrival(handle, "/dev/sr0"));
}

}  // namespace
