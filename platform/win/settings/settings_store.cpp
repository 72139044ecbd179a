#include "platform/win/settings/settings_store.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

#include "platform/win/settings/atomic_file.h"
#include "platform/win/settings/settings_key_path.h"
#include "platform/win/settings/settings_values.h"

namespace win {
namespace {

// Far beyond any key the programs write; keeps a stray huge file from being
// loaded into memory.
constexpr std::size_t kMaxKeyFileBytes = 4 * 1024 * 1024;

// One lock for the whole store: a write is read, change, replace, and two
// threads writing the same key must not lose each other's values.
std::mutex& StoreMutex() {
  static std::mutex mutex;
  return mutex;
}

// The first time this process opens a key in a folder of the store, the
// temporary files that a write killed half way left there go. Called with
// StoreMutex held.
void SweepOnce(const std::filesystem::path& keyFolder) {
  static std::set<std::filesystem::path> swept;
  if (!swept.insert(keyFolder).second) return;
  RemoveAbandonedTemporaries(keyFolder, kSettingsFileExtension);
}

std::optional<std::filesystem::path> KeyFile(const std::string& keyPath) {
  auto relative = SettingsFileForKey(keyPath);
  if (!relative) return std::nullopt;
  auto folder = SettingsFolder();
  if (!folder) return std::nullopt;
  return *folder / *relative;
}

}  // namespace

bool ReadRegistryString(const std::string& keyPath, const std::string& valueName, std::string& out) {
  auto file = KeyFile(keyPath);
  if (!file) return false;
  std::string text;
  {
    std::lock_guard lock(StoreMutex());
    SweepOnce(file->parent_path());
    if (ReadWholeFile(*file, kMaxKeyFileBytes, text) != FileReadResult::kRead) return false;
  }
  SettingsValues values = SettingsValues::Parse(text);
  const std::string* value = values.Find(valueName);
  if (!value || value->size() >= kRegistryValueCapacity) return false;
  out = *value;
  return true;
}

int WriteRegistryString(const std::string& keyPath, const std::string& text, const std::string& valueName) {
  auto file = KeyFile(keyPath);
  if (!file) return 0;
  std::lock_guard lock(StoreMutex());
  std::error_code error;
  std::filesystem::create_directories(file->parent_path(), error);
  if (error) return 0;
  SweepOnce(file->parent_path());
  std::string old_text;
  switch (ReadWholeFile(*file, kMaxKeyFileBytes, old_text)) {
    case FileReadResult::kRead:
    case FileReadResult::kMissing:
      break;
    case FileReadResult::kUnreadable:
      // Replacing it would throw away values we could not even look at.
      return 0;
  }
  SettingsValues values = SettingsValues::Parse(old_text);
  values.Set(valueName, text);
  return WriteFileAtomically(*file, values.Format()) ? 1 : 0;
}

}  // namespace win
