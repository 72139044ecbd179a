#include "platform/app/clipboard.h"

#include <mutex>

namespace app {
namespace {
std::mutex clipboard_mutex;
std::string& Store() {
  static std::string text;
  return text;
}
}  // namespace

void SetClipboardText(const std::string& text) {
  std::lock_guard lock(clipboard_mutex);
  Store() = text;
}

std::string GetClipboardText() {
  std::lock_guard lock(clipboard_mutex);
  return Store();
}

}  // namespace app
