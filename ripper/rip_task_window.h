#pragma once

#include <functional>

#include "platform/win/windows/window.h"
#include "ripper/rip_dialog_logic.h"

// A window that receives WM_TASK for a RipDialogLogic when no main dialog
// does: the rip-titles driver and the tests post the queue's messages here
// exactly as the main dialog's window will get them. UI thread; the logic
// must outlive the window or be detached first.
class RipTaskWindow final : public win::Window {
 public:
  void Attach(RipDialogLogic* logic) { logic_ = logic; }
  // Sees every WM_TASK before the logic does (code, argument).
  std::function<void(int, int)> watch;

  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) override {
    if (message == RipDialogLogic::TaskMessage()) {
      if (watch) watch(static_cast<int>(wParam), static_cast<int>(lParam));
      return logic_ ? logic_->OnTaskMessage(wParam, lParam) : 0;
    }
    return win::Window::WindowProc(message, wParam, lParam);
  }

 private:
  RipDialogLogic* logic_ = nullptr;
};
