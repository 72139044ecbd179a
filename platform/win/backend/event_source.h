#pragma once

#include <chrono>
#include <optional>

namespace win {

// Where a display backend plugs into a thread's message loop: the loop polls
// it for input and paint events and, when it has nothing else to do, sleeps
// in it instead of in its own queue, so one wait covers both.
class EventSource {
 public:
  virtual ~EventSource() = default;

  // Turns the events the backend has now into window messages and dispatches
  // them. Never blocks. True when anything was handled. Called on the loop's
  // thread only.
  virtual bool Poll() = 0;

  // Blocks until the backend has an event, Wake is called, or the timeout
  // (none: no limit) has passed. A Wake that came before the Wait must make it
  // return at once: messages posted just before the loop goes to sleep would
  // otherwise wait for the next backend event. Called on the loop's thread.
  virtual void Wait(std::optional<std::chrono::milliseconds> timeout) = 0;

  // Called from any thread when a message, a send or a timer change arrives
  // for the loop.
  virtual void Wake() = 0;
};

}  // namespace win
