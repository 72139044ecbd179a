/*
 * Tests the per-thread MessageLoop through RecordingWindow. A post waits in the queue until a
 * pump, while a send runs the handler at once, even from inside another handler. Each PumpWaiting
 * handles only the messages waiting when it starts. Destroyed and unknown handles refuse posts,
 * sends and timers, and a destroyed handle is not reused. Run ends with the code given to Quit,
 * which can come from another thread. The last test installs FakeEventSource so that backend
 * events and cross-thread posts are shown to wake the same wait.
 */
#include "platform/win/messages/message_loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "tests/platform/win/fake_event_source.h"
#include "tests/platform/win/recording_window.h"

namespace {

using ::testing::ElementsAre;
using win::kUserMessage;
using win::MessageLoop;

constexpr win::MessageId kFirst = kUserMessage + 1;
constexpr win::MessageId kSecond = kUserMessage + 2;
constexpr win::MessageId kThird = kUserMessage + 3;

class MessageLoopTest : public ::testing::Test {
 protected:
  void TearDown() override { loop_.SetEventSource(nullptr); }
  MessageLoop& loop_ = MessageLoop::ForCurrentThread();
};

TEST_F(MessageLoopTest, SendIsHandledAtOnceWhilePostWaitsForThePump) {
  RecordingWindow window;
  window.SetHandler([&](win::MessageId message, win::WParam, win::LParam) -> win::LResult {
    if (message == kFirst) {
      window.Post(kSecond, 0, 0);
      // A send to its own window on the owning thread runs the handler nested, before kFirst's
      // handler goes on. So kThird is recorded before the kSecond post.
      EXPECT_EQ(window.Send(kThird, 0, 0), 33);
    }
    return message == kThird ? 33 : 0;
  });

  ASSERT_TRUE(window.Post(kFirst, 0, 0));
  EXPECT_TRUE(window.Messages().empty());
  loop_.PumpWaiting();
  // The post made during the pump is left for the next one.
  EXPECT_THAT(window.Messages(), ElementsAre(kFirst, kThird));
  loop_.PumpWaiting();
  // The second pump delivers the kSecond posted during the first, after kThird.
  EXPECT_THAT(window.Messages(), ElementsAre(kFirst, kThird, kSecond));
}

TEST_F(MessageLoopTest, PostsArriveInOrderWithTheirParameters) {
  RecordingWindow window;
  for (int i = 0; i < 50; ++i) window.Post(kFirst, static_cast<win::WParam>(i), -i);
  loop_.PumpWaiting();
  ASSERT_EQ(window.Calls().size(), 50u);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(window.Calls()[i].wParam, static_cast<win::WParam>(i));
    EXPECT_EQ(window.Calls()[i].lParam, -i);
  }
}

TEST_F(MessageLoopTest, NestedSendsReturnThroughEveryLevel) {
  RecordingWindow inner([](win::MessageId, win::WParam, win::LParam lParam) { return lParam * 10; });
  RecordingWindow outer;
  outer.SetHandler([&](win::MessageId message, win::WParam, win::LParam lParam) -> win::LResult {
    // A handler sending on to another window and then to itself.
    if (message == kFirst) return win::SendMessage(inner.Handle(), kSecond, 0, lParam) +
                                  outer.Send(kThird, 0, 0);
    return 1;
  });

  // lParam 4 goes to inner, which returns 40. outer's own kThird send returns 1, giving 41.
  EXPECT_EQ(outer.Send(kFirst, 0, 4), 41);
  EXPECT_THAT(outer.Messages(), ElementsAre(kFirst, kThird));
  EXPECT_THAT(inner.Messages(), ElementsAre(kSecond));
}

TEST_F(MessageLoopTest, PumpInsideAHandlerTakesTheWaitingMessagesOnce) {
  RecordingWindow window;
  std::vector<std::string> trace;
  window.SetHandler([&](win::MessageId message, win::WParam, win::LParam) -> win::LResult {
    if (message == kFirst) {
      trace.push_back("first begins");
      loop_.PumpWaiting();
      trace.push_back("first ends");
    } else {
      trace.push_back(message == kSecond ? "second" : "third");
    }
    return 0;
  });

  window.Post(kFirst, 0, 0);
  window.Post(kSecond, 0, 0);
  window.Post(kThird, 0, 0);
  loop_.PumpWaiting();
  // The pump nested in kFirst's handler takes kSecond and kThird, so this second pump finds
  // nothing. Each runs exactly once, inside "first begins" and "first ends".
  loop_.PumpWaiting();
  EXPECT_THAT(trace, ElementsAre("first begins", "second", "third", "first ends"));
}

TEST_F(MessageLoopTest, PumpReturnsWhenAHandlerKeepsPostingToItself) {
  RecordingWindow window;
  window.SetHandler([&](win::MessageId, win::WParam, win::LParam) -> win::LResult {
    window.Post(kFirst, 0, 0);
    return 0;
  });
  window.Post(kFirst, 0, 0);
  // A handler posting to itself doesn't trap PumpWaiting, because the new post waits for the next
  // pump: three pumps, three calls.
  for (int pump = 0; pump < 3; ++pump) loop_.PumpWaiting();
  EXPECT_EQ(window.Count(), 3);
}

TEST_F(MessageLoopTest, DestroyedWindowGetsNothingAndItsHandleIsNotReused) {
  int handled = 0;
  auto doomed = std::make_unique<RecordingWindow>([&](win::MessageId, win::WParam, win::LParam) {
    ++handled;
    return 5;
  });
  const win::WindowHandle stale = doomed->Handle();
  ASSERT_NE(stale, 0u);
  ASSERT_TRUE(win::IsWindow(stale));
  ASSERT_TRUE(win::PostMessage(stale, kFirst, 0, 0));
  // The interval is 1 ms. The 30 ms sleep further down would let this timer come due if destroying
  // the window had not removed it along with the pending post.
  ASSERT_TRUE(win::SetTimer(stale, 1, 1));
  doomed.reset();

  RecordingWindow successor;
  // A new window gets a different handle, so messages meant for the old one can't reach it.
  EXPECT_NE(successor.Handle(), stale);
  EXPECT_FALSE(win::IsWindow(stale));
  EXPECT_FALSE(win::PostMessage(stale, kSecond, 0, 0));
  EXPECT_EQ(win::SendMessage(stale, kThird, 0, 0), 0);
  EXPECT_FALSE(win::SetTimer(stale, 2, 1));
  EXPECT_FALSE(win::KillTimer(stale, 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  loop_.PumpWaiting();
  EXPECT_EQ(handled, 0);
  EXPECT_TRUE(successor.Calls().empty());
}

TEST_F(MessageLoopTest, UnknownHandlesAreRefused) {
  EXPECT_FALSE(win::IsWindow(0));
  EXPECT_FALSE(win::PostMessage(0, kFirst, 0, 0));
  EXPECT_EQ(win::SendMessage(0, kFirst, 0, 0), 0);
  EXPECT_FALSE(win::SetTimer(0, 1, 10));
}

TEST(RegisterWindowMessageTest, OneNameOneNumberInTheRegisteredRange) {
  // The tests expect names to map to one number in the registered range, regardless of case, and
  // the empty name to give 0.
  win::MessageId task = win::RegisterWindowMessage("WM_TASK");
  EXPECT_GE(task, win::kFirstRegisteredMessage);
  EXPECT_LE(task, win::kLastRegisteredMessage);
  EXPECT_EQ(win::RegisterWindowMessage("WM_TASK"), task);
  EXPECT_EQ(win::RegisterWindowMessage("wm_task"), task);
  EXPECT_NE(win::RegisterWindowMessage("WM_TASK_OTHER"), task);
  EXPECT_EQ(win::RegisterWindowMessage(""), 0u);
}

TEST_F(MessageLoopTest, RunEndsWithTheCodeOfQuit) {
  RecordingWindow window([&](win::MessageId, win::WParam, win::LParam) -> win::LResult {
    // Quit from inside a handler makes the running Run return its code.
    loop_.Quit(3);
    return 0;
  });
  window.Post(kFirst, 0, 0);
  EXPECT_EQ(loop_.Run(), 3);
}

TEST_F(MessageLoopTest, QuitFromAnotherThreadWakesRun) {
  RecordingWindow window;
  std::thread other([&] {
    while (window.Count() == 0) std::this_thread::yield();
    loop_.Quit(4);
  });
  // The first message proves the loop is running before Quit comes.
  window.Post(kFirst, 0, 0);
  EXPECT_EQ(loop_.Run(), 4);
  other.join();
}

TEST_F(MessageLoopTest, BackendEventsAndCrossThreadPostsShareOneWait) {
  auto source = std::make_shared<FakeEventSource>();
  loop_.SetEventSource(source);
  RecordingWindow window;
  bool backend_event_seen = false;

  std::thread other([&] {
    // Only while the loop sleeps in the backend, so the post has to wake it.
    while (source->Waits() == 0) std::this_thread::yield();
    win::PostMessage(window.Handle(), kFirst, 0, 0);
  });
  loop_.RunUntil([&] { return window.Count() == 1; });
  other.join();
  // At least one Wake shows the cross-thread post reached the loop through the backend's wake, not
  // a separate wait.
  EXPECT_GE(source->Wakes(), 1);

  // A backend event becomes a message dispatched by the loop.
  source->AddEvent([&] {
    backend_event_seen = true;
    window.Send(kSecond, 0, 0);
  });
  loop_.RunUntil([&] { return backend_event_seen; });
  EXPECT_THAT(window.Messages(), ElementsAre(kFirst, kSecond));
}

}  // namespace
