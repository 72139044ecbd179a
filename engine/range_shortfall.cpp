/*
 * Measures conversions against the length their source and range should reach, and words a
 * shortfall.
 */
#include "engine/range_shortfall.h"

#include <algorithm>

extern "C" {
#include <libavformat/avformat.h>
}

#include "engine/input_file.h"
#include "platform/av/av_handles.h"

bool FallsWellShort(double reachedSeconds, double lengthSeconds) {
  const double shortBy = lengthSeconds - reachedSeconds;
  // Both limits must be passed: 600 s reaching 575 s is 25 s short, past 2 s but not past 30 s
  // (5%), so not well short.
  return shortBy > kShortfallSeconds && shortBy > kShortfallShare * lengthSeconds;
}

std::string ShortfallText(double reachedSeconds, double lengthSeconds) {
  return "The source stopped at " + std::to_string(static_cast<long long>(reachedSeconds)) + " s of " +
         std::to_string(static_cast<long long>(lengthSeconds)) + " s.";
}

double ExpectedSeconds(double sourceSeconds, double rangeStart, double rangeLength) {
  // Source 100 s from 30 s gives 70, and rangeLength 40 caps it to 40; an unknown source takes
  // rangeLength as is; with neither known it stays -1, then returns 0.
  double length = sourceSeconds > 0 ? std::max(sourceSeconds - std::max(rangeStart, 0.0), 0.0) : -1;
  if (rangeLength >= 0) length = length < 0 ? rangeLength : std::min(length, rangeLength);
  return length > 0 ? length : 0;
}

double AnnouncedSourceSeconds(const std::string& path) {
  av::InputFormatPtr format;
  // Failing to open or probe the file counts as announcing nothing.
  if (OpenInputFile(path, format) < 0 || avformat_find_stream_info(format.get(), nullptr) < 0) return 0;
  return static_cast<double>(AnnouncedDuration(*format)) / AV_TIME_BASE;
}
