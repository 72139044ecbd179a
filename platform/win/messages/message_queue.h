#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/win/backend/event_source.h"
#include "platform/win/messages/timer_clock.h"
#include "platform/win/messages/timer_set.h"
#include "platform/win/windows/window.h"

namespace win {

class MessageQueue;

struct PostedMessage {
  WindowHandle window;
  MessageId message;
  WParam wParam;
  LParam lParam;
  std::uint64_t sequence = 0;
};

// A send from another thread. The sender sleeps on its own queue until the
// owner answers, so it can handle sends addressed to it meanwhile.
struct CrossThreadSend {
  PostedMessage call;
  std::shared_ptr<MessageQueue> sender;
  // Guarded by the sender's queue lock.
  bool answered = false;
  LResult result = 0;
};

// The queue of one thread: posted messages, sends from other threads, the
// thread's timers and the wake-up of its loop. Producers call it from any
// thread; the Take and Wait calls belong to the owning thread.
class MessageQueue {
 public:
  using Clock = TimerSet::Clock;
  using Sequence = std::uint64_t;

  MessageQueue() = default;
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  // Any thread. False once the owning thread has ended.
  bool Post(PostedMessage message);
  bool QueueSend(const std::shared_ptr<CrossThreadSend>& send);
  bool SetTimer(WindowHandle window, std::uintptr_t id, unsigned milliseconds);
  bool KillTimer(WindowHandle window, std::uintptr_t id);
  // Makes a waiting loop look at its exit condition again.
  void Wake();
  // Hands the result to a send this queue's thread is waiting on.
  void Answer(CrossThreadSend& send, LResult result);

  // Owning thread. Posts and sends are numbered in arrival order; the limit
  // lets a pump take only what was waiting when it began.
  Sequence LastSequence() const;
  std::shared_ptr<CrossThreadSend> TakeSend(Sequence limit);
  std::optional<PostedMessage> TakePost(Sequence limit);
  std::optional<TimerSet::DueTimer> TakeDueTimer(Clock::time_point now);
  std::optional<Clock::time_point> NextTimerDue() const;

  // True when a post or send is waiting or Wake was called since the last
  // look; consumes the wake.
  bool TakeWork();
  // Sleeps until TakeWork would be true or the deadline passes.
  void WaitForWork(std::optional<Clock::time_point> deadline);
  // Sleeps until `send` (made by this thread) is answered, returning null, or
  // until a send for this thread arrives, returning it.
  std::shared_ptr<CrossThreadSend> WaitForAnswerOrSend(const CrossThreadSend& send);
  LResult ResultOf(const CrossThreadSend& send) const;

  // The time the timers go by; null goes back to the steady clock. Owning
  // thread, before timers are set (their due times stay on the old clock).
  void SetClock(std::shared_ptr<const TimerClock> clock);
  Clock::time_point Now() const;

  void SetEventSource(std::shared_ptr<EventSource> source);
  std::shared_ptr<EventSource> Source() const;

  // A window of this thread is gone: its posts and timers go, senders
  // waiting on it get 0.
  void ForgetWindow(WindowHandle window);
  // Any thread: takes `send` back out and answers it 0 if it is still
  // queued; otherwise whoever took it answers it.
  void Withdraw(const std::shared_ptr<CrossThreadSend>& send);
  // The owning thread has ended: every waiting sender gets 0 and later
  // posts and sends are refused.
  void Close();

 private:
  // Called after the lock is released: the source's Wake may take locks of
  // its own.
  void Notify(std::unique_lock<std::mutex>& lock);
  Clock::time_point NowLocked() const;
  static void AnswerAll(const std::vector<std::shared_ptr<CrossThreadSend>>& sends);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<PostedMessage> posts_;
  std::deque<std::shared_ptr<CrossThreadSend>> sends_;
  TimerSet timers_;
  std::shared_ptr<EventSource> source_;
  std::shared_ptr<const TimerClock> clock_;
  Sequence last_sequence_ = 0;
  bool wake_pending_ = false;
  bool closed_ = false;
};

}  // namespace win
