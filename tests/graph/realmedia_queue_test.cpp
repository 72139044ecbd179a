// RealMedia jobs run through the media graph into the RealMedia writer. The
// writer opens from the first picture and the first sound block; the two
// streaming threads race to deliver them, and whichever comes first, the
// writer must see the picture's size.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "converter/product_constants.h"
#include "engine/device_profiles.h"
#include "engine/feed_threads.h"
#include "graph/renderer_selection.h"
#include "platform/dshow/filter_kit.h"
#include "tests/graph/queue_harness.h"
#include "tests/support/damaged_media.h"
#include "tests/support/encoded_media.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace encoded_media;

// "RealMedia 176x132 34 kbps 56K Modem": small pictures, quick to encode.
constexpr int kRealMediaProfile = 0;

class RealMediaQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QuietFfmpeg();
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    SavePathInUse = output.Path().string();
    JobList.RemoveAll();
    SourceInfoList.RemoveAll();
    CurrentJobIndex = -1;
    CurrentJob = CONVERT_PARAM{};
    RegisterMediaGraphClasses();
    RegisterTruneRendererClasses();
  }
  void TearDown() override {
    JobList.RemoveAll();
    SourceInfoList.RemoveAll();
  }

  TempFolder config, output, media;
};

// Large H.264 pictures decode slower than their sound: the first block
// reaches its ring well before the first picture. Small MPEG-4 pictures
// with MP3 sound may come either way.
TEST_F(RealMediaQueueTest, SeveralJobsInARowAllWriteTheirPictures) {
  ClipShape large;
  large.width = 1280;
  large.height = 720;
  large.frameRate = "30000/1001";
  large.channels = 1;
  large.options = {"-c:v", "libx264", "-preset", "veryfast", "-c:a", "aac"};
  ClipShape small;
  small.width = 321;
  small.height = 239;
  small.sampleRate = 22050;
  small.channels = 1;
  small.options = {"-c:v", "mpeg4", "-c:a", "libmp3lame"};
  const std::string largeClip = MakeShapedClip(media.Path(), "large.mp4", large);
  const std::string smallClip = MakeShapedClip(media.Path(), "small.avi", small);
  ASSERT_FALSE(largeClip.empty());
  ASSERT_FALSE(smallClip.empty());

  QueueHarness queue(QuickStallClock());
  queue.ChooseProfile(kRealMediaCategory, kRealMediaProfile);
  const std::vector<std::string> sources = {largeClip, smallClip, largeClip, smallClip, largeClip, largeClip};
  for (size_t i = 0; i < sources.size(); ++i) {
    ASSERT_TRUE(queue.AddGraphJob(sources[i], "job" + std::to_string(i)));
  }
  ASSERT_TRUE(queue.RunQueue());
  EXPECT_TRUE(queue.Messages().empty()) << ::testing::PrintToString(queue.Messages());

  for (int row = 0; row < static_cast<int>(sources.size()); ++row) {
    SCOPED_TRACE(sources[static_cast<size_t>(row)]);
    EXPECT_EQ(queue.Status(row), kCompleteText) << row;
    const CONVERT_PARAM& job = GetJobAt(row);
    const FileFacts facts = Inspect(job.outputPath);
    ASSERT_TRUE(facts.opened) << job.outputPath;
    const StreamFacts* picture = facts.First(AVMEDIA_TYPE_VIDEO);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->codec, "rv20");
    EXPECT_EQ(picture->width, job.outputWidth);
    EXPECT_EQ(picture->height, job.outputHeight);
    EXPECT_NE(facts.First(AVMEDIA_TYPE_AUDIO), nullptr);
    EXPECT_NEAR(facts.seconds, job.trimEnd - job.trimStart, 0.5);
    EXPECT_EQ(FfmpegDecodeErrors(job.outputPath), std::vector<std::string>{});
  }
}

// The RealMedia muxer times its pictures by their count at the profile's 25
// a second. Sources of other rates must come out as long as they are: their
// pictures repeated (below 25) or dropped (above) to fill each 1/25 s, as
// the in-process run does, beside sound of the same length.
struct RateCase {
  const char* name;
  const char* frameRate;
};

class RealMediaRateTest : public RealMediaQueueTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(RealMediaRateTest, OutputLastsAsLongAsItsSource) {
  constexpr double kSeconds = 6.0;
  ClipShape shape;
  shape.width = 176;
  shape.height = 144;
  shape.frameRate = GetParam().frameRate;
  shape.channels = 1;
  shape.seconds = kSeconds;
  shape.options = {"-c:v", "mpeg4", "-c:a", "libmp3lame"};
  const std::string clip = MakeShapedClip(media.Path(), "clip.avi", shape);
  ASSERT_FALSE(clip.empty());

  QueueHarness queue;
  queue.ChooseProfile(kRealMediaCategory, kRealMediaProfile);
  ASSERT_TRUE(queue.AddGraphJob(clip, "clip"));
  ASSERT_TRUE(queue.RunQueue());
  ASSERT_EQ(queue.Status(0), kCompleteText) << ::testing::PrintToString(queue.Messages());

  const std::string& out = GetJobAt(0).outputPath;
  const FileFacts facts = Inspect(out);
  ASSERT_TRUE(facts.opened) << out;
  EXPECT_NEAR(facts.seconds, kSeconds, 0.3);
  const DecodedStream pictures = DecodeStream(out, AVMEDIA_TYPE_VIDEO);
  ASSERT_TRUE(pictures.opened);
  // 25 a second over the source's length, give or take the last tick.
  EXPECT_NEAR(pictures.frames, kSeconds * 25, 3);
  EXPECT_EQ(pictures.errors, 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, RealMediaRateTest,
                         ::testing::Values(RateCase{"fps10", "10"}, RateCase{"fps15", "15"}, RateCase{"fps24", "24"},
                                           RateCase{"fps29_97", "30000/1001"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
