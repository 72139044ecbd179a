#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/param_container.h"

// 0 while an in-process run may go on; any other value ends the transcode
// loop after the current packet. Set by Stop and by the queue's job ending,
// cleared by the next run's reset.
extern std::atomic<int> FfmpegStopSignal;

// The FFmpeg command-line front end as a function of this process: runs one
// transcode from an argument vector and returns its result (0 done, 255
// stopped, other values failed).
class FfmpegFrontEnd {
 public:
  virtual ~FfmpegFrontEnd() = default;
  virtual int Run(int argc, char** argv) = 0;
  // Why the last run failed, "" when it did not or the front end cannot say.
  virtual std::string LastFailure() const { return {}; }
  // How far into its range the last run converted, in seconds; -1 when the
  // front end cannot say.
  virtual double LastReachedSeconds() const { return -1; }
};

// The in-process encoder: the job's values as option fields (-1 or an empty
// text means not given) and the argument list built from them.
class CMP4Encoder {
 public:
  CMP4Encoder() = default;
  virtual ~CMP4Encoder();
  CMP4Encoder(const CMP4Encoder&) = delete;
  CMP4Encoder& operator=(const CMP4Encoder&) = delete;

  // The front end that Encode runs; not owned, null for none.
  void SetFrontEnd(FfmpegFrontEnd* frontEnd) { frontEnd_ = frontEnd; }

  // Runs the front end with the argument list. Without a front end, or when
  // the run throws, the run is stopped and -1 returned.
  int Encode();
  // Asks a running transcode to end and empties the argument list.
  void Stop();
  // Why the last run failed, as its front end tells it ("" when unknown).
  std::string LastFailure() const { return frontEnd_ ? frontEnd_->LastFailure() : std::string(); }
  // How far into its range the last run converted (-1 when unknown).
  double LastReachedSeconds() const { return frontEnd_ ? frontEnd_->LastReachedSeconds() : -1; }

  CParamContainer& Arguments() { return arguments_; }
  const CParamContainer& Arguments() const { return arguments_; }

  std::string outputPath;
  std::string inputPath;
  double startTime = -1.0;
  double endTime = -1.0;
  std::string title;
  int32_t outputWidth = -1;
  int32_t outputHeight = -1;
  int32_t padTop = -1;
  int32_t padBottom = -1;
  int32_t padLeft = -1;
  int32_t padRight = -1;
  int32_t cropTop = -1;
  int32_t cropBottom = -1;
  int32_t cropLeft = -1;
  int32_t cropRight = -1;
  double frameRate = -1.0;
  int32_t videoBitRate = -1;  // kbit/s
  std::string videoCodec;
  std::string container;
  double audioBitRate = -1.0;  // kbit/s
  int32_t channels = 2;
  int32_t volume = 256;
  int32_t sampleRate = -1;
  std::string audioCodec;

 private:
  CParamContainer arguments_;
  FfmpegFrontEnd* frontEnd_ = nullptr;
};

class CIpodEncoder : public CMP4Encoder {
 public:
  // Rebuilds the argument list from the option fields. False when the list
  // refused a text (an over-long path or codec name); Arguments().Error()
  // says which.
  bool BuildArguments();
};
