/*
 * Issues window handles and maps each one to its window and the queue of the thread that owns it.
 * One mutex guards the map and the handle counter, so any thread may add, remove or look up.
 */
#include "platform/win/windows/window_table.h"

#include <utility>

namespace win {

WindowTable& WindowTable::Instance() {
  static WindowTable* table = new WindowTable;
  return *table;
}

WindowHandle WindowTable::Add(Window* window, std::shared_ptr<MessageQueue> queue) {
  std::lock_guard lock(mutex_);
  // Handles only count upward from the first value, so a removed handle is never issued again.
  WindowHandle handle = next_handle_++;
  entries_.emplace(handle, Entry{window, std::move(queue)});
  return handle;
}

void WindowTable::Remove(WindowHandle handle) {
  std::lock_guard lock(mutex_);
  entries_.erase(handle);
}

std::optional<WindowTable::Entry> WindowTable::Find(WindowHandle handle) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(handle);
  if (it == entries_.end()) return std::nullopt;
  // The entry is returned as a copy, so the caller keeps a share of the queue after the lock is
  // released.
  return it->second;
}

}  // namespace win
