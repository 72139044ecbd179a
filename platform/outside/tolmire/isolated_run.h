#pragma once

#include <chrono>
#include <functional>
#include <vector>

// Runs a piece of work in a child process, so that a fault inside a
// library it calls (a damaged disc can make libdvdread free twice or
// libdvdnav read through a null pointer) ends the child, not the program.
// The work reports its progress as numbers; the caller learns how far it
// got and whether it finished.
//
// The child is a fork of the calling process: it runs only the work (on
// the calling thread's copy; no other thread exists there), with its
// standard output and error sent to /dev/null, and leaves by _exit, so
// nothing the parent set up (exit handlers, buffered output, the window
// layer's connections) runs or is flushed twice. The work must not wait
// for anything another thread of the parent would do.
namespace tolmire {

class IsolatedReport {
 public:
  explicit IsolatedReport(int fd) : fd_(fd) {}
  // Sent at once, so that it survives a fault right after.
  void Mark(int value);

 private:
  int fd_;
};

struct IsolatedOutcome {
  bool finished = false;   // the work returned and the child ended cleanly
  bool timedOut = false;   // killed after the time limit
  std::vector<int> marks;  // what the work reported, in order
};

// Blocks the calling thread until the child ends or `limit` passes (the
// child is then killed).
IsolatedOutcome RunIsolated(const std::function<void(IsolatedReport&)>& work, std::chrono::milliseconds limit);

}  // namespace tolmire
