#include "ripper/termination_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

// What the handler may touch: plain values and a pipe's write end.
volatile sig_atomic_t FirstSignal = 0;
int SignalPipe[2] = {-1, -1};

void OnTerminationSignal(int number) {
  if (FirstSignal != 0) {
    // The second: the signal's own way, at once (it is delivered when this
    // handler returns, with its default back in place).
    ::signal(number, SIG_DFL);
    ::raise(number);
    return;
  }
  FirstSignal = number;
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &byte, 1);
  errno = saved;
}

// What each signal did before; SIG_IGN stays as it was: a program started
// to ignore a signal (a job a shell ran in the background) keeps ignoring it.
struct sigaction Previous[sizeof kSignals / sizeof kSignals[0]];

void PutHandlerIn() {
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  // One handler at a time in a thread: a SIGINT that comes while the
  // SIGTERM handler runs waits for it, and is then the second signal.
  sigemptyset(&action.sa_mask);
  for (int number : kSignals) sigaddset(&action.sa_mask, number);
  // Calls that other threads are in go on after the handler ran.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    ::sigaction(kSignals[i], nullptr, &Previous[i]);
    if (Previous[i].sa_handler != SIG_IGN) ::sigaction(kSignals[i], &action, nullptr);
  }
}

void TakeHandlerOut() {
  for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    struct sigaction current {};
    ::sigaction(kSignals[i], nullptr, &current);
    if (current.sa_handler == OnTerminationSignal) ::sigaction(kSignals[i], &Previous[i], nullptr);
  }
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : on_signal_(std::move(onSignal)) {
  FirstSignal = 0;
  if (::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    SignalPipe[0] = SignalPipe[1] = -1;
    return;
  }
  stop_fd_ = ::eventfd(0, EFD_CLOEXEC);
  if (stop_fd_ < 0) return;
  thread_ = std::thread([this] { Watch(); });
  PutHandlerIn();
}

TerminationSignals::~TerminationSignals() {
  TakeHandlerOut();
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    while (::write(stop_fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  if (stop_fd_ >= 0) ::close(stop_fd_);
  for (int& fd : SignalPipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

int TerminationSignals::Received() const { return FirstSignal; }

void TerminationSignals::Watch() {
  pollfd waits[2] = {{SignalPipe[0], POLLIN, 0}, {stop_fd_, POLLIN, 0}};
  for (;;) {
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (waits[1].revents) return;
    unsigned char byte = 0;
    if (!(waits[0].revents & POLLIN) || ::read(SignalPipe[0], &byte, 1) != 1) continue;
    if (on_signal_) on_signal_(byte);
  }
}
