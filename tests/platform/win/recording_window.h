#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "platform/win/windows/window.h"

// A window that keeps every message it is handed, with the thread it ran on,
// and lets a test decide the handling.
class RecordingWindow : public win::Window {
 public:
  struct Call {
    win::MessageId message;
    win::WParam wParam;
    win::LParam lParam;
    std::thread::id thread;
  };
  using Handler = std::function<win::LResult(win::MessageId, win::WParam, win::LParam)>;

  RecordingWindow() = default;
  explicit RecordingWindow(Handler handler) : handler_(std::move(handler)) {}
  ~RecordingWindow() override = default;

  void SetHandler(Handler handler) { handler_ = std::move(handler); }

  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) override {
    calls_.push_back(Call{message, wParam, lParam, std::this_thread::get_id()});
    ++count_;
    return handler_ ? handler_(message, wParam, lParam) : 0;
  }

  // Read on the window's own thread, or after it has stopped.
  const std::vector<Call>& Calls() const { return calls_; }
  std::vector<win::MessageId> Messages() const {
    std::vector<win::MessageId> messages;
    for (const Call& call : calls_) messages.push_back(call.message);
    return messages;
  }
  int CountOf(win::MessageId message) const {
    int count = 0;
    for (const Call& call : calls_) count += call.message == message;
    return count;
  }
  // Safe from any thread.
  int Count() const { return count_.load(); }

 private:
  Handler handler_;
  std::vector<Call> calls_;
  std::atomic<int> count_{0};
};
