#include "engine/range_shortfall.h"

#include <algorithm>

extern "C" {
#include <libavformat/avformat.h>
}

#include "platform/av/av_handles.h"

bool FallsWellShort(double reachedSeconds, double lengthSeconds) {
  const double shortBy = lengthSeconds - reachedSeconds;
  return shortBy > kShortfallSeconds && shortBy > kShortfallShare * lengthSeconds;
}

std::string ShortfallText(double reachedSeconds, double lengthSeconds) {
  return "The source stopped at " + std::to_string(static_cast<long long>(reachedSeconds)) + " s of " +
         std::to_string(static_cast<long long>(lengthSeconds)) + " s.";
}

double ExpectedSeconds(double sourceSeconds, double rangeStart, double rangeLength) {
  double length = sourceSeconds > 0 ? std::max(sourceSeconds - std::max(rangeStart, 0.0), 0.0) : -1;
  if (rangeLength >= 0) length = length < 0 ? rangeLength : std::min(length, rangeLength);
  return length > 0 ? length : 0;
}

double AnnouncedSourceSeconds(const std::string& path) {
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  AVFormatContext* raw = nullptr;
  const std::string url = "file:" + path;
  const int opened = avformat_open_input(&raw, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return 0;
  av::InputFormatPtr format(raw);
  if (avformat_find_stream_info(format.get(), nullptr) < 0) return 0;
  if (format->duration <= 0 || format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) return 0;
  return static_cast<double>(format->duration) / AV_TIME_BASE;
}
