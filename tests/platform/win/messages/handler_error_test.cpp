/*
 * Checks what happens when a window handler throws. The exception must not escape to the caller.
 * Instead its text goes to the reporter set with SetErrorReporter, and a sender gets 0. The
 * fixture swaps in a reporter that collects texts. Each Delivery in the table runs the same
 * throwing handler through one route: a post, a send on this thread, a send from another thread,
 * or a timer. Later tests check that an error's own text is kept, that a reporter which pumps
 * messages still returns, and that the default reporter writes to standard error.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/messages/invalid_argument_error.h"
#include "platform/win/messages/message_loop.h"
#include "tests/platform/win/recording_window.h"

namespace {

using ::testing::ElementsAre;
using win::kUserMessage;
using win::MessageLoop;

constexpr win::MessageId kFails = kUserMessage + 40;
constexpr win::MessageId kAfter = kUserMessage + 41;

class HandlerErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // TearDown clears this again, so later tests, including the default-reporter test, don't call
    // into a destroyed fixture.
    win::SetErrorReporter([this](const std::string& text) { reports_.push_back(text); });
  }
  void TearDown() override { win::SetErrorReporter(nullptr); }

  MessageLoop& loop_ = MessageLoop::ForCurrentThread();
  std::vector<std::string> reports_;
};

// How a message reaches the failing handler; each returns what the sender got
// (0 for a post or a timer) once the handler has run.
struct Delivery {
  const char* name;
  std::function<win::LResult(RecordingWindow&, MessageLoop&)> deliver;
};

// Each entry both triggers the throw and waits until the handler has run, so every route can be
// checked by the same assertions.
const Delivery kDeliveries[] = {
    {"post",
     [](RecordingWindow& window, MessageLoop& loop) -> win::LResult {
       window.Post(kFails, 0, 0);
       loop.RunUntil([&] { return window.Count() == 1; });
       return 0;
     }},
    {"send on the owning thread",
     [](RecordingWindow& window, MessageLoop&) { return window.Send(kFails, 0, 0); }},
    {"send from another thread",
     [](RecordingWindow& window, MessageLoop& loop) -> win::LResult {
       std::atomic<win::LResult> result{-1};
       std::thread sender([&] { result = win::SendMessage(window.Handle(), kFails, 0, 0); });
       loop.RunUntil([&] { return window.Count() == 1; });
       sender.join();
       return result.load();
     }},
    {"timer",
     [](RecordingWindow& window, MessageLoop& loop) -> win::LResult {
       // kFails is used here only as a timer id. The handler throws for every message except
       // kAfter, so the timer message reaches the throw.
       win::SetTimer(window.Handle(), kFails, 10);
       loop.RunUntil([&] { return window.Count() == 1; });
       // Killed so the repeating timer doesn't fire into the later kAfter pump or the next
       // delivery's window.
       win::KillTimer(window.Handle(), kFails);
       return 0;
     }},
};

TEST_F(HandlerErrorTest, InvalidArgumentIsReportedWhateverTheWayIn) {
  for (const Delivery& delivery : kDeliveries) {
    SCOPED_TRACE(delivery.name);
    // Cleared for each delivery so each route must give exactly one report.
    reports_.clear();
    RecordingWindow window([](win::MessageId message, win::WParam, win::LParam) -> win::LResult {
      if (message == kAfter) return 0;
      // InvalidArgumentError carries no text of its own here, so the test expects the fixed text
      // below.
      throw win::InvalidArgumentError();
    });
    // For the sends this checks that the thrown call still returns 0 to the sender, whether on
    // this thread or another.
    EXPECT_EQ(delivery.deliver(window, loop_), 0);
    EXPECT_THAT(reports_, ElementsAre("An invalid argument was encountered."));

    // The loop is still usable after the report.
    window.Post(kAfter, 0, 0);
    loop_.PumpWaiting();
    EXPECT_EQ(window.CountOf(kAfter), 1);
  }
}

TEST_F(HandlerErrorTest, OtherErrorsAreReportedWithTheirOwnText) {
  RecordingWindow window([](win::MessageId, win::WParam, win::LParam) -> win::LResult {
    throw std::runtime_error("cannot open clip.avi: no such file");
  });
  EXPECT_EQ(window.Send(kFails, 0, 0), 0);
  EXPECT_THAT(reports_, ElementsAre("cannot open clip.avi: no such file"));
}

TEST_F(HandlerErrorTest, ReporterThatRunsMessagesNestedStillReturns) {
  // The application's message box pumps while it is shown.
  win::SetErrorReporter([this](const std::string& text) {
    reports_.push_back(text);
    // Pumping inside the reporter handles kAfter while the kFails report is still open. The
    // expected order kFails, kAfter with one report shows the nested pump ran and the outer one
    // returned.
    loop_.PumpWaiting();
  });
  RecordingWindow window([](win::MessageId message, win::WParam, win::LParam) -> win::LResult {
    if (message == kFails) throw win::InvalidArgumentError();
    return 0;
  });
  window.Post(kFails, 0, 0);
  window.Post(kAfter, 0, 0);
  loop_.PumpWaiting();
  EXPECT_THAT(window.Messages(), ElementsAre(kFails, kAfter));
  EXPECT_EQ(reports_.size(), 1u);
}

TEST(DefaultErrorReporterTest, WritesTheTextToStandardError) {
  win::SetErrorReporter(nullptr);
  RecordingWindow window([](win::MessageId, win::WParam, win::LParam) -> win::LResult {
    throw win::InvalidArgumentError();
  });
  ::testing::internal::CaptureStderr();
  window.Send(kFails, 0, 0);
  // The default reporter adds a newline after the text.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "An invalid argument was encountered.\n");
}

}  // namespace
