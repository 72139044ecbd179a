#include "platform/outside/quendle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "platform/outside/encode_options.h"
#include "platform/outside/media_output.h"

namespace {

constexpr const char* kWho = "quendle: ";
// Keeps the size arithmetic of a picture far from overflow; no source the
// renderers deliver comes near it.
constexpr int kMaxPictureSide = 16384;
constexpr double kDefaultFrameRate = 23.976;
// WMA 2 refuses more than stereo and more than 48 kHz, and lists neither
// limit for the output to fit to; a job asking for more gets the most it takes.
constexpr int kWmaMaxChannels = 2;
constexpr int kWmaMaxSampleRate = 48000;

std::string Seconds(int64_t start100ns) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(start100ns) / 1e7);
  return text;
}

class QuendleWriter {
 public:
  int Run(int command, QUENDLE_CmdPara_t* params) {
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
  int Open(const QUENDLE_CmdPara_t* params) {
    // The previous job never sent its close: finish its file rather than
    // leave it without a trailer, and keep any failure of it visible.
    if (!output_ || Close() == 0) lastError_.clear();
    if (!params) return Fail("open came without a parameter record");
    if (!params->outputPath || params->outputPath[0] == '\0') return Fail("open came without an output path");
    const std::string path = params->outputPath;
    const QUENDLE_CmdPara_t& p = *params;
    if (p.sourceWidth <= 0 || p.sourceHeight <= 0 || p.sourceWidth > kMaxPictureSide ||
        p.sourceHeight > kMaxPictureSide)
      return FailOpen(path, "the source picture size " + std::to_string(p.sourceWidth) + "x" +
                                std::to_string(p.sourceHeight) + " is not usable");
    if (p.sourceChannels <= 0 || p.sourceSampleRate <= 0)
      return FailOpen(path, "the source sound format (" + std::to_string(p.sourceChannels) + " channels, " +
                                std::to_string(p.sourceSampleRate) + " Hz) is not usable");
    if (p.bitsPerSample != 16)
      return FailOpen(path, std::to_string(p.bitsPerSample) + "-bit sound is not taken; the blocks must be 16-bit");

    outside::EncodeOptions options;
    options.overwrite = true;
    options.container = "asf";
    options.videoCodec = "wmv2";
    // The output fits the size to what WMV 8 codes (even sides).
    options.width = p.outputWidth > 0 ? std::min(p.outputWidth, kMaxPictureSide) : p.sourceWidth;
    options.height = p.outputHeight > 0 ? std::min(p.outputHeight, kMaxPictureSide) : p.sourceHeight;
    options.frameRate = std::isfinite(p.outputFrameRate) && p.outputFrameRate > 0 ? p.outputFrameRate
                        : std::isfinite(p.sourceFrameRate) && p.sourceFrameRate > 0 ? p.sourceFrameRate
                                                                                     : kDefaultFrameRate;
    options.videoBitRate = std::max(p.videoBitRate, 0);
    options.audioCodec = "wmav2";
    options.channels = std::min(p.outputChannels > 0 ? p.outputChannels : p.sourceChannels, kWmaMaxChannels);
    options.sampleRate = std::min(p.outputSampleRate > 0 ? p.outputSampleRate : p.sourceSampleRate, kWmaMaxSampleRate);
    options.audioBitRate = std::max(p.audioBitRate, 0);
    options.outputPath = path;

    outside::SourceFormat source;
    source.width = p.sourceWidth;
    source.height = p.sourceHeight;
    source.frameRate = std::isfinite(p.sourceFrameRate) && p.sourceFrameRate > 0 ? p.sourceFrameRate : 0;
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

  int WriteVideo(const QUENDLE_CmdPara_t* params) {
    if (!params) return Fail("a picture came without a parameter record");
    if (!output_) return Fail("a picture came while no output is open");
    // The size check of the data is the output's: it names what was short.
    std::string error;
    if (!output_->WriteVideoYuv420(params->sampleData, params->sampleSize, pictureWidth_, pictureHeight_,
                                   params->sampleStart, error))
      return FailSample("picture", *params, error);
    return 0;
  }

  int WriteAudio(const QUENDLE_CmdPara_t* params) {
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

  int FailSample(const char* what, const QUENDLE_CmdPara_t& params, const std::string& cause) {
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

QuendleWriter& Writer() {
  static QuendleWriter writer;
  return writer;
}

}  // namespace

int QUENDLECMD(int command, QUENDLE_CmdPara_t* params) {
  try {
    return Writer().Run(command, params);
  } catch (...) {
    // Only the error text itself could not be built (out of memory).
    return -1;
  }
}

std::string QuendleLastError() {
  try {
    return Writer().LastError();
  } catch (...) {
    return {};
  }
}
