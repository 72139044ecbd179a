/*
 * Carries out the writer commands for one output at a time. Run, in the header, takes the lock and
 * dispatches to Open, WriteVideo, WriteAudio or Close, which drive a MediaOutput. Open keeps the
 * source format and path only once the output has opened, so the sample commands use the picture
 * size and sound format fixed at open. Every failure passes through Fail, which puts who_ before
 * the text, replaces lastError_ and returns -1, so a command can return its Fail result directly.
 */
#include "platform/outside/record_writer.h"

#include <cstdio>

#include "platform/com/reference_time.h"

namespace outside {
namespace {

// Formats a 100 ns start as seconds with three decimals for the sample messages.
std::string Seconds(int64_t start100ns) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f s", ReferenceTimeToSeconds(start100ns));
  return text;
}

}  // namespace

// Either the lock or the copy of the text can throw; both give an empty string, so the noexcept
// holds.
std::string RecordWriter::LastError() noexcept {
  try {
    std::lock_guard lock(mutex_);
    return lastError_;
  } catch (...) {
    return {};
  }
}

bool RecordWriter::UsableSource(const SourceFormat& source, std::string& cause) {
  if (source.width <= 0 || source.height <= 0 || source.width > kMaxPictureSide || source.height > kMaxPictureSide) {
    cause = "the source picture size " + std::to_string(source.width) + "x" + std::to_string(source.height) +
            " is not usable";
    return false;
  }
  if (source.channels <= 0 || source.sampleRate <= 0) {
    cause = "the source sound format (" + std::to_string(source.channels) + " channels, " +
            std::to_string(source.sampleRate) + " Hz) is not usable";
    return false;
  }
  return true;
}

int RecordWriter::Open(EncodeOptions options, const SourceFormat& source, const std::string& path) {
  // Each job writes a new file; one left by an earlier run is replaced.
  options.overwrite = true;
  options.outputPath = path;
  auto output = std::make_unique<MediaOutput>();
  std::string error;
  // A failed open leaves output_ empty, because Run closed any earlier output first, so the next
  // picture is refused as having no open output.
  if (!output->Open(options, source, error)) return Fail(error);
  output_ = std::move(output);
  source_ = source;
  path_ = path;
  return 0;
}

int RecordWriter::WriteVideo(const uint8_t* data, int size, int64_t start) {
  if (!output_) return Fail("a picture came while no output is open");
  // The size check of the data is the output's: it names what was short.
  std::string error;
  if (!output_->WriteVideoYuv420(data, size, source_.width, source_.height, start, error))
    return FailSample("picture", start, error);
  return 0;
}

int RecordWriter::WriteAudio(const uint8_t* data, int size, int64_t start) {
  if (!output_) return Fail("a sound block came while no output is open");
  if (size == 0) return 0;
  if (size < 0) return FailSample("sound block", start, "its size is negative");
  // Only whole sample frames are written; a trailing part is dropped.
  std::string error;
  if (!output_->WriteAudioPcm16(data, size, source_.channels, source_.sampleRate, start, error))
    return FailSample("sound block", start, error);
  return 0;
}

int RecordWriter::Close() {
  if (!output_) return 0;
  // output_ is emptied before the close, so even a failed close leaves the writer closed and a
  // later sample reports that no output is open.
  std::unique_ptr<MediaOutput> output = std::move(output_);
  std::string error;
  const bool closed = output->Close(error);
  output.reset();
  if (!closed) return Fail(error);
  return 0;
}

int RecordWriter::FailSample(const char* what, int64_t start, const std::string& cause) {
  return Fail(std::string("the ") + what + " at " + Seconds(start) + " for '" + path_ + "' was not written: " + cause);
}

int RecordWriter::FailOpen(const std::string& path, const std::string& cause) {
  return Fail("cannot open '" + path + "': " + cause);
}

int RecordWriter::FailCommand(int command, const char* cause) {
  return Fail(std::string("command ") + std::to_string(command) + " failed on '" + path_ + "': " + cause);
}

int RecordWriter::Fail(const std::string& message) {
  lastError_ = who_ + message;
  return -1;
}

}  // namespace outside
