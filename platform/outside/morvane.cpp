#include "platform/outside/morvane.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "platform/outside/encode_options.h"
#include "platform/outside/media_output.h"
#include "platform/outside/real_media_profiles.h"

namespace {

constexpr const char* kWho = "morvane: ";
// Keeps the size arithmetic of a picture far from overflow; no source the
// renderers deliver comes near it.
constexpr int kMaxPictureSide = 16384;
// Both programs ask for 25 frames a second, the rate the profiles are made for.
constexpr double kFrameRate = 25.0;

std::string Seconds(int64_t start100ns) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(start100ns) / 1e7);
  return text;
}

class MorvaneWriter {
 public:
  int Run(int command, MORVANE_Cmd_t* params) {
    std::lock_guard lock(mutex_);
    try {
      switch (command) {
        case outside::kWriterOpen: return Open(params);
        case outside::kWriterVideo: return WriteVideo(params);
        case outside::kWriterAudio: return WriteAudio(params);
        case outside::kWriterClose: return Close();
        default: return Fail("unknown command " + std::to_string(command));
      }
    } catch (const std::exception& e) {
      return Fail(std::string("command ") + std::to_string(command) + " failed on '" + path_ + "': " + e.what());
    }
  }

  std::string LastError() {
    std::lock_guard lock(mutex_);
    return lastError_;
  }

 private:
  int Open(const MORVANE_Cmd_t* params) {
    // The previous job never sent its close: finish its file rather than
    // leave it without a trailer, and keep any failure of it visible.
    if (!output_ || Close() == 0) lastError_.clear();
    if (!params) return Fail("open came without a parameter record");
    if (!params->outputPath || params->outputPath[0] == '\0') return Fail("open came without an output path");
    const std::string path = params->outputPath;
    const MORVANE_Cmd_t& p = *params;
    const outside::RealMediaProfile* profile = outside::FindRealMediaProfile(p.realMediaProfileCode);
    if (!profile)
      return FailOpen(path, "the RealMedia profile number " + std::to_string(p.realMediaProfileCode) +
                                " is unknown; the numbers are 0 to " +
                                std::to_string(outside::kRealMediaProfileCodeCount - 1));
    if (p.sourceWidth <= 0 || p.sourceHeight <= 0 || p.sourceWidth > kMaxPictureSide ||
        p.sourceHeight > kMaxPictureSide)
      return FailOpen(path, "the source picture size " + std::to_string(p.sourceWidth) + "x" +
                                std::to_string(p.sourceHeight) + " is not usable");
    if (p.sourceChannels <= 0 || p.sourceSampleRate <= 0)
      return FailOpen(path, "the source sound format (" + std::to_string(p.sourceChannels) + " channels, " +
                                std::to_string(p.sourceSampleRate) + " Hz) is not usable");

    outside::EncodeOptions options;
    options.overwrite = true;
    options.container = "rm";
    options.videoCodec = "rv20";
    // The output fits the size to what RealVideo 2.0 codes (multiples of 4)
    // and the sound to the rates and channels AC-3 takes.
    options.width = p.outputWidth > 0 ? std::min(p.outputWidth, kMaxPictureSide) : p.sourceWidth;
    options.height = p.outputHeight > 0 ? std::min(p.outputHeight, kMaxPictureSide) : p.sourceHeight;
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
    options.outputPath = path;

    outside::SourceFormat source;
    source.width = p.sourceWidth;
    source.height = p.sourceHeight;
    source.channels = p.sourceChannels;
    source.sampleRate = p.sourceSampleRate;

    auto output = std::make_unique<outside::MediaOutput>();
    std::string error;
    if (!output->Open(options, source, error)) return Fail(error);
    output_ = std::move(output);
    path_ = path;
    pictureWidth_ = p.sourceWidth;
    pictureHeight_ = p.sourceHeight;
    channels_ = p.sourceChannels;
    sampleRate_ = p.sourceSampleRate;
    return 0;
  }

  int WriteVideo(const MORVANE_Cmd_t* params) {
    if (!params) return Fail("a picture came without a parameter record");
    if (!output_) return Fail("a picture came while no output is open");
    // The size check of the data is the output's: it names what was short.
    std::string error;
    if (!output_->WriteVideoYuv420(params->sampleData, params->sampleSize, pictureWidth_, pictureHeight_,
                                   params->sampleStart, error))
      return FailSample("picture", *params, error);
    return 0;
  }

  int WriteAudio(const MORVANE_Cmd_t* params) {
    if (!params) return Fail("a sound block came without a parameter record");
    if (!output_) return Fail("a sound block came while no output is open");
    if (params->sampleSize == 0) return 0;
    if (params->sampleSize < 0) return FailSample("sound block", *params, "its size is negative");
    // Only whole sample frames are written; a trailing part is dropped.
    std::string error;
    if (!output_->WriteAudioPcm16(params->sampleData, params->sampleSize, channels_, sampleRate_,
                                  params->sampleStart, error))
      return FailSample("sound block", *params, error);
    return 0;
  }

  int Close() {
    if (!output_) return 0;
    std::unique_ptr<outside::MediaOutput> output = std::move(output_);
    std::string error;
    const bool closed = output->Close(error);
    output.reset();
    if (!closed) return Fail(error);
    return 0;
  }

  int FailSample(const char* what, const MORVANE_Cmd_t& params, const std::string& cause) {
    return Fail(std::string("the ") + what + " at " + Seconds(params.sampleStart) + " for '" + path_ +
                "' was not written: " + cause);
  }

  int FailOpen(const std::string& path, const std::string& cause) {
    return Fail("cannot open '" + path + "': " + cause);
  }

  int Fail(const std::string& message) {
    lastError_ = kWho + message;
    return -1;
  }

  std::mutex mutex_;
  std::unique_ptr<outside::MediaOutput> output_;
  std::string path_;
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  int channels_ = 0;
  int sampleRate_ = 0;
  std::string lastError_;
};

MorvaneWriter& Writer() {
  static MorvaneWriter writer;
  return writer;
}

}  // namespace

int morvane_cmd(int command, MORVANE_Cmd_t* params) {
  try {
    return Writer().Run(command, params);
  } catch (...) {
    // Only the error text itself could not be built (out of memory).
    return -1;
  }
}

std::string MorvaneLastError() {
  try {
    return Writer().LastError();
  } catch (...) {
    return {};
  }
}
