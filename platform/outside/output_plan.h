#pragma once

#include <string>

#include "platform/av/av_handles.h"
#include "platform/outside/encode_options.h"
#include "platform/outside/media_output.h"

namespace outside {

// What an output will be made of: the muxer and the two encoders, resolved
// from the options' names through the name table before any file is made.
struct OutputPlan {
  std::string container;                  // as the options or the file name give it
  std::string muxer;                      // libavformat's name
  const AVOutputFormat* format = nullptr;
  const AVCodec* videoCodec = nullptr;    // null: no video stream
  bool hasAudio = false;
  const AVCodec* audioCodec = nullptr;    // null with hasAudio: AMR-NB
};

// false with a message when the format or a codec is unknown, when the
// format cannot hold a codec, or when nothing would be encoded.
bool PlanOutput(const EncodeOptions& options, const SourceFormat& source, OutputPlan& plan, std::string& error);

}  // namespace outside
