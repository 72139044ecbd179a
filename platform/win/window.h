#pragma once

#include <cstdint>
#include <string>

// The window objects of the layer and the calls that address them by handle.
// Messages keep the numbers the programs use; a message goes to one window's
// WindowProc on the thread that created the window.

namespace win {

using WindowHandle = std::uintptr_t;  // 0 = none
using MessageId = std::uint32_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

inline constexpr MessageId kUserMessage = 0x0400;   // first private message number
inline constexpr MessageId kTimerMessage = 0x0113;  // wParam = timer id, lParam = 0

// Messages registered by name are numbered from here; the same name (compared
// without regard to ASCII case) always gives the same number. An empty name
// or an exhausted range gives 0.
inline constexpr MessageId kFirstRegisteredMessage = 0xC000;
inline constexpr MessageId kLastRegisteredMessage = 0xFFFF;
MessageId RegisterWindowMessage(const std::string& name);

// A window object with a handle. It belongs to the thread that created it:
// its messages are dispatched there, and only that thread may destroy it.
// Destruction unregisters the handle: later posts to it are dropped, sends
// return 0, its timers stop, and senders still waiting on it get 0.
class Window {
 public:
  Window();
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  WindowHandle Handle() const { return handle_; }

  // Default: nothing handled, 0.
  virtual LResult WindowProc(MessageId message, WParam wParam, LParam lParam);

  bool Post(MessageId message, WParam wParam, LParam lParam);
  LResult Send(MessageId message, WParam wParam, LParam lParam);

 private:
  WindowHandle handle_;
};

// Thread-safe. Queues the message for the window's thread; false for an
// unknown handle or a window whose thread has ended.
bool PostMessage(WindowHandle window, MessageId message, WParam wParam, LParam lParam);

// On the window's own thread: calls its WindowProc at once (nested in
// whatever is running). From another thread: queues the message to the owner
// and waits for its result; the owner handles it whenever it pumps, and the
// waiting thread meanwhile handles sends addressed to its own windows, so two
// threads sending to each other do not lock up. Unknown handle: 0.
LResult SendMessage(WindowHandle window, MessageId message, WParam wParam, LParam lParam);

bool IsWindow(WindowHandle window);

// Repeating timers posting kTimerMessage to the window on its own thread.
// Setting an existing id restarts it with the new interval. Intervals below
// kMinimumTimerInterval are raised to it. A timer message is made when the
// loop finds the timer due and there is nothing else to handle; periods
// missed meanwhile are not made up.
inline constexpr unsigned kMinimumTimerInterval = 10;  // milliseconds
bool SetTimer(WindowHandle window, std::uintptr_t id, unsigned milliseconds);
bool KillTimer(WindowHandle window, std::uintptr_t id);

}  // namespace win
