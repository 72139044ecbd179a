/*
 * Tests ParseEncodeOptions, which reads an ffmpeg-style argument vector into an EncodeOptions and
 * returns a ParseResult with a message. The Parse helper builds that vector from strings. One
 * parameterised suite checks the value each option stores, and another checks the result and exact
 * message each kind of bad input gives. The last tests pin down four things: parsing stops at the
 * first error, starts from the defaults on every call, copes with a null program name, and reads
 * back what CParamContainer writes.
 */
#include "platform/outside/encode_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/param_container.h"

namespace {

using outside::EncodeOptions;
using outside::ParseEncodeOptions;
using outside::ParseResult;

// What one call gives back: the result, the options filled in up to any error, and the message.
struct Parsed {
  ParseResult result;
  EncodeOptions options;
  std::string message;
};

// Builds argv as a program receives it: program name first, then the arguments, then a null
// pointer that argc does not count, so argc is argv.size() - 1. The pointers point into name and
// into the by-value arguments, both of which live until this function returns, after the parse has
// finished with them.
Parsed Parse(std::vector<std::string> arguments, const char* program = "ffmpeg") {
  std::vector<char*> argv;
  std::string name = program;
  argv.push_back(name.data());
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  Parsed parsed;
  parsed.result = ParseEncodeOptions(int(argv.size()) - 1, argv.data(), parsed.options, parsed.message);
  return parsed;
}

// ---- values -----------------------------------------------------------------

struct ValueCase {
  const char* name;
  std::vector<std::string> arguments;
  std::function<void(const EncodeOptions&)> check;
};

// Lets gtest print a failing case by its name rather than its bytes.
void PrintTo(const ValueCase& c, std::ostream* out) { *out << c.name; }

class ParseValueTest : public testing::TestWithParam<ValueCase> {};

// Every valid vector must give kOk with an empty message before its own check runs.
TEST_P(ParseValueTest, StoresTheValue) {
  const Parsed parsed = Parse(GetParam().arguments);
  ASSERT_EQ(parsed.result, ParseResult::kOk) << parsed.message;
  EXPECT_EQ(parsed.message, "");
  GetParam().check(parsed.options);
}

// Bit rates take what printf writes: "128.000000k" is 128 x 1000 = 128000, "12.200000k" is 12200,
// "1.5M" is 1.5 x 1000000 = 1500000, and a plain number is bits per second. A rate may be a
// fraction, 30000/1001 being about 29.97003. A clock time is hours, minutes and seconds:
// 01:02:03.5 is 3600 + 120 + 3.5 = 3723.5.
INSTANTIATE_TEST_SUITE_P(
    Options, ParseValueTest,
    testing::Values(
        ValueCase{"bit_rate_k", {"-b", "768k"}, [](auto& o) { EXPECT_EQ(o.videoBitRate, 768000); }},
        ValueCase{"bit_rate_real_k", {"-ab", "128.000000k"}, [](auto& o) { EXPECT_EQ(o.audioBitRate, 128000); }},
        ValueCase{"bit_rate_fraction_k", {"-ab", "12.200000k"}, [](auto& o) { EXPECT_EQ(o.audioBitRate, 12200); }},
        ValueCase{"bit_rate_plain", {"-b", "64000"}, [](auto& o) { EXPECT_EQ(o.videoBitRate, 64000); }},
        ValueCase{"bit_rate_mega", {"-b", "1.5M"}, [](auto& o) { EXPECT_EQ(o.videoBitRate, 1500000); }},
        ValueCase{"size_lower_x", {"-s", "320x240"},
                  [](auto& o) {
                    EXPECT_EQ(o.width, 320);
                    EXPECT_EQ(o.height, 240);
                  }},
        ValueCase{"size_upper_x", {"-s", "640X480"},
                  [](auto& o) {
                    EXPECT_EQ(o.width, 640);
                    EXPECT_EQ(o.height, 480);
                  }},
        ValueCase{"size_name", {"-s", "qcif"},
                  [](auto& o) {
                    // A size name stands for fixed dimensions; "qcif" is 176x144.
                    EXPECT_EQ(o.width, 176);
                    EXPECT_EQ(o.height, 144);
                  }},
        ValueCase{"rate_printf", {"-r", "29.970000"}, [](auto& o) { EXPECT_DOUBLE_EQ(o.frameRate, 29.97); }},
        ValueCase{"rate_fraction", {"-r", "30000/1001"},
                  [](auto& o) { EXPECT_NEAR(o.frameRate, 29.97003, 1e-5); }},
        ValueCase{"start_and_duration", {"-ss", "10.50", "-t", "59.50"},
                  [](auto& o) {
                    EXPECT_DOUBLE_EQ(o.startSeconds, 10.5);
                    EXPECT_DOUBLE_EQ(o.durationSeconds, 59.5);
                  }},
        ValueCase{"start_clock", {"-ss", "01:02:03.5"}, [](auto& o) { EXPECT_DOUBLE_EQ(o.startSeconds, 3723.5); }},
        ValueCase{"sound", {"-ar", "22050", "-ac", "1", "-vol", "128"},
                  [](auto& o) {
                    EXPECT_EQ(o.sampleRate, 22050);
                    EXPECT_EQ(o.channels, 1);
                    EXPECT_EQ(o.volume, 128);
                  }},
        ValueCase{"pad_and_crop",
                  {"-padtop", "1", "-padbottom", "2", "-padleft", "3", "-padright", "4", "-croptop", "5",
                   "-cropbottom", "6", "-cropleft", "7", "-cropright", "8", "-padcolor", "FF8000"},
                  [](auto& o) {
                    EXPECT_EQ(std::vector<int>({o.padTop, o.padBottom, o.padLeft, o.padRight, o.cropTop,
                                                o.cropBottom, o.cropLeft, o.cropRight}),
                              std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8}));
                    EXPECT_EQ(o.padColor, "FF8000");
                  }},
        ValueCase{"texts_and_flags",
                  {"-y", "-i", "sarvex", "-title", "My clip", "-f", "psp", "-vcodec", "libxvid", "-acodec", "libfaac",
                   "-vn", "/out/clip.MP4"},
                  [](auto& o) {
                    EXPECT_TRUE(o.overwrite);
                    EXPECT_TRUE(o.noVideo);
                    // "-i" takes "sarvex" as a plain path. The one argument that is neither an
                    // option nor an option's value becomes the output path, with its case kept.
                    EXPECT_EQ(o.inputPath, "sarvex");
                    EXPECT_EQ(o.title, "My clip");
                    EXPECT_EQ(o.container, "psp");
                    EXPECT_EQ(o.videoCodec, "libxvid");
                    EXPECT_EQ(o.audioCodec, "libfaac");
                    EXPECT_EQ(o.outputPath, "/out/clip.MP4");
                  }},
        // A value is taken whole even when it looks like an option.
        ValueCase{"value_with_dash", {"-title", "-vn"},
                  [](auto& o) {
                    // "-vn" was consumed as the title, so its flag is not applied.
                    EXPECT_EQ(o.title, "-vn");
                    EXPECT_FALSE(o.noVideo);
                  }},
        ValueCase{"output_with_dash", {"-y", "-clip.mp4"}, [](auto& o) { EXPECT_EQ(o.outputPath, "-clip.mp4"); }},
        ValueCase{"nothing_given", {},
                  [](auto& o) {
                    // A default-built EncodeOptions supplies the expected volume; the other
                    // defaults are fixed values: width 0, startSeconds -1, padColor "000000" and
                    // no output path.
                    const EncodeOptions defaults;
                    EXPECT_EQ(o.volume, defaults.volume);
                    EXPECT_EQ(o.width, 0);
                    EXPECT_EQ(o.startSeconds, -1);
                    EXPECT_EQ(o.padColor, "000000");
                    EXPECT_EQ(o.outputPath, "");
                  }}),
    [](const testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// ---- errors -----------------------------------------------------------------

struct ErrorCase {
  // Like ValueCase, but holding the result and the exact message expected.
  const char* name;
  std::vector<std::string> arguments;
  ParseResult result;
  const char* message;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class ParseErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(ParseErrorTest, StopsWithTheMessage) {
  // Passing "velk" as argv[0] shows that every message begins with the program name and a colon,
  // and ends with a newline.
  const Parsed parsed = Parse(GetParam().arguments, "velk");
  EXPECT_EQ(parsed.result, GetParam().result);
  EXPECT_EQ(parsed.message, GetParam().message);
}

// Each message names the option and, for a bad value, quotes it. A value starting with "-" is
// taken as the value and then refused ("-128k", "-2") rather than read as an option. "320x" lacks
// a height, "2ch" has trailing text, a rate of 0 is refused, and a colour name is refused where
// hex digits are taken. A second bare argument is refused because only one output is kept.
INSTANTIATE_TEST_SUITE_P(
    Vectors, ParseErrorTest,
    testing::Values(
        ErrorCase{"unknown_option", {"-y", "-deinterlace", "out.mp4"}, ParseResult::kUnrecognizedOption,
                  "velk: unrecognized option '-deinterlace'\n"},
        ErrorCase{"missing_value", {"-y", "-i", "sarvex", "-b"}, ParseResult::kMissingArgument,
                  "velk: missing argument for option '-b'\n"},
        ErrorCase{"missing_value_before_nothing", {"-padcolor"}, ParseResult::kMissingArgument,
                  "velk: missing argument for option '-padcolor'\n"},
        ErrorCase{"text_bit_rate", {"-b", "fast", "out.mp4"}, ParseResult::kBadValue,
                  "velk: invalid value 'fast' for option '-b'\n"},
        ErrorCase{"negative_bit_rate", {"-ab", "-128k", "out.mp4"}, ParseResult::kBadValue,
                  "velk: invalid value '-128k' for option '-ab'\n"},
        ErrorCase{"size_without_height", {"-s", "320x", "out.mp4"}, ParseResult::kBadValue,
                  "velk: invalid value '320x' for option '-s'\n"},
        ErrorCase{"negative_pad", {"-padtop", "-2", "out.mp4"}, ParseResult::kBadValue,
                  "velk: invalid value '-2' for option '-padtop'\n"},
        ErrorCase{"channels_with_text", {"-ac", "2ch", "out.mp4"}, ParseResult::kBadValue,
                  "velk: invalid value '2ch' for option '-ac'\n"},
        ErrorCase{"zero_rate", {"-r", "0", "out.mp4"}, ParseResult::kBadValue,
                  "velk: invalid value '0' for option '-r'\n"},
        ErrorCase{"colour_name", {"-padcolor", "black", "out.mp4"}, ParseResult::kBadValue,
                  "velk: invalid value 'black' for option '-padcolor'\n"},
        ErrorCase{"two_outputs", {"one.mp4", "two.mp4"}, ParseResult::kBadValue,
                  "velk: only one output file is supported, 'two.mp4' is a second one\n"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(ParseEncodeOptionsTest, StopsAtTheFirstError) {
  // "-x" would also be unknown, but parsing has already stopped at "-nosuch", so that is the
  // message reported.
  const Parsed parsed = Parse({"-y", "-b", "500k", "-nosuch", "-ab", "64k", "-x", "out.mp4"});
  EXPECT_EQ(parsed.result, ParseResult::kUnrecognizedOption);
  EXPECT_EQ(parsed.message, "ffmpeg: unrecognized option '-nosuch'\n");
  // Before the error: applied. After it: not looked at.
  EXPECT_TRUE(parsed.options.overwrite);
  EXPECT_EQ(parsed.options.videoBitRate, 500000);
  // "-ab" came after the error, so audioBitRate keeps its default of 0.
  EXPECT_EQ(parsed.options.audioBitRate, 0);
  EXPECT_EQ(parsed.options.outputPath, "");
}

TEST(ParseEncodeOptionsTest, EveryParseStartsFromTheDefaults) {
  // Here the program name is part of each vector, so the Parse helper is not used.
  std::vector<std::string> first = {"ffmpeg", "-y", "-s", "320x240", "-vol", "128", "a.mp4"};
  std::vector<std::string> second = {"ffmpeg", "b.mp3"};
  EncodeOptions options;
  std::string message;
  // The same options object and message string are reused for both parses.
  for (auto* arguments : {&first, &second}) {
    std::vector<char*> argv;
    for (std::string& argument : *arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ASSERT_EQ(ParseEncodeOptions(int(argv.size()) - 1, argv.data(), options, message), ParseResult::kOk);
  }
  // The second vector sets none of these, so each is back at its default: overwrite off, width 0,
  // volume 256. Only the output path comes from that vector.
  EXPECT_FALSE(options.overwrite);
  EXPECT_EQ(options.width, 0);
  EXPECT_EQ(options.volume, 256);
  EXPECT_EQ(options.outputPath, "b.mp3");
}

TEST(ParseEncodeOptionsTest, NoProgramNameStillGivesAMessage) {
  char option[] = "-b";
  // argv[0] is null; argc of 2 counts it and "-b".
  char* argv[] = {nullptr, option, nullptr};
  EncodeOptions options;
  std::string message;
  EXPECT_EQ(ParseEncodeOptions(2, argv, options, message), ParseResult::kMissingArgument);
  // With no program name the message simply starts with ": ".
  EXPECT_EQ(message, ": missing argument for option '-b'\n");
}

// The vectors come from the program's argument container in its number
// formats; everything it writes must read back.
TEST(ParseEncodeOptionsTest, ReadsWhatTheArgumentContainerWrites) {
  // The numbers pass through printf formats: "%f" of 23.976 gives "23.976000" and "%fk" of 96.0
  // gives "96.000000k", which must read back as 23.976 and 96000.
  CParamContainer container;
  // As the expectations show, an empty value puts only the name in the vector; the last such
  // entry, a path, becomes the output.
  container.AddOption("-y", "");
  container.AddOption("-i", "sarvex");
  container.AddOption("-vcodec", "libx264");
  container.AddOption("-padtop", FormatArgument("%d", 30));
  container.AddOption("-padbottom", FormatArgument("%d", 30));
  container.AddOption("-padcolor", "000000");
  container.AddOption("-s", FormatArgument("%dx%d", 320, 180));
  container.AddOption("-r", FormatArgument("%f", 23.976));
  container.AddOption("-b", FormatArgument("%dk", 768));
  container.AddOption("-acodec", "libfaac");
  container.AddOption("-ac", FormatArgument("%d", 2));
  container.AddOption("-vol", FormatArgument("%d", 384));
  container.AddOption("-ab", FormatArgument("%fk", 96.0));
  container.AddOption("-ar", FormatArgument("%d", 44100));
  container.AddOption("-f", "mp4");
  container.AddOption("/home/user/Videos/clip.mp4", "");
  ASSERT_FALSE(container.HasError()) << container.Error();

  EncodeOptions options;
  std::string message;
  // Argc and Argv come from the container in the same layout that Parse builds by hand.
  ASSERT_EQ(ParseEncodeOptions(container.Argc(), container.Argv(), options, message), ParseResult::kOk) << message;
  EXPECT_TRUE(options.overwrite);
  EXPECT_EQ(options.inputPath, "sarvex");
  EXPECT_EQ(options.videoCodec, "libx264");
  EXPECT_EQ(options.padTop, 30);
  EXPECT_EQ(options.padBottom, 30);
  EXPECT_EQ(options.width, 320);
  EXPECT_EQ(options.height, 180);
  EXPECT_DOUBLE_EQ(options.frameRate, 23.976);
  EXPECT_EQ(options.videoBitRate, 768000);
  EXPECT_EQ(options.audioCodec, "libfaac");
  EXPECT_EQ(options.channels, 2);
  EXPECT_EQ(options.volume, 384);
  EXPECT_EQ(options.audioBitRate, 96000);
  EXPECT_EQ(options.sampleRate, 44100);
  EXPECT_EQ(options.container, "mp4");
  EXPECT_EQ(options.outputPath, "/home/user/Videos/clip.mp4");
}

}  // namespace
