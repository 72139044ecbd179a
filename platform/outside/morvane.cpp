#include "platform/outside/morvane.h"

#include <algorithm>
#include <string>

#include "platform/outside/real_media_profiles.h"
#include "platform/outside/record_writer.h"

namespace {

using outside::RecordWriter;

// Both programs ask for 25 frames a second, the rate the profiles are made for.
constexpr double kFrameRate = 25.0;

bool PlanOutput(const MORVANE_Cmd_t& p, outside::EncodeOptions& options, outside::SourceFormat& source,
                std::string& cause) {
  const outside::RealMediaProfile* profile = outside::FindRealMediaProfile(p.realMediaProfileCode);
  if (!profile) {
    cause = "the RealMedia profile number " + std::to_string(p.realMediaProfileCode) +
            " is unknown; the numbers are 0 to " + std::to_string(outside::kRealMediaProfileCodeCount - 1);
    return false;
  }
  source.width = p.sourceWidth;
  source.height = p.sourceHeight;
  source.channels = p.sourceChannels;
  source.sampleRate = p.sourceSampleRate;
  if (!RecordWriter::UsableSource(source, cause)) return false;

  options.container = "rm";
  options.videoCodec = "rv20";
  // The output fits the size to what RealVideo 2.0 codes (multiples of 4)
  // and the sound to the rates and channels AC-3 takes.
  options.width = p.outputWidth > 0 ? std::min(p.outputWidth, RecordWriter::kMaxPictureSide) : p.sourceWidth;
  options.height = p.outputHeight > 0 ? std::min(p.outputHeight, RecordWriter::kMaxPictureSide) : p.sourceHeight;
  options.frameRate = kFrameRate;
  options.videoBitRate = int64_t{profile->videoKbps} * 1000;
  options.audioCodec = profile->audioCodec;
  options.audioBitRate = int64_t{profile->audioKbps} * 1000;
  options.channels = profile->audioChannels > 0 ? profile->audioChannels
                     : p.outputChannels > 0     ? p.outputChannels
                                                : p.sourceChannels;
  options.sampleRate = profile->audioSampleRate > 0 ? profile->audioSampleRate
                       : p.outputSampleRate > 0     ? p.outputSampleRate
                                                    : p.sourceSampleRate;
  return true;
}

// Constant-initialized: ready even for a call from another file's static
// initializer, and no guard to pass on each command.
constinit RecordWriter writer("morvane: ");

}  // namespace

int morvane_cmd(int command, MORVANE_Cmd_t* params) {
  return writer.Run(command, params, PlanOutput);
}

std::string MorvaneLastError() {
  return writer.LastError();
}
