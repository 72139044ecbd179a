#include "platform/win/backend/x11_error_reporter.h"

#include <X11/Xlib.h>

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

int Report(::Display* display, XErrorEvent* event) {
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
