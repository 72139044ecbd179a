/*
 * Implements the C entry points of the general encoder library over one Sarvex object made on
 * first use. Start parses the argument vector into encode options, opens the output and fixes the
 * time range. Video and Audio drop samples outside that range, shift the rest so the range begins
 * at zero and hand them to the MediaOutput, and Stop finishes the file. Each method holds the one
 * mutex, and each entry point turns an exception into -1, recording a message through
 * FailUnlocked.
 */
#include "platform/outside/sarvex.h"

#include <cmath>
#include <limits>
#include <mutex>

#include "platform/outside/encode_options.h"
#include "platform/com/reference_time.h"
#include "platform/outside/media_output.h"

namespace {


class Sarvex {
 public:
  int Start(int argc, char** argv) {
    std::lock_guard lock(mutex_);
    lastError_.clear();
    std::string error;
    // A job that was never stopped is finished before the next one begins;
    // its outcome belonged to the stop that did not come.
    output_.Close(error);
    // error is reused by the open below, so the unreported close text is cleared first.
    error.clear();
    outside::EncodeOptions options;
    std::string message;
    if (outside::ParseEncodeOptions(argc, argv, options, message) != outside::ParseResult::kOk) {
      while (!message.empty() && message.back() == '\n') message.pop_back();
      return Fail(message);
    }
    if (options.outputPath.empty()) return Fail("sarvex: no output file was given");
    outside::SourceFormat source;
    source.hasVideo = !options.noVideo;
    if (!output_.Open(options, source, error)) return Fail("sarvex: " + error);
    noVideo_ = options.noVideo;
    // For startSeconds 1.5 and durationSeconds 2, at 10000000 units a second, the range runs from
    // 15000000 up to 35000000. A negative duration leaves the end open.
    rangeStart_ = options.startSeconds > 0 ? std::llround(options.startSeconds * kUnitsPerSecond) : 0;
    rangeEnd_ = options.durationSeconds >= 0 ? rangeStart_ + std::llround(options.durationSeconds * kUnitsPerSecond)
                                             : std::numeric_limits<int64_t>::max();
    return 0;
  }

  int Video(int width, int height, int64_t start, const uint8_t* data, int size) {
    std::lock_guard lock(mutex_);
    if (!output_.IsOpen()) return Fail("sarvex: a picture came while no output is open");
    // Pictures still count as accepted while video is off. Those in range are shifted so the
    // output's time starts at zero.
    if (noVideo_ || !InRange(start)) return 0;
    std::string error;
    if (!output_.WriteVideoYuv420(data, size, width, height, start - rangeStart_, error)) {
      return Fail("sarvex: " + error);
    }
    return 0;
  }

  int Audio(int channels, int sampleRate, int64_t start, const uint8_t* data, int size) {
    std::lock_guard lock(mutex_);
    if (!output_.IsOpen()) return Fail("sarvex: a sound block came while no output is open");
    // A sound block is kept or dropped whole by its start alone; it is not split at the range's
    // edges.
    if (!InRange(start)) return 0;
    std::string error;
    if (!output_.WriteAudioPcm16(data, size, channels, sampleRate, start - rangeStart_, error)) {
      return Fail("sarvex: " + error);
    }
    return 0;
  }

  int Stop() {
    std::lock_guard lock(mutex_);
    std::string error;
    if (!output_.Close(error)) return Fail("sarvex: " + error);
    return 0;
  }

  std::string LastError() {
    std::lock_guard lock(mutex_);
    return lastError_;
  }

  // Used when an allocation failed inside a call.
  int FailUnlocked(const char* what) noexcept {
    // Called from the entry points' catch blocks, after the throwing method's lock_guard has
    // released the mutex, so taking it again here cannot deadlock.
    try {
      std::lock_guard lock(mutex_);
      Fail(std::string("sarvex: ") + what);
    } catch (...) {
      // Only the text is lost; the result still tells.
    }
    return -1;
  }

 private:
  int Fail(std::string message) {
    lastError_ = std::move(message);
    return -1;
  }

  // "-ss" and "-t" cut the converted range further.
  bool InRange(int64_t start) const { return start >= rangeStart_ && start < rangeEnd_; }

  std::mutex mutex_;
  outside::MediaOutput output_;
  bool noVideo_ = false;
  int64_t rangeStart_ = 0;
  int64_t rangeEnd_ = std::numeric_limits<int64_t>::max();
  std::string lastError_;
};

// A function-local static: the language builds it once, on the first call from any entry point,
// even if first calls come at the same time.
Sarvex& Library() {
  static Sarvex library;
  return library;
}

}  // namespace

extern "C" {

int fnStartSarvex(int argc, char** argv, int aspectX, int aspectY, int64_t duration) {
  try {
    return Library().Start(argc, argv);
  } catch (...) {
    return Library().FailUnlocked("out of memory while starting");
  }
}

int fnEncodeVideoData(int width, int height, int64_t start, uint8_t* data, int size) {
  try {
    return Library().Video(width, height, start, data, size);
  } catch (...) {
    return Library().FailUnlocked("out of memory while encoding a picture");
  }
}

int fnEncodeAudioData(int channels, int sampleRate, int64_t start, uint8_t* data, int size) {
  try {
    return Library().Audio(channels, sampleRate, start, data, size);
  } catch (...) {
    return Library().FailUnlocked("out of memory while encoding sound");
  }
}

int fnStopSarvex() {
  try {
    return Library().Stop();
  } catch (...) {
    return Library().FailUnlocked("out of memory while finishing");
  }
}

}  // extern "C"

std::string SarvexLastError() {
  try {
    return Library().LastError();
  } catch (...) {
    return "sarvex: out of memory";
  }
}
