/*
 * Tests how a conversion job becomes encoder arguments and how the in-process encoder runs them.
 * The pad/crop tests call AddPadCropArguments once per target: one target appends options to the
 * global EncoderArguments list, and the other fills the size, pad and crop fields of a
 * CIpodEncoder. BuildArgumentsTest resets the global job list, source list, current index, save
 * folder and stop signal. It then appends a job and calls BuildSarvexArguments. In graph mode that
 * fills EncoderArguments and shows the command text in one system message box. In in-process mode
 * it fills the encoder instead and shows no box. EncodeTest gives the encoder a fake front end and
 * checks the argv it receives, the result, the stop signal and the list left afterwards.
 */
#include "engine/encoder_arguments.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "converter/product_constants.h"
#include "engine/job_list.h"
#include "engine/path_utils.h"
#include "platform/win/messages/invalid_argument_error.h"
#include "tests/support/temp_folder.h"
#include "tests/support/case_names.h"

namespace {

using Strings = std::vector<std::string>;
using ::testing::_;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Strict mocks of this port are how the build tests prove which message boxes appear, if any.
class MockPrompts : public PromptsPort {
 public:
  MOCK_METHOD(int, ShowMessageBox, (const std::string&, bool, const std::string&, unsigned), (override));
  MOCK_METHOD(void, ShowSystemMessageBox, (const std::string&, const std::string&), (override));
  MOCK_METHOD(int, RunShutDownDialog, (), (override));
  MOCK_METHOD(void, PowerOffComputer, (), (override));
};

// Exact whole-element match, so an option is found but a value glued to it is not.
bool Contains(const Strings& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// The value that follows option in list; empty when the option is absent.
std::string ValueOf(const Strings& list, const std::string& option) {
  auto it = std::find(list.begin(), list.end(), option);
  // An option that is the last element also gives an empty string, so a trailing option reads the
  // same as an absent one.
  return it == list.end() || it + 1 == list.end() ? std::string() : *(it + 1);
}

// ---------------------------------------------------------------------------
// Fitting the picture: pad, crop, stretch.

struct FitCase {
  // Used only to name each instantiated case.
  const char* name;
  // Source size, requested output size and fit mode. In the cases below, 0 pads, 1 stretches, 2
  // crops and -1 sets only the size.
  int sw, sh, ow, oh, mode;
  // Compared whole against the list, so the order of options matters.
  Strings outsideList;  // what target 1 adds
  // What target 2 stores: size, then pad top/bottom/left/right, crop top/bottom/left/right.
  int width, height;
  // -1 means the side is not padded, which is also the encoder's untouched value.
  int pad[4];
  // -1 means the side is not cropped.
  int crop[4];
};

class PadCropTest : public ::testing::TestWithParam<FitCase> {
 protected:
  // EncoderArguments is global, so each case starts from an empty list rather than from the last
  // case's options.
  void SetUp() override { EncoderArguments.Clear(); }
  // A fresh encoder per case, so -1 fields show that nothing was written to it.
  CIpodEncoder encoder_;
};

// The list target must leave the encoder fields at -1; only the list changes.
TEST_P(PadCropTest, OutsideLibraryGetsOptions) {
  const FitCase& c = GetParam();
  AddPadCropArguments(encoder_, c.sw, c.sh, c.ow, c.oh, c.mode, kPadCropToEncoderArguments);
  EXPECT_EQ(EncoderArguments.Arguments(), c.outsideList);
  EXPECT_EQ(encoder_.outputWidth, -1);
  EXPECT_EQ(encoder_.padTop, -1);
}

// Argc of 1 means the list holds only its leading program entry, so the field target added no
// options.
TEST_P(PadCropTest, InProcessEncoderGetsFields) {
  const FitCase& c = GetParam();
  AddPadCropArguments(encoder_, c.sw, c.sh, c.ow, c.oh, c.mode, kPadCropToInProcessEncoder);
  EXPECT_EQ(EncoderArguments.Argc(), 1);
  EXPECT_EQ(encoder_.outputWidth, c.width);
  EXPECT_EQ(encoder_.outputHeight, c.height);
  EXPECT_THAT((std::vector<int>{encoder_.padTop, encoder_.padBottom, encoder_.padLeft, encoder_.padRight}),
              ElementsAre(c.pad[0], c.pad[1], c.pad[2], c.pad[3]));
  EXPECT_THAT((std::vector<int>{encoder_.cropTop, encoder_.cropBottom, encoder_.cropLeft, encoder_.cropRight}),
              ElementsAre(c.crop[0], c.crop[1], c.crop[2], c.crop[3]));
}

// Worked case: 1280x720 into 320x240 scales to 320x180, and the 60 spare lines are padded as 30
// and 30. A 720x576 source becomes 300x240 with 10 columns each side. Cropping 1920x1080 to 240
// lines gives about 427 columns, and 106 of them are cut as 52 and 54. Cropping 720x576 to 320
// columns gives 256 lines, cut 8 and 8. 90000x60000 into 60000 columns gives 40000 lines, and
// 10000 are padded as 5000 each side. With either size at zero, nothing is added.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PadCropTest,
    ::testing::Values(
        FitCase{"WideSourcePadded", 1280, 720, 320, 240, 0,
                {"-padtop", "30", "-padbottom", "30", "-padcolor", "000000", "-s", "320x180"},
                320, 180, {30, 30, -1, -1}, {-1, -1, -1, -1}},
        FitCase{"NarrowSourcePadded", 720, 576, 320, 240, 0,
                {"-padleft", "10", "-padright", "10", "-padcolor", "000000", "-s", "300x240"},
                300, 240, {-1, -1, 10, 10}, {-1, -1, -1, -1}},
        // 190 lines leave 25 to pad: an odd amount splits as 24 and 26.
        FitCase{"OddPadSplitsUnevenly", 320, 190, 320, 240, 0,
                {"-padtop", "24", "-padbottom", "26", "-padcolor", "000000", "-s", "320x190"},
                320, 190, {24, 26, -1, -1}, {-1, -1, -1, -1}},
        // 181 lines become 182 before the pad is worked out.
        FitCase{"OddHeightMadeEven", 320, 181, 320, 240, 0,
                {"-padtop", "28", "-padbottom", "30", "-padcolor", "000000", "-s", "320x182"},
                320, 182, {28, 30, -1, -1}, {-1, -1, -1, -1}},
        FitCase{"WideSourceCropped", 1920, 1080, 320, 240, 2,
                {"-cropleft", "52", "-cropright", "54", "-s", "320x240"},
                320, 240, {-1, -1, -1, -1}, {-1, -1, 52, 54}},
        FitCase{"NarrowSourceCropped", 720, 576, 320, 240, 2,
                {"-croptop", "8", "-cropbottom", "8", "-s", "320x240"},
                320, 240, {-1, -1, -1, -1}, {8, 8, -1, -1}},
        FitCase{"Stretched", 1920, 1080, 320, 240, 1, {"-s", "320x240"}, 320, 240, {-1, -1, -1, -1},
                {-1, -1, -1, -1}},
        FitCase{"NotChosen", 1920, 1080, 320, 240, -1, {"-s", "320x240"}, 320, 240, {-1, -1, -1, -1},
                {-1, -1, -1, -1}},
        FitCase{"NoOutputSize", 1920, 1080, 0, 0, 0, {}, -1, -1, {-1, -1, -1, -1}, {-1, -1, -1, -1}},
        FitCase{"NoSourceSize", 0, 1080, 320, 240, 2, {}, -1, -1, {-1, -1, -1, -1}, {-1, -1, -1, -1}},
        // Sizes whose products pass 32 bits.
        FitCase{"LargeSizes", 90000, 60000, 60000, 50000, 0,
                {"-padtop", "5000", "-padbottom", "5000", "-padcolor", "000000", "-s", "60000x40000"},
                60000, 40000, {5000, 5000, -1, -1}, {-1, -1, -1, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Building a job's arguments.

class BuildArgumentsTest : public ::testing::Test {
 protected:
  // Jobs, sources, the current index, the save folder and the stop signal are all globals, so
  // every test must set them before building.
  void SetUp() override {
    JobList.RemoveAll();
    SourceInfoList.RemoveAll();
    CurrentJobIndex = -1;
    // Output names are resolved in the temporary folder, so the tests that check for free names
    // can create clashing files there.
    SavePathInUse = folder_.Path().string();
    AppTitle = "Velk Video Converter";
    EncoderArguments.Clear();
    FfmpegStopSignal = 0;
  }
  void TearDown() override {
    // Clears the globals again so that jobs from this fixture cannot leak into later suites.
    JobList.RemoveAll();
    SourceInfoList.RemoveAll();
    CurrentJobIndex = -1;
  }

  // A 1280x720 source "clip.avi" for mode 1, with a plain MP4 target.
  static CONVERT_PARAM GraphJob() {
    CONVERT_PARAM job;
    // Graph mode is the one that shows the command text and fills EncoderArguments.
    job.conversionMode = kConversionGraph;
    job.sourcePath = "/media/in/clip.avi";
    job.outputBaseName = "clip";
    job.outputPath = "clip.mp4";
    job.container = "mp4";
    job.videoCodec = "libx264";
    job.audioCodec = "aac";
    // The trim end is set, yet no graph-mode list below carries -t; only the in-process encoder
    // uses the range.
    job.trimEnd = 70;
    return job;
  }
  static CONVERT_PARAM InProcessJob() {
    CONVERT_PARAM job = GraphJob();
    job.conversionMode = kConversionInProcess;
    return job;
  }

  // Appends job and its source and makes it current.
  CONVERT_PARAM& Add(const CONVERT_PARAM& job, int width = 1280, int height = 720) {
    // The width and height given here are what AddPadCropArguments fits from, such as the
    // 1920x1080 source behind the crop of 52 and 54.
    MEDIAFILEINFO info;
    info.width = width;
    info.height = height;
    // The source and the job are appended together so that both lists keep the same index.
    SourceInfoList.Append(info);
    CurrentJobIndex = JobList.Append(job);
    // Returns the stored copy, not the argument, so callers see what the build writes back.
    return GetJobAt(CurrentJobIndex);
  }

  bool Build() {
    // Cleared first so that any text the test checks comes from this build.
    error_.clear();
    return BuildSarvexArguments(prompts_, encoder_, error_);
  }
  // Builds a graph-mode job and gives its argument list.
  Strings BuildGraph(const CONVERT_PARAM& job) {
    Add(job);
    // Exactly one system box is expected; the StrictMock fails on any other prompt.
    EXPECT_CALL(prompts_, ShowSystemMessageBox(_, _));
    EXPECT_TRUE(Build()) << error_;
    return EncoderArguments.Arguments();
  }
  // The full path a job's bare file name should resolve to in the save folder.
  std::string Out(const std::string& name) const { return folder_.File(name); }

  TempFolder folder_;
  ::testing::StrictMock<MockPrompts> prompts_;
  CIpodEncoder encoder_;
  std::string error_;
};

TEST_F(BuildArgumentsTest, GraphJobCommandTextAndBox) {
  CONVERT_PARAM job = GraphJob();
  job.aspectMode = 0;
  job.outputWidth = 320;
  job.outputHeight = 240;
  job.frameRate = 25;
  job.videoBitRate = 500;
  job.channels = 2;
  job.volume = 256;
  job.audioBitRate = 128;
  job.sampleRate = 44100;
  Add(job);

  // Double spaces and the float formats (25.000000, 128.000000k) are part of the text and must
  // match exactly. The 1280x720 source padded into 320x240 gives -s 320x180 with 30 lines top and
  // bottom.
  const std::string expected = "ffmpeg  -y  -i sarvex -vcodec libx264 -padtop 30 -padbottom 30 -padcolor 000000"
                               " -s 320x180 -r 25.000000 -b 500k -acodec aac -ac 2 -vol 256 -ab 128.000000k"
                               " -ar 44100 -f mp4  " + Out("clip.mp4");
  EXPECT_CALL(prompts_, ShowSystemMessageBox(expected, "Velk Video Converter"));
  ASSERT_TRUE(Build()) << error_;
  // The text shown in the box and the text returned later are the same string.
  EXPECT_EQ(GetArgumentText(), expected);
  EXPECT_EQ(GetJobAt(0).outputPath, Out("clip.mp4"));
  EXPECT_EQ(GetJobAt(0).audioOnly, 0);
  // The vector ends with the output path; the in-process encoder is untouched.
  EXPECT_EQ(EncoderArguments.Arguments().back(), Out("clip.mp4"));
  // Graph mode never writes to the in-process encoder.
  EXPECT_TRUE(encoder_.inputPath.empty());
}

TEST_F(BuildArgumentsTest, GraphJobLeavesOutZeroValues) {
  CONVERT_PARAM job = GraphJob();
  // With volume, channels, size, rate and bitrates all zero, only the fixed options, the codecs,
  // the format and the path remain.
  job.volume = 0;
  Strings list = BuildGraph(job);
  EXPECT_EQ(list, (Strings{"-y", "-i", "sarvex", "-vcodec", "libx264", "-acodec", "aac", "-f", "mp4",
                           Out("clip.mp4")}));
}

TEST_F(BuildArgumentsTest, GraphJobNegativeChannelsAndRateArePassedOn) {
  // The builders do not judge values: only 0 means "keep the source".
  CONVERT_PARAM job = GraphJob();
  job.channels = -1;
  job.sampleRate = -1;
  Strings list = BuildGraph(job);
  EXPECT_EQ(ValueOf(list, "-ac"), "-1");
  EXPECT_EQ(ValueOf(list, "-ar"), "-1");
}

TEST_F(BuildArgumentsTest, GraphJobTakesTheNextFreeName) {
  // clip.mp4 and clip_1.mp4 are taken, so the build counts on to clip_2.mp4. The job's stored path
  // is also updated to that name.
  folder_.Write("clip.mp4", "x");
  folder_.Write("clip_1.mp4", "x");
  Strings list = BuildGraph(GraphJob());
  EXPECT_EQ(list.back(), Out("clip_2.mp4"));
  EXPECT_EQ(GetJobAt(0).outputPath, Out("clip_2.mp4"));
}

TEST_F(BuildArgumentsTest, AsfContainerWritesWmvFile) {
  CONVERT_PARAM job = GraphJob();
  // The asf format keeps -f asf, but the file gets the .wmv extension.
  job.container = "asf";
  job.outputPath = "clip.asf";
  Strings list = BuildGraph(job);
  EXPECT_EQ(ValueOf(list, "-f"), "asf");
  EXPECT_EQ(list.back(), Out("clip.wmv"));
}

TEST_F(BuildArgumentsTest, JobRunAgainStaysInTheOutputFolder) {
  // A job retried after an in-process run already holds a full path.
  CONVERT_PARAM job = GraphJob();
  // Here the job already holds a full path in the folder. Because clip.mp4 exists, the result is
  // clip_1.mp4 in the same folder, not a path nested inside it.
  job.outputPath = Out("clip.mp4");
  folder_.Write("clip.mp4", "");
  Strings list = BuildGraph(job);
  EXPECT_EQ(list.back(), Out("clip_1.mp4"));
}

TEST_F(BuildArgumentsTest, OutputFolderWithOrWithoutSeparator) {
  // A trailing separator on the folder must not produce a doubled separator in the output path.
  for (std::string folder : {folder_.Path().string(), folder_.Path().string() + "/"}) {
    SavePathInUse = folder;
    JobList.RemoveAll();
    SourceInfoList.RemoveAll();
    Strings list = BuildGraph(GraphJob());
    EXPECT_EQ(list.back(), folder_.Path().string() + "/clip.mp4") << folder;
    // The job ends without writing: its name is free again.
    EXPECT_TRUE(ReleaseUnusedOutputName(list.back())) << folder;
  }
}

TEST_F(BuildArgumentsTest, EmptyOutputPathAddsNoPath) {
  CONVERT_PARAM job = GraphJob();
  job.outputPath.clear();
  Strings list = BuildGraph(job);
  // With no output path, the list ends at the format value and no path element is added.
  EXPECT_EQ(list.back(), "mp4");
  EXPECT_TRUE(GetJobAt(0).outputPath.empty());
}

struct AudioOnlyCase {
  std::string videoCodec;
  std::string container;
  // Whether -vn is expected and audioOnly ends at 1.
  bool audioOnly;
};

class AudioOnlyTest : public BuildArgumentsTest, public ::testing::WithParamInterface<AudioOnlyCase> {};

TEST_P(AudioOnlyTest, NoVideoCodecMeansNoVideoExceptForMpg) {
  CONVERT_PARAM job = GraphJob();
  job.videoCodec = GetParam().videoCodec;
  job.container = GetParam().container;
  job.outputPath = "clip." + GetParam().container;
  // Set to 1 beforehand to show that the build resets the flag to 0 when the job is not
  // audio-only.
  job.audioOnly = 1;  // left from an earlier build
  Strings list = BuildGraph(job);
  EXPECT_EQ(Contains(list, "-vn"), GetParam().audioOnly);
  EXPECT_EQ(GetJobAt(0).audioOnly, GetParam().audioOnly ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, AudioOnlyTest,
                         ::testing::Values(AudioOnlyCase{"", "mp3", true}, AudioOnlyCase{"", "mpg", false},
                                           AudioOnlyCase{"", "MPG", true}, AudioOnlyCase{"libx264", "mp4", false}),
                         [](const ::testing::TestParamInfo<AudioOnlyCase>& info) {
                           const AudioOnlyCase& c = info.param;
                           return c.container + "_" + (c.videoCodec.empty() ? std::string("NoVideoCodec") : c.videoCodec);
                         });

TEST_F(BuildArgumentsTest, OggCodecIsNotNamedToTheOutsideLibrary) {
  // ogg is left unnamed in every letter case, so the outside library picks the codec itself;
  // libvorbis is named.
  for (const std::string codec : {"ogg", "OGG", "Ogg", "libvorbis"}) {
    JobList.RemoveAll();
    SourceInfoList.RemoveAll();
    CONVERT_PARAM job = GraphJob();
    job.audioCodec = codec;
    Strings list = BuildGraph(job);
    // -acodec is expected only for libvorbis.
    EXPECT_EQ(Contains(list, "-acodec"), codec == "libvorbis") << codec;
  }
}

struct FormatCase {
  std::string container;
  int category;
  std::string outputPath;
  bool hasFormat;
};

class FormatOptionTest : public BuildArgumentsTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatOptionTest, FormatOnlyWhenTheNameDoesNotTellIt) {
  CONVERT_PARAM job = GraphJob();
  job.container = GetParam().container;
  job.category = GetParam().category;
  job.outputPath = GetParam().outputPath;
  Strings list = BuildGraph(job);
  EXPECT_EQ(Contains(list, "-f"), GetParam().hasFormat);
  if (GetParam().hasFormat) {
    EXPECT_EQ(ValueOf(list, "-f"), GetParam().container);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FormatOptionTest,
                         ::testing::Values(FormatCase{"mp4", 0, "clip.mp4", true},
                                           FormatCase{"", 0, "clip", false},
                                           FormatCase{"mpeg", 13, "clip.mpeg", false},
                                           FormatCase{"mp4", 0, "song.m4a", false},
                                           FormatCase{"asf", 0, "song.wma", false},
                                           FormatCase{"vob", 0, "clip.mpg", false},
                                           FormatCase{"vob", 0, "clip.MPG", true}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                           const FormatCase& c = info.param;
                           return testsupport::CaseName(c.outputPath) + "_as_" + (c.container.empty() ? std::string("none") : c.container);
                         });

TEST_F(BuildArgumentsTest, EmptyJobListBuildsNothing) {
  // With no jobs, the build succeeds without clearing a list that already holds options.
  EncoderArguments.AddOption("-keep", "me");
  EXPECT_TRUE(Build());
  EXPECT_EQ(EncoderArguments.Arguments(), (Strings{"-keep", "me"}));
}

TEST_F(BuildArgumentsTest, CurrentIndexOutsideTheListIsAnInvalidArgument) {
  Add(GraphJob());
  // -1 and 1 both lie outside a one-job list, and each makes the build throw rather than return
  // false.
  for (int index : {-1, 1}) {
    CurrentJobIndex = index;
    EXPECT_THROW(Build(), win::InvalidArgumentError) << index;
  }
}

TEST_F(BuildArgumentsTest, RefusedTextFailsTheBuildWithoutTheBox) {
  struct Case {
    const char* name;
    void (*spoil)(CONVERT_PARAM&);
    const char* named;
  };
  // A 300-letter base name and a 256-letter codec are each refused in both modes.
  const Case cases[] = {
      {"long base name", [](CONVERT_PARAM& j) { j.outputBaseName = std::string(300, 'n'); }, "nnnn"},
      {"long codec", [](CONVERT_PARAM& j) { j.videoCodec = std::string(256, 'c'); }, "-vcodec"},
  };
  for (const Case& c : cases) {
    for (int mode : {kConversionGraph, kConversionInProcess}) {
      JobList.RemoveAll();
      SourceInfoList.RemoveAll();
      CONVERT_PARAM job = GraphJob();
      job.conversionMode = mode;
      c.spoil(job);
      Add(job);
      // StrictMock: any message box fails the test.
      EXPECT_FALSE(Build()) << c.name << " mode " << mode;
      // The error names the offending text and the source file, and no box is shown.
      EXPECT_THAT(error_, HasSubstr(c.named)) << c.name << " mode " << mode;
      EXPECT_THAT(error_, HasSubstr("clip.avi")) << c.name << " mode " << mode;
    }
  }
}

TEST_F(BuildArgumentsTest, InProcessJobFillsTheEncoder) {
  CONVERT_PARAM job = InProcessJob();
  job.trimStart = 10.5;
  job.trimEnd = 70;
  job.aspectMode = 2;
  job.outputWidth = 320;
  job.outputHeight = 240;
  job.videoBitRate = 500;
  job.frameRate = 29.97;
  job.audioBitRate = 96;
  job.channels = 1;
  job.volume = 300;
  job.sampleRate = 22050;
  // The 1920x1080 source in crop mode gives crop 52 left and 54 right, as in the fit table; the
  // pad fields stay at -1.
  Add(job, 1920, 1080);
  // The build leaves the global list alone in this mode. An empty value adds only the option, so
  // the list stays {"-keep"}.
  EncoderArguments.AddOption("-keep", "");
  folder_.Write("clip.mp4", "");

  ASSERT_TRUE(Build()) << error_;  // StrictMock: no box in this mode
  EXPECT_EQ(EncoderArguments.Arguments(), Strings{"-keep"});
  EXPECT_EQ(GetJobAt(0).outputPath, Out("clip_1.mp4"));
  EXPECT_EQ(encoder_.outputPath, Out("clip_1.mp4"));
  // The title is the chosen file name without its extension, so the _1 from the clash is kept.
  EXPECT_EQ(encoder_.title, "clip_1");
  EXPECT_EQ(encoder_.inputPath, "/media/in/clip.avi");
  EXPECT_EQ(encoder_.cropLeft, 52);
  EXPECT_EQ(encoder_.cropRight, 54);
  EXPECT_EQ(encoder_.padTop, -1);

  ASSERT_TRUE(encoder_.BuildArguments());
  // -t is the length, 70 - 10.5 = 59.50, with two decimals. In this list -s uses an upper-case X,
  // and -vol comes before -ac.
  EXPECT_EQ(encoder_.Arguments().Arguments(),
            (Strings{"-y", "-i", "/media/in/clip.avi", "-ss", "10.50", "-t", "59.50", "-title", "clip_1",
                     "-vcodec", "libx264", "-s", "320X240", "-cropleft", "52", "-cropright", "54", "-r",
                     "29.970000", "-b", "500k", "-acodec", "aac", "-vol", "300", "-ac", "1", "-ab", "96.000000k",
                     "-ar", "22050", "-f", "mp4", Out("clip_1.mp4")}));
}

TEST_F(BuildArgumentsTest, InProcessJobForgetsTheLastJobsPicture) {
  CONVERT_PARAM first = InProcessJob();
  first.aspectMode = 0;
  first.outputWidth = 320;
  first.outputHeight = 240;
  Add(first);
  ASSERT_TRUE(Build());
  // The first job pads 1280x720 into 320x240, giving 30 lines top and bottom.
  ASSERT_EQ(encoder_.padTop, 30);

  CONVERT_PARAM second = InProcessJob();  // no output size: keeps the source's
  Add(second);
  ASSERT_TRUE(Build());
  // The second build resets every picture field to -1, so the first job's size and pad do not
  // carry over.
  EXPECT_EQ(encoder_.outputWidth, -1);
  EXPECT_EQ(encoder_.padTop, -1);
  EXPECT_EQ(encoder_.padBottom, -1);
  ASSERT_TRUE(encoder_.BuildArguments());
  EXPECT_FALSE(Contains(encoder_.Arguments().Arguments(), "-s"));
  EXPECT_FALSE(Contains(encoder_.Arguments().Arguments(), "-padtop"));
}

TEST_F(BuildArgumentsTest, InProcessRangeFromTheStartHasNoSeek) {
  CONVERT_PARAM job = InProcessJob();
  job.trimStart = 0;
  job.trimEnd = 70;
  Add(job);
  ASSERT_TRUE(Build());
  ASSERT_TRUE(encoder_.BuildArguments());
  Strings list = encoder_.Arguments().Arguments();
  EXPECT_FALSE(Contains(list, "-ss"));
  // A zero start gives no -ss, and the length is the whole end time, 70.00.
  EXPECT_EQ(ValueOf(list, "-t"), "70.00");
}

struct PortableCase {
  int category;
  std::string container;
  std::string videoCodec;
  std::vector<std::string> existing;
  std::string fileName;
  int nameCounter;
};

class PortableNameTest : public BuildArgumentsTest, public ::testing::WithParamInterface<PortableCase> {};

TEST_P(PortableNameTest, InProcessOutputName) {
  const PortableCase& c = GetParam();
  for (const std::string& name : c.existing) folder_.Write(name, "");
  CONVERT_PARAM job = InProcessJob();
  job.category = c.category;
  job.container = c.container;
  job.videoCodec = c.videoCodec;
  job.outputPath = "clip." + c.container;
  // The counter starts at 9 so the tests can see whether the build replaced it.
  job.nameCounter = 9;
  Add(job);
  ASSERT_TRUE(Build()) << error_;
  EXPECT_EQ(GetJobAt(0).outputPath, Out(c.fileName));
  EXPECT_EQ(encoder_.outputPath, Out(c.fileName));
  EXPECT_EQ(GetJobAt(0).nameCounter, c.nameCounter);
}

INSTANTIATE_TEST_SUITE_P(
    Players, PortableNameTest,
    ::testing::Values(PortableCase{3, "psp", "libxvid", {}, "M4V00001.MP4", 1},
                      PortableCase{3, "PSP", "libxvid", {"M4V00001.MP4"}, "M4V00002.MP4", 2},
                      PortableCase{3, "psp", "libx264", {}, "MAQ00001.MP4", 1},
                      PortableCase{3, "mp4", "libxvid", {}, "clip.mp4", 9},
                      PortableCase{0, "psp", "libxvid", {}, "clip.MP4", 9}),
    [](const ::testing::TestParamInfo<PortableCase>& info) {
      const PortableCase& c = info.param;
      return c.container + "_" + c.videoCodec + (c.existing.empty() ? "" : "_AfterExisting") + "_Category" +
             std::to_string(c.category);
    });

// ---------------------------------------------------------------------------
// Running the in-process encoder.

class FakeFrontEnd : public FfmpegFrontEnd {
 public:
  // Records argv and checks that argv[argc] is a null terminator, as a C-style main expects.
  int Run(int argc, char** argv) override {
    seen.clear();
    for (int i = 0; i < argc; ++i) seen.emplace_back(argv[i]);
    terminated = argv[argc] == nullptr;
    // Throwing lets the tests check how Encode recovers from a front end that fails.
    if (fail) throw std::runtime_error("front end failed");
    return result;
  }
  Strings seen;
  bool terminated = false;
  bool fail = false;
  int result = 0;
};

class EncodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FfmpegStopSignal = 0;
    encoder_.inputPath = "in.avi";
    encoder_.outputPath = "out.mp4";
    // Built from the two paths alone, so the list holds only the defaults.
    ASSERT_TRUE(encoder_.BuildArguments());
  }
  CIpodEncoder encoder_;
  FakeFrontEnd frontEnd_;
};

TEST_F(EncodeTest, RunsTheFrontEndWithTheList) {
  frontEnd_.result = 255;
  encoder_.SetFrontEnd(&frontEnd_);
  // Encode returns the front end's result unchanged, and the argv starts with the program entry.
  EXPECT_EQ(encoder_.Encode(), 255);
  // Defaults: 2 channels and volume 256 are always named.
  EXPECT_EQ(frontEnd_.seen, (Strings{"ffmpeg", "-y", "-i", "in.avi", "-vol", "256", "-ac", "2", "out.mp4"}));
  EXPECT_TRUE(frontEnd_.terminated);
  // A successful run leaves the stop signal unset.
  EXPECT_EQ(FfmpegStopSignal, 0);
}

TEST_F(EncodeTest, FailedOrMissingFrontEndStopsTheRun) {
  frontEnd_.fail = true;
  encoder_.SetFrontEnd(&frontEnd_);
  // A throwing front end gives -1, raises the stop signal and empties the list back to its program
  // entry.
  EXPECT_EQ(encoder_.Encode(), -1);
  EXPECT_EQ(FfmpegStopSignal, 1);
  EXPECT_EQ(encoder_.Arguments().Argc(), 1);

  // The signal and the list must be reset before the second run, or the run would see the leftover
  // state.
  FfmpegStopSignal = 0;
  ASSERT_TRUE(encoder_.BuildArguments());
  // With no front end at all, the result is the same as with a failing one.
  encoder_.SetFrontEnd(nullptr);
  EXPECT_EQ(encoder_.Encode(), -1);
  EXPECT_EQ(FfmpegStopSignal, 1);
  EXPECT_EQ(encoder_.Arguments().Argc(), 1);
}

TEST_F(EncodeTest, StopSignalsAndEmptiesTheList) {
  // Stop raises the signal and empties the list. The command text keeps its trailing space after
  // the program entry.
  encoder_.Stop();
  EXPECT_EQ(FfmpegStopSignal, 1);
  EXPECT_EQ(encoder_.Arguments().Argc(), 1);
  EXPECT_EQ(encoder_.Arguments().CommandText(), "ffmpeg ");
}

}  // namespace
