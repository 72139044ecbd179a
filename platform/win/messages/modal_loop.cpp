/*
 * Runs the calling thread's message loop nested until End sets a flag; End may come from any
 * thread and wakes the recorded queue through a weak pointer, so it never keeps a loop's queue
 * alive.
 */
#include "platform/win/messages/modal_loop.h"

#include "platform/win/messages/message_loop.h"

namespace win {

int ModalLoop::Run() {
  MessageLoop& loop = MessageLoop::ForCurrentThread();
  {
    std::lock_guard lock(queue_mutex_);
    queue_ = loop.Queue();
  }
  running_ = true;
  loop.RunUntil([this] { return ended_.load(); });
  running_ = false;
  // Consumed, so the same box can be run again.
  ended_ = false;
  return result_.load();
}

void ModalLoop::End(int result) {
  result_ = result;
  ended_ = true;
  std::shared_ptr<MessageQueue> queue;
  {
    std::lock_guard lock(queue_mutex_);
    // Null before any Run or after the loop's thread ended; the flag still makes a later Run
    // return at once.
    queue = queue_.lock();
  }
  if (queue) queue->Wake();
}

}  // namespace win
