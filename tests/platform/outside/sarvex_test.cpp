/*
 * Tests sarvex, which is started with an ffmpeg-style argument vector whose input is named
 * "sarvex", is then handed raw pictures and sound blocks through fnEncodeVideoData and
 * fnEncodeAudioData, and writes its output file when fnStopSarvex is called. Feed plays the feed
 * thread's part: it merges pictures and blocks by start time and counts failed calls. The fixture
 * stops any job left running after each test. Two parametrised suites check the streams written
 * for each profile vector and the pad and crop placement, the latter by sampling decoded pixels.
 * Further tests cover volume, job order, cuts, frame rates, error messages and odd output names.
 */
#include "platform/outside/sarvex.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/encoded_media.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace encoded_media;

// An argument vector as the program hands it: slot 0 is the program name.
class Arguments {
 public:
  // The strings are stored first and pointed at afterwards. Any later change to texts_ could move
  // the strings and leave the char pointers dangling.
  explicit Arguments(std::vector<std::string> arguments) : texts_(std::move(arguments)) {
    // The program name goes in before any pointer is taken, because inserting at the front shifts
    // every string.
    texts_.insert(texts_.begin(), "ffmpeg");
    for (std::string& text : texts_) pointers_.push_back(text.data());
    // The vector ends with a null pointer, as argv does after its argc entries.
    pointers_.push_back(nullptr);
  }
  int Argc() const { return int(texts_.size()); }
  // The pointers are valid only while this object lives, so it must outlive the start call that
  // reads them.
  char** Argv() { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

// Builds "ffmpeg -y -i sarvex <options> <output>". The tests read a return of 0 as a started job
// and -1 as a refused start with a message in SarvexLastError.
int StartSarvex(std::vector<std::string> options, const std::string& output) {
  std::vector<std::string> arguments = {"-y", "-i", "sarvex"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back(output);
  Arguments vector(arguments);
  return fnStartSarvex(vector.Argc(), vector.Argv(), 4, 3, 0);
}

// What the feed thread hands over for a source: pictures and sound blocks
// merged by start time, a picture first when both start together.
struct Source {
  int width = 320;
  int height = 240;
  double frameRate = 25;
  int channels = 2;
  int sampleRate = 44100;
  double seconds = 8;
  bool video = true;
  bool audio = true;
  int amplitude = 8000;
  // When left empty, Feed sends solid red pictures of the source size.
  std::function<std::vector<uint8_t>(int index)> picture;
  std::function<bool(int index)> lost;  // pictures the source never delivers
};

// Returns how many calls failed.
int Feed(const Source& source) {
  // Copies the source's own picture maker if it has one, otherwise builds the red default.
  const auto picture = source.picture ? source.picture : [&source](int index) {
    return SolidPicture(source.width, source.height, kRed, index);
  };
  // Each sound block holds 1024 samples per channel.
  constexpr int kBlock = 1024;
  const int frames = source.video ? int(source.seconds * source.frameRate) : 0;
  // With the defaults, 8 s gives 200 pictures at 25 fps and int(8 * 44100 / 1024) = 344 blocks. A
  // disabled stream gets zero items, so only the other one is sent.
  const int blocks = source.audio ? int(source.seconds * source.sampleRate / kBlock) : 0;
  int frame = 0, block = 0, failures = 0;
  while (frame < frames || block < blocks) {
    // The start time comes from the rate, not from a running sum. At 25 fps, picture 3 starts at
    // 0.12 s, and at 30000/1001 fps the times follow the NTSC spacing without drift.
    const int64_t videoStart = int64_t(frame * kSecond / source.frameRate);
    // The block index is widened to 64 bits before multiplying by 1024 and kSecond, so long runs
    // do not overflow int.
    const int64_t audioStart = int64_t(block) * kBlock * kSecond / source.sampleRate;
    // A picture goes first while its start is at or before the next block's start. Once either
    // stream runs out, the other is drained.
    if (frame < frames && (block >= blocks || videoStart <= audioStart)) {
      std::vector<uint8_t> data = picture(frame++);
      // A lost picture still advances the counter, so the next delivered picture keeps its true
      // start time and leaves a gap.
      if (source.lost && source.lost(frame - 1)) continue;
      // Any nonzero return counts as one failure, so a caller expecting 0 needs every call to
      // succeed.
      failures += fnEncodeVideoData(source.width, source.height, videoStart, data.data(), int(data.size())) != 0;
    } else {
      std::vector<uint8_t> data =
          SineBlock(source.channels, source.sampleRate, int64_t(block) * kBlock, kBlock, source.amplitude);
      ++block;
      failures += fnEncodeAudioData(source.channels, source.sampleRate, audioStart, data.data(), int(data.size())) != 0;
    }
  }
  return failures;
}

class SarvexTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { QuietFfmpeg(); }
  // Stops whatever job a test left open, for example after a failed assertion or a deliberate
  // second start, so each test begins with no job running.
  void TearDown() override { fnStopSarvex(); }

  // A fresh temporary folder per test holds all outputs.
  TempFolder folder_;
};

// ---- formats the profiles use ------------------------------------------------

struct FormatCase {
  const char* name;
  std::vector<std::string> options;  // between "-i sarvex" and the output path
  const char* fileName;
  const char* videoCodec;  // "" for none
  const char* audioCodec;
  // The size expected in the output, pads included. For example, the flv case asks for 400x226
  // with 36 and 38 rows of padding and so expects 400x300.
  int width, height;
  // The sample rate and channel count the output's audio stream must report.
  int sampleRate, channels;
};

// Makes gtest print the case name instead of a byte dump of the struct.
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

class SarvexFormatTest : public SarvexTest, public testing::WithParamInterface<FormatCase> {};

// Each case feeds 8 s of 640x360 red at 25 fps with 44.1 kHz stereo, stops, and then inspects the
// written file.
TEST_P(SarvexFormatTest, WritesAFileWithTheAskedStreams) {
  const FormatCase& c = GetParam();
  const std::string output = folder_.File(c.fileName);
  ASSERT_EQ(StartSarvex(c.options, output), 0) << SarvexLastError();
  Source source;
  source.width = 640;
  source.height = 360;
  EXPECT_EQ(Feed(source), 0) << SarvexLastError();
  ASSERT_EQ(fnStopSarvex(), 0) << SarvexLastError();

  const FileFacts facts = Inspect(output);
  ASSERT_TRUE(facts.opened) << output;
  EXPECT_NEAR(facts.seconds, source.seconds, 0.5);
  // An empty video codec marks an audio-only case, which must produce no video stream even though
  // pictures are still fed.
  if (*c.videoCodec) {
    ASSERT_EQ(facts.Count(AVMEDIA_TYPE_VIDEO), 1);
    const StreamFacts& video = *facts.First(AVMEDIA_TYPE_VIDEO);
    EXPECT_EQ(video.codec, c.videoCodec);
    EXPECT_EQ(video.width, c.width);
    EXPECT_EQ(video.height, c.height);
  } else {
    EXPECT_EQ(facts.Count(AVMEDIA_TYPE_VIDEO), 0);
  }
  ASSERT_EQ(facts.Count(AVMEDIA_TYPE_AUDIO), 1);
  const StreamFacts& audio = *facts.First(AVMEDIA_TYPE_AUDIO);
  // The codec checked is the one the file reports. For the wma case, asking for wmav3 must yield a
  // wmav2 stream.
  EXPECT_EQ(audio.codec, c.audioCodec);
  EXPECT_EQ(audio.sampleRate, c.sampleRate);
  EXPECT_EQ(audio.channels, c.channels);
}

// The vectors as the argument builders write them (numbers in "%f", "%dk",
// "%fk"; no "-f" for names ending in mpg, m4a and wma; no "-acodec" for ogg).
INSTANTIATE_TEST_SUITE_P(
    Profiles, SarvexFormatTest,
    testing::Values(
        FormatCase{"mp4_x264_faac",
                   {"-vcodec", "libx264", "-s", "320x180", "-padtop", "30", "-padbottom", "30", "-padcolor", "000000",
                    "-r", "25.000000", "-b", "512k", "-acodec", "libfaac", "-ac", "2", "-vol", "256", "-ab",
                    "128.000000k", "-ar", "44100", "-f", "mp4"},
                   "clip.mp4", "h264", "aac", 320, 240, 44100, 2},
        FormatCase{"psp_xvid_faac",
                   {"-vcodec", "libxvid", "-s", "368x208", "-r", "29.970000", "-b", "768k", "-acodec", "libfaac",
                    "-ac", "2", "-ab", "128.000000k", "-ar", "48000", "-f", "psp"},
                   "M4V00001.MP4", "mpeg4", "aac", 368, 208, 48000, 2},
        FormatCase{"avi_xvid_mp3",
                   {"-vcodec", "libxvid", "-s", "640x360", "-b", "1000k", "-acodec", "libmp3lame", "-ac", "2", "-ab",
                    "128.000000k", "-ar", "44100", "-f", "avi"},
                   "clip.avi", "mpeg4", "mp3", 640, 360, 44100, 2},
        FormatCase{"flv",
                   {"-vcodec", "flv", "-s", "400x226", "-padtop", "36", "-padbottom", "38", "-b", "384k", "-acodec",
                    "libmp3lame", "-ac", "2", "-ab", "64.000000k", "-ar", "22050", "-f", "flv"},
                   "clip.flv", "flv1", "mp3", 400, 300, 22050, 2},
        FormatCase{"mpg_mpeg1_mp2",
                   {"-vcodec", "mpeg1video", "-s", "352x240", "-r", "29.970000", "-b", "1150k", "-acodec", "mp2", "-ac",
                    "2", "-ab", "224.000000k", "-ar", "44100"},
                   "clip.mpg", "mpeg1video", "mp2", 352, 240, 44100, 2},
        FormatCase{"vob_mpeg2_ac3",
                   {"-vcodec", "mpeg2video", "-s", "720x480", "-r", "29.970000", "-b", "4000k", "-acodec", "ac3", "-ac", "2", "-ab",
                    "192.000000k", "-ar", "48000", "-f", "vob"},
                   "clip.vob", "mpeg2video", "ac3", 720, 480, 48000, 2},
        FormatCase{"3gp_h263_amr",
                   {"-vcodec", "h263", "-s", "176x144", "-r", "15.000000", "-b", "128k", "-acodec", "libamr_nb", "-ac",
                    "1", "-ab", "12.200000k", "-ar", "8000", "-f", "3gp"},
                   "clip.3gp", "h263", "amr_nb", 176, 144, 8000, 1},
        FormatCase{"mov_xvid_faac",
                   {"-vcodec", "libxvid", "-s", "480x270", "-b", "768k", "-acodec", "libfaac", "-ac", "2", "-ab",
                    "128.000000k", "-ar", "44100", "-f", "mov"},
                   "clip.mov", "mpeg4", "aac", 480, 270, 44100, 2},
        FormatCase{"mp3_audio_only",
                   {"-vn", "-acodec", "libmp3lame", "-ac", "2", "-ab", "192.000000k", "-ar", "44100", "-f", "mp3"},
                   "song.mp3", "", "mp3", 0, 0, 44100, 2},
        FormatCase{"m4a_audio_only", {"-vn", "-acodec", "libfaac", "-ac", "2", "-ab", "128.000000k", "-ar", "44100"},
                   "song.m4a", "", "aac", 0, 0, 44100, 2},
        FormatCase{"wav_audio_only", {"-vn", "-ac", "2", "-ar", "44100", "-f", "wav"}, "song.wav", "", "pcm_s16le", 0,
                   0, 44100, 2},
        FormatCase{"ac3_audio_only", {"-vn", "-ac", "2", "-ab", "192.000000k", "-ar", "48000", "-f", "ac3"},
                   "song.ac3", "", "ac3", 0, 0, 48000, 2},
        FormatCase{"amr_audio_only",
                   {"-vn", "-acodec", "libamr_nb", "-ac", "1", "-ab", "7.950000k", "-ar", "8000", "-f", "amr"},
                   "speech.amr", "", "amr_nb", 0, 0, 8000, 1},
        FormatCase{"ogg_audio_only", {"-vn", "-ac", "2", "-ab", "128.000000k", "-ar", "44100", "-f", "ogg"},
                   "song.ogg", "", "vorbis", 0, 0, 44100, 2},
        FormatCase{"wma_as_wmav3", {"-vn", "-acodec", "wmav3", "-ac", "2", "-ab", "128.000000k", "-ar", "44100"},
                   "song.wma", "", "wmav2", 0, 0, 44100, 2}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// ---- picture fitting ---------------------------------------------------------

double Distance(Yuv a, Yuv b) {
  // The sum of absolute differences over Y, Cb and Cr. The test accepts a sample when this stays
  // under 30.
  return std::abs(a.y - b.y) + std::abs(a.u - b.u) + std::abs(a.v - b.v);
}

struct SamplePoint {
  int x, y;
  // The colour expected at (x, y) in the decoded output picture.
  Yuv expected;
};

struct FitCase {
  const char* name;
  std::vector<std::string> options;
  int sourceWidth, sourceHeight;
  // A split column equal to the source width makes the whole picture red.
  int splitColumn;  // source columns left of it are red, the rest blue
  // The output size the decoded picture must have.
  int width, height;
  std::vector<SamplePoint> samples;
};

void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

class SarvexFitTest : public SarvexTest, public testing::WithParamInterface<FitCase> {};

// Uses mpeg4 at 4000k so flat colours survive encoding closely enough for the tolerance. Each
// case's pad or crop options are appended after these.
TEST_P(SarvexFitTest, PlacesThePictureAsTheOptionsSay) {
  const FitCase& c = GetParam();
  const std::string output = folder_.File("fit.avi");
  std::vector<std::string> options = {"-vcodec", "mpeg4", "-b", "4000k"};
  options.insert(options.end(), c.options.begin(), c.options.end());
  ASSERT_EQ(StartSarvex(options, output), 0) << SarvexLastError();
  Source source;
  source.width = c.sourceWidth;
  source.height = c.sourceHeight;
  // Two seconds at 25 fps give 50 pictures, enough for the decoder to reach the picture the check
  // reads.
  source.seconds = 2;
  source.picture = [&c](int index) {
    return SplitPicture(c.sourceWidth, c.sourceHeight, kRed, kBlue, c.splitColumn, index);
  };
  EXPECT_EQ(Feed(source), 0) << SarvexLastError();
  ASSERT_EQ(fnStopSarvex(), 0) << SarvexLastError();

  const DecodedPicture picture(output, 25);
  ASSERT_TRUE(picture.Valid());
  EXPECT_EQ(picture.Width(), c.width);
  EXPECT_EQ(picture.Height(), c.height);
  for (const SamplePoint& point : c.samples) {
    const Yuv seen = picture.Sample(point.x, point.y);
    // The message prints the seen values so a miss shows which colour arrived instead.
    EXPECT_LT(Distance(seen, point.expected), 30)
        << "at " << point.x << "," << point.y << ": Y " << int(seen.y) << " Cb " << int(seen.u) << " Cr "
        << int(seen.v);
  }
}

// Letterbox: 180 + 30 + 30 = 240 rows, so rows 10 and 230 lie in the bars. Pillarbox: 300 + 10 +
// 10 = 320 columns, so columns 3 and 316 lie in the bars. The coloured case expects the padding
// colour given by -padcolor.
INSTANTIATE_TEST_SUITE_P(
    PadAndCrop, SarvexFitTest,
    testing::Values(
        // A 16:9 picture padded into 320x240: bars above and below.
        FitCase{"letterbox",
                {"-s", "320x180", "-padtop", "30", "-padbottom", "30", "-padcolor", "000000"},
                1280, 720, 1280, 320, 240,
                {{160, 10, kBlack}, {160, 40, kRed}, {160, 200, kRed}, {160, 230, kBlack}, {10, 120, kRed}}},
        // A 720x576 picture padded into 320x240: bars left and right.
        FitCase{"pillarbox",
                {"-s", "300x240", "-padleft", "10", "-padright", "10", "-padcolor", "000000"},
                720, 576, 720, 320, 240,
                {{3, 120, kBlack}, {20, 120, kRed}, {300, 120, kRed}, {316, 120, kBlack}}},
        FitCase{"coloured_bars",
                {"-s", "320x180", "-padtop", "30", "-padbottom", "30", "-padcolor", "00FF00"},
                1280, 720, 1280, 320, 240,
                {{160, 10, kGreen}, {160, 120, kRed}, {160, 230, kGreen}}},
        // The crop is counted on the picture scaled to the output height
        // (1920x1080 -> 426x240): 100 columns off the left put the source's
        // middle (red | blue) at column 113, not at 152 as a crop of source
        // columns would.
        FitCase{"crop_in_output_scale",
                {"-cropleft", "100", "-cropright", "6", "-s", "320x240"},
                1920, 1080, 960, 320, 240,
                {{100, 120, kRed}, {130, 120, kBlue}, {300, 120, kBlue}}}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// ---- sound level ---------------------------------------------------------------

TEST_F(SarvexTest, VolumeScalesTheAmplitude) {
  // 256 leaves the level unchanged, so 128 halves it and 512 doubles it: an 8000 peak should read
  // 8000, 4000 and 16000, within 2.
  for (const auto& [volume, ratio] : {std::pair{"256", 1.0}, std::pair{"128", 0.5}, std::pair{"512", 2.0}}) {
    const std::string output = folder_.File(std::string("volume") + volume + ".wav");
    ASSERT_EQ(StartSarvex({"-vn", "-vol", volume, "-f", "wav"}, output), 0) << SarvexLastError();
    Source source;
    source.video = false;
    // One second of audio only, so the peak comes from the sine blocks alone.
    source.seconds = 1;
    source.amplitude = 8000;
    EXPECT_EQ(Feed(source), 0);
    ASSERT_EQ(fnStopSarvex(), 0) << SarvexLastError();
    const std::optional<double> peak = AudioPeak(output);
    ASSERT_TRUE(peak.has_value());
    EXPECT_NEAR(*peak, 8000 * ratio, 2) << "volume " << volume;
  }
}

// ---- job sequence ------------------------------------------------------------

TEST_F(SarvexTest, StopWithoutStartIsHarmless) {
  // With no job, stop returns 0 every time and sets no error, which is why TearDown may call it
  // unconditionally.
  EXPECT_EQ(fnStopSarvex(), 0);
  EXPECT_EQ(fnStopSarvex(), 0);
  EXPECT_EQ(SarvexLastError(), "");
}

TEST_F(SarvexTest, DataWithoutStartFails) {
  std::vector<uint8_t> picture = SolidPicture(64, 48, kRed, 0);
  // Data sent before any start is refused with -1, and an error message is set.
  EXPECT_EQ(fnEncodeVideoData(64, 48, 0, picture.data(), int(picture.size())), -1);
  EXPECT_NE(SarvexLastError(), "");
}

// Two jobs run back to back. The second must not inherit the first's size, codec or video stream.
TEST_F(SarvexTest, SecondJobFollowsTheFirst) {
  const std::string first = folder_.File("first.avi");
  const std::string second = folder_.File("second.mp3");
  ASSERT_EQ(StartSarvex({"-vcodec", "mpeg4", "-s", "320x240", "-acodec", "libmp3lame", "-f", "avi"}, first), 0);
  Source source;
  source.seconds = 3;
  EXPECT_EQ(Feed(source), 0);
  ASSERT_EQ(fnStopSarvex(), 0) << SarvexLastError();

  // The second job's options are its own: no size or codec of the first.
  ASSERT_EQ(StartSarvex({"-vn", "-acodec", "libmp3lame", "-ar", "22050", "-ac", "1"}, second), 0)
      << SarvexLastError();
  source.seconds = 5;
  // The source still has video on, so pictures reach a -vn job. Feed must still report no
  // failures, so those calls succeed while the file gets no video stream.
  EXPECT_EQ(Feed(source), 0);
  ASSERT_EQ(fnStopSarvex(), 0) << SarvexLastError();

  const FileFacts one = Inspect(first), two = Inspect(second);
  ASSERT_TRUE(one.opened && two.opened);
  EXPECT_NEAR(one.seconds, 3, 0.5);
  EXPECT_EQ(one.Count(AVMEDIA_TYPE_VIDEO), 1);
  EXPECT_NEAR(two.seconds, 5, 0.5);
  EXPECT_EQ(two.Count(AVMEDIA_TYPE_VIDEO), 0);
  ASSERT_EQ(two.Count(AVMEDIA_TYPE_AUDIO), 1);
  EXPECT_EQ(two.First(AVMEDIA_TYPE_AUDIO)->sampleRate, 22050);
  EXPECT_EQ(two.First(AVMEDIA_TYPE_AUDIO)->channels, 1);
}

TEST_F(SarvexTest, StartWhileAJobRunsFinishesTheRunningOne) {
  const std::string first = folder_.File("first.wav");
  ASSERT_EQ(StartSarvex({"-vn", "-f", "wav"}, first), 0);
  Source source;
  source.video = false;
  source.seconds = 2;
  EXPECT_EQ(Feed(source), 0);
  // The new start returns 0 and completes the running job's file without a stop call. The
  // fixture's TearDown then stops the second job.
  ASSERT_EQ(StartSarvex({"-vn", "-f", "wav"}, folder_.File("second.wav")), 0);
  const FileFacts facts = Inspect(first);
  ASSERT_TRUE(facts.opened);
  EXPECT_NEAR(facts.seconds, 2, 0.5);
}

// ---- ranges and rates ------------------------------------------------------------

TEST_F(SarvexTest, StartAndDurationOptionsCutTheRange) {
  const std::string output = folder_.File("cut.avi");
  // Of the 8 s fed, -ss 2 -t 3 must leave a file of about 3 s.
  ASSERT_EQ(StartSarvex({"-ss", "2", "-t", "3", "-vcodec", "mpeg4", "-acodec", "libmp3lame"}, output), 0);
  Source source;
  source.seconds = 8;
  EXPECT_EQ(Feed(source), 0);
  ASSERT_EQ(fnStopSarvex(), 0) << SarvexLastError();
  const FileFacts facts = Inspect(output);
  ASSERT_TRUE(facts.opened);
  EXPECT_NEAR(facts.seconds, 3, 0.5);
}

TEST_F(SarvexTest, WithoutRateOptionThePictureTimesGiveTheRate) {
  // A picture lost early on must not halve the rate.
  for (const bool lose : {false, true}) {
    const std::string output = folder_.File(lose ? "lost.mp4" : "ntsc.mp4");
    ASSERT_EQ(StartSarvex({"-vcodec", "libx264", "-acodec", "libfaac"}, output), 0);
    Source source;
    // The NTSC rate, 30000/1001 or about 29.97 fps. No -r option is passed, so the output rate
    // must come from the picture start times.
    source.frameRate = 30000.0 / 1001;
    source.seconds = 4;
    // Dropping index 1 leaves the first two delivered pictures 2 × 1001/30000 s apart, a gap that
    // alone would read as about 15 fps.
    if (lose) source.lost = [](int index) { return index == 1; };
    EXPECT_EQ(Feed(source), 0);
    ASSERT_EQ(fnStopSarvex(), 0) << SarvexLastError();
    const FileFacts facts = Inspect(output);
    ASSERT_NE(facts.First(AVMEDIA_TYPE_VIDEO), nullptr);
    EXPECT_NEAR(facts.First(AVMEDIA_TYPE_VIDEO)->frameRate, 29.97, 0.01) << output;
    // The source's own size when the vector names none.
    EXPECT_EQ(facts.First(AVMEDIA_TYPE_VIDEO)->width, 320);
    EXPECT_EQ(facts.First(AVMEDIA_TYPE_VIDEO)->height, 240);
  }
}

TEST_F(SarvexTest, FewerFramesAreKeptForALowerOutputRate) {
  const std::string output = folder_.File("slow.avi");
  // A 30 fps source at -r 10 gives about 40 of the 120 pictures, while the length stays about 4 s.
  ASSERT_EQ(StartSarvex({"-vcodec", "mpeg4", "-r", "10.000000", "-acodec", "libmp3lame"}, output), 0);
  Source source;
  source.frameRate = 30;
  source.seconds = 4;
  EXPECT_EQ(Feed(source), 0);
  ASSERT_EQ(fnStopSarvex(), 0) << SarvexLastError();
  const FileFacts facts = Inspect(output);
  ASSERT_NE(facts.First(AVMEDIA_TYPE_VIDEO), nullptr);
  EXPECT_NEAR(facts.First(AVMEDIA_TYPE_VIDEO)->frameRate, 10, 0.01);
  EXPECT_NEAR(facts.seconds, 4, 0.5);
}

// ---- errors -----------------------------------------------------------------

TEST_F(SarvexTest, AnOutputThatCannotBeCreatedFailsTheStart) {
  // Run as any user: a folder that is a file, and one that does not exist.
  const std::string notAFolder = folder_.Write("plain.txt", "text");
  // Both the path under a plain file and the path under a missing folder must fail at start, not
  // later.
  for (const std::string& output : {notAFolder + "/clip.mp4", folder_.File("missing/clip.mp4")}) {
    EXPECT_EQ(StartSarvex({"-vcodec", "libx264", "-acodec", "libfaac"}, output), -1) << output;
    const std::string error = SarvexLastError();
    // The message must name the path and say "cannot create".
    EXPECT_NE(error.find(output), std::string::npos) << error;
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
    // A failed start leaves no job behind, so stop still returns 0.
    EXPECT_EQ(fnStopSarvex(), 0);
  }
}

TEST_F(SarvexTest, BadVectorsFailTheStartWithTheParserMessage) {
  EXPECT_EQ(StartSarvex({"-bogus", "1"}, folder_.File("x.mp4")), -1);
  // The parser's own message is passed through word for word, prefixed with the program name.
  EXPECT_EQ(SarvexLastError(), "ffmpeg: unrecognized option '-bogus'");
  EXPECT_EQ(StartSarvex({"-vcodec", "nosuchcodec"}, folder_.File("x.mp4")), -1);
  EXPECT_NE(SarvexLastError().find("nosuchcodec"), std::string::npos);
  // Neither refused start may leave a file behind.
  EXPECT_FALSE(std::filesystem::exists(folder_.File("x.mp4")));
}

TEST_F(SarvexTest, ATooSmallPictureIsRefused) {
  ASSERT_EQ(StartSarvex({"-vcodec", "mpeg4"}, folder_.File("small.avi")), 0);
  std::vector<uint8_t> picture = SolidPicture(320, 240, kRed, 0);
  // The picture is one byte shorter than the SolidPicture buffer for 320x240, so it must be
  // refused with a "too small" message instead of being read past its end.
  EXPECT_EQ(fnEncodeVideoData(320, 240, 0, picture.data(), int(picture.size()) - 1), -1);
  EXPECT_NE(SarvexLastError().find("too small"), std::string::npos) << SarvexLastError();
}

// ---- output names -----------------------------------------------------------

// Names that FFmpeg would read as an option or a protocol are still files.
TEST_F(SarvexTest, OddOutputNamesAreWrittenAsFiles) {
  // Relative names, written in the temporary folder; the folder is left again whatever happens.
  struct InFolder {
    explicit InFolder(const std::filesystem::path& folder) { std::filesystem::current_path(folder); }
    ~InFolder() { std::filesystem::current_path(previous); }
    // Members are initialised before the constructor body runs, so the old folder is saved before
    // current_path changes it.
    std::filesystem::path previous = std::filesystem::current_path();
  } inFolder(folder_.Path());
  // A leading dash, a colon and a "pipe:" prefix each must still be written as a plain file of
  // that name in the temporary folder.
  for (const std::string name : {"-clip.mp4", "a:b.mp4", "pipe:clip.mp4"}) {
    EXPECT_EQ(StartSarvex({"-vcodec", "libx264", "-acodec", "libfaac", "-f", "mp4"}, name), 0) << SarvexLastError();
    Source source;
    source.seconds = 1;
    EXPECT_EQ(Feed(source), 0) << SarvexLastError();
    EXPECT_EQ(fnStopSarvex(), 0) << SarvexLastError();
    // The check uses the full path in the folder, so it confirms the file landed there and not
    // elsewhere.
    EXPECT_TRUE(Inspect(folder_.File(name)).opened) << name;
  }
  // An absolute path with a colon in the file name, passed without -f, must also be written as a
  // file.
  const std::string absolute = folder_.File("x:y.mp4");
  EXPECT_EQ(StartSarvex({"-vcodec", "libx264", "-acodec", "libfaac"}, absolute), 0) << SarvexLastError();
  Source source;
  source.seconds = 1;
  EXPECT_EQ(Feed(source), 0);
  EXPECT_EQ(fnStopSarvex(), 0) << SarvexLastError();
  EXPECT_TRUE(Inspect(absolute).opened);
}

}  // namespace
