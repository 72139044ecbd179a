#pragma once

#include <functional>
#include <thread>

// SIGTERM and SIGINT as a request to end the program in order: a rip that
// runs is stopped and its writer closed before the program ends, so what
// was ripped stays a playable file. A handler of our own takes the signals
// and hands the first one to a watcher thread, which calls the program's
// callback; a second one ends the process at once, as the signal would have
// without this.
//
// The signals are caught, not blocked: a program this one starts (a helper
// process, the desktop's file manager) begins with their defaults and can
// be ended as usual. A signal the program was started to ignore stays
// ignored. Make the object first in main, before any library puts in a
// handler of its own (SDL does so only where it finds the default), and
// only one per process.

class TerminationSignals {
 public:
  // Puts the handler in and starts the watcher. `onSignal` runs on the
  // watcher's thread with the first signal's number; it must only post or
  // set flags.
  explicit TerminationSignals(std::function<void(int)> onSignal);
  // Gives the signals what they did before and stops the watcher.
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // False when the watcher could not be started (the signals then keep
  // their defaults).
  bool Watching() const { return thread_.joinable(); }
  // The first signal taken since this was made, or 0.
  int Received() const;

 private:
  void Watch();

  std::function<void(int)> on_signal_;
  int stop_fd_ = -1;
  std::thread thread_;
};

// The exit status of a program that ended in order on `signal`: 128 plus
// its number, as a shell reports a program the signal ended.
inline int ExitStatusForSignal(int signal) { return 128 + signal; }
