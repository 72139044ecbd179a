// SIGTERM and SIGINT taken by a handler of our own: the first is handed to
// the program's callback on the watcher's thread; the signals stay
// unblocked, so a program started meanwhile can be ended by them as usual;
// a signal the process ignores stays ignored; a second signal ends the
// process as the signal would; the old handlers come back afterwards.
#include "ripper/termination_signals.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

extern char** environ;

namespace {

using namespace std::chrono_literals;

// Waits up to a minute for `done`.
template <typename Done>
bool WaitFor(Done done) {
  const auto end = std::chrono::steady_clock::now() + 60s;
  while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
  return done();
}

void (*HandlerOf(int number))(int) {
  struct sigaction current {};
  sigaction(number, nullptr, &current);
  return current.sa_handler;
}

bool Blocked(int number) {
  sigset_t mask;
  sigemptyset(&mask);
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, number) == 1;
}

// A shell without job control starts background commands with SIGINT
// ignored, and the test programs inherit that; the tests that need the
// signals caught start from their defaults and put back what was there.
class DefaultDispositions {
 public:
  DefaultDispositions() {
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    for (std::size_t i = 0; i < 2; ++i) sigaction(kNumbers[i], &defaults, &saved_[i]);
  }
  ~DefaultDispositions() {
    for (std::size_t i = 0; i < 2; ++i) sigaction(kNumbers[i], &saved_[i], nullptr);
  }

 private:
  static constexpr int kNumbers[2] = {SIGTERM, SIGINT};
  struct sigaction saved_[2] {};
};

TEST(TerminationSignals, TheFirstSignalReachesTheCallbackOnTheWatchersThread) {
  const DefaultDispositions defaults;
  for (int number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(number));
    std::atomic<int> taken{0};
    std::atomic<bool> onAnotherThread{false};
    const std::thread::id self = std::this_thread::get_id();
    {
      TerminationSignals signals([&](int n) {
        onAnotherThread.store(std::this_thread::get_id() != self);
        taken.store(n);
      });
      ASSERT_TRUE(signals.Watching());
      EXPECT_EQ(signals.Received(), 0);
      ASSERT_EQ(kill(getpid(), number), 0);
      ASSERT_TRUE(WaitFor([&] { return taken.load() != 0; })) << "the callback was never called";
      EXPECT_EQ(taken.load(), number);
      EXPECT_TRUE(onAnotherThread.load());
      EXPECT_EQ(signals.Received(), number);
    }
    EXPECT_EQ(HandlerOf(number), SIG_DFL) << "the default comes back";
  }
}

TEST(TerminationSignals, AProgramStartedWhileWatchingIsEndedBySigtermAsUsual) {
  const DefaultDispositions defaults;
  TerminationSignals signals([](int) {});
  ASSERT_TRUE(signals.Watching());
  EXPECT_FALSE(Blocked(SIGTERM));
  EXPECT_FALSE(Blocked(SIGINT));
  // No thread started after this may block them either.
  std::atomic<bool> blockedInThread{true};
  std::thread([&] { blockedInThread.store(Blocked(SIGTERM) || Blocked(SIGINT)); }).join();
  EXPECT_FALSE(blockedInThread.load());

  char program[] = "sleep";
  char seconds[] = "120";
  char* argv[] = {program, seconds, nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
  ASSERT_EQ(kill(child, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the program went on to its end";
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(signals.Received(), 0) << "the child's signal is none of ours";
}

TEST(TerminationSignals, ASignalTheProcessIgnoresStaysIgnored) {
  const DefaultDispositions defaults;
  struct sigaction ignore {}, previous{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(sigaction(SIGINT, &ignore, &previous), 0);
  {
    TerminationSignals signals([](int) {});
    EXPECT_EQ(HandlerOf(SIGINT), SIG_IGN);
    EXPECT_NE(HandlerOf(SIGTERM), SIG_DFL);
    EXPECT_NE(HandlerOf(SIGTERM), SIG_IGN);
    // Were it caught, the next signal would be taken as the first.
    ASSERT_EQ(kill(getpid(), SIGINT), 0);
    ASSERT_EQ(kill(getpid(), SIGTERM), 0);
    ASSERT_TRUE(WaitFor([&] { return signals.Received() != 0; }));
    EXPECT_EQ(signals.Received(), SIGTERM);
  }
  EXPECT_EQ(HandlerOf(SIGINT), SIG_IGN);
  sigaction(SIGINT, &previous, nullptr);
}

TEST(TerminationSignals, ASecondSignalEndsTheProcessAsTheSignalWould) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const DefaultDispositions defaults;
  for (const auto& [first, second] : {std::pair{SIGTERM, SIGTERM}, std::pair{SIGTERM, SIGINT}}) {
    SCOPED_TRACE(std::string(strsignal(first)) + ", then " + strsignal(second));
    EXPECT_EXIT(
        {
          std::atomic<int> taken{0};
          TerminationSignals signals([&](int n) { taken.store(n); });
          kill(getpid(), first);
          if (!WaitFor([&] { return taken.load() != 0; })) _exit(3);
          kill(getpid(), second);
          // The signal comes at once; this only bounds a failure.
          std::this_thread::sleep_for(60s);
          _exit(4);
        },
        ::testing::KilledBySignal(second), "");
  }
}

}  // namespace
