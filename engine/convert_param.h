#pragma once

#include <cstdint>
#include <string>

#include "engine/copyable_atomic.h"

// How a job is converted: decoded through the media graph and fed to an
// outside encoder library, or run through the in-process FFmpeg front end.
enum ConversionMode : int32_t {
  kConversionRefused = 0,
  kConversionGraph = 1,
  kConversionInProcess = 2,
};

// One conversion job: a row of the job list. Held and copied by value.
struct CONVERT_PARAM {
  int32_t rowTicked = 1;
  int32_t aspectMode = -1;  // 0 pad, 1 stretch, 2 crop, -1 not chosen
  std::string sourcePath;
  double trimStart = 0;
  double trimEnd = 0;
  std::string outputBaseName;
  std::string outputPath;
  std::string container;
  int32_t realMediaProfileCode = 0;
  int32_t category = 0;
  int32_t nameCounter = 1;
  int32_t conversionMode = 0;
  std::string videoCodec;
  int32_t outputWidth = 0;
  int32_t outputHeight = 0;
  std::string outputSizeText;
  int32_t videoBitRate = 0;
  double frameRate = 0;
  double duration = 0;
  uint8_t audioOnly = 0;
  std::string audioCodec;
  int32_t channels = 0;
  int32_t sampleRate = 0;
  double audioBitRate = 0;
  int32_t volume = 0;
  CopyableAtomic<int32_t> status = 0;
  CopyableAtomic<int32_t> outputKilobytes = 0;
  CopyableAtomic<double> position = 0;
  CopyableAtomic<double> remaining = 0;
  std::string summaryText;

  // Returns the output settings to their defaults; source, trim, output,
  // status, progress, RealMedia code and summary stay.
  void ResetCodecSettings();
  // Clears the fields that a run of the queue fills.
  void ResetRunStatus();
  // True when the range ends where the source does: the range holds the
  // source's length in whole seconds, so such a job is converted to the
  // source's real end rather than cut at the last whole second.
  bool RangeEndsAtSourceEnd() const;
};
