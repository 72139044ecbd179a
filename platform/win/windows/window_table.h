#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/win/messages/message_queue.h"
#include "platform/win/windows/window.h"

namespace win {

// Every live window by handle, with the queue of the thread that owns it.
// Handles are never reused, so a message left over for a destroyed window
// can never reach a newer one.
class WindowTable {
 public:
  struct Entry {
    Window* window;
    std::shared_ptr<MessageQueue> queue;
  };

  // Process-wide; never destroyed, so windows in static storage can still
  // unregister at exit.
  static WindowTable& Instance();

  WindowHandle Add(Window* window, std::shared_ptr<MessageQueue> queue);
  void Remove(WindowHandle handle);
  std::optional<Entry> Find(WindowHandle handle) const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<WindowHandle, Entry> entries_;
  WindowHandle next_handle_ = 0x100;
};

}  // namespace win
