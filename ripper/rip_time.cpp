/*
 * Converts DVD hours-minutes-seconds-frames time codes to and from whole seconds, formats seconds
 * as text, and orders two time codes.
 */
#include "ripper/rip_time.h"

#include <algorithm>
#include <cstdio>

std::string FormatHms(int seconds) {
  seconds = std::max(seconds, 0);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

int TimecodeSeconds(const DVD_HMSF_TIMECODE& time) { return time.bHours * 3600 + time.bMinutes * 60 + time.bSeconds; }

DVD_HMSF_TIMECODE TimecodeFromSeconds(int seconds, int frames) {
  // The clamp keeps the hours within one byte; for example, 3725 seconds becomes 01:02:05 with the
  // given frames.
  seconds = std::clamp(seconds, 0, 255 * 3600 + 59 * 60 + 59);
  DVD_HMSF_TIMECODE time{};
  time.bHours = static_cast<BYTE>(seconds / 3600);
  time.bMinutes = static_cast<BYTE>(seconds / 60 % 60);
  time.bSeconds = static_cast<BYTE>(seconds % 60);
  time.bFrames = static_cast<BYTE>(frames);
  return time;
}

int CompareTimecodes(const DVD_HMSF_TIMECODE& a, const DVD_HMSF_TIMECODE& b) {
  const int sa = TimecodeSeconds(a), sb = TimecodeSeconds(b);
  if (sa != sb) return sa > sb ? 1 : -1;
  if (a.bFrames != b.bFrames) return a.bFrames > b.bFrames ? 1 : -1;
  return 0;
}
