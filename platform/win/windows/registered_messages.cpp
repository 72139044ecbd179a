/*
 * Hands out message ids from kFirstRegisteredMessage upward, one per name with case ignored, so
 * "Foo" and "FOO" share an id. A single mutex guards the table.
 */
#include <cctype>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/win/windows/window.h"

namespace win {
namespace {

std::string FoldCase(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

}  // namespace

MessageId RegisterWindowMessage(const std::string& name) {
  if (name.empty()) return 0;
  static std::mutex mutex;
  static auto* ids = new std::unordered_map<std::string, MessageId>;
  static MessageId next = kFirstRegisteredMessage;
  std::lock_guard lock(mutex);
  auto [it, added] = ids->try_emplace(FoldCase(name), next);
  if (!added) return it->second;
  // When the range is used up, the new name is erased again and 0 is returned, so no name keeps an
  // id outside the range.
  if (next > kLastRegisteredMessage) {
    ids->erase(it);
    return 0;
  }
  return next++;
}

}  // namespace win
