#pragma once

#include <array>

// The ripper's output formats: a format index names a device category of
// "format.xml". The table is the ripper's own (the converter numbers its
// categories differently): 0-13 are the categories the picker offers, 20
// is RealMedia, written by morvane. 14-19 name nothing.

inline constexpr int kRipFormatMpeg = 12;       // MPEG: an empty video codec still writes video
inline constexpr int kRipFormatAudioOnly = 13;  // no video choice is applied
inline constexpr int kRipFormatRealMedia = 20;
inline constexpr int kRipFormatLimit = 21;      // indexes run below this

// The category element of a format index; nullptr for one without a category.
constexpr const char* RipCategoryName(int format) {
  constexpr std::array<const char*, 14> kNames = {
      "ipod", "iphone", "appletv", "psp", "ps3", "mobilephone", "windowsmobile",
      "pmp",  "xbox",   "flv",     "hd",  "avi", "mpeg",        "common_audio",
  };
  if (format >= 0 && format < static_cast<int>(kNames.size())) return kNames[static_cast<std::size_t>(format)];
  if (format == kRipFormatRealMedia) return "real";
  return nullptr;
}

constexpr bool IsRipFormat(int format) { return RipCategoryName(format) != nullptr; }
