#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win/backend/screenshot.h"

// Writes a window's picture for people to look at: into $VELK_TEST_SHOTS
// when set, else into the test's temporary folder. True when written.
inline bool SaveShot(win::WindowHandle window, const std::string& name) {
  const char* folder = std::getenv("VELK_TEST_SHOTS");
  std::filesystem::path path = folder && *folder ? std::filesystem::path(folder) : std::filesystem::temp_directory_path();
  std::error_code ignored;
  std::filesystem::create_directories(path, ignored);
  return win::SaveWindowPng(window, path / name);
}
