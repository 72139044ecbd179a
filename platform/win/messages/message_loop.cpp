#include "platform/win/messages/message_loop.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

#include "platform/win/windows/dispatch.h"
#include "platform/win/drawing/paint.h"

namespace win {
namespace {
thread_local std::unique_ptr<MessageLoop> current_loop;
}  // namespace

MessageLoop& MessageLoop::ForCurrentThread() {
  if (!current_loop) current_loop.reset(new MessageLoop);
  return *current_loop;
}

MessageLoop* MessageLoop::IfExistsForCurrentThread() { return current_loop.get(); }

MessageLoop::MessageLoop() : queue_(std::make_shared<MessageQueue>()) {}

MessageLoop::~MessageLoop() { queue_->Close(); }

void MessageLoop::PumpWaiting() {
  const MessageQueue::Sequence limit = queue_->LastSequence();
  const auto now = queue_->Now();
  while (auto send = queue_->TakeSend(limit)) HandleSend(*send);
  while (auto message = queue_->TakePost(limit)) Dispatch(*message);
  if (auto source = queue_->Source()) source->Poll();
  PaintPendingWindows();
  while (auto timer = queue_->TakeDueTimer(now)) DispatchTimer(*timer);
}

void MessageLoop::RunUntil(const std::function<bool()>& done) {
  while (!done()) {
    if (!DispatchNext()) SleepUntilWork();
  }
}

int MessageLoop::Run() {
  RunUntil([this] { return quit_requested_.load(); });
  quit_requested_ = false;
  return quit_code_.load();
}

void MessageLoop::Quit(int code) {
  quit_code_ = code;
  quit_requested_ = true;
  queue_->Wake();
}

void MessageLoop::SetEventSource(std::shared_ptr<EventSource> source) {
  queue_->SetEventSource(std::move(source));
}

void MessageLoop::Wake() { queue_->Wake(); }

void MessageLoop::SetMessageFilter(std::function<bool(const PostedMessage&)> filter) { filter_ = std::move(filter); }

bool MessageLoop::Filter(const PostedMessage& message) {
  if (!filter_) return false;
  // A copy: the filter may replace itself (a dialog ending).
  auto filter = filter_;
  try {
    return filter(message);
  } catch (const std::exception& error) {
    ReportError(error.what());
  } catch (...) {
    ReportError("An unknown error occurred while filtering a window message.");
  }
  return false;
}

LResult MessageLoop::SendToOtherThread(const std::shared_ptr<MessageQueue>& target,
                                       const PostedMessage& call) {
  auto send = std::make_shared<CrossThreadSend>();
  send->call = call;
  send->sender = queue_;
  if (!target->QueueSend(send)) return 0;
  // The window may have been retired between the caller's look-up and the
  // queueing: its retirement forgot what was queued for it before, and a
  // handle never comes back, so a send queued after it is taken back here.
  // Either way each send is answered exactly once (forgotten, withdrawn or
  // handled) and nobody waits on a window that is gone.
  if (!IsWindow(call.window)) target->Withdraw(send);
  while (auto incoming = queue_->WaitForAnswerOrSend(*send)) HandleSend(*incoming);
  return queue_->ResultOf(*send);
}

bool MessageLoop::DispatchNext() {
  constexpr auto kAll = std::numeric_limits<MessageQueue::Sequence>::max();
  if (auto send = queue_->TakeSend(kAll)) {
    HandleSend(*send);
    return true;
  }
  if (auto message = queue_->TakePost(kAll)) {
    Dispatch(*message);
    return true;
  }
  if (auto source = queue_->Source(); source && source->Poll()) return true;
  // Like WM_PAINT: only when no message waits, yet before timers.
  if (PaintPendingWindows()) return true;
  if (auto timer = queue_->TakeDueTimer(queue_->Now())) {
    DispatchTimer(*timer);
    return true;
  }
  return false;
}

void MessageLoop::HandleSend(CrossThreadSend& send) {
  const PostedMessage& call = send.call;
  LResult result = DispatchToWindow(call.window, call.message, call.wParam, call.lParam);
  send.sender->Answer(send, result);
}

void MessageLoop::Dispatch(const PostedMessage& message) {
  if (Filter(message)) return;
  DispatchToWindow(message.window, message.message, message.wParam, message.lParam);
}

void MessageLoop::DispatchTimer(const TimerSet::DueTimer& timer) {
  DispatchToWindow(timer.window, kTimerMessage, static_cast<WParam>(timer.id), 0);
}

void MessageLoop::SleepUntilWork() {
  auto deadline = queue_->NextTimerDue();
  auto source = queue_->Source();
  if (!source) {
    queue_->WaitForWork(deadline);
    return;
  }
  // The backend's wait covers both: posts and sends wake it through Wake.
  if (queue_->TakeWork()) return;
  std::optional<std::chrono::milliseconds> timeout;
  if (deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - queue_->Now());
    timeout = std::max(left, std::chrono::milliseconds(0));
  }
  source->Wait(timeout);
}

}  // namespace win
