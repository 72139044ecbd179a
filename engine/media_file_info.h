#pragma once

#include <cstdint>
#include <string>

// Properties of one source file, as the media-information probe reads them.
struct MEDIAFILEINFO {
  static constexpr size_t kCodecTextSize = 260;

  std::string completeName;
  std::string format;
  std::string fileSize;
  uint8_t hasVideo = 0;
  uint8_t hasAudio = 0;
  int64_t durationSeconds = 0;
  int32_t frameCount = 0;
  float frameRate = 0;
  int32_t videoBitRate = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t sampleRate = 0;
  int32_t audioBitRate = 0;
  int32_t channels = 0;
  char videoCodecText[kCodecTextSize] = {};
  char audioCodecText[kCodecTextSize] = {};
  std::string displayAspect;
  int64_t durationUnits = 0;

  void Reset() { *this = MEDIAFILEINFO{}; }
};

// Copies text into one of the fixed codec texts; what does not fit is cut at
// the last whole byte that leaves room for the terminating zero.
void SetCodecText(char (&field)[MEDIAFILEINFO::kCodecTextSize], const std::string& text);
