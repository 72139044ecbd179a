#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/win/messages/error_reporter.h"
#include "platform/win/backend/event_source.h"
#include "platform/win/messages/message_queue.h"
#include "platform/win/windows/window.h"

namespace win {

// The message loop of one UI thread. It hands out, in this order of
// priority: sends from other threads, posted messages, the display backend's
// events (when a backend is plugged in as the event source), painting of the
// thread's windows (paint.h) and due timers. Modal boxes and dialogs run the
// same loop nested through RunUntil.
class MessageLoop {
 public:
  // Made on first use; it ends with its thread, and from then on posts to
  // the thread's windows fail and waiting senders get 0.
  static MessageLoop& ForCurrentThread();
  static MessageLoop* IfExistsForCurrentThread();

  ~MessageLoop();
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  // Dispatches what is waiting now (sends, posts, backend events, painting,
  // due timers), then returns. Never blocks: messages posted by the handlers it
  // runs are left for the next pump, and each timer fires at most once.
  void PumpWaiting();

  // Waits for and dispatches messages until done() is true; done() is
  // checked first, after each dispatch and on every wake-up.
  void RunUntil(const std::function<bool()>& done);

  // The outermost loop: runs until Quit, then returns its code. Quit may be
  // called from any thread and before Run; it ends one Run. A modal loop
  // running inside it is not ended by Quit: Run returns once that modal loop
  // has been ended and has returned.
  int Run();
  void Quit(int code);

  // Plugs a display backend in (null unplugs it). Set from the loop's thread.
  void SetEventSource(std::shared_ptr<EventSource> source);

  // Any thread: makes a waiting RunUntil check its condition again.
  void Wake();

  // Sees each posted message and each routed input message (input_routing.h)
  // before its window does; true consumes it. The dialog framework's
  // pre-translation (keyboard handling of dialogs and controls) goes here.
  // Set from the loop's thread; an empty function removes it.
  void SetMessageFilter(std::function<bool(const PostedMessage&)> filter);
  bool Filter(const PostedMessage& message);

  const std::shared_ptr<MessageQueue>& Queue() const { return queue_; }

  // Sends to a window owned by the thread of `target` and waits for the
  // answer, meanwhile handling sends addressed to this thread. A window
  // retired before its thread handles the send (even one retired just
  // before the send was queued) answers 0.
  LResult SendToOtherThread(const std::shared_ptr<MessageQueue>& target, const PostedMessage& call);

 private:
  MessageLoop();
  bool DispatchNext();
  void HandleSend(CrossThreadSend& send);
  void Dispatch(const PostedMessage& message);
  void DispatchTimer(const TimerSet::DueTimer& timer);
  void SleepUntilWork();

  std::shared_ptr<MessageQueue> queue_;
  std::function<bool(const PostedMessage&)> filter_;
  std::atomic<bool> quit_requested_{false};
  std::atomic<int> quit_code_{0};
};

}  // namespace win
