/*
 * Sends messages to a window's WindowProc so that no exception thrown by a handler goes past the
 * call. DispatchToWindow first checks the handle and the calling thread's loop.
 */
#include "platform/win/windows/dispatch.h"

#include <exception>
#include <string>

#include "platform/win/messages/error_reporter.h"
#include "platform/win/messages/invalid_argument_error.h"
#include "platform/win/messages/message_loop.h"
#include "platform/win/windows/window_table.h"

namespace win {
namespace {
constexpr const char* kUnknownHandlerErrorText = "An unknown error occurred while handling a window message.";
}  // namespace

LResult CallWindowProcReporting(Window& window, MessageId message, WParam wParam, LParam lParam) {
  try {
    return window.WindowProc(message, wParam, lParam);
  } catch (const InvalidArgumentError&) {
    ReportError(kInvalidArgumentText);
  } catch (const std::exception& error) {
    ReportError(error.what());
  } catch (...) {
    ReportError(kUnknownHandlerErrorText);
  }
  return 0;
}

LResult DispatchToWindow(WindowHandle handle, MessageId message, WParam wParam, LParam lParam) {
  auto entry = WindowTable::Instance().Find(handle);
  if (!entry) return 0;
  MessageLoop* loop = MessageLoop::IfExistsForCurrentThread();
  // The window's queue must be the calling thread's loop queue. A thread with no loop, or a window
  // whose queue belongs to another thread, gets 0 and the handler is not called.
  if (!loop || entry->queue != loop->Queue()) return 0;
  return CallWindowProcReporting(*entry->window, message, wParam, lParam);
}

}  // namespace win
