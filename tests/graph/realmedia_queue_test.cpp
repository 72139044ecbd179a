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

}  // namespace
