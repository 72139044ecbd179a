#pragma once

#include <cstdint>
#include <string>

namespace outside {

// One encode as an ffmpeg-style argument vector describes it. Numbers left
// at their "not given" value (-1, 0 or empty as noted) keep the source's.
struct EncodeOptions {
  bool overwrite = false;        // -y
  std::string inputPath;         // -i
  double startSeconds = -1;      // -ss, -1 not given
  double durationSeconds = -1;   // -t, -1 not given
  std::string title;             // -title
  std::string container;         // -f, as the profiles name it (mapped later)
  std::string videoCodec;        // -vcodec, as the profiles name it
  int width = 0;                 // -s WxH (either 'x' or 'X'), 0 not given
  int height = 0;
  double frameRate = 0;          // -r, 0 not given
  int64_t videoBitRate = 0;      // -b, bits per second ("768k" = 768000), 0 not given
  bool noVideo = false;          // -vn
  std::string audioCodec;        // -acodec
  int64_t audioBitRate = 0;      // -ab, bits per second, 0 not given
  int sampleRate = 0;            // -ar, 0 not given
  int channels = 0;              // -ac, 0 not given
  int volume = 256;              // -vol, 256 = unchanged
  int padTop = 0, padBottom = 0, padLeft = 0, padRight = 0;      // -padtop ...
  int cropTop = 0, cropBottom = 0, cropLeft = 0, cropRight = 0;  // -croptop ...
  std::string padColor = "000000";                               // -padcolor, RRGGBB
  bool benchmark = false;        // -benchmark: the front end reports its processor time
  int verbosity = 1;             // -v: how much the front end reports (0 only its last report)
  std::string outputPath;        // the argument that is not an option
};

enum class ParseResult {
  kOk,
  kUnrecognizedOption,  // message: "%s: unrecognized option '%s'\n"
  kMissingArgument,     // message: "%s: missing argument for option '%s'\n"
  kBadValue,            // a value that is not a number where one is required
};

// Parses argv[1..argc-1] (argv[0] is the program-name position). On an
// unknown option or a missing value, parsing stops there (the remaining
// arguments are ignored) and message holds the text to report, with argv[0]
// in place of the first %s.
ParseResult ParseEncodeOptions(int argc, char** argv, EncodeOptions& options, std::string& message);

}  // namespace outside
