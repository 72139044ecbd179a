#include "platform/win/messages/error_reporter.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace win {
namespace {

void WriteToStandardError(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

std::mutex& ReporterMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void(const std::string&)>& Reporter() {
  static std::function<void(const std::string&)> reporter = WriteToStandardError;
  return reporter;
}

}  // namespace

void SetErrorReporter(std::function<void(const std::string&)> reporter) {
  std::lock_guard lock(ReporterMutex());
  Reporter() = reporter ? std::move(reporter) : WriteToStandardError;
}

void ReportError(const std::string& text) {
  std::function<void(const std::string&)> reporter;
  {
    std::lock_guard lock(ReporterMutex());
    reporter = Reporter();
  }
  // Called unlocked: a message box pumps messages, and a handler run from it
  // may report again.
  try {
    reporter(text);
  } catch (...) {
    WriteToStandardError(text);
  }
}

}  // namespace win
