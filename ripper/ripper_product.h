#pragma once

#include <cstdlib>
#include <string>

#include "engine/product_values.h"

// What identifies the ripper: its name, where its settings live and where
// its files go by default.
inline constexpr const char* RipperProductName = "Velk DVD Ripper";
inline constexpr const char* RipperSettingsKeyPath = "Software\\Velk DVD Ripper";
// The registered name of the rip queue's message.
inline constexpr const char* TaskMessageName = "WM_TASK";

// The default output folder: the user's videos folder with the product's name.
inline std::string RipperDefaultOutPath() {
  const char* videos = std::getenv("XDG_VIDEOS_DIR");
  if (videos && *videos) return std::string(videos) + "/" + RipperProductName;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/Videos/" + RipperProductName;
}

// What the shared engine needs of the ripper: main() installs it first.
inline ProductValues RipperProductValues() { return {RipperSettingsKeyPath, RipperDefaultOutPath()}; }
