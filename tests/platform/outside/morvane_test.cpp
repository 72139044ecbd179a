/*
 * Checks the RealMedia writer that is driven through morvane_cmd with open, video, audio and close
 * commands, and whose last failure is read back through MorvaneLastError. Each test builds a
 * record with FillMorvaneOpenFields from a job, the source facts and texts_, and sends opens and
 * closes through morvane_cmd. Synthetic pictures and tones go in through the shared
 * record_writer_feed helpers. The written file is then inspected with the encoded_media helpers
 * for format, codecs, sizes, rates, duration, declared bit rates, centre colour and audio level.
 * Calls must come in the order open, samples, close, and TearDown closes again so a failed test
 * cannot leave a writer open for the next one.
 */
#include "platform/outside/morvane.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/writer_records.h"
#include "platform/outside/real_media_profiles.h"
#include "tests/platform/outside/record_writer_feed.h"
#include "tests/support/encoded_media.h"
#include "tests/support/temp_folder.h"

namespace {

using encoded_media::kRed;
using encoded_media::kSecond;

// Pairs this writer's command function with its error getter, so the same feed helpers serve both
// writers.
constexpr record_writer_feed::WriterCalls<MORVANE_Cmd_t> kWriter{morvane_cmd, MorvaneLastError};

// These wrappers bind the shared helpers to kWriter, so each test passes only the command, record
// and samples.
int Send(int command, MORVANE_Cmd_t& record, int64_t start, std::vector<uint8_t>& data) {
  return record_writer_feed::Send(kWriter, command, record, start, data);
}
void Feed(MORVANE_Cmd_t& record, double seconds) { record_writer_feed::Feed(kWriter, record, seconds); }
void RunOnFeedThread(MORVANE_Cmd_t& record, double seconds) {
  record_writer_feed::RunOnFeedThread(kWriter, record, seconds);
}
using record_writer_feed::DeclaredBitRate;

class MorvaneTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { encoded_media::QuietFfmpeg(); }
  // A close with a null record returns 0 even when nothing is open (see
  // CloseWithoutOpenIsHarmless), so it is harmless after a passing test and ends any writer a
  // failed one left open.
  void TearDown() override { morvane_cmd(outside::kWriterClose, nullptr); }

  // The record as the feed thread fills it from a RealMedia job (25 frames a
  // second, stereo at 44100 Hz) and its first samples.
  MORVANE_Cmd_t Record(const std::string& name, int profileNumber) {
    // FillMorvaneOpenFields reads these job fields together with texts_ and source_, and the
    // profile code selects the RealMedia profile. EXPECT_TRUE is used because gtest's ASSERT
    // macros cannot be used in a function that returns a value.
    job_.category = 11;
    job_.sourcePath = "/media/in/clip.avi";
    job_.outputPath = folder_.File(name);
    job_.outputBaseName = "clip";
    job_.frameRate = 25.0;
    job_.channels = 2;
    job_.sampleRate = 44100;
    job_.realMediaProfileCode = profileNumber;
    MORVANE_Cmd_t record;
    std::string error;
    EXPECT_TRUE(FillMorvaneOpenFields(record, texts_, job_, source_, error)) << error;
    return record;
  }

  TempFolder folder_;
  CONVERT_PARAM job_;
  // Frame rate, picture size, channels and sample rate of the source; tests overwrite pictureWidth
  // and pictureHeight before calling Record.
  WriterSourceFacts source_{25.0, 320, 240, 2, 44100};
  WriterRecordTexts texts_;
};

// One row per profile; the expected fields are what the file must show once the writer applies the
// profile's limits to the source and job sizes.
struct MorvaneCase {
  const char* name;
  int profileNumber;
  int sourceWidth, sourceHeight;
  int outputWidth, outputHeight;  // the job's; 0 keeps the source
  const char* expectedAudioCodec;
  int expectedWidth, expectedHeight;
  int expectedChannels, expectedSampleRate;
};

class MorvaneJobTest : public MorvaneTest, public ::testing::WithParamInterface<MorvaneCase> {};

TEST_P(MorvaneJobTest, WritesAPlayableRealMediaFile) {
  const MorvaneCase& c = GetParam();
  source_.pictureWidth = c.sourceWidth;
  source_.pictureHeight = c.sourceHeight;
  job_.outputWidth = c.outputWidth;
  job_.outputHeight = c.outputHeight;
  MORVANE_Cmd_t record = Record("clip.rm", c.profileNumber);

  ASSERT_EQ(morvane_cmd(outside::kWriterOpen, &record), 0) << MorvaneLastError();
  // Ten seconds of samples; the duration check below allows half a second either way.
  Feed(record, 10.0);
  ASSERT_EQ(morvane_cmd(outside::kWriterClose, &record), 0) << MorvaneLastError();

  const encoded_media::FileFacts facts = encoded_media::Inspect(job_.outputPath);
  ASSERT_TRUE(facts.opened);
  EXPECT_EQ(facts.format, "rm");
  EXPECT_EQ(facts.Count(AVMEDIA_TYPE_VIDEO), 1);
  EXPECT_EQ(facts.Count(AVMEDIA_TYPE_AUDIO), 1);
  const encoded_media::StreamFacts* video = facts.First(AVMEDIA_TYPE_VIDEO);
  const encoded_media::StreamFacts* audio = facts.First(AVMEDIA_TYPE_AUDIO);
  ASSERT_TRUE(video && audio);
  EXPECT_EQ(video->codec, "rv20");
  EXPECT_EQ(audio->codec, c.expectedAudioCodec);
  EXPECT_EQ(video->width, c.expectedWidth);
  EXPECT_EQ(video->height, c.expectedHeight);
  EXPECT_NEAR(video->frameRate, 25.0, 0.01);
  EXPECT_EQ(audio->channels, c.expectedChannels);
  EXPECT_EQ(audio->sampleRate, c.expectedSampleRate);
  EXPECT_NEAR(facts.seconds, 10.0, 0.5);
  // The profile's rates reach the encoders.
  const outside::RealMediaProfile* profile = outside::FindRealMediaProfile(c.profileNumber);
  ASSERT_NE(profile, nullptr);
  // The profile gives kbit/s and the file declares bit/s, hence the factor of 1000.
  EXPECT_EQ(DeclaredBitRate(job_.outputPath, AVMEDIA_TYPE_VIDEO), profile->videoKbps * 1000);
  EXPECT_EQ(DeclaredBitRate(job_.outputPath, AVMEDIA_TYPE_AUDIO), profile->audioKbps * 1000);

  // The planes were read in Y, U, V order and the tone came through.
  const encoded_media::DecodedPicture picture(job_.outputPath, 10);
  ASSERT_TRUE(picture.Valid());
  // A 12-step tolerance per plane allows for lossy coding, while a wrong plane order would move U
  // or V away from kRed's values.
  const encoded_media::Yuv centre = picture.Sample(picture.Width() / 2, picture.Height() / 2);
  EXPECT_NEAR(centre.y, kRed.y, 12);
  EXPECT_NEAR(centre.u, kRed.u, 12);
  EXPECT_NEAR(centre.v, kRed.v, 12);
  // value_or(0) turns a file with no readable audio into a failed comparison instead of an
  // exception.
  EXPECT_GT(encoded_media::AudioPeak(job_.outputPath).value_or(0), 4000);
}

// The lambda names each test after its row. In the last row the zero output size keeps the 322x242
// source, and both sides move to the next multiple of 4, 324x244, each 2 away from both
// neighbours.
INSTANTIATE_TEST_SUITE_P(
    Profiles, MorvaneJobTest,
    ::testing::Values(
        // 176x132 at 34 kbit/s for a 56K modem: RealAudio 14.4 takes 8000 Hz mono only.
        MorvaneCase{"ModemCarriesRealAudio144", 2, 320, 240, 176, 132, "ra_144", 176, 132, 1, 8000},
        MorvaneCase{"LanCarriesAc3", 3, 352, 288, 320, 240, "ac3", 320, 240, 2, 44100},
        // RealVideo 2.0 codes sides that are multiples of 4: the nearest are taken.
        MorvaneCase{"SourceSizeFittedToRealVideoSteps", 9, 322, 242, 0, 0, "ac3", 324, 244, 2, 44100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MorvaneTest, UnknownProfileNumberIsRefused) {
  // Each number must fail the open with a message naming both the number and the output path. The
  // folder must stay empty, so a refusal happens before any file is created.
  for (int number : {-1, 38, 1 << 30}) {
    MORVANE_Cmd_t record = Record("clip.rm", number);
    EXPECT_EQ(morvane_cmd(outside::kWriterOpen, &record), -1) << number;
    const std::string error = MorvaneLastError();
    EXPECT_NE(error.find("profile number " + std::to_string(number) + " is unknown"), std::string::npos) << error;
    EXPECT_NE(error.find(job_.outputPath), std::string::npos) << error;
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder_.Path()));
}

TEST_F(MorvaneTest, CloseWithoutOpenIsHarmless) {
  // Both a null record and a zero-filled one are accepted as a close with nothing open.
  EXPECT_EQ(morvane_cmd(outside::kWriterClose, nullptr), 0);
  MORVANE_Cmd_t record{};
  EXPECT_EQ(morvane_cmd(outside::kWriterClose, &record), 0);
  EXPECT_TRUE(std::filesystem::is_empty(folder_.Path()));
}

TEST_F(MorvaneTest, UnwritableOutputFailsWithTheFileAndCause) {
  // The two cases are a missing parent folder and a folder standing at the file's path; each
  // message must carry the path and the system's cause text.
  std::filesystem::create_directory(folder_.File("taken.rm"));  // a folder where the file should go
  const struct {
    const char* name;
    const char* cause;
  } cases[] = {{"missing/clip.rm", "No such file or directory"}, {"taken.rm", "Is a directory"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MORVANE_Cmd_t record = Record(c.name, 3);
    EXPECT_EQ(morvane_cmd(outside::kWriterOpen, &record), -1);
    const std::string error = MorvaneLastError();
    EXPECT_NE(error.find(job_.outputPath), std::string::npos) << error;
    EXPECT_NE(error.find(c.cause), std::string::npos) << error;

    // The feed thread goes on sending; nothing is written, nothing breaks.
    auto picture = encoded_media::SolidPicture(320, 240, kRed, 0);
    // After a failed open, samples return -1 and the close still returns 0.
    EXPECT_EQ(Send(outside::kWriterVideo, record, 0, picture), -1);
    auto block = encoded_media::SineBlock(2, 44100, 0, 4410);
    EXPECT_EQ(Send(outside::kWriterAudio, record, 0, block), -1);
    EXPECT_EQ(morvane_cmd(outside::kWriterClose, &record), 0);
  }
  // The writer neither creates the missing parent nor removes the folder that blocked the file.
  EXPECT_FALSE(std::filesystem::exists(folder_.File("missing")));
  EXPECT_TRUE(std::filesystem::is_directory(folder_.File("taken.rm")));
}

TEST_F(MorvaneTest, ShortPictureIsRefusedAndTheFileStillEnds) {
  MORVANE_Cmd_t record = Record("clip.rm", 3);
  ASSERT_EQ(morvane_cmd(outside::kWriterOpen, &record), 0) << MorvaneLastError();

  // 320*240*3/4 is 57600 bytes, half of the 115200 that a 320x240 picture with quarter-size U and
  // V planes needs, and the message must name the full size.
  std::vector<uint8_t> half(320 * 240 * 3 / 4);
  EXPECT_EQ(Send(outside::kWriterVideo, record, 0, half), -1);
  EXPECT_NE(MorvaneLastError().find("115200 bytes"), std::string::npos) << MorvaneLastError();

  // A refused picture does not end the writer: two more seconds still make a two-second file.
  Feed(record, 2.0);
  ASSERT_EQ(morvane_cmd(outside::kWriterClose, &record), 0) << MorvaneLastError();
  EXPECT_NEAR(encoded_media::Inspect(job_.outputPath).seconds, 2.0, 0.5);
}

// As in the program: each job's open and samples come from its own feed
// thread, the close from the UI thread once that thread has ended.
TEST_F(MorvaneTest, NextJobFollowsTheFirst) {
  MORVANE_Cmd_t first = Record("first.rm", 2);
  // The open and samples run on another thread, and the close is called here once it has ended.
  RunOnFeedThread(first, 3.0);
  ASSERT_EQ(morvane_cmd(outside::kWriterClose, &first), 0) << MorvaneLastError();

  // A different profile for the second job shows each file keeps its own audio codec, so nothing
  // carries over from the first job.
  MORVANE_Cmd_t second = Record("second.rm", 3);
  RunOnFeedThread(second, 5.0);
  ASSERT_EQ(morvane_cmd(outside::kWriterClose, &second), 0) << MorvaneLastError();

  const encoded_media::FileFacts one = encoded_media::Inspect(folder_.File("first.rm"));
  const encoded_media::FileFacts two = encoded_media::Inspect(folder_.File("second.rm"));
  ASSERT_TRUE(one.First(AVMEDIA_TYPE_AUDIO) && two.First(AVMEDIA_TYPE_AUDIO));
  EXPECT_EQ(one.First(AVMEDIA_TYPE_AUDIO)->codec, "ra_144");
  EXPECT_NEAR(one.seconds, 3.0, 0.5);
  EXPECT_EQ(two.First(AVMEDIA_TYPE_AUDIO)->codec, "ac3");
  EXPECT_NEAR(two.seconds, 5.0, 0.5);
}

}  // namespace
