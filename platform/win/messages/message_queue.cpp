/*
 * Producers on any thread append posts and sends under one mutex, each stamped with a rising
 * sequence number, and Notify wakes both the condition variable and the event source once the lock
 * is released. The owning thread takes work oldest first, bounded by a sequence limit, and sleeps
 * in WaitForWork or WaitForAnswerOrSend on the same condition. A send is answered through Answer
 * on its sender's queue; ForgetWindow, Withdraw and Close answer leftover sends 0 outside this
 * queue's lock. After Close sets closed_, Post, QueueSend and SetTimer refuse and return false.
 */
#include "platform/win/messages/message_queue.h"

#include <algorithm>
#include <utility>

namespace win {

bool MessageQueue::Post(PostedMessage message) {
  std::unique_lock lock(mutex_);
  if (closed_) return false;
  // Posts and sends share one counter, so a pump's limit from LastSequence bounds both; the first
  // item gets 1.
  message.sequence = ++last_sequence_;
  posts_.push_back(message);
  Notify(lock);
  return true;
}

bool MessageQueue::QueueSend(const std::shared_ptr<CrossThreadSend>& send) {
  std::unique_lock lock(mutex_);
  if (closed_) return false;
  send->call.sequence = ++last_sequence_;
  sends_.push_back(send);
  Notify(lock);
  return true;
}

bool MessageQueue::SetTimer(WindowHandle window, std::uintptr_t id, unsigned milliseconds) {
  std::unique_lock lock(mutex_);
  if (closed_) return false;
  // Setting a window and id that already exist replaces the interval and restarts the timer from
  // now.
  timers_.Set(window, id, milliseconds, NowLocked());
  // The loop may be asleep until a later deadline.
  wake_pending_ = true;
  Notify(lock);
  return true;
}

// Nothing is notified: a loop sleeping until the killed timer's deadline just wakes, finds nothing
// due and sleeps again.
bool MessageQueue::KillTimer(WindowHandle window, std::uintptr_t id) {
  std::lock_guard lock(mutex_);
  return timers_.Kill(window, id);
}

void MessageQueue::Wake() {
  std::unique_lock lock(mutex_);
  wake_pending_ = true;
  Notify(lock);
}

// Runs on the sender's queue, whose lock guards answered and result; the notify wakes the sender's
// WaitForAnswerOrSend.
void MessageQueue::Answer(CrossThreadSend& send, LResult result) {
  std::lock_guard lock(mutex_);
  send.result = result;
  send.answered = true;
  // The sender sleeps on the condition only, never in the event source.
  changed_.notify_all();
}

MessageQueue::Sequence MessageQueue::LastSequence() const {
  std::lock_guard lock(mutex_);
  return last_sequence_;
}

std::shared_ptr<CrossThreadSend> MessageQueue::TakeSend(Sequence limit) {
  std::lock_guard lock(mutex_);
  // Only the front is checked: items are appended in sequence order, so the front is always the
  // oldest.
  if (sends_.empty() || sends_.front()->call.sequence > limit) return nullptr;
  auto send = std::move(sends_.front());
  sends_.pop_front();
  return send;
}

std::optional<PostedMessage> MessageQueue::TakePost(Sequence limit) {
  std::lock_guard lock(mutex_);
  if (posts_.empty() || posts_.front().sequence > limit) return std::nullopt;
  PostedMessage message = posts_.front();
  posts_.pop_front();
  return message;
}

std::optional<TimerSet::DueTimer> MessageQueue::TakeDueTimer(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  // Rescheduled from the real time so that a timer cannot come due twice
  // within one pump however long its handler takes.
  return timers_.TakeDue(now, std::max(now, NowLocked()));
}

std::optional<MessageQueue::Clock::time_point> MessageQueue::NextTimerDue() const {
  std::lock_guard lock(mutex_);
  return timers_.NextDue();
}

bool MessageQueue::TakeWork() {
  std::lock_guard lock(mutex_);
  bool work = wake_pending_ || !posts_.empty() || !sends_.empty();
  // The wake is consumed even when posts or sends made the answer true; those stay queued for the
  // Take calls.
  wake_pending_ = false;
  return work;
}

void MessageQueue::WaitForWork(std::optional<Clock::time_point> deadline) {
  std::unique_lock lock(mutex_);
  auto ready = [this] { return wake_pending_ || !posts_.empty() || !sends_.empty(); };
  if (deadline) {
    // The deadline is on the timers' clock, which need not be the real one.
    const auto left = *deadline - NowLocked();
    // For example, a deadline 50 ms ahead on a test clock sleeps 50 real milliseconds; a deadline
    // already past waits zero, so the predicate is checked once and the call returns.
    changed_.wait_until(lock, Clock::now() + std::max(left, Clock::duration::zero()), ready);
  }
  else
    changed_.wait(lock, ready);
  // Cleared whether the wait ended by work or by the deadline.
  wake_pending_ = false;
}

std::shared_ptr<CrossThreadSend> MessageQueue::WaitForAnswerOrSend(const CrossThreadSend& send) {
  std::unique_lock lock(mutex_);
  // Only this queue's own condition is waited on; an answer is checked before a send, so an
  // answered call returns null even when sends are waiting.
  changed_.wait(lock, [&] { return send.answered || !sends_.empty(); });
  if (send.answered) return nullptr;
  auto incoming = std::move(sends_.front());
  sends_.pop_front();
  return incoming;
}

LResult MessageQueue::ResultOf(const CrossThreadSend& send) const {
  std::lock_guard lock(mutex_);
  return send.result;
}

void MessageQueue::SetClock(std::shared_ptr<const TimerClock> clock) {
  std::lock_guard lock(mutex_);
  clock_ = std::move(clock);
}

MessageQueue::Clock::time_point MessageQueue::Now() const {
  std::lock_guard lock(mutex_);
  return NowLocked();
}

MessageQueue::Clock::time_point MessageQueue::NowLocked() const { return clock_ ? clock_->Now() : Clock::now(); }

void MessageQueue::SetEventSource(std::shared_ptr<EventSource> source) {
  std::lock_guard lock(mutex_);
  source_ = std::move(source);
}

std::shared_ptr<EventSource> MessageQueue::Source() const {
  std::lock_guard lock(mutex_);
  return source_;
}

void MessageQueue::ForgetWindow(WindowHandle window) {
  std::vector<std::shared_ptr<CrossThreadSend>> orphans;
  {
    std::lock_guard lock(mutex_);
    std::erase_if(posts_, [&](const PostedMessage& m) { return m.window == window; });
    timers_.KillAllOf(window);
    for (auto it = sends_.begin(); it != sends_.end();) {
      if ((*it)->call.window == window) {
        orphans.push_back(std::move(*it));
        it = sends_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Outside our lock: answering takes the senders' locks, and a sender may be
  // forgetting a window of its own at the same moment.
  AnswerAll(orphans);
}

void MessageQueue::Withdraw(const std::shared_ptr<CrossThreadSend>& send) {
  {
    std::lock_guard lock(mutex_);
    // Matched by pointer identity; if the owner already took the send, its HandleSend answers it
    // instead.
    auto it = std::find(sends_.begin(), sends_.end(), send);
    if (it == sends_.end()) return;
    sends_.erase(it);
  }
  // Answered outside this lock for the same reason as in ForgetWindow.
  send->sender->Answer(*send, 0);
}

void MessageQueue::Close() {
  std::vector<std::shared_ptr<CrossThreadSend>> orphans;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    posts_.clear();
    timers_.Clear();
    orphans.assign(sends_.begin(), sends_.end());
    sends_.clear();
    // Dropping the source means later producers no longer wake the backend.
    source_.reset();
  }
  AnswerAll(orphans);
}

void MessageQueue::Notify(std::unique_lock<std::mutex>& lock) {
  // The copy keeps the source alive after unlocking even if SetEventSource replaces it meanwhile.
  std::shared_ptr<EventSource> source = source_;
  changed_.notify_all();
  lock.unlock();
  if (source) source->Wake();
}

void MessageQueue::AnswerAll(const std::vector<std::shared_ptr<CrossThreadSend>>& sends) {
  // Each orphan is answered 0 on its own sender's queue, which wakes that sender.
  for (const auto& send : sends) send->sender->Answer(*send, 0);
}

}  // namespace win
