/*
 * Tests ModalLoop, a nested loop whose Run keeps dispatching this thread's messages until End
 * gives it a code. IsRunning is true only during Run, and End can come from a posted message, a
 * timer, another thread, or before Run starts. When modal loops nest, ending the outer one takes
 * effect only after the inner Run has returned. Sends from other threads are still answered while
 * a modal Run is going.
 */
#include "platform/win/messages/modal_loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/messages/message_loop.h"
#include "tests/platform/win/recording_window.h"

namespace {

using ::testing::ElementsAre;
using win::kUserMessage;
using win::ModalLoop;

constexpr win::MessageId kOpenInner = kUserMessage + 30;
constexpr win::MessageId kEndOuter = kUserMessage + 31;
constexpr win::MessageId kEndInner = kUserMessage + 32;
constexpr win::MessageId kClose = kUserMessage + 33;

TEST(ModalLoopTest, EndedFromAPostedMessage) {
  ModalLoop box;
  bool running_in_handler = false;
  RecordingWindow window([&](win::MessageId, win::WParam wParam, win::LParam) -> win::LResult {
    // Recorded inside the handler, so the test shows IsRunning is true while Run dispatches.
    running_in_handler = box.IsRunning();
    box.End(static_cast<int>(wParam));
    return 0;
  });
  window.Post(kClose, 5, 0);
  EXPECT_FALSE(box.IsRunning());
  EXPECT_EQ(box.Run(), 5);
  EXPECT_TRUE(running_in_handler);
  EXPECT_FALSE(box.IsRunning());
}

TEST(ModalLoopTest, EndedFromATimer) {
  ModalLoop box;
  RecordingWindow window([&](win::MessageId message, win::WParam id, win::LParam) -> win::LResult {
    if (message == win::kTimerMessage && id == 3) {
      // Killing the timer before End keeps it to exactly one timer message.
      win::KillTimer(window.Handle(), id);
      box.End(9);
    }
    return 0;
  });
  win::SetTimer(window.Handle(), 3, 10);
  EXPECT_EQ(box.Run(), 9);
  EXPECT_EQ(window.CountOf(win::kTimerMessage), 1);
}

TEST(ModalLoopTest, EndingTheOuterLoopWaitsForTheInnerOneToReturn) {
  ModalLoop outer;
  ModalLoop inner;
  std::vector<std::string> trace;
  RecordingWindow window;
  window.SetHandler([&](win::MessageId message, win::WParam, win::LParam) -> win::LResult {
    switch (message) {
      case kOpenInner:
        // Posted before inner.Run, so the inner loop dispatches kEndOuter and then kEndInner.
        window.Post(kEndOuter, 0, 0);
        trace.push_back("inner returned " + std::to_string(inner.Run()));
        break;
      case kEndOuter:
        outer.End(1);
        window.Post(kEndInner, 0, 0);
        break;
      case kEndInner:
        // outer.End(1) has already been called, yet outer is still running, because its Run is
        // below the inner Run on the stack.
        trace.push_back(outer.IsRunning() ? "outer still running" : "outer gone");
        inner.End(2);
        break;
    }
    return 0;
  });
  window.Post(kOpenInner, 0, 0);
  // Outer returns 1 only after the inner Run returned 2, as the trace order shows.
  EXPECT_EQ(outer.Run(), 1);
  EXPECT_THAT(trace, ElementsAre("outer still running", "inner returned 2"));
}

TEST(ModalLoopTest, EndBeforeRunReturnsAtOnceAndIsUsedUp) {
  ModalLoop box;
  box.End(4);
  // An End made before Run makes Run return that code at once, and the code is used up by this
  // Run.
  EXPECT_EQ(box.Run(), 4);

  // Run again: the earlier End must not end it; only the new one does.
  RecordingWindow window([&](win::MessageId, win::WParam, win::LParam) -> win::LResult {
    box.End(6);
    return 0;
  });
  window.Post(kClose, 0, 0);
  // Returns 6 from the new End. One handled message shows the earlier End of 4 didn't end this Run
  // early.
  EXPECT_EQ(box.Run(), 6);
  EXPECT_EQ(window.Count(), 1);
}

TEST(ModalLoopTest, EndFromAnotherThreadWakesTheLoop) {
  ModalLoop box;
  std::thread other([&] {
    while (!box.IsRunning()) std::this_thread::yield();
    // Called once another thread sees IsRunning. Run must wake for it even though no message is
    // queued.
    box.End(8);
  });
  EXPECT_EQ(box.Run(), 8);
  other.join();
}

TEST(ModalLoopTest, SendsFromOtherThreadsAreAnsweredWhileModal) {
  ModalLoop box;
  RecordingWindow window([&](win::MessageId, win::WParam, win::LParam lParam) -> win::LResult {
    // Ends the modal loop only once the cross-thread send is handled, so 77 shows that sends are
    // answered while modal.
    box.End(0);
    return lParam;
  });
  std::atomic<win::LResult> result{0};
  std::thread sender([&] { result = win::SendMessage(window.Handle(), kClose, 0, 77); });
  box.Run();
  sender.join();
  EXPECT_EQ(result.load(), 77);
}

}  // namespace
