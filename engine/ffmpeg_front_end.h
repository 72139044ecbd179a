#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/inprocess_encoder.h"
#include "platform/outside/encode_options.h"
#include "platform/outside/media_output.h"

struct AVFrame;
struct AVPacket;

// The FFmpeg command-line front end run as a function of this process, on
// the UI thread: it reads the source itself (demux, decode, trim to -ss/-t)
// and hands the decoded frames to the shared encoding core. Unlike the
// command-line program it can run many times per process, dispatches the
// thread's window messages between packets, stops on FfmpegStopSignal,
// reports progress through a callback and never ends the process.

// The progress record handed to the progress callback after each report.
struct TranscodeProgress {
  static constexpr size_t kStatusTextBytes = 2048;  // 2047 bytes and the terminating zero

  double timeSeconds = 0;     // encoded time
  int64_t sizeKilobytes = 0;  // bytes written to the output so far / 1024, truncated
  char statusText[kStatusTextBytes] = {};  // the last status line
};
static_assert(offsetof(TranscodeProgress, timeSeconds) == 0);
static_assert(offsetof(TranscodeProgress, sizeKilobytes) == 8);
static_assert(offsetof(TranscodeProgress, statusText) == 16);
static_assert(sizeof(TranscodeProgress) == 16 + 2048);

using TranscodeProgressFunction = void (*)(const TranscodeProgress* progress, void* userValue);

// Where the run reports its progress. The queue sets it before each run;
// it stays set afterwards. Only the UI thread touches it.
struct TranscodeProgressCallback {
  TranscodeProgressFunction function = nullptr;
  void* userValue = nullptr;
};
extern TranscodeProgressCallback FfmpegProgressCallback;

// The record of the current (or last) run; cleared when a run starts.
extern TranscodeProgress FfmpegProgressRecord;

// Why the last run failed, in the words it wrote to standard error first;
// "" after a run that did not fail. UI thread only.
extern std::string FfmpegFailureText;
// How far into its range the last run converted, in seconds: the end of
// the last frame of either kind handed to the output. UI thread only.
extern double FfmpegReachedSeconds;

// Runs one transcode from an argument vector (argv[0] is the program-name
// position). 0 after a completed run, 255 after a stopped one, 1 when the
// arguments name no output or no input file or the run failed. A failed run
// leaves no output file behind; a stopped one leaves a finished file that
// plays up to the stop. Never throws; the argument texts are read only while
// parsing.
int FfmpegMain(int argc, char** argv);

// One run of the front end, in the steps FfmpegMain takes. Each FfmpegMain
// call uses a fresh one, so no option outlives its run.
class FfmpegRun {
 public:
  // Result of a run whose input or output could not be used.
  static constexpr int kFailed = 1;
  static constexpr int kStopped = 255;

  FfmpegRun();
  ~FfmpegRun();
  FfmpegRun(const FfmpegRun&) = delete;
  FfmpegRun& operator=(const FfmpegRun&) = delete;

  // Every option back to its start-up value, no input or output, the stop
  // signal and the progress record cleared.
  void FfmpegResetOptions();
  // Parses the vector; false (with the result to return) when the run
  // cannot go on.
  bool ParseArguments(int argc, char** argv, int& result);
  // Opens the input and the output, then decodes, trims and encodes packet
  // by packet until the range ends, the input ends, an error or a stop.
  void FfmpegTranscode();
  // With -benchmark: the processor time the transcode took, on standard
  // output.
  void ReportBenchmark() const;
  // The status line, at most every half second and always for the last
  // report, into the progress record and the callback.
  void FfmpegPrintReport(bool isLastReport);
  // Closes whatever is open; 255 when stopped, 1 after a failure, else 0.
  int FfmpegCleanup();
  // The first failure of this run ("" when none).
  const std::string& FailureText() const { return failure_; }

 private:
  struct Input;
  class FrameWriter;
  bool OpenInput();
  bool OpenOutput();
  // Decodes one packet (null: drains the decoders) of stream index.
  bool DecodePacket(int streamIndex, const AVPacket* packet);
  bool HandleVideoFrame(AVFrame* frame);
  bool HandleAudioFrame(AVFrame* frame);
  // True when every decoded stream has passed the end of the range.
  bool RangeDone() const;
  // A finished run whose output lacks a kind of stream it should hold, or
  // ends well short of its range, has failed.
  void JudgeFinishedOutput();
  // The range's length in seconds as far as the source holds it; 0 when
  // neither the options nor the source say.
  double ExpectedSeconds() const;
  // Writes the encoding core's error; when it could not set up an encoder,
  // says so first in the front end's own words.
  void FailWithOutputError(const std::string& error, const char* fallback);
  void Fail(const std::string& message);
  void RemoveFailedOutput();
  void WriteClosingSummary();

  outside::EncodeOptions options_;
  std::string programName_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<outside::MediaOutput> output_;
  // Encodes into output_ beside the decoding while a transcode runs; goes
  // before output_ does.
  std::unique_ptr<FrameWriter> writer_;
  // Set once the output has been opened: from then on reports are made.
  bool outputOpened_ = false;
  // Whether the output had a picture stream when it was closed.
  bool outputHadVideo_ = false;
  bool failed_ = false;
  std::string failure_;
  std::string lastMessage_;
  bool codecErrorReported_ = false;
  int64_t videoFramesEncoded_ = 0;
  int64_t audioFramesEncoded_ = 0;
  // Pictures the source gave twice or out of order, which are not shown.
  int64_t picturesSkipped_ = 0;
  int64_t runStartMicros_ = 0;
  int64_t runStartCpuMicros_ = 0;
};

// The front end that CMP4Encoder::Encode runs in this program.
class InProcessFrontEnd : public FfmpegFrontEnd {
 public:
  int Run(int argc, char** argv) override;
  std::string LastFailure() const override { return FfmpegFailureText; }
  double LastReachedSeconds() const override { return FfmpegReachedSeconds; }
};
