#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/media_file_info.h"

// Reads a source file's properties from the MediaInfo library's plain-text
// report. One object serves one probe; it keeps the probed path, why the file
// could not be opened if it could not, and the lines of the report's General,
// Video and Audio sections.
//
// The file is opened here first, so that a file that cannot be opened is
// told apart from one that is no media. A Linux file name is bytes: a name
// that is not UTF-8, which the library cannot be given as text, is probed
// through the opened file's descriptor.
class CMediaInfoProbe {
 public:
  // Fills record from the file at path (the record is reset first).
  // 1 when done, also for a file that cannot be opened or that the library
  // cannot read (the record then stays reset, duration 0); 0 when path is empty.
  int Read(const std::string& path, MEDIAFILEINFO& record);

  // The errno of opening the file for reading in the last Read; 0 when it
  // opened, or when there was no path to open.
  int OpenError() const { return openError_; }

  // Takes the properties out of a report text; the part of Read that needs no file.
  void ParseReport(const std::string& report, MEDIAFILEINFO& record);

  const std::string& Path() const { return path_; }
  const std::vector<std::string>& GeneralLines() const { return generalLines_; }
  const std::vector<std::string>& VideoLines() const { return videoLines_; }
  const std::vector<std::string>& AudioLines() const { return audioLines_; }

 private:
  std::string path_;
  int openError_ = 0;
  std::vector<std::string> generalLines_;
  std::vector<std::string> videoLines_;
  std::vector<std::string> audioLines_;
};

// Probes path into probeResult (the main dialog's ProbeResult); the answer of
// CMediaInfoProbe::Read.
int ProbeMediaFile(MEDIAFILEINFO& probeResult, const std::string& path);

// The value rules of the report. The library prints numbers with a blank
// between groups of thousands ("1 920 pixels"); each rule reads such a number whole.
namespace media_report {

// Leading whole number after any blanks ("1 920 pixels" -> 1920); 0 when none.
// Saturates at the int32 maximum.
int32_t LeadingInteger(std::string_view value);
// Leading decimal number ("29.970 (30000/1001) FPS" -> 29.97); 0 when none.
// rest, when given, receives the text after the number.
double LeadingDecimal(std::string_view value, std::string_view* rest = nullptr);
// Whole seconds of a duration in the old ("1h 23mn", "45s 120ms") and the
// current ("1 h 23 min", "45 s 120 ms") forms; milliseconds alone are 0.
int64_t DurationSeconds(std::string_view value);
// Sampling rate in Hz from "44.1 kHz", "48.0 KHz" or "8 000 Hz".
int32_t SamplingRateHz(std::string_view value);
// Bit rate in kbit/s from "1 205 kb/s", "64.0 kb/s" or "23.0 Mb/s".
int32_t BitRateKbps(std::string_view value);

}  // namespace media_report
