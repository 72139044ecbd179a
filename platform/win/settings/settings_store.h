#pragma once

#include <cstddef>
#include <string>

// The per-user settings store, in the registry's terms: a key path such as
// "Software\\Velk Video Converter\\General" under the current user holds
// named string values. Each key is one text file below the store's folder
// ($XDG_CONFIG_HOME/velk, see settings_key_path.h). Safe to call from any
// thread. The first time a process opens a key, the temporary files that
// writes killed half way left beside it are removed.

namespace win {

// A value is read into a buffer of this many bytes including the
// terminating zero, so the longest text that can be read is one byte less;
// a longer value reads as missing (the programs then write their default
// over it).
inline constexpr std::size_t kRegistryValueCapacity = 260;

// True only when the key and the value exist and the value fits the
// capacity above; `out` is changed only then. A damaged key file still
// yields the values it holds intact; an unreadable one yields none.
bool ReadRegistryString(const std::string& keyPath, const std::string& valueName, std::string& out);

// Creates the key if needed and writes the value, replacing the key's file
// atomically. 1 when written; 0 when the store cannot be written (a refused
// key path, no home folder, a folder that cannot be made, a key file that
// exists but cannot be read, a failed write), and then the stored values
// are as they were.
int WriteRegistryString(const std::string& keyPath, const std::string& text, const std::string& valueName);

}  // namespace win
