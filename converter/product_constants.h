#pragma once

#include <cstdlib>
#include <string>

#include "engine/product_values.h"

// What identifies the converter everywhere: name, version, where its settings
// live and where its files go by default.
inline constexpr const char* ProductName = "Velk Video Converter";
inline constexpr const char* ProductVersion = "5.4.2";
inline constexpr const char* SettingsKeyPath = "Software\\Velk Video Converter\\General";
inline constexpr const char* DefaultShutDown = "0";

// The default output folder: the user's videos folder with the product's name.
inline std::string DefaultSavePath() {
  const char* videos = std::getenv("XDG_VIDEOS_DIR");
  if (videos && *videos) return std::string(videos) + "/" + ProductName;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/Videos/" + ProductName;
}

// What the shared engine needs of the converter: main() installs it first.
inline ProductValues ConverterProductValues() { return {SettingsKeyPath, DefaultSavePath()}; }

// The configuration values in use, filled at start-up from the settings store
// (the output folder and AppTitle live with the engine's product values).
inline std::string ShutDownInUse;
inline std::string VersionInUse;
inline std::string SupportInUse;
