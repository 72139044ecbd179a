#include "platform/win/backend/x11_error_reporter.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

namespace win {
namespace {

std::atomic<int> error_count{0};
std::mutex report_mutex;
std::string last_report;
std::set<std::pair<int, int>> reported;  // error code, request code
XErrorHandler previous_handler = nullptr;

// SDL wakes a thread that waits for events by sending a message, over a
// connection of its own, to the newest window. When the waiting thread was
// already awake and closed that window, the server may take the close first
// and refuse the send. The wake's event still waits in SDL's queue, so
// nothing is lost. The program's own sends all go to the root window, which
// cannot be gone.
bool IsWakeToAClosedWindow(const XErrorEvent& event) {
  return event.request_code == X_SendEvent && event.error_code == BadWindow;
}

int Report(::Display* display, XErrorEvent* event) {
  if (IsWakeToAClosedWindow(*event)) return 0;
  ++error_count;
  char error[160] = {};
  XGetErrorText(display, event->error_code, error, sizeof error);
  const std::string code = std::to_string(event->request_code);
  char request[80] = {};
  XGetErrorDatabaseText(display, "XRequest", code.c_str(), code.c_str(), request, sizeof request);
  std::string text = std::string(error) + " from " + request;
  if (event->request_code >= 128) text += " (minor " + std::to_string(event->minor_code) + ")";
  std::lock_guard lock(report_mutex);
  last_report = text;
  if (reported.insert({event->error_code, event->request_code}).second)
    std::fprintf(stderr, "X error: %s on resource 0x%lx; going on\n", text.c_str(), event->resourceid);
  return 0;
}

}  // namespace

X11ErrorReporter::X11ErrorReporter() { previous_handler = XSetErrorHandler(Report); }

X11ErrorReporter::~X11ErrorReporter() {
  const XErrorHandler current = XSetErrorHandler(previous_handler);
  // A handler set after ours (a test's own) stays.
  if (current != Report) XSetErrorHandler(current);
}

int X11ErrorReporter::Count() { return error_count; }

std::string X11ErrorReporter::Last() {
  std::lock_guard lock(report_mutex);
  return last_report;
}

}  // namespace win
