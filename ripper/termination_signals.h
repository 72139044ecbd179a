#pragma once

#include <atomic>
#include <functional>
#include <thread>

// SIGTERM and SIGINT as a request to end the program in order: a rip that
// runs is stopped and its writer closed before the program ends, so what
// was ripped stays a playable file. The signals are blocked in every
// thread and taken by a watcher thread of their own, which hands the first
// one to the program's callback; a second one ends the process at once, as
// the signal would have without this.
//
// BlockTerminationSignals must run first in main, before any thread is
// started: threads inherit the block, and a thread without it would take
// the signal's default (the end of the process) instead.

// Blocks SIGTERM and SIGINT in the calling thread.
void BlockTerminationSignals();

class TerminationSignals {
 public:
  // Starts the watcher. `onSignal` runs on the watcher's thread with the
  // first signal's number; it must only post or set flags.
  explicit TerminationSignals(std::function<void(int)> onSignal);
  // Stops the watcher; signals that come later stay blocked and do nothing.
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // False when the watcher could not be started (the signals then keep
  // their default).
  bool Watching() const { return thread_.joinable(); }
  // The first signal taken, or 0.
  int Received() const { return received_.load(); }

 private:
  void Watch();

  std::function<void(int)> on_signal_;
  std::atomic<int> received_{0};
  int signal_fd_ = -1;
  int stop_fd_ = -1;
  std::thread thread_;
};

// The exit status of a program that ended in order on `signal`: 128 plus
// its number, as a shell reports a program the signal ended.
inline int ExitStatusForSignal(int signal) { return 128 + signal; }
