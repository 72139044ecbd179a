#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/outside/encode_options.h"
#include "platform/outside/media_output.h"
#include "platform/outside/outside_encoders.h"

namespace outside {

// What quendle and morvane share: one output file driven by WriterCommands
// and a parameter record. The writer keeps the open output, the source format
// the samples come in, the path for the messages and the last error, each
// message led by the library's name. What is a writer's own is how its record
// becomes an output (a Plan); the commands, the samples and the failures are
// the same for both records, whose sample fields and outputPath share names.
class RecordWriter {
 public:
  // Keeps the size arithmetic of a picture far from overflow; no source the
  // renderers deliver comes near it.
  static constexpr int kMaxPictureSide = 16384;

  // Checks a record's own open fields and turns them into the output's
  // options and the source format; false with the cause, which is reported
  // as the output path not opening. The writer fills in the path itself.
  template <typename Record>
  using Plan = bool (*)(const Record& record, EncodeOptions& options, SourceFormat& source, std::string& cause);

  // who leads every message ("quendle: "). constexpr so that a writer can
  // be constinit and never depend on the order static objects are made in.
  explicit constexpr RecordWriter(const char* who) noexcept : who_(who) {}
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // One command with the library's contract: 0, or -1 with LastError set.
  // Never throws, as the callers do not expect it from a library.
  template <typename Record>
  int Run(int command, const Record* params, Plan<Record> plan) noexcept;

  // "" when the text cannot be copied (out of memory).
  std::string LastError() noexcept;

  // The picture size and sound format checks both writers make of their
  // source; false with the cause.
  static bool UsableSource(const SourceFormat& source, std::string& cause);

 private:
  // The methods below expect the lock held by Run.
  int Open(EncodeOptions options, const SourceFormat& source, const std::string& path);
  int WriteVideo(const uint8_t* data, int size, int64_t start);
  int WriteAudio(const uint8_t* data, int size, int64_t start);
  int Close();

  int FailSample(const char* what, int64_t start, const std::string& cause);
  int FailOpen(const std::string& path, const std::string& cause);
  int FailCommand(int command, const char* cause);
  int Fail(const std::string& message);

  const char* who_;
  std::mutex mutex_;
  std::unique_ptr<MediaOutput> output_;
  SourceFormat source_;
  std::string path_;
  std::string lastError_;
};

template <typename Record>
int RecordWriter::Run(int command, const Record* params, Plan<Record> plan) noexcept {
  try {
    std::lock_guard lock(mutex_);
    try {
      switch (command) {
        case kWriterOpen: {
          // The previous job never sent its close: finish its file rather than
          // leave it without a trailer, and keep any failure of it visible.
          if (!output_ || Close() == 0) lastError_.clear();
          if (!params) return Fail("open came without a parameter record");
          if (!params->outputPath || params->outputPath[0] == '\0') return Fail("open came without an output path");
          const std::string path = params->outputPath;
          EncodeOptions options;
          SourceFormat source;
          std::string cause;
          if (!plan(*params, options, source, cause)) return FailOpen(path, cause);
          return Open(std::move(options), source, path);
        }
        case kWriterVideo:
          if (!params) return Fail("a picture came without a parameter record");
          return WriteVideo(params->sampleData, params->sampleSize, params->sampleStart);
        case kWriterAudio:
          if (!params) return Fail("a sound block came without a parameter record");
          return WriteAudio(params->sampleData, params->sampleSize, params->sampleStart);
        case kWriterClose:
          return Close();
        default:
          return Fail("unknown command " + std::to_string(command));
      }
    } catch (const std::exception& e) {
      return FailCommand(command, e.what());
    }
  } catch (...) {
    // Only the error text itself could not be built (out of memory).
    return -1;
  }
}

}  // namespace outside
