#pragma once

#include <cstdint>
#include <memory>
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

struct CreateParams;
struct WindowNode;
class WindowTree;

// A window object with a handle. It belongs to the thread that created it:
// its messages are dispatched there, and only that thread may destroy it.
// Destruction unregisters the handle: later posts to it are dropped, sends
// return 0, its timers stop, and senders still waiting on it get 0.
//
// From construction a window is a message target only. Create puts it into
// the window tree (window_tree.h): a rectangle with a parent or an owner, a
// style, text, and pixels of its own. DestroyWindow takes it out again and
// retires its handle the same way as destruction does; the object then gets
// a fresh handle and may be created again. A window still in the tree when
// its object is destroyed is destroyed first, but its own WM_DESTROY then
// reaches only this base class's handler: classes that act on it destroy
// the window in their own destructor.
class Window {
 public:
  Window();
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  WindowHandle Handle() const { return handle_; }

  // The default handling of the tree's messages (text, painting, position
  // changes, hit tests, closing; see default_window_proc.cpp); anything
  // else: nothing handled, 0. Handlers pass what they do not handle here.
  virtual LResult WindowProc(MessageId message, WParam wParam, LParam lParam);

  bool Post(MessageId message, WParam wParam, LParam lParam);
  LResult Send(MessageId message, WParam wParam, LParam lParam);

  // False when already created, when the parent of a child window is not a
  // created window of this thread, or when WM_CREATE answers -1.
  bool Create(const CreateParams& params);
  bool IsCreated() const;
  // The layer's own bookkeeping of the window's place in the tree.
  WindowNode& Node() { return *node_; }
  const WindowNode& Node() const { return *node_; }

 private:
  friend class WindowTree;
  // Retires the handle (as destruction does) and takes a fresh one.
  void RenewHandle();

  WindowHandle handle_;
  std::unique_ptr<WindowNode> node_;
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
