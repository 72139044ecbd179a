#pragma once

#include <string>
#include <vector>

#include "platform/dshow/base/dvd_interfaces.h"

// What the ripper keeps per row of its title list, in row order: the rip
// range and name (OUTPUT_TITLE), the streams and the chosen ones
// (AUDIO_SUBTITLE), and the DVD title the row lists. UI thread.

struct OUTPUT_TITLE {
  std::string name;              // "Title%02d"
  DVD_HMSF_TIMECODE start{};     // rip start; 00:00:01 when listed
  DVD_HMSF_TIMECODE end{};       // rip end; the title length when listed
  DVD_HMSF_TIMECODE length{};    // the title's total time
};

struct AUDIO_SUBTITLE {
  int audioIndex = 0;
  int subtitleIndex = 0;                   // 0: subtitles off
  std::vector<std::string> audioNames;     // one per stream, or "No Audio"
  std::vector<std::string> subtitleNames;  // "Hide Subtitle", then one per stream or "No Subtitle"
};

struct TitleRowRecord {
  int dvdTitle = 0;
  int chapterCount = 0;
  int aspectX = 0;  // the title's display aspect, e.g. 16:9
  int aspectY = 0;
  OUTPUT_TITLE output;
  AUDIO_SUBTITLE streams;
};

inline constexpr const char* kNoAudioText = "No Audio";
inline constexpr const char* kHideSubtitleText = "Hide Subtitle";
inline constexpr const char* kNoSubtitleText = "No Subtitle";
