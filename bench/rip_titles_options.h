#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dshow/base/dvd_interfaces.h"
#include "ripper/rip_time.h"

// What a rip-titles run was asked for, shared by its headless and window
// forms, and the time arguments they read.

struct TitleChoice {
  int title = 0;
  int audio = -1;
  std::string from, to;
};

struct RipTitlesOptions {
  bool list = false;
  int category = -1;
  int profile = 0;
  std::string out;      // absolute
  std::string dvdPath;  // absolute
  std::vector<TitleChoice> choices;
  std::string shots;    // window form: where the PNGs go; empty: none
};

// "HH:MM:SS" (or "MM:SS", or seconds) to a time code; false when it is none.
inline bool ParseTime(const std::string& text, DVD_HMSF_TIMECODE& time) {
  int parts[3] = {0, 0, 0};
  int count = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = text.find(':', start);
    const std::string field = text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (field.empty() || field.find_first_not_of("0123456789") != std::string::npos || count == 3) return false;
    parts[count++] = std::atoi(field.c_str());
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  int seconds = 0;
  for (int i = 0; i < count; ++i) seconds = seconds * 60 + parts[i];
  if (seconds > 255 * 3600) return false;
  time = TimecodeFromSeconds(seconds);
  return true;
}

inline std::string JoinNames(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
  return text;
}
