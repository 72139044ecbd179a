/*
 * Maps a backslash-separated key path to a relative file path, one part at a time, and finds the
 * store's base folder. SettingsFileForKey checks every part with IsSafePart and adds the extension
 * only to the last part. SettingsFolder prefers an absolute XDG_CONFIG_HOME and falls back to the
 * home folder.
 */
#include "platform/win/settings/settings_key_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace win {
namespace {

constexpr char kKeySeparator = '\\';
constexpr const char* kStoreFolderName = "velk";

bool IsSafePart(const std::string& part) {
  if (part.empty() || part == "." || part == "..") return false;
  return part.find('/') == std::string::npos && part.find('\0') == std::string::npos;
}

std::optional<std::filesystem::path> HomeFolder() {
  const char* home = std::getenv("HOME");
  // Only an absolute HOME is used; otherwise the user database entry for the real user id is
  // asked.
  if (home && home[0] == '/') return std::filesystem::path(home);
  // If the entry's strings do not fit, getpwuid_r fails and no home folder is found.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/')
    return std::filesystem::path(found->pw_dir);
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> SettingsFileForKey(const std::string& keyPath) {
  std::filesystem::path file;
  std::string::size_type start = 0;
  for (;;) {
    std::string::size_type end = keyPath.find(kKeySeparator, start);
    // For "A\\B", the first pass takes "A" and the second, with end at npos, takes "B" and returns
    // "A/B.conf"; a trailing backslash leaves an empty last part that IsSafePart refuses.
    std::string part = keyPath.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!IsSafePart(part)) return std::nullopt;
    if (end == std::string::npos) {
      file /= part + kSettingsFileExtension;
      return file;
    }
    file /= part;
    start = end + 1;
  }
}

std::optional<std::filesystem::path> SettingsFolder() {
  // XDG base directory rules: a relative value is ignored.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return std::filesystem::path(config) / kStoreFolderName;
  auto home = HomeFolder();
  if (!home) return std::nullopt;
  return *home / ".config" / kStoreFolderName;
}

}  // namespace win
