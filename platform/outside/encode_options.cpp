/*
 * Parses an ffmpeg-style argument vector into EncodeOptions. A table maps each option name to a
 * value kind; FindOption looks an argument up, and Apply sends its value to the parser for that
 * kind and into the matching field, with CountField choosing the int field for whole-number
 * options. ParseEncodeOptions starts from default options, walks the arguments left to right,
 * takes flags alone and the next argument as the value of other options, treats anything else as
 * the single output path, and stops at the first error with a message naming the program and the
 * argument.
 */
#include "platform/outside/encode_options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

extern "C" {
#include <libavutil/parseutils.h>
#include <libavutil/rational.h>
}

namespace outside {
namespace {

// How an option's value is parsed; kFlag options take no value.
enum class Kind {
  kFlag,
  kText,
  kSeconds,
  kBitRate,
  kSize,
  kRate,
  kCount,  // a whole number >= 0
  kColor,
};

struct OptionRule {
  std::string_view name;  // without the leading '-'
  Kind kind;
};

// Names match exactly and case-sensitively; an option given twice keeps the later value.
constexpr OptionRule kOptions[] = {
    {"y", Kind::kFlag},          {"vn", Kind::kFlag},          {"i", Kind::kText},
    {"ss", Kind::kSeconds},      {"t", Kind::kSeconds},        {"title", Kind::kText},
    {"f", Kind::kText},          {"vcodec", Kind::kText},      {"s", Kind::kSize},
    {"r", Kind::kRate},          {"b", Kind::kBitRate},        {"acodec", Kind::kText},
    {"ab", Kind::kBitRate},      {"ar", Kind::kCount},         {"ac", Kind::kCount},
    {"vol", Kind::kCount},       {"padtop", Kind::kCount},     {"padbottom", Kind::kCount},
    {"padleft", Kind::kCount},   {"padright", Kind::kCount},   {"croptop", Kind::kCount},
    {"cropbottom", Kind::kCount}, {"cropleft", Kind::kCount},  {"cropright", Kind::kCount},
    {"padcolor", Kind::kColor},  {"benchmark", Kind::kFlag},   {"v", Kind::kCount},
};

const OptionRule* FindOption(std::string_view argument) {
  // An argument needs a '-' and at least one more character, so "-" alone is never an option.
  if (argument.size() < 2 || argument[0] != '-') return nullptr;
  for (const OptionRule& rule : kOptions) {
    if (argument.substr(1) == rule.name) return &rule;
  }
  return nullptr;
}

std::string Message(const char* format, const char* program, const char* first, const char* second = nullptr) {
  // Every format here has at most three %s.
  const int length = std::snprintf(nullptr, 0, format, program, first, second);
  std::string text(size_t(length > 0 ? length : 0), '\0');
  std::snprintf(text.data(), text.size() + 1, format, program, first, second);
  return text;
}

// A whole decimal number without sign or suffix.
bool ParseCount(const char* text, int& value) {
  // Requiring a leading digit rejects the signs and spaces strtol would accept; trailing
  // characters and values above INT_MAX are refused, so "44100" passes and "44.1k" fails.
  if (!std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (*end != '\0' || errno == ERANGE || parsed > std::numeric_limits<int>::max()) return false;
  value = int(parsed);
  return true;
}

// A rate in bits per second: a number, optionally real ("128.000000k" as the
// argument builders write it), with an optional k, M or G multiplier.
bool ParseBitRate(const char* text, int64_t& value) {
  // A leading digit or '.' is required and one multiplier letter may follow, so "128.000000k"
  // gives 128000 and "1.5M" gives 1500000; non-finite values and values above 10^12 are refused,
  // and the result is rounded to the nearest bit.
  if (!std::isdigit(static_cast<unsigned char>(text[0])) && text[0] != '.') return false;
  char* end = nullptr;
  double number = std::strtod(text, &end);
  if (end == text) return false;
  switch (*end) {
    case 'k': case 'K': number *= 1e3; ++end; break;
    case 'm': case 'M': number *= 1e6; ++end; break;
    case 'g': case 'G': number *= 1e9; ++end; break;
    default: break;
  }
  if (*end != '\0' || !std::isfinite(number) || number < 0 || number > 1e12) return false;
  value = std::llround(number);
  return true;
}

// "WxH" with either letter case of the separator, or a size name such as "cif".
bool ParseSize(const char* text, int& width, int& height) {
  // With a separator, W and H are first tried as positive whole numbers; if that fails, or there
  // is no separator, FFmpeg's size parser gets the whole text, so a name containing an x such as
  // "xga" still falls through to it.
  const char* separator = std::strpbrk(text, "xX");
  if (separator) {
    const std::string w(text, separator);
    int parsedWidth = 0, parsedHeight = 0;
    if (ParseCount(w.c_str(), parsedWidth) && ParseCount(separator + 1, parsedHeight) && parsedWidth > 0 &&
        parsedHeight > 0) {
      width = parsedWidth;
      height = parsedHeight;
      return true;
    }
  }
  int namedWidth = 0, namedHeight = 0;
  if (av_parse_video_size(&namedWidth, &namedHeight, text) < 0 || namedWidth <= 0 || namedHeight <= 0) return false;
  width = namedWidth;
  height = namedHeight;
  return true;
}

// "25", "29.970000", "30000/1001" or a rate name such as "ntsc".
bool ParseRate(const char* text, double& rate) {
  AVRational parsed{0, 1};
  // Only a positive rational is kept, e.g. "30000/1001" becomes about 29.97.
  if (av_parse_video_rate(&parsed, text) < 0 || parsed.num <= 0 || parsed.den <= 0) return false;
  rate = av_q2d(parsed);
  return true;
}

// Seconds as a number or as [hh:]mm:ss[.frac].
bool ParseSeconds(const char* text, double& seconds) {
  int64_t microseconds = 0;
  // Parsed in duration mode, so "90" and "01:30" both give 90 seconds; negative durations are
  // refused.
  if (av_parse_time(&microseconds, text, 1) < 0 || microseconds < 0) return false;
  seconds = double(microseconds) / 1e6;
  return true;
}

bool ParseColor(const char* text, std::string& color) {
  // Exactly six hex digits, stored as given.
  if (std::strlen(text) != 6) return false;
  for (const char* c = text; *c; ++c) {
    if (!std::isxdigit(static_cast<unsigned char>(*c))) return false;
  }
  color = text;
  return true;
}

// Every kCount name in kOptions has an entry here.
int* CountField(EncodeOptions& options, std::string_view name) {
  if (name == "ar") return &options.sampleRate;
  if (name == "ac") return &options.channels;
  if (name == "vol") return &options.volume;
  if (name == "padtop") return &options.padTop;
  if (name == "padbottom") return &options.padBottom;
  if (name == "padleft") return &options.padLeft;
  if (name == "padright") return &options.padRight;
  if (name == "croptop") return &options.cropTop;
  if (name == "cropbottom") return &options.cropBottom;
  if (name == "cropleft") return &options.cropLeft;
  if (name == "cropright") return &options.cropRight;
  if (name == "v") return &options.verbosity;
  return nullptr;
}

// Stores value into the field the option names; false when it is not a
// valid value of that option.
bool Apply(const OptionRule& rule, const char* value, EncodeOptions& options) {
  const std::string_view name = rule.name;
  switch (rule.kind) {
    case Kind::kFlag:
      if (name == "y") options.overwrite = true;
      if (name == "vn") options.noVideo = true;
      if (name == "benchmark") options.benchmark = true;
      return true;
    case Kind::kText:
      if (name == "i") options.inputPath = value;
      if (name == "title") options.title = value;
      if (name == "f") options.container = value;
      if (name == "vcodec") options.videoCodec = value;
      if (name == "acodec") options.audioCodec = value;
      return true;
    case Kind::kSeconds:
      // -ss and -t share the seconds parser and -b and -ab the bit-rate parser; the target field
      // is chosen by the option name.
      return ParseSeconds(value, name == "ss" ? options.startSeconds : options.durationSeconds);
    case Kind::kBitRate:
      return ParseBitRate(value, name == "b" ? options.videoBitRate : options.audioBitRate);
    case Kind::kSize:
      return ParseSize(value, options.width, options.height);
    case Kind::kRate:
      return ParseRate(value, options.frameRate);
    case Kind::kCount:
      return ParseCount(value, *CountField(options, name));
    case Kind::kColor:
      return ParseColor(value, options.padColor);
  }
  return false;
}

}  // namespace

ParseResult ParseEncodeOptions(int argc, char** argv, EncodeOptions& options, std::string& message) {
  // Options are reset first, so fields not named keep their "not given" values from the defaults.
  options = EncodeOptions{};
  message.clear();
  const char* program = argc > 0 && argv && argv[0] ? argv[0] : "";
  bool haveOutput = false;
  // A null entry ends the vector early, just as argc does.
  for (int index = 1; index < argc && argv && argv[index]; ++index) {
    const char* argument = argv[index];
    // last decides both the output-path rule and the missing-value error.
    const bool last = index + 1 >= argc || !argv[index + 1];
    const OptionRule* rule = FindOption(argument);
    // The output path ends the vector; there, an argument that names no
    // option is the path even when it begins with '-'.
    const bool isPath = !rule && (argument[0] != '-' || argument[1] == '\0' || last);
    // Example: in "-y -i in.avi -weird" the final "-weird" is taken as the output path, while
    // "-weird out.mp4" is an unrecognized option.
    if (isPath) {
      // A second path is refused rather than replacing the first.
      if (haveOutput) {
        message = Message("%s: only one output file is supported, '%s' is a second one\n", program, argument);
        return ParseResult::kBadValue;
      }
      options.outputPath = argument;
      haveOutput = true;
      continue;
    }
    if (!rule) {
      message = Message("%s: unrecognized option '%s'\n", program, argument);
      return ParseResult::kUnrecognizedOption;
    }
    if (rule->kind == Kind::kFlag) {
      Apply(*rule, nullptr, options);
      continue;
    }
    if (last) {
      message = Message("%s: missing argument for option '%s'\n", program, argument);
      return ParseResult::kMissingArgument;
    }
    // The value is consumed even when it begins with '-', so "-ss -5" hands "-5" to the seconds
    // parser, which refuses it.
    const char* value = argv[++index];
    if (!Apply(*rule, value, options)) {
      message = Message("%s: invalid value '%s' for option '%s'\n", program, value, argument);
      return ParseResult::kBadValue;
    }
  }
  return ParseResult::kOk;
}

}  // namespace outside
