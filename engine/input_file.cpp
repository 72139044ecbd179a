/*
 * Opens a source through libavformat as a local file only, and reads the length its container
 * announces.
 */
#include "engine/input_file.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

int OpenInputFile(const std::string& path, av::InputFormatPtr& context) {
  AVDictionary* openOptions = nullptr;
  av_dict_set(&openOptions, "protocol_whitelist", "file", 0);
  AVFormatContext* raw = nullptr;
  const std::string url = "file:" + path;
  const int result = avformat_open_input(&raw, url.c_str(), nullptr, &openOptions);
  av_dict_free(&openOptions);
  // On failure the context keeps whatever it held before.
  if (result >= 0) context.reset(raw);
  return result;
}

int64_t AnnouncedDuration(const AVFormatContext& format) {
  if (format.duration <= 0 || format.duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) return 0;
  return format.duration;
}
