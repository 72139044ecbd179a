#include "engine/media_probe.h"

#include <fcntl.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstddef>  // the library's C header uses size_t without including it
#include <limits>

// Only with UNICODE does the library's C header declare the wide-text calls.
// The narrow ones convert through a switch that is shared by the whole
// process, so we convert to and from UTF-8 ourselves.
#ifndef UNICODE
#define UNICODE
#endif
#include <MediaInfoDLL/MediaInfoDLL_Static.h>

#include "platform/com/wide_text.h"
#include "platform/com/reference_time.h"

namespace {

// ---- text --------------------------------------------------------------

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ToLower(a[i]) != ToLower(b[i])) return false;
  }
  return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// Converts a non-negative measure to int32, cutting the fraction. The small
// lift keeps printed decimals whole that binary fractions put a hair below
// (11.025 kHz is 11024.999... Hz in a double).
int32_t TruncateToInt32(double value) {
  if (!(value > 0)) return 0;
  value += 1e-6;
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}


// ---- the library ---------------------------------------------------------

// The library turns the wide path into the thread's multibyte encoding to
// open the file; in the default "C" locale a name with accents cannot be
// opened. UTF-8 for this thread only, for the length of one probe.
class Utf8ThreadLocale {
 public:
  Utf8ThreadLocale() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {
    if (utf8_) previous_ = uselocale(utf8_);
  }
  ~Utf8ThreadLocale() {
    if (utf8_) {
      uselocale(previous_);
      freelocale(utf8_);
    }
  }
  Utf8ThreadLocale(const Utf8ThreadLocale&) = delete;
  Utf8ThreadLocale& operator=(const Utf8ThreadLocale&) = delete;

 private:
  locale_t utf8_;
  locale_t previous_ = static_cast<locale_t>(0);
};

class MediaInfoHandle {
 public:
  MediaInfoHandle() : handle_(MediaInfo_New()) {}
  ~MediaInfoHandle() {
    if (handle_) MediaInfo_Delete(handle_);
  }
  MediaInfoHandle(const MediaInfoHandle&) = delete;
  MediaInfoHandle& operator=(const MediaInfoHandle&) = delete;

  void* Get() const { return handle_; }

 private:
  void* handle_;
};

// The library's normal text report of the file; empty when it cannot read it.
std::string TakeReport(const std::string& path) {
  Utf8ThreadLocale locale;
  MediaInfoHandle info;
  if (!info.Get()) return {};
  // The answer is not examined: a file the library cannot read gives an empty report.
  MediaInfo_Open(info.Get(), Utf8ToWide(path).c_str());
  MediaInfo_Option(info.Get(), L"Complete", L"");
  const wchar_t* text = MediaInfo_Inform(info.Get(), 0);
  std::string report = text ? WideToUtf8(text) : std::string();
  MediaInfo_Close(info.Get());
  return report;
}

// The source opened for reading, for as long as the probe runs. Non-blocking,
// so that opening a FIFO does not wait for a writer.
class OpenedSource {
 public:
  explicit OpenedSource(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    error_ = fd_ < 0 ? errno : 0;
  }
  ~OpenedSource() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenedSource(const OpenedSource&) = delete;
  OpenedSource& operator=(const OpenedSource&) = delete;

  int Error() const { return error_; }
  // The name the library can open the file by: the path itself when it is
  // text, else the descriptor's entry in /proc (when there is one).
  std::string NameForLibrary(const std::string& path) const {
    if (IsWellFormedUtf8(path)) return path;
    const std::string byDescriptor = "/proc/self/fd/" + std::to_string(fd_);
    return ::access(byDescriptor.c_str(), R_OK) == 0 ? byDescriptor : path;
  }

 private:
  int fd_;
  int error_ = 0;
};

// ---- the report's layout -------------------------------------------------

enum class Section { kNone, kGeneral, kVideo, kAudio, kOther };

// Lines end at CR, at LF or at both; the empty pieces a CRLF leaves are
// skipped by the reader like any empty line.
std::vector<std::string_view> SplitLines(std::string_view report) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i <= report.size(); ++i) {
    if (i == report.size() || report[i] == '\r' || report[i] == '\n') {
      lines.push_back(report.substr(start, i - start));
      start = i + 1;
    }
  }
  return lines;
}

// A section head is a line without a colon: "General", "Video", "Audio", the
// numbered "Video #1" of files with several streams of a kind, or any other
// kind ("Text", "Menu", "Other", "Image").
Section SectionOfHead(std::string_view line) {
  std::string_view name = line.substr(0, line.find('#'));
  name = Trim(name);
  if (EqualsNoCase(name, "General")) return Section::kGeneral;
  if (EqualsNoCase(name, "Video")) return Section::kVideo;
  if (EqualsNoCase(name, "Audio")) return Section::kAudio;
  return Section::kOther;
}

void ReadGeneralKey(std::string_view key, std::string_view value, MEDIAFILEINFO& record) {
  if (EqualsNoCase(key, "Complete name")) {
    record.completeName = value;
  } else if (EqualsNoCase(key, "Format")) {
    record.format = value;
  } else if (EqualsNoCase(key, "File size")) {
    record.fileSize = value;
  } else if (EqualsNoCase(key, "Duration")) {
    record.durationSeconds = media_report::DurationSeconds(value);
    record.durationUnits = record.durationSeconds * kUnitsPerSecond;
  }
}

void ReadVideoKey(std::string_view key, std::string_view value, MEDIAFILEINFO& record, std::string& codecText) {
  if (EqualsNoCase(key, "Format")) {
    codecText = value;
    record.hasVideo = 1;
  } else if (EqualsNoCase(key, "Codec ID/Hint")) {
    codecText.append("(").append(value).append(")");
  } else if (EqualsNoCase(key, "Bit rate")) {
    record.videoBitRate = media_report::BitRateKbps(value);
  } else if (EqualsNoCase(key, "Frame rate")) {
    record.frameRate = static_cast<float>(media_report::LeadingDecimal(value));
  } else if (EqualsNoCase(key, "Width")) {
    record.width = media_report::LeadingInteger(value);
  } else if (EqualsNoCase(key, "Height")) {
    record.height = media_report::LeadingInteger(value);
  } else if (EqualsNoCase(key, "Display aspect ratio")) {
    record.displayAspect = value;
  }
}

void ReadAudioKey(std::string_view key, std::string_view value, MEDIAFILEINFO& record, std::string& codecText) {
  if (EqualsNoCase(key, "Format")) {
    codecText = value;
    record.hasAudio = 1;
  } else if (EqualsNoCase(key, "Format profile")) {
    codecText.append("-").append(value);
  } else if (EqualsNoCase(key, "Codec ID/Hint")) {
    codecText.append("(").append(value).append(")");
  } else if (EqualsNoCase(key, "Bit rate")) {
    record.audioBitRate = media_report::BitRateKbps(value);
  } else if (EqualsNoCase(key, "Sampling rate")) {
    record.sampleRate = media_report::SamplingRateHz(value);
  } else if (EqualsNoCase(key, "Channel(s)")) {
    record.channels = media_report::LeadingInteger(value);
  }
}

}  // namespace

// ---- value rules -----------------------------------------------------------

namespace media_report {
namespace {

// Copies the number at the front of text into digits, without the blanks of
// the library's groups of three ("1 920") and, when wanted, with its decimal
// part ("29.970"); returns the text after it.
std::string_view TakeNumber(std::string_view text, bool withDecimals, std::string& digits) {
  size_t i = 0;
  while (i < text.size() && IsDigit(text[i])) digits += text[i++];
  if (i == 0) return text;
  while (i + 3 < text.size() && text[i] == ' ' && IsDigit(text[i + 1]) && IsDigit(text[i + 2]) &&
         IsDigit(text[i + 3]) && (i + 4 == text.size() || !IsDigit(text[i + 4]))) {
    digits.append(text.substr(i + 1, 3));
    i += 4;
  }
  if (withDecimals && i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1])) {
    digits += text[i++];
    while (i < text.size() && IsDigit(text[i])) digits += text[i++];
  }
  return text.substr(i);
}

// The number's value; from_chars reads it the same whatever the program's locale.
double NumberValue(const std::string& digits) {
  double value = 0;
  if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec == std::errc::result_out_of_range) {
    value = std::numeric_limits<double>::max();
  }
  return value;
}

}  // namespace

int32_t LeadingInteger(std::string_view value) {
  std::string digits;
  TakeNumber(SkipBlanks(value), false, digits);
  double whole = NumberValue(digits);
  if (whole >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(whole);
}

double LeadingDecimal(std::string_view value, std::string_view* rest) {
  std::string digits;
  std::string_view after = TakeNumber(SkipBlanks(value), true, digits);
  if (rest) *rest = after;
  return NumberValue(digits);
}

int64_t DurationSeconds(std::string_view value) {
  // durationUnits holds the length in 100 ns units: keep within what fits.
  constexpr double kLongest = static_cast<double>(std::numeric_limits<int64_t>::max() / kUnitsPerSecond);
  double seconds = 0;
  std::string_view text = value;
  while (!text.empty()) {
    if (!IsDigit(text.front())) {
      text.remove_prefix(1);
      continue;
    }
    // A number and its unit: "1h", "23mn", "23 min", "45 s", "120 ms".
    double number = 0;
    while (!text.empty() && IsDigit(text.front())) {
      number = number * 10 + (text.front() - '0');
      text.remove_prefix(1);
    }
    if (text.size() >= 2 && text[0] == '.' && IsDigit(text[1])) {
      text.remove_prefix(1);
      for (double scale = 0.1; !text.empty() && IsDigit(text.front()); scale /= 10) {
        number += (text.front() - '0') * scale;
        text.remove_prefix(1);
      }
    }
    text = SkipBlanks(text);
    size_t unitLength = 0;
    while (unitLength < text.size() && ((text[unitLength] >= 'a' && text[unitLength] <= 'z') ||
                                        (text[unitLength] >= 'A' && text[unitLength] <= 'Z'))) {
      ++unitLength;
    }
    std::string_view unit = text.substr(0, unitLength);
    text.remove_prefix(unitLength);
    if (EqualsNoCase(unit, "h")) {
      seconds += number * 3600;
    } else if (EqualsNoCase(unit, "mn") || EqualsNoCase(unit, "min")) {
      seconds += number * 60;
    } else if (EqualsNoCase(unit, "s")) {
      seconds += number;
    } else if (EqualsNoCase(unit, "ms")) {
      seconds += number / 1000;
    }
    // Any other unit or none adds nothing.
  }
  if (seconds >= kLongest) return static_cast<int64_t>(kLongest);
  return static_cast<int64_t>(seconds);
}

int32_t SamplingRateHz(std::string_view value) {
  std::string_view unit;
  double number = LeadingDecimal(value, &unit);
  unit = SkipBlanks(unit);
  // Hertz only when the report says so; kHz, KHz (older versions) or no unit
  // at all are read as kilohertz.
  double factor = StartsWithNoCase(unit, "Hz") ? 1 : 1000;
  return TruncateToInt32(number * factor);
}

int32_t BitRateKbps(std::string_view value) {
  std::string_view unit;
  double number = LeadingDecimal(value, &unit);
  unit = SkipBlanks(unit);
  double factor = 1;  // kb/s, or no unit
  if (StartsWithNoCase(unit, "Mb")) {
    factor = 1000;
  } else if (StartsWithNoCase(unit, "Gb")) {
    factor = 1000 * 1000;
  } else if (StartsWithNoCase(unit, "b/s") || StartsWithNoCase(unit, "bps")) {
    factor = 0.001;
  }
  return TruncateToInt32(number * factor);
}

}  // namespace media_report

// ---- the probe -------------------------------------------------------------

int CMediaInfoProbe::Read(const std::string& path, MEDIAFILEINFO& record) {
  path_ = path;
  openError_ = 0;
  record.Reset();
  if (path.empty()) return 0;
  const OpenedSource source(path);
  openError_ = source.Error();
  if (openError_ != 0) {
    ParseReport({}, record);
    return 1;
  }
  const std::string name = source.NameForLibrary(path);
  ParseReport(TakeReport(name), record);
  // The report names what the library opened; the record keeps the file's own name.
  if (name != path && !record.completeName.empty()) record.completeName = path;
  return 1;
}

void CMediaInfoProbe::ParseReport(const std::string& report, MEDIAFILEINFO& record) {
  record.Reset();
  generalLines_.clear();
  videoLines_.clear();
  audioLines_.clear();

  std::string videoCodecText;
  std::string audioCodecText;
  bool generalSeen = false;
  bool videoSeen = false;
  bool audioSeen = false;
  Section section = Section::kNone;

  for (std::string_view rawLine : SplitLines(report)) {
    std::string_view line = Trim(rawLine);
    if (line.empty()) continue;
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      // Only the first section of each kind is read: "Audio #2" of a file
      // with two sound tracks must not overwrite the first track's values.
      Section head = SectionOfHead(line);
      bool* seen = head == Section::kGeneral ? &generalSeen
                   : head == Section::kVideo ? &videoSeen
                   : head == Section::kAudio ? &audioSeen
                                             : nullptr;
      if (seen && !*seen) {
        *seen = true;
        section = head;
      } else {
        section = Section::kOther;
      }
      continue;
    }
    // The key ends at the first colon; the value is all the rest, so that
    // colons inside it ("4:3", "C:\videos\clip.avi") stay.
    std::string_view key = Trim(line.substr(0, colon));
    std::string_view value = Trim(line.substr(colon + 1));
    switch (section) {
      case Section::kGeneral:
        generalLines_.emplace_back(line);
        ReadGeneralKey(key, value, record);
        break;
      case Section::kVideo:
        videoLines_.emplace_back(line);
        ReadVideoKey(key, value, record, videoCodecText);
        break;
      case Section::kAudio:
        audioLines_.emplace_back(line);
        ReadAudioKey(key, value, record, audioCodecText);
        break;
      case Section::kNone:
      case Section::kOther:
        break;
    }
  }

  // Taken once the whole report is read, so the order of the sections does not matter.
  double frames = static_cast<double>(record.frameRate) * static_cast<double>(record.durationSeconds);
  record.frameCount = frames >= static_cast<double>(std::numeric_limits<int32_t>::max())
                          ? std::numeric_limits<int32_t>::max()
                          : (frames > 0 ? static_cast<int32_t>(frames) : 0);
  SetCodecText(record.videoCodecText, videoCodecText);
  SetCodecText(record.audioCodecText, audioCodecText);
}

int ProbeMediaFile(MEDIAFILEINFO& probeResult, const std::string& path) {
  CMediaInfoProbe probe;
  return probe.Read(path, probeResult);
}
