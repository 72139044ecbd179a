#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/win/messages/message_loop.h"
#include "tests/platform/win/fake_event_source.h"
#include "tests/platform/win/recording_window.h"

namespace {

using win::kUserMessage;
using win::MessageLoop;

constexpr win::MessageId kAsk = kUserMessage + 10;
constexpr win::MessageId kAskBack = kUserMessage + 11;

class CrossThreadTest : public ::testing::Test {
 protected:
  void TearDown() override { loop_.SetEventSource(nullptr); }
  MessageLoop& loop_ = MessageLoop::ForCurrentThread();
};

TEST_F(CrossThreadTest, SendFromAnotherThreadRunsOnTheOwnerAndReturnsItsResult) {
  RecordingWindow window([](win::MessageId, win::WParam wParam, win::LParam lParam) {
    return static_cast<win::LResult>(wParam) * lParam;
  });
  std::atomic<win::LResult> result{-1};
  std::thread sender([&] { result = win::SendMessage(window.Handle(), kAsk, 6, 7); });

  loop_.RunUntil([&] { return window.Count() == 1; });
  sender.join();
  EXPECT_EQ(result.load(), 42);
  ASSERT_EQ(window.Calls().size(), 1u);
  EXPECT_EQ(window.Calls()[0].thread, std::this_thread::get_id());
}

// A UI thread of its own with one window, running until told to stop.
class UiThread {
 public:
  explicit UiThread(RecordingWindow::Handler handler) {
    thread_ = std::thread([this, handler] {
      RecordingWindow window(handler);
      handle_ = window.Handle();
      MessageLoop::ForCurrentThread().RunUntil([this] { return stop_.load(); });
    });
    while (handle_.load() == 0) std::this_thread::yield();
  }
  ~UiThread() {
    stop_ = true;
    // Wake it through a message; the loop checks the flag after dispatching.
    win::PostMessage(handle_, kUserMessage, 0, 0);
    thread_.join();
  }
  win::WindowHandle Handle() const { return handle_; }

 private:
  std::atomic<win::WindowHandle> handle_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST_F(CrossThreadTest, TwoThreadsSendingToEachOtherDoNotLockUp) {
  // The main thread waits in its send while the other thread's handler sends
  // back to it; the waiting thread must answer that nested send.
  RecordingWindow here([](win::MessageId, win::WParam, win::LParam lParam) { return lParam + 1; });
  const win::WindowHandle here_handle = here.Handle();
  UiThread there([here_handle](win::MessageId message, win::WParam, win::LParam lParam) -> win::LResult {
    if (message != kAsk) return 0;
    return win::SendMessage(here_handle, kAskBack, 0, lParam) * 2;
  });

  EXPECT_EQ(win::SendMessage(there.Handle(), kAsk, 0, 20), 42);
  ASSERT_EQ(here.Calls().size(), 1u);
  EXPECT_EQ(here.Calls()[0].message, kAskBack);
  EXPECT_EQ(here.Calls()[0].thread, std::this_thread::get_id());
}

TEST_F(CrossThreadTest, SenderWaitingOnAWindowThatIsDestroyedGetsZero) {
  auto source = std::make_shared<FakeEventSource>();
  loop_.SetEventSource(source);
  auto window = std::make_unique<RecordingWindow>([](win::MessageId, win::WParam, win::LParam) { return 9; });
  const win::WindowHandle handle = window->Handle();
  std::atomic<win::LResult> result{-1};

  std::thread sender([&] { result = win::SendMessage(handle, kAsk, 0, 0); });
  // The send's arrival wakes the loop's backend; destroy without pumping.
  while (source->Wakes() == 0) std::this_thread::yield();
  window.reset();
  sender.join();
  EXPECT_EQ(result.load(), 0);
}

TEST_F(CrossThreadTest, ASendQueuedAfterItsWindowWasRetiredGetsZeroWithoutAPump) {
  // The sender looked the handle up while the window lived; the window goes
  // before the send is queued. The owner never pumps: only the send itself
  // can see that nobody will answer.
  auto window = std::make_unique<RecordingWindow>([](win::MessageId, win::WParam, win::LParam) { return 9; });
  const win::WindowHandle handle = window->Handle();
  const std::shared_ptr<win::MessageQueue> owner = loop_.Queue();
  window.reset();
  std::atomic<win::LResult> result{-1};
  std::thread sender([&] {
    result = MessageLoop::ForCurrentThread().SendToOtherThread(owner, win::PostedMessage{handle, kAsk, 0, 0});
  });
  sender.join();
  EXPECT_EQ(result.load(), 0);
  // Nothing is left queued for the retired handle.
  EXPECT_EQ(owner->TakeSend(owner->LastSequence()), nullptr);
}

TEST_F(CrossThreadTest, SendsRacingTheirWindowsRetirementAreAllAnswered) {
  // Senders on several threads against a window retired while they send,
  // its owner not pumping: every send returns, refused.
  constexpr int kRounds = 50;
  constexpr int kSenders = 3;
  for (int round = 0; round < kRounds; ++round) {
    auto window = std::make_unique<RecordingWindow>([](win::MessageId, win::WParam, win::LParam) { return 9; });
    const win::WindowHandle handle = window->Handle();
    std::atomic<int> started{0};
    std::vector<std::thread> senders;
    std::vector<win::LResult> results(kSenders, -1);
    for (int i = 0; i < kSenders; ++i)
      senders.emplace_back([&, i] {
        ++started;
        results[i] = win::SendMessage(handle, kAsk, 0, 0);
      });
    while (started < kSenders) std::this_thread::yield();
    window.reset();
    for (auto& sender : senders) sender.join();
    for (win::LResult result : results) EXPECT_EQ(result, 0) << "round " << round;
  }
}

TEST_F(CrossThreadTest, PostsFromManyThreadsAllArriveInEachThreadsOrder) {
  constexpr int kThreads = 4;
  constexpr int kPostsEach = 500;
  RecordingWindow window;
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPostsEach; ++i)
        ASSERT_TRUE(win::PostMessage(window.Handle(), kAsk, static_cast<win::WParam>(t), i));
    });
  }
  loop_.RunUntil([&] { return window.Count() == kThreads * kPostsEach; });
  for (auto& poster : posters) poster.join();

  std::vector<win::LParam> last(kThreads, -1);
  for (const auto& call : window.Calls()) {
    EXPECT_EQ(call.lParam, last[call.wParam] + 1) << "from thread " << call.wParam;
    last[call.wParam] = call.lParam;
  }
}

TEST_F(CrossThreadTest, PostToAWindowWhoseThreadHasEndedFails) {
  std::unique_ptr<RecordingWindow> orphan;
  std::thread owner([&] { orphan = std::make_unique<RecordingWindow>(); });
  owner.join();
  EXPECT_FALSE(orphan->Post(kAsk, 0, 0));
  EXPECT_EQ(orphan->Send(kAsk, 0, 0), 0);
  EXPECT_FALSE(win::SetTimer(orphan->Handle(), 1, 10));
}

}  // namespace
