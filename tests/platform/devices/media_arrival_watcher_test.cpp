#include "platform/devices/media_arrival_watcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/devices/device_change.h"
#include "platform/devices/manual_drive_events.h"
#include "platform/win/messages/message_loop.h"
#include "tests/platform/win/recording_window.h"

namespace {

using devices::DBT_DEVICEARRIVAL;
using devices::DBT_DEVICEREMOVECOMPLETE;
using devices::WM_DEVICECHANGE;

// Threads of this process now. The first thread a process starts may bring
// a runtime helper thread with it (ThreadSanitizer's), so one thread is
// started and joined first: the count then moves only with ours.
std::size_t ThreadsOfProcess() {
  static const bool warmedUp = [] {
    std::thread([] {}).join();
    return true;
  }();
  (void)warmedUp;
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

struct Event {
  win::WParam kind;
  std::string node;
  bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Event& event) {
  return out << (event.kind == DBT_DEVICEARRIVAL ? "arrival " : "removal ") << event.node;
}

class MediaArrivalWatcherTest : public ::testing::Test {
 protected:
  // Pumps the window's messages until `done`; the minute only keeps a
  // broken watcher from hanging the test.
  bool PumpUntil(const std::function<bool()>& done) {
    RecordingWindow waker;
    win::SetTimer(waker.Handle(), 1, 20);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    loop_.RunUntil([&] { return done() || std::chrono::steady_clock::now() > end; });
    win::KillTimer(waker.Handle(), 1);
    return done();
  }

  std::vector<Event> Events() const {
    std::vector<Event> events;
    for (const RecordingWindow::Call& call : window_.Calls()) {
      if (call.message == WM_DEVICECHANGE) events.push_back(Event{call.wParam, devices::DeviceNodeOfUnit(call.lParam)});
    }
    return events;
  }

  // A change to a drive of its own that marks where the events of a step
  // end: once it has arrived, everything before it has too.
  void Mark(const std::string& name) {
    source_->Insert("/dev/mark-" + name);
    ASSERT_TRUE(PumpUntil([&] {
      const std::vector<Event> events = Events();
      return !events.empty() && events.back() == Event{DBT_DEVICEARRIVAL, "/dev/mark-" + name};
    }));
  }

  win::MessageLoop& loop_ = win::MessageLoop::ForCurrentThread();
  RecordingWindow window_;
  std::shared_ptr<devices::ManualDriveEvents> source_ = std::make_shared<devices::ManualDriveEvents>();
};

TEST_F(MediaArrivalWatcherTest, DiscsComingAndGoingReachTheWindowOnceEachInOrder) {
  source_->SetDrives({{"/dev/sr0", true}, {"/dev/sr1", false}});
  devices::MediaArrivalWatcher watcher(window_.Handle());
  ASSERT_TRUE(watcher.Start(source_));
  EXPECT_TRUE(watcher.Watching());

  source_->Insert("/dev/sr0");  // held its disc already: no news
  source_->Eject("/dev/sr1");   // was empty: no news
  source_->Insert("/dev/sr1");
  source_->Insert("/dev/sr1");  // the same disc told again
  source_->Eject("/dev/sr0");
  Mark("one");

  const std::vector<Event> expected = {
      {DBT_DEVICEARRIVAL, "/dev/sr1"},
      {DBT_DEVICEREMOVECOMPLETE, "/dev/sr0"},
      {DBT_DEVICEARRIVAL, "/dev/mark-one"},
  };
  EXPECT_EQ(Events(), expected);
  // Posted from the watcher's thread, handled on the window's.
  for (const RecordingWindow::Call& call : window_.Calls()) EXPECT_EQ(call.thread, std::this_thread::get_id());
}

TEST_F(MediaArrivalWatcherTest, StopJoinsTheThreadAndNothingIsPostedAfterIt) {
  const std::size_t before = ThreadsOfProcess();
  {
    devices::MediaArrivalWatcher watcher(window_.Handle());
    ASSERT_TRUE(watcher.Start(source_));
    EXPECT_FALSE(watcher.Start(source_));  // one thread per watcher
    Mark("started");
    EXPECT_EQ(ThreadsOfProcess(), before + 1);
    watcher.Stop();
    EXPECT_FALSE(watcher.Watching());
    EXPECT_EQ(ThreadsOfProcess(), before);
    watcher.Stop();  // a second stop does nothing

    source_->Insert("/dev/sr3");
    loop_.PumpWaiting();
    EXPECT_EQ(Events().size(), 1u);

    // Started again it watches again, from the drives as they are now.
    ASSERT_TRUE(watcher.Start(source_));
    Mark("again");
  }
  // The destructor stopped it.
  EXPECT_EQ(ThreadsOfProcess(), before);
  const std::vector<Event> expected = {{DBT_DEVICEARRIVAL, "/dev/mark-started"}, {DBT_DEVICEARRIVAL, "/dev/mark-again"}};
  EXPECT_EQ(Events(), expected);
}

TEST_F(MediaArrivalWatcherTest, StartAndStopWhileAnotherThreadInsertsDiscs) {
  std::atomic<bool> done{false};
  std::thread inserter([&] {
    for (int i = 0; !done; ++i) {
      const std::string node = "/dev/busy" + std::to_string(i % 4);
      if (i % 2 == 0) {
        source_->Insert(node);
      } else {
        source_->Eject(node);
      }
    }
  });
  const std::size_t before = ThreadsOfProcess();
  for (int round = 0; round < 50; ++round) {
    devices::MediaArrivalWatcher watcher(window_.Handle());
    ASSERT_TRUE(watcher.Start(source_));
    loop_.PumpWaiting();
    watcher.Stop();
    EXPECT_FALSE(watcher.Watching());
  }
  EXPECT_EQ(ThreadsOfProcess(), before);
  done = true;
  inserter.join();
  loop_.PumpWaiting();
  for (const Event& event : Events()) EXPECT_EQ(event.node.rfind("/dev/busy", 0), 0u) << event;
}

TEST_F(MediaArrivalWatcherTest, ASourceThatCannotBeOpenedIsRefused) {
  class Closed : public devices::DriveEventSource {
   public:
    int Descriptor() const override { return -1; }
    std::vector<devices::DriveMediaState> Snapshot() override { return {}; }
    std::vector<devices::DriveMediaState> ReadChanges() override { return {}; }
  };
  devices::MediaArrivalWatcher watcher(window_.Handle());
  EXPECT_FALSE(watcher.Start(std::make_shared<Closed>()));
  EXPECT_FALSE(watcher.Watching());
}

// udev's own monitor, where this machine lets it open: it starts, sees no
// disc arrive on its own, and stops without leaving its thread behind.
TEST_F(MediaArrivalWatcherTest, UdevsMonitorStartsAndStopsCleanlyWhereItOpens) {
  const std::size_t before = ThreadsOfProcess();
  devices::MediaArrivalWatcher watcher(window_.Handle());
  if (!watcher.Start()) {
    EXPECT_FALSE(watcher.Watching());
    GTEST_SKIP() << "udev's monitor cannot be opened here";
  }
  EXPECT_TRUE(watcher.Watching());
  watcher.Stop();
  EXPECT_FALSE(watcher.Watching());
  EXPECT_EQ(ThreadsOfProcess(), before);
}

}  // namespace
