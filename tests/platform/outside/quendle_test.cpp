/*
 * Checks the ASF writer that is driven through QUENDLECMD with open, video, audio and close
 * commands, with failures read through QuendleLastError. Records are filled by
 * FillQuendleOpenFields from a job and source facts, and the shared record_writer_feed helpers
 * feed them. The resulting WMV 2 and WMA 2 files are inspected for size, rates, duration, colour
 * and sound. The rows test how odd sizes and audio beyond WMA's limits are fitted. Other tests
 * show what is refused: bad commands, short or missing pictures, unwritable paths and opens
 * without a seen picture. The last test shows that a second open without a close still ends the
 * first file.
 */
#include "platform/outside/quendle.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/writer_records.h"
#include "tests/platform/outside/record_writer_feed.h"
#include "tests/support/encoded_media.h"
#include "tests/support/temp_folder.h"

namespace {

using encoded_media::kRed;
using encoded_media::kSecond;

// Pairs this writer's command function with its error getter for the shared feed helpers.
constexpr record_writer_feed::WriterCalls<QUENDLE_CmdPara_t> kWriter{QUENDLECMD, QuendleLastError};

int Send(int command, QUENDLE_CmdPara_t& record, int64_t start, std::vector<uint8_t>& data) {
  return record_writer_feed::Send(kWriter, command, record, start, data);
}
void Feed(QUENDLE_CmdPara_t& record, double seconds) { record_writer_feed::Feed(kWriter, record, seconds); }
void RunOnFeedThread(QUENDLE_CmdPara_t& record, double seconds) {
  record_writer_feed::RunOnFeedThread(kWriter, record, seconds);
}
using record_writer_feed::DeclaredBitRate;

class QuendleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { encoded_media::QuietFfmpeg(); }
  // Closing with a null record is accepted even when nothing is open, so this ends any writer a
  // failed test left open.
  void TearDown() override { QUENDLECMD(outside::kWriterClose, nullptr); }

  // The record as the feed thread fills it from a job and its first samples.
  QUENDLE_CmdPara_t Record(const std::string& name) {
    // Frame rate, channels and rates stay at the job's defaults unless a test sets them before
    // calling Record.
    job_.sourcePath = "/media/in/clip.avi";
    job_.outputPath = folder_.File(name);
    job_.outputBaseName = "clip";
    QUENDLE_CmdPara_t record;
    std::string error;
    EXPECT_TRUE(FillQuendleOpenFields(record, texts_, job_, source_, error)) << error;
    return record;
  }

  TempFolder folder_;
  CONVERT_PARAM job_;
  WriterSourceFacts source_{25.0, 320, 240, 2, 44100};
  WriterRecordTexts texts_;
};

// One job per row; the expected fields are what the file must show after the writer fits the job
// to WMV 2 and WMA 2.
struct QuendleCase {
  const char* name;
  int sourceWidth, sourceHeight;
  int outputWidth, outputHeight;  // the job's; 0 keeps the source
  double frameRate;               // the job's; 0 gives 23.976
  int channels, sampleRate;       // the job's
  double audioKbps;
  int expectedWidth, expectedHeight;
  int expectedChannels, expectedSampleRate;
};

class QuendleJobTest : public QuendleTest, public ::testing::WithParamInterface<QuendleCase> {};

TEST_P(QuendleJobTest, WritesAPlayableAsfFile) {
  const QuendleCase& c = GetParam();
  source_.pictureWidth = c.sourceWidth;
  source_.pictureHeight = c.sourceHeight;
  job_.outputWidth = c.outputWidth;
  job_.outputHeight = c.outputHeight;
  job_.frameRate = c.frameRate;
  // The same 384 video rate in every row; only the audio rate varies.
  job_.videoBitRate = 384;
  job_.channels = c.channels;
  job_.sampleRate = c.sampleRate;
  job_.audioBitRate = c.audioKbps;
  QUENDLE_CmdPara_t record = Record("clip.wmv");

  ASSERT_EQ(QUENDLECMD(outside::kWriterOpen, &record), 0) << QuendleLastError();
  Feed(record, 10.0);
  ASSERT_EQ(QUENDLECMD(outside::kWriterClose, &record), 0) << QuendleLastError();

  const encoded_media::FileFacts facts = encoded_media::Inspect(job_.outputPath);
  ASSERT_TRUE(facts.opened);
  EXPECT_EQ(facts.format, "asf");
  EXPECT_EQ(facts.Count(AVMEDIA_TYPE_VIDEO), 1);
  EXPECT_EQ(facts.Count(AVMEDIA_TYPE_AUDIO), 1);
  const encoded_media::StreamFacts* video = facts.First(AVMEDIA_TYPE_VIDEO);
  const encoded_media::StreamFacts* audio = facts.First(AVMEDIA_TYPE_AUDIO);
  ASSERT_TRUE(video && audio);
  EXPECT_EQ(video->codec, "wmv2");
  EXPECT_EQ(audio->codec, "wmav2");
  EXPECT_EQ(video->width, c.expectedWidth);
  EXPECT_EQ(video->height, c.expectedHeight);
  EXPECT_EQ(audio->channels, c.expectedChannels);
  EXPECT_EQ(audio->sampleRate, c.expectedSampleRate);
  EXPECT_NEAR(facts.seconds, 10.0, 0.5);
  // The record's rate is checked only when above zero, so the row with no audio rate skips it; the
  // 2% band absorbs WMA's rounding.
  if (record.audioBitRate > 0) {  // WMA fits it to whole bytes per block
    EXPECT_NEAR(DeclaredBitRate(job_.outputPath, AVMEDIA_TYPE_AUDIO), record.audioBitRate, record.audioBitRate * 0.02);
  }

  // The planes were read in Y, U, V order and the tone came through.
  const encoded_media::DecodedPicture picture(job_.outputPath, 10);
  ASSERT_TRUE(picture.Valid());
  const encoded_media::Yuv centre = picture.Sample(picture.Width() / 2, picture.Height() / 2);
  EXPECT_NEAR(centre.y, kRed.y, 12);
  EXPECT_NEAR(centre.u, kRed.u, 12);
  EXPECT_NEAR(centre.v, kRed.v, 12);
  // The peak threshold is 5000 here, against 4000 for the RealMedia writer.
  EXPECT_GT(encoded_media::AudioPeak(job_.outputPath).value_or(0), 5000);
}

// 175x131 becomes 174x130 because each odd side drops to the even value below it. Six channels at
// 96000 Hz come out as stereo at 48000 Hz rather than failing the open.
INSTANTIATE_TEST_SUITE_P(
    Jobs, QuendleJobTest,
    ::testing::Values(QuendleCase{"SourceSizeKept", 320, 240, 0, 0, 25, 0, 0, 128, 320, 240, 2, 44100},
                      QuendleCase{"ScaledMonoAt22050", 320, 240, 176, 144, 0, 1, 22050, 32, 176, 144, 1, 22050},
                      // WMV 8 codes even sides only.
                      QuendleCase{"OddSizeMadeEven", 320, 240, 175, 131, 15, 2, 48000, 0, 174, 130, 2, 48000},
                      // WMA 2 takes at most stereo at 48 kHz; more would refuse the whole file.
                      QuendleCase{"MoreThanWmaTakes", 320, 240, 0, 0, 25, 6, 96000, 64, 320, 240, 2, 48000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuendleTest, CloseWithoutOpenIsHarmless) {
  // Both a null record and a zero-filled one close with nothing open and return 0.
  EXPECT_EQ(QUENDLECMD(outside::kWriterClose, nullptr), 0);
  QUENDLE_CmdPara_t record{};
  EXPECT_EQ(QUENDLECMD(outside::kWriterClose, &record), 0);
  EXPECT_TRUE(std::filesystem::is_empty(folder_.Path()));
}

TEST_F(QuendleTest, UnwritableOutputFailsWithTheFileAndCause) {
  // A missing parent folder and a folder standing at the file's path must each fail the open, with
  // the path and the system's cause in the message.
  std::filesystem::create_directory(folder_.File("taken.wmv"));  // a folder where the file should go
  const struct {
    const char* name;
    const char* cause;
  } cases[] = {{"missing/clip.wmv", "No such file or directory"}, {"taken.wmv", "Is a directory"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QUENDLE_CmdPara_t record = Record(c.name);
    EXPECT_EQ(QUENDLECMD(outside::kWriterOpen, &record), -1);
    const std::string error = QuendleLastError();
    EXPECT_NE(error.find(job_.outputPath), std::string::npos) << error;
    EXPECT_NE(error.find(c.cause), std::string::npos) << error;

    // The feed thread goes on sending; nothing is written, nothing breaks.
    auto picture = encoded_media::SolidPicture(320, 240, kRed, 0);
    // After a failed open, samples return -1 and the close still returns 0.
    EXPECT_EQ(Send(outside::kWriterVideo, record, 0, picture), -1);
    auto block = encoded_media::SineBlock(2, 44100, 0, 4410);
    EXPECT_EQ(Send(outside::kWriterAudio, record, 0, block), -1);
    EXPECT_EQ(QUENDLECMD(outside::kWriterClose, &record), 0);
  }
  // The writer neither creates the missing parent nor removes the blocking folder.
  EXPECT_FALSE(std::filesystem::exists(folder_.File("missing")));
  EXPECT_TRUE(std::filesystem::is_directory(folder_.File("taken.wmv")));
}

TEST_F(QuendleTest, ShortPictureIsRefusedAndTheFileStillEnds) {
  QUENDLE_CmdPara_t record = Record("clip.wmv");
  ASSERT_EQ(QUENDLECMD(outside::kWriterOpen, &record), 0) << QuendleLastError();

  // 57600 bytes is half of the 115200 needed for 320x240 with quarter-size U and V planes, and the
  // message names the full size.
  std::vector<uint8_t> half(320 * 240 * 3 / 4);
  EXPECT_EQ(Send(outside::kWriterVideo, record, 0, half), -1);
  EXPECT_NE(QuendleLastError().find("115200 bytes"), std::string::npos) << QuendleLastError();
  // A null buffer with the right size is refused too, so the size alone does not let a picture
  // through.
  record.sampleData = nullptr;
  record.sampleSize = 115200;
  EXPECT_EQ(QUENDLECMD(outside::kWriterVideo, &record), -1);

  // The two refusals leave the writer working: two seconds of samples still make a two-second
  // file.
  Feed(record, 2.0);
  ASSERT_EQ(QUENDLECMD(outside::kWriterClose, &record), 0) << QuendleLastError();
  EXPECT_NEAR(encoded_media::Inspect(job_.outputPath).seconds, 2.0, 0.5);
}

TEST_F(QuendleTest, CommandsOutsideTheContractAreRefused) {
  QUENDLE_CmdPara_t record = Record("clip.wmv");
  auto picture = encoded_media::SolidPicture(320, 240, kRed, 0);
  // Samples before any open, an open with no record and the unknown command 4 are all refused;
  // only the last message is checked.
  EXPECT_EQ(Send(outside::kWriterVideo, record, 0, picture), -1);  // before the open
  EXPECT_EQ(QUENDLECMD(outside::kWriterOpen, nullptr), -1);
  EXPECT_EQ(QUENDLECMD(4, &record), -1);
  EXPECT_NE(QuendleLastError().find("unknown command 4"), std::string::npos) << QuendleLastError();

  // A zero width refuses the open, and the message names the size it saw as 0x240.
  record.sourceWidth = 0;  // no picture has been seen: its data could not be read
  EXPECT_EQ(QUENDLECMD(outside::kWriterOpen, &record), -1);
  EXPECT_NE(QuendleLastError().find("source picture size 0x240"), std::string::npos) << QuendleLastError();
}

// As in the program: each job's open and samples come from its own feed
// thread, the close from the UI thread once that thread has ended.
TEST_F(QuendleTest, NextJobFollowsTheFirst) {
  QUENDLE_CmdPara_t first = Record("first.wmv");
  // The open and samples run on another thread, and the close runs here once it has ended.
  RunOnFeedThread(first, 3.0);
  ASSERT_EQ(QUENDLECMD(outside::kWriterClose, &first), 0) << QuendleLastError();

  // A smaller source for the second job shows each file takes its size from its own record.
  source_.pictureWidth = 176;
  source_.pictureHeight = 144;
  QUENDLE_CmdPara_t second = Record("second.wmv");
  RunOnFeedThread(second, 5.0);
  ASSERT_EQ(QUENDLECMD(outside::kWriterClose, &second), 0) << QuendleLastError();

  const encoded_media::FileFacts one = encoded_media::Inspect(folder_.File("first.wmv"));
  const encoded_media::FileFacts two = encoded_media::Inspect(folder_.File("second.wmv"));
  ASSERT_TRUE(one.First(AVMEDIA_TYPE_VIDEO) && two.First(AVMEDIA_TYPE_VIDEO));
  EXPECT_EQ(one.First(AVMEDIA_TYPE_VIDEO)->width, 320);
  EXPECT_NEAR(one.seconds, 3.0, 0.5);
  EXPECT_EQ(two.First(AVMEDIA_TYPE_VIDEO)->width, 176);
  EXPECT_NEAR(two.seconds, 5.0, 0.5);
}

TEST_F(QuendleTest, OpenWithoutCloseFinishesThePreviousFile) {
  QUENDLE_CmdPara_t first = Record("first.wmv");
  ASSERT_EQ(QUENDLECMD(outside::kWriterOpen, &first), 0) << QuendleLastError();
  Feed(first, 3.0);
  QUENDLE_CmdPara_t second = Record("second.wmv");
  // A second open without a close must leave the first file complete, three seconds long and
  // readable.
  ASSERT_EQ(QUENDLECMD(outside::kWriterOpen, &second), 0) << QuendleLastError();
  Feed(second, 1.0);
  ASSERT_EQ(QUENDLECMD(outside::kWriterClose, &second), 0) << QuendleLastError();

  const encoded_media::FileFacts one = encoded_media::Inspect(folder_.File("first.wmv"));
  ASSERT_TRUE(one.opened);
  EXPECT_NEAR(one.seconds, 3.0, 0.5);
}

}  // namespace
