#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/win/messages/message_queue.h"

namespace win {

// A nested run of the calling thread's message loop whose end only sets a
// flag: a message box or a dialog ends from one of its handlers, and the
// loop returns once that handler (and everything that called it from inside
// the loop) has returned.
class ModalLoop {
 public:
  ModalLoop() = default;
  ModalLoop(const ModalLoop&) = delete;
  ModalLoop& operator=(const ModalLoop&) = delete;

  // Runs until End and returns End's result. An End that came before Run
  // makes Run return at once (a dialog that closes while it starts up).
  int Run();
  // Sets the flag only; safe from any thread.
  void End(int result);
  bool IsRunning() const { return running_.load(); }

 private:
  std::atomic<bool> ended_{false};
  std::atomic<bool> running_{false};
  std::atomic<int> result_{0};
  // The queue of the running loop, to wake it when End comes from elsewhere.
  std::mutex queue_mutex_;
  std::weak_ptr<MessageQueue> queue_;
};

}  // namespace win
