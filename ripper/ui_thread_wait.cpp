#include "ripper/ui_thread_wait.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/win/messages/message_loop.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Wakes a sleeping loop once the deadline has come, unless it is gone first:
// no message may come at all, and the loop must still look at its limit.
class DeadlineWaker {
 public:
  DeadlineWaker(std::shared_ptr<win::MessageQueue> queue, SteadyClock::time_point deadline)
      : thread_([this, queue = std::move(queue), deadline] {
          std::unique_lock lock(mutex_);
          if (!cancelled_changed_.wait_until(lock, deadline, [this] { return cancelled_; })) queue->Wake();
        }) {}
  ~DeadlineWaker() {
    {
      std::lock_guard lock(mutex_);
      cancelled_ = true;
    }
    cancelled_changed_.notify_all();
    thread_.join();
  }
  DeadlineWaker(const DeadlineWaker&) = delete;
  DeadlineWaker& operator=(const DeadlineWaker&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable cancelled_changed_;
  bool cancelled_ = false;
  // Last: it starts once the members it uses exist.
  std::thread thread_;
};

}  // namespace

bool RunLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  if (done()) return true;
  win::MessageLoop& loop = win::MessageLoop::ForCurrentThread();
  const SteadyClock::time_point deadline = SteadyClock::now() + limit;
  bool answered = false;
  {
    DeadlineWaker waker(loop.Queue(), deadline);
    // Each look follows a pump of everything waiting: what was posted
    // before the awaited message is handled by the time the wait ends, as
    // it would be by the pumps of a loop that looks between them.
    loop.RunUntil([&] {
      loop.PumpWaiting();
      answered = done();
      return answered || SteadyClock::now() >= deadline;
    });
  }
  return answered;
}

void RunLoopUntilSet(const WaitableFlag& flag) {
  if (flag.load() != 0) return;
  win::MessageLoop& loop = win::MessageLoop::ForCurrentThread();
  // The setter knows nothing of the loop: a thread of our own waits on the
  // flag and wakes the loop for it.
  std::thread waker([&flag, queue = loop.Queue()] {
    flag.WaitUntilSet();
    queue->Wake();
  });
  loop.RunUntil([&flag] { return flag.load() != 0; });
  waker.join();
}
