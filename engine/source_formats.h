#pragma once

#include <cstdint>

// What the renderer filters report of the decoded source when a graph-mode
// job starts; ring entries are stamped with these sizes and rates.
struct SOURCE_VIDEO_FORMAT {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitCount = 0;
  int32_t bitRate = 0;
  double framesPerSecond = 0;
  int32_t pixelFormat = 0;
};

struct SOURCE_AUDIO_FORMAT {
  int32_t formatTag = 0;
  int32_t channels = 0;
  int32_t samplesPerSecond = 0;
  int32_t bitsPerSample = 0;
  double bitsPerSecond = 0;
};

extern SOURCE_VIDEO_FORMAT SourceVideoFormat;
extern SOURCE_AUDIO_FORMAT SourceAudioFormat;
