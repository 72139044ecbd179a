// Waiting on the UI thread: the loop handles the window's messages while it
// waits, ends when the awaited thing happens (a message, or a flag another
// thread sets) and gives up at its limit when nothing comes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/waitable_flag.h"
#include "platform/win/backend/headless_backend.h"
#include "platform/win/messages/message_loop.h"
#include "platform/win/windows/window.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_tree.h"
#include "ripper/ui_thread_wait.h"

namespace {

constexpr win::MessageId kNote = win::kUserMessage + 0x31;

// Counts the notes it is posted; an optional reaction runs with each.
class NoteWindow : public win::Window {
 public:
  std::atomic<int> notes{0};
  std::function<void()> onNote;

  NoteWindow() {
    win::CreateParams params;
    params.className = "UiThreadWaitNotes";
    params.style = win::WS_POPUP;
    params.rect = win::Rect::FromSize(0, 0, 10, 10);
    Create(params);
  }
  ~NoteWindow() override {
    if (IsCreated()) win::DestroyWindow(Handle());
  }
  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) override {
    if (message != kNote) return Window::WindowProc(message, wParam, lParam);
    ++notes;
    if (onNote) onNote();
    return 0;
  }
};

class UiThreadWaitTest : public testing::Test {
 protected:
  void SetUp() override { win::SetDisplayBackend(std::make_shared<win::HeadlessBackend>()); }
  void TearDown() override {
    window.reset();
    win::SetDisplayBackend(nullptr);
  }
  std::unique_ptr<NoteWindow> window = std::make_unique<NoteWindow>();
};

TEST_F(UiThreadWaitTest, EndsWhenAMessageHandledDuringTheWaitMakesItDone) {
  bool done = false;
  window->onNote = [&] { done = window->notes.load() == 3; };
  // Another thread posts three notes; the wait handles each as it comes.
  std::thread poster([handle = window->Handle()] {
    for (int i = 0; i < 3; ++i) win::PostMessage(handle, kNote, 0, 0);
  });
  EXPECT_TRUE(RunLoopUntil([&] { return done; }, std::chrono::seconds(60)));
  poster.join();
  EXPECT_EQ(window->notes.load(), 3);
}

TEST_F(UiThreadWaitTest, WhatWaitedBesideTheAwaitedMessageIsHandledToo) {
  // The first note is the awaited one; the second was posted right behind
  // it and is not left for later.
  win::PostMessage(window->Handle(), kNote, 0, 0);
  win::PostMessage(window->Handle(), kNote, 0, 0);
  EXPECT_TRUE(RunLoopUntil([&] { return window->notes.load() >= 1; }, std::chrono::seconds(60)));
  EXPECT_EQ(window->notes.load(), 2);
}

TEST_F(UiThreadWaitTest, GivesUpAtItsLimitWhenNothingComes) {
  const auto start = std::chrono::steady_clock::now();
  int asked = 0;
  EXPECT_FALSE(RunLoopUntil(
      [&] {
        ++asked;
        return false;
      },
      std::chrono::milliseconds(150)));
  // It slept rather than asking over and over, and it waited the whole limit.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
  EXPECT_LT(asked, 20);
}

TEST_F(UiThreadWaitTest, AConditionAlreadyMetReturnsAtOnceWithoutRunningTheLoop) {
  win::PostMessage(window->Handle(), kNote, 0, 0);
  EXPECT_TRUE(RunLoopUntil([] { return true; }, std::chrono::seconds(60)));
  EXPECT_EQ(window->notes.load(), 0) << "nothing was dispatched";
  win::MessageLoop::ForCurrentThread().PumpWaiting();
}

TEST_F(UiThreadWaitTest, WaitsForAFlagAnotherThreadSetsWhileHandlingTheWindowsMessages) {
  WaitableFlag flag{0};
  std::atomic<bool> noteHandledBeforeTheFlag{false};
  std::atomic<bool> noteHandled{false};
  window->onNote = [&] {
    noteHandledBeforeTheFlag = flag.load() == 0;
    noteHandled = true;
  };
  // The setter knows nothing of the loop: it posts a note, waits until the
  // waiting thread has handled it (the count goes up before the reaction
  // runs, so it waits for the reaction's end), then sets the flag.
  std::thread setter([&flag, &noteHandled, w = window.get()] {
    win::PostMessage(w->Handle(), kNote, 0, 0);
    while (!noteHandled.load()) std::this_thread::yield();
    flag = 1;
  });
  RunLoopUntilSet(flag);
  setter.join();
  EXPECT_EQ(flag.load(), 1);
  EXPECT_EQ(window->notes.load(), 1);
  EXPECT_TRUE(noteHandledBeforeTheFlag.load());
  // Set already: no wait at all.
  RunLoopUntilSet(flag);
}

}  // namespace
