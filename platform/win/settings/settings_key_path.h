#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace win {

// The ending of every key file's name.
inline constexpr const char* kSettingsFileExtension = ".conf";

// Maps a registry key path ("Software\\Velk Video Converter\\General") to
// the file that holds its values, relative to the store's folder
// ("Software/Velk Video Converter/General.conf"). Refuses anything that
// could leave that folder or be read two ways: empty parts (a leading,
// doubled or trailing backslash), "." and "..", and parts holding '/' or a
// zero byte.
std::optional<std::filesystem::path> SettingsFileForKey(const std::string& keyPath);

// The store's folder: $XDG_CONFIG_HOME/velk, with ~/.config standing in when
// the variable is unset, empty or not an absolute path. None when no home
// folder can be found.
std::optional<std::filesystem::path> SettingsFolder();

}  // namespace win
