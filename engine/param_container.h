#pragma once

#include <cstddef>
#include <string>
#include <vector>

// An FFmpeg-style argument vector in fixed slots, handed as (argc, argv) to
// the encoders, plus the command text shown to the user. Slot 0 is the
// program-name position; arguments start at slot 1.
//
// The slots live as long as the container and never move, so a consumer that
// still holds argv while the list is cleared reads empty texts, not freed
// memory.
class CParamContainer {
 public:
  static constexpr int kSlotCount = 100;
  // Longest argument text, in bytes, without its terminating zero.
  static constexpr size_t kMaxArgumentBytes = 255;
  static constexpr const char* kProgramName = "ffmpeg";
  static constexpr const char* kCommandTextStart = "ffmpeg ";

  CParamContainer();
  virtual ~CParamContainer();
  CParamContainer(const CParamContainer&) = delete;
  CParamContainer& operator=(const CParamContainer&) = delete;

  // Appends option (when not empty) and value (when not empty) as arguments
  // and " option value" to the command text. An option or value longer than
  // kMaxArgumentBytes, one holding a zero byte, or a pair that does not fit
  // in the free slots is refused whole: nothing is added, false is returned
  // and the refusal is kept as Error().
  bool AddOption(const std::string& option, const std::string& value);
  // Drops every argument and the error; the command text starts again.
  void Clear();

  // Count including slot 0, as a program's argc.
  int Argc() const { return count_; }
  // Slot texts; argv[0] is the program name, argv[Argc()] is null.
  char** Argv() { return argv_; }
  // The arguments after slot 0.
  std::vector<std::string> Arguments() const;
  const std::string& CommandText() const { return commandText_; }

  bool HasError() const { return !error_.empty(); }
  // The first refusal since the last Clear, naming what was refused.
  const std::string& Error() const { return error_; }

 private:
  bool Refuse(const std::string& option, const std::string& value, const std::string& reason);
  void Store(const std::string& text);

  char slots_[kSlotCount][kMaxArgumentBytes + 1] = {};
  char* argv_[kSlotCount + 1] = {};
  int count_ = 1;
  std::string commandText_;
  std::string error_;
};

// An argument value in a C format ("%d", "%f", "%dk", ...), whole however
// long it comes out: a value too long for a slot is refused by AddOption,
// never cut here.
std::string FormatArgument(const char* format, ...) __attribute__((format(printf, 1, 2)));
