#include "platform/outside/quendle.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/outside/record_writer.h"

namespace {

using outside::RecordWriter;

constexpr double kDefaultFrameRate = 23.976;
// WMA 2 refuses more than stereo and more than 48 kHz, and lists neither
// limit for the output to fit to; a job asking for more gets the most it takes.
constexpr int kWmaMaxChannels = 2;
constexpr int kWmaMaxSampleRate = 48000;

bool PlanOutput(const QUENDLE_CmdPara_t& p, outside::EncodeOptions& options, outside::SourceFormat& source,
                std::string& cause) {
  source.width = p.sourceWidth;
  source.height = p.sourceHeight;
  source.frameRate = std::isfinite(p.sourceFrameRate) && p.sourceFrameRate > 0 ? p.sourceFrameRate : 0;
  source.channels = p.sourceChannels;
  source.sampleRate = p.sourceSampleRate;
  if (!RecordWriter::UsableSource(source, cause)) return false;
  if (p.bitsPerSample != 16) {
    cause = std::to_string(p.bitsPerSample) + "-bit sound is not taken; the blocks must be 16-bit";
    return false;
  }

  options.container = "asf";
  options.videoCodec = "wmv2";
  // The output fits the size to what WMV 8 codes (even sides).
  options.width = p.outputWidth > 0 ? std::min(p.outputWidth, RecordWriter::kMaxPictureSide) : p.sourceWidth;
  options.height = p.outputHeight > 0 ? std::min(p.outputHeight, RecordWriter::kMaxPictureSide) : p.sourceHeight;
  options.frameRate = std::isfinite(p.outputFrameRate) && p.outputFrameRate > 0 ? p.outputFrameRate
                      : std::isfinite(p.sourceFrameRate) && p.sourceFrameRate > 0 ? p.sourceFrameRate
                                                                                   : kDefaultFrameRate;
  options.videoBitRate = std::max(p.videoBitRate, 0);
  options.audioCodec = "wmav2";
  options.channels = std::min(p.outputChannels > 0 ? p.outputChannels : p.sourceChannels, kWmaMaxChannels);
  options.sampleRate = std::min(p.outputSampleRate > 0 ? p.outputSampleRate : p.sourceSampleRate, kWmaMaxSampleRate);
  options.audioBitRate = std::max(p.audioBitRate, 0);
  return true;
}

// Constant-initialized: ready even for a call from another file's static
// initializer, and no guard to pass on each command.
constinit RecordWriter writer("quendle: ");

}  // namespace

int QUENDLECMD(int command, QUENDLE_CmdPara_t* params) {
  return writer.Run(command, params, PlanOutput);
}

std::string QuendleLastError() {
  return writer.LastError();
}
