// How an in-process run ends on damaged sources and unusable outputs: a
// wild time stamp costs no frames, an output that lacks a stream or falls
// short of its range fails, a failed run leaves no file, the causes are
// named, and the front end's own texts appear where asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/ffmpeg_front_end.h"
#include "engine/inprocess_encoder.h"
#include "engine/param_container.h"
#include "platform/win/messages/message_loop.h"
#include "tests/platform/win/recording_window.h"
#include "tests/support/damaged_media.h"
#include "tests/support/encoded_media.h"
#include "tests/support/limited_folders.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using Options = std::vector<std::pair<std::string, std::string>>;

// Collects the status text of each progress report; Record has the callback's shape and finds the
// log through the context pointer that SetUp registers.
struct ReportLog {
  std::vector<std::string> statusLines;
  static void Record(const TranscodeProgress* progress, void* log) {
    // One line per report, so after Run clears the list its size is the number of reports that run
    // made.
    static_cast<ReportLog*>(log)->statusLines.push_back(progress->statusText);
  }
};

class FfmpegOutcomeTest : public ::testing::Test {
 protected:
  // The progress callback is a global, so it is pointed at this fixture's log before any run and
  // cleared again in TearDown.
  void SetUp() override {
    encoded_media::QuietFfmpeg();
    FfmpegProgressCallback = {&ReportLog::Record, &reports_};
  }
  // Resets both globals so that neither a callback into a destroyed log nor a stop raised by one
  // test can reach a later run.
  void TearDown() override {
    FfmpegProgressCallback = {};
    FfmpegStopSignal = 0;
  }

  // Runs "-y -i input <options> -f container output"; stderr and stdout land
  // in errors_ and printed_.
  int Run(const std::string& input, const std::string& output, const Options& options,
          const std::string& container = "mp4") {
    // The order matters: -y and the input come first, then the case's options, then -f, and last
    // the output, added with an empty option name as a bare value.
    CParamContainer arguments;
    arguments.AddOption("-y", "");
    arguments.AddOption("-i", input);
    for (const auto& [option, value] : options) arguments.AddOption(option, value);
    arguments.AddOption("-f", container);
    arguments.AddOption("", output);
    // Cleared before each run, so a test's checks see only the reports of its latest Run.
    reports_.statusLines.clear();
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    // The front end writes straight to the process's stdout and stderr, so both are captured
    // around the call and kept for the checks.
    const int result = frontEnd_.Run(arguments.Argc(), arguments.Argv());
    printed_ = ::testing::internal::GetCapturedStdout();
    errors_ = ::testing::internal::GetCapturedStderr();
    return result;
  }

  // The error_code overload returns false instead of throwing, which matters for output paths
  // whose parent is a plain file.
  static bool Exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
  }

  TempFolder folder_;
  InProcessFrontEnd frontEnd_;
  ReportLog reports_;
  std::string errors_, printed_;
};

// MPEG-4 pictures with libfaac sound, the base options of every run in this file.
const Options kMpeg4 = {{"-vcodec", "mpeg4"}, {"-acodec", "libfaac"}};

// Takes options by value and appends more, so the shared base list is left unchanged; With(kMpeg4,
// {{"-t", "6"}}) yields three pairs.
Options With(Options options, const Options& more) {
  options.insert(options.end(), more.begin(), more.end());
  return options;
}

// ---- damaged time stamps -----------------------------------------------------------

TEST_F(FfmpegOutcomeTest, AWildTimeStampCostsNoPicturesAndDoesNotStretchTheOutput) {
  // For example, 3.0 s at 25 pictures a second gives sourcePictures 75, and a 2 s cut gives 50;
  // 3.4 s gives 85.
  struct Case {
    const char* name;
    std::string source;
    int sourcePictures;  // what a clean copy of the source holds (25 a second)
    const char* length;  // -t, "" for the whole source
    double seconds;
  };
  const std::string flv = MakeFlvWithWildFirstPicture(folder_.Path(), "first.flv", 3.0);
  const std::string rm = MakeRealMediaWithWildPicture(folder_.Path(), "middle.rm", 33, 3.4);
  // An empty path means the fixture could not make its file, and the test stops before any case
  // runs.
  ASSERT_FALSE(flv.empty());
  ASSERT_FALSE(rm.empty());
  const Case cases[] = {
      {"FLV whose first picture claims 39 s, whole", flv, 75, "", 3.0},
      {"FLV whose first picture claims 39 s, cut at 2 s", flv, 50, "2", 2.0},
      {"RealMedia whose 34th picture claims 39 s, whole", rm, 85, "", 3.4},
      {"RealMedia whose 34th picture claims 39 s, cut at 3 s", rm, 75, "3", 3.0},
  };
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string output = folder_.File("out" + std::to_string(made++) + ".mp4");
    Options options = kMpeg4;
    // A non-empty length adds -t after the codec options, cutting the output at that many seconds.
    if (*c.length) options.push_back({"-t", c.length});
    ASSERT_EQ(Run(c.source, output, options), 0) << errors_;
    const DecodedStream pictures = DecodeStream(output, AVMEDIA_TYPE_VIDEO);
    ASSERT_TRUE(pictures.opened);
    // One picture either way is allowed; a wild time stamp that made the run drop or pad pictures
    // would fall outside that range.
    EXPECT_GE(pictures.frames, c.sourcePictures - 1);
    EXPECT_LE(pictures.frames, c.sourcePictures + 1);
    EXPECT_EQ(pictures.errors, 0);
    // Within 0.3 s of the expected length, so an output stretched toward the claimed 39 s fails
    // here.
    EXPECT_NEAR(encoded_media::Inspect(output).seconds, c.seconds, 0.3);
  }
}

// ---- outputs that are not what the job asked for ---------------------------------

TEST_F(FfmpegOutcomeTest, AnOutputWithoutAStreamOrShortOfItsRangeFailsAndIsRemoved) {
  // Judging by the cases below, this clip's pictures end while its sound goes on, so a start at 2
  // s lies past the pictures.
  const std::string shortPictures = MakeClipWithShortPictures(folder_.Path(), "short-pictures.avi", 1.0, 4.0);
  // Matroska keeps its length in its head, so a cut copy still tells it.
  const std::string whole = MakeMediaClip(folder_.Path(), "whole.mkv", ClipKind::kVideoAudio, 8.0);
  ASSERT_FALSE(shortPictures.empty());
  ASSERT_FALSE(whole.empty());
  const std::string truncated = folder_.File("truncated.mkv");
  std::filesystem::copy_file(whole, truncated);
  // The copy keeps 2/5 of the bytes: of the 8 s clip about 3.2 s remain, which the failure text
  // gives as 3 s of 8 s.
  std::filesystem::resize_file(truncated, std::filesystem::file_size(whole) * 2 / 5);

  struct Case {
    const char* name;
    std::string source;
    Options range;
    const char* failure;  // "" when the run succeeds
  };
  // With -t 6 the expected range becomes 6 s, so the same cut source reports 3 s of 6 s, while -t
  // 20 past an 8 s source still succeeds.
  const Case cases[] = {
      {"range after the pictures end", shortPictures, {{"-ss", "2"}}, "the output has no video"},
      {"source cut off after 40 percent", truncated, {}, "The source stopped at 3 s of 8 s."},
      {"cut source with a range", truncated, {{"-t", "6"}}, "The source stopped at 3 s of 6 s."},
      {"range longer than the source", whole, {{"-t", "20"}}, ""},
      {"sound going on after the pictures", shortPictures, {}, ""},
  };
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string output = folder_.File("judged" + std::to_string(made++) + ".mp4");
    const int result = Run(c.source, output, With(kMpeg4, c.range));
    if (*c.failure == '\0') {
      EXPECT_EQ(result, 0) << errors_;
      EXPECT_TRUE(Exists(output));
      EXPECT_EQ(frontEnd_.LastFailure(), "");
      // Every succeeding case covers more than 2.5 s, so a smaller reached time would mean the run
      // ended early.
      EXPECT_GT(frontEnd_.LastReachedSeconds(), 2.5);
    } else {
      // A judged failure exits with 1, names its cause both on stderr and in LastFailure, and
      // removes the output it had begun.
      EXPECT_EQ(result, 1);
      EXPECT_NE(errors_.find(c.failure), std::string::npos) << errors_;
      EXPECT_NE(frontEnd_.LastFailure().find(c.failure), std::string::npos) << frontEnd_.LastFailure();
      EXPECT_FALSE(Exists(output)) << "a failed run left its output";
    }
  }
}

TEST_F(FfmpegOutcomeTest, AFullDiskFailsTheRunAndLeavesNoPartialFile) {
  const std::string source = MakeMediaClip(folder_.Path(), "big.avi", ClipKind::kVideoAudio, 4.0, 640, 480);
  ASSERT_FALSE(source.empty());
  FullOutputFolder full(96 * 1024);
  const std::string output = (full.Path() / "big.mp4").string();
  // At 4000 kbit/s the 4 s clip needs about 2,000 kB, far more than 96 * 1024 bytes, so the write
  // fails partway.
  EXPECT_EQ(Run(source, output, With(kMpeg4, {{"-b", "4000k"}})), 1);
  // The cause's wording depends on how the limit is applied: a mounted folder runs out of space,
  // otherwise the file exceeds a size limit.
  const std::string cause = full.IsMounted() ? "No space left on device" : "File too large";
  EXPECT_NE(errors_.find(cause), std::string::npos) << errors_;
  EXPECT_NE(frontEnd_.LastFailure().find(cause), std::string::npos) << frontEnd_.LastFailure();
  EXPECT_FALSE(Exists(output));
}

TEST_F(FfmpegOutcomeTest, AnUnwritableOutputNamesItsCause) {
  const std::string source = MakeMediaClip(folder_.Path(), "clip.avi", ClipKind::kVideoAudio, 1.0);
  ASSERT_FALSE(source.empty());
  // A plain file stands where the output's folder should be, so creating out.mp4 beneath it fails
  // with Not a directory.
  const std::string notAFolder = folder_.Write("not-a-folder", "a file where the output folder should be");
  ReadOnlyFolder readOnly;
  struct Case {
    const char* name;
    std::string output;
    const char* cause;
  };
  std::vector<Case> cases = {{"folder that is a file", notAFolder + "/out.mp4", "Not a directory"}};
  // An empty path means no read-only folder could be set up, and that case is left out.
  if (!readOnly.Path().empty()) {
    cases.push_back({"read-only file system", (readOnly.Path() / "out.mp4").string(), "Read-only file system"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(source, c.output, kMpeg4), 1);
    const std::string expected = "cannot create '" + c.output + "': " + c.cause;
    EXPECT_NE(errors_.find(expected), std::string::npos) << errors_;
    // The whole message, quoted path and cause, must equal LastFailure, not merely appear in it.
    EXPECT_EQ(frontEnd_.LastFailure(), expected);
  }
}

TEST_F(FfmpegOutcomeTest, AStoppedRunLeavesAFileThatPlaysUpToTheStop) {
  const std::string source = MakeMediaClip(folder_.Path(), "clip.avi", ClipKind::kVideoAudio, 6.0);
  ASSERT_FALSE(source.empty());
  const std::string output = folder_.File("stopped.mp4");
  // Stop once the run has reported some progress.
  constexpr win::MessageId kTick = win::kUserMessage + 90;
  int ticks = 0;
  RecordingWindow window([&](win::MessageId message, win::WParam, win::LParam) -> win::LResult {
    // Only the run's own message pumping delivers kTick, and each delivery reposts it; on the 40th
    // the repost stops and the stop signal is raised, so ticks ends at exactly 40.
    if (message == kTick && ++ticks < 40) window.Post(kTick, 0, 0);
    if (message == kTick && ticks == 40) FfmpegStopSignal = 1;
    return 0;
  });
  window.Post(kTick, 0, 0);
  // A stopped run exits with 255, distinct from the 1 of a failed run.
  EXPECT_EQ(Run(source, output, kMpeg4), 255) << errors_;
  EXPECT_EQ(ticks, 40);
  ASSERT_TRUE(Exists(output));
  const DecodedStream pictures = DecodeStream(output, AVMEDIA_TYPE_VIDEO);
  const DecodedStream sound = DecodeStream(output, AVMEDIA_TYPE_AUDIO);
  EXPECT_TRUE(pictures.opened && sound.opened);
  EXPECT_GT(pictures.frames, 0);
  // 6 s at 25 a second is 150 pictures, so fewer shows the run ended at the stop, yet what was
  // written must decode without errors.
  EXPECT_LT(pictures.frames, 150);
  EXPECT_EQ(pictures.errors + sound.errors, 0);
  EXPECT_EQ(frontEnd_.LastFailure(), "");
}

// ---- the front end's own texts -----------------------------------------------------

TEST_F(FfmpegOutcomeTest, BenchmarkAndVerbosityOptionsAddTheirTexts) {
  const std::string source = MakeMediaClip(folder_.Path(), "clip.avi", ClipKind::kVideoAudio, 2.0);
  ASSERT_FALSE(source.empty());
  struct Case {
    const char* name;
    Options options;
    bool bench;
    bool dupDrop;
  };
  // Only -benchmark adds the bench line, and only -v 2 adds dup and drop counts; its case lowers
  // the rate so that pictures are actually dropped.
  const Case cases[] = {
      {"plain", {}, false, false},
      {"-benchmark", {{"-benchmark", ""}}, true, false},
      {"-v 2 at a lower frame rate", {{"-v", "2"}, {"-r", "10"}}, false, true},
  };
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Run(source, folder_.File("texts" + std::to_string(made++) + ".mp4"), With(kMpeg4, c.options)), 0)
        << errors_;
    // rfind at position 0 tests whether stdout starts with the bench line.
    EXPECT_EQ(printed_.rfind("bench: utime=", 0) == 0, c.bench) << printed_;
    if (c.bench) {
      EXPECT_NE(printed_.find("s\n"), std::string::npos) << printed_;
    }
    ASSERT_FALSE(reports_.statusLines.empty());
    const std::string& last = reports_.statusLines.back();
    // " dup=0 drop=" is 12 characters long, so stoi below reads the drop count that follows it: 50
    // pictures in, 20 kept, 30 dropped.
    const size_t at = last.find(" dup=0 drop=");
    EXPECT_EQ(at != std::string::npos, c.dupDrop) << last;
    if (c.dupDrop && at != std::string::npos) {
      // 2 s of 25 pictures a second kept at 10 a second.
      EXPECT_NEAR(std::stoi(last.substr(at + 12)), 30, 3) << last;
    }
  }
  // Verbosity 0: only the last report reaches the callback.
  ASSERT_EQ(Run(source, folder_.File("quiet.mp4"), With(kMpeg4, {{"-v", "0"}})), 0) << errors_;
  EXPECT_EQ(reports_.statusLines.size(), 1u);
}

TEST_F(FfmpegOutcomeTest, AnEncoderThatCannotBeSetUpIsReportedInTheFrontEndsWords) {
  const std::string source = MakeMediaClip(folder_.Path(), "clip.avi", ClipKind::kVideoAudio, 1.0);
  ASSERT_FALSE(source.empty());
  const std::string output = folder_.File("wide.avi");
  EXPECT_EQ(Run(source, output, With(kMpeg4, {{"-s", "9000x16"}}), "avi"), 1);
  const std::string text =
      "Error while opening codec for output stream #0.0 - maybe incorrect parameters such as bit_rate, rate, width "
      "or height\n";
  const size_t first = errors_.find(text);
  ASSERT_NE(first, std::string::npos) << errors_;
  // Searching again past the first hit checks that the front end prints this text only once.
  EXPECT_EQ(errors_.find(text, first + 1), std::string::npos) << "said once";
  // Besides that text, the front end adds its own cause, naming the encoder.
  EXPECT_NE(errors_.find("cannot open the mpeg4 encoder"), std::string::npos) << errors_;
  EXPECT_FALSE(Exists(output));
}

}  // namespace
