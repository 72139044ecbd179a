#pragma once

#include <chrono>
#include <string>
#include <vector>

// Runs a piece of work in a child process, so that a fault inside a
// library it calls (a damaged disc can make libdvdread free twice or
// libdvdnav read through a null pointer) ends the child, not the program.
// The work reports its progress as numbers; the caller learns how far it
// got and whether it finished.
//
// The child is a fresh start of the program's own executable, not a fork:
// a fork leaves every page of a large, threaded program copy-on-write, and
// the ripper measurably slowed down (and lost the end of its rips) after
// one. The work is a plain function registered under a name by a static
// initializer (RegisterIsolatedTask); in the child that registration runs
// the task, with its standard output and error sent to /dev/null, and
// leaves by _exit before the program's own main runs.
namespace tolmire {

class IsolatedReport {
 public:
  explicit IsolatedReport(int fd) : fd_(fd) {}
  // Sent at once, so that it survives a fault right after.
  void Mark(int value);

 private:
  int fd_;
};

using IsolatedTask = void (*)(const std::string& argument, IsolatedReport& report);

// Registers `task` under `name` (call it from a static initializer). When
// this process was started to run that task, runs it and ends the process.
bool RegisterIsolatedTask(const char* name, IsolatedTask task);

struct IsolatedOutcome {
  bool finished = false;   // the task returned and the child ended cleanly
  bool timedOut = false;   // killed after the time limit
  std::vector<int> marks;  // what the task reported, in order
};

// Runs the task registered as `name` with `argument` in a child process.
// Blocks the calling thread until the child ends or `limit` passes (the
// child is then killed).
IsolatedOutcome RunIsolated(const char* name, const std::string& argument, std::chrono::milliseconds limit);

}  // namespace tolmire
