/*
 * Runs every message box on the UI thread: directly when called there, else carried across while
 * the caller waits for the answer.
 */
#include "companions/show_message_box.h"

#include "companions/message_box_courier.h"

namespace {

int ShowRequest(const MessageBoxRequest& request) {
  if (MessageBoxCourier::IsBoxThread()) return RunMessageBox(request);
  if (const std::optional<int> answer = MessageBoxCourier::Carry(request)) return *answer;
  // No UI thread takes it: as if the box had been closed unread.
  return MessageBoxCloseResult(request.style);
}

}  // namespace

int ShowMessageBox(const std::string& caption, win::WindowHandle owner, const std::string& text, unsigned style) {
  // The two entry points differ only in the request's last field: true here, false for the
  // uncentred box.
  return ShowRequest(MessageBoxRequest{caption, owner, text, style, true});
}

int ShowMessageBoxUncentred(const std::string& caption, win::WindowHandle owner, const std::string& text,
                            unsigned style) {
  return ShowRequest(MessageBoxRequest{caption, owner, text, style, false});
}
