// Graph-mode conversion end to end: a generated source of each container
// opens in the converter's graph, its samples go through the rings and the
// feed thread into the writer, and the output is checked with libavformat.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "converter/product_constants.h"
#include "engine/conversion_flags.h"
#include "engine/feed_threads.h"
#include "graph/renderer_selection.h"
#include "platform/com/unknown.h"
#include "platform/dshow/filter_kit.h"
#include "tests/graph/queue_harness.h"
#include "tests/support/encoded_media.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace encoded_media;

// iPod "H.264 320x240" (H.264 + AAC in MP4) for sources with pictures; the
// sound-only category's first profile for sources without.
constexpr int kVideoCategory = 0, kVideoProfile = 2;
constexpr int kAudioCategory = 14, kAudioProfile = 0;

// Each test gets its own config, output and media folders. SetUp resets the global job list,
// source list and current job because they outlive a test in the same process: a row left over
// from an earlier test would shift the row numbers (0, 1, 2) the tests check. The graph and
// renderer classes are registered before any job is added.
class GraphConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QuietFfmpeg();
    // The last argument 1 overwrites any XDG_CONFIG_HOME already set, so config lookups that
    // honour it resolve inside this test's folder.
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    InstallProductValues(ConverterProductValues());
    SavePathInUse = output.Path().string();
    JobList.RemoveAll();
    SourceInfoList.RemoveAll();
    CurrentJobIndex = -1;
    CurrentJob = CONVERT_PARAM{};
    RegisterMediaGraphClasses();
    RegisterTruneRendererClasses();
  }
  // The lists are cleared again so that no later test sees this test's jobs.
  void TearDown() override {
    JobList.RemoveAll();
    SourceInfoList.RemoveAll();
  }

  TempFolder config, output, media;
};

// The extension of fileName picks the container MakeMediaClip writes; kind says whether the clip
// has a picture stream.
struct ContainerCase {
  const char* fileName;
  ClipKind kind;
};

class GraphContainerTest : public GraphConversionTest, public ::testing::WithParamInterface<ContainerCase> {};

// Test parameter names may hold only letters, digits and underscores, so "source.mkv" becomes
// "source_mkv".
std::string ContainerName(const ::testing::TestParamInfo<ContainerCase>& info) {
  std::string name = info.param.fileName;
  for (char& c : name)
    if (c == '.') c = '_';
  return name;
}

TEST_P(GraphContainerTest, WritesAPlayableFileOfTheSourcesLength) {
  const ContainerCase c = GetParam();
  const bool video = c.kind != ClipKind::kAudioOnly;
  // The 3 is the clip length that the duration check below compares against with a 0.5 s
  // tolerance.
  const std::string clip = MakeMediaClip(media.Path(), c.fileName, c.kind, 3, 320, 240);
  ASSERT_FALSE(clip.empty());

  QueueHarness queue;
  // Sound-only sources get the sound profile, so the audio-only cases never ask for an H.264
  // stream.
  queue.ChooseProfile(video ? kVideoCategory : kAudioCategory, video ? kVideoProfile : kAudioProfile);
  ASSERT_TRUE(queue.AddGraphJob(clip, "out"));
  ASSERT_TRUE(queue.RunQueue());
  ASSERT_EQ(queue.Status(0), kCompleteText) << ::testing::PrintToString(queue.Messages());
  // A completed job must also leave no messages at all.
  EXPECT_TRUE(queue.Messages().empty()) << ::testing::PrintToString(queue.Messages());

  // The range comes from the probe, in whole seconds; as it is the whole
  // source, the job runs to the source's own end.
  const CONVERT_PARAM& job = GetJobAt(0);
  const FileFacts facts = Inspect(job.outputPath);
  ASSERT_TRUE(facts.opened) << job.outputPath;
  EXPECT_GE(job.trimEnd, 2.0);
  EXPECT_NEAR(facts.seconds, 3.0, 0.5);
  // An audio stream is required in both cases; the H.264, size and AAC checks apply only when the
  // source had pictures.
  const StreamFacts* audio = facts.First(AVMEDIA_TYPE_AUDIO);
  ASSERT_NE(audio, nullptr);
  if (video) {
    const StreamFacts* picture = facts.First(AVMEDIA_TYPE_VIDEO);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->codec, "h264");
    EXPECT_EQ(picture->width, 320);
    EXPECT_EQ(picture->height, 240);
    EXPECT_EQ(audio->codec, "aac");
  } else {
    // With the sound profile, the output must carry no video stream.
    EXPECT_EQ(facts.Count(AVMEDIA_TYPE_VIDEO), 0);
  }
  // The media session is closed and its graph released after the job.
  EXPECT_EQ(queue.session.MediaLoadState(), 0);
  EXPECT_FALSE(queue.session.HasGraph());
}

INSTANTIATE_TEST_SUITE_P(Containers, GraphContainerTest,
                         ::testing::Values(ContainerCase{"source.avi", ClipKind::kVideoAudio},
                                           ContainerCase{"source.mkv", ClipKind::kVideoAudio},
                                           ContainerCase{"source.mp4", ClipKind::kVideoAudio},
                                           ContainerCase{"source.mov", ClipKind::kVideoAudio},
                                           ContainerCase{"source.mpg", ClipKind::kVideoAudio},
                                           ContainerCase{"source.ts", ClipKind::kVideoAudio},
                                           ContainerCase{"source.ogv", ClipKind::kVideoAudio},
                                           ContainerCase{"source.flv", ClipKind::kVideoAudio},
                                           ContainerCase{"source.wmv", ClipKind::kVideoAudio},
                                           ContainerCase{"source.rm", ClipKind::kVideoAudio},
                                           ContainerCase{"source.wav", ClipKind::kAudioOnly},
                                           ContainerCase{"source.mp3", ClipKind::kAudioOnly}),
                         ContainerName);

// A 6-second clip trimmed from 2.0 to 4.5 should yield 4.5 - 2.0 = 2.5 seconds.
TEST_F(GraphConversionTest, ATrimmedJobCoversItsRange) {
  const std::string clip = MakeMediaClip(media.Path(), "source.mp4", ClipKind::kVideoAudio, 6, 320, 240);
  QueueHarness queue;
  queue.ChooseProfile(kVideoCategory, kVideoProfile);
  ASSERT_TRUE(queue.AddGraphJob(clip, "trimmed"));
  // The range is set after AddGraphJob because adding the job fills it from the probe; setting it
  // earlier would be overwritten.
  GetJobAt(0).trimStart = 2.0;
  GetJobAt(0).trimEnd = 4.5;
  ASSERT_TRUE(queue.RunQueue());
  ASSERT_EQ(queue.Status(0), kCompleteText) << ::testing::PrintToString(queue.Messages());
  const FileFacts facts = Inspect(GetJobAt(0).outputPath);
  ASSERT_TRUE(facts.opened);
  EXPECT_NEAR(facts.seconds, 2.5, 0.5);
}

TEST_F(GraphConversionTest, StopEndsTheJobCleanlyAndTheNextJobRuns) {
  // The long clip is 30 seconds at 640x480, so the first job is still running when the stop
  // condition is met.
  const std::string longClip = MakeMediaClip(media.Path(), "long.mp4", ClipKind::kVideoAudio, 30, 640, 480);
  const std::string shortClip = MakeMediaClip(media.Path(), "short.avi", ClipKind::kVideoAudio, 2, 320, 240);
  QueueHarness queue;
  queue.ChooseProfile(kVideoCategory, kVideoProfile);
  ASSERT_TRUE(queue.AddGraphJob(longClip, "long"));
  ASSERT_TRUE(queue.AddGraphJob(shortClip, "short"));

  // Stop as soon as the first job has made progress.
  ASSERT_TRUE(queue.RunQueue(0, [&] { return CurrentJobIndex == 0 && FeedJobPosition.load() >= 1; }));
  EXPECT_EQ(queue.Status(0), kStoppedText);
  EXPECT_EQ(queue.session.MediaLoadState(), 0);
  EXPECT_FALSE(queue.handler.IsJobRunning());

  // The second run covers row 1, which must complete with its own 2-second length after the stop.
  ASSERT_TRUE(queue.RunQueue(1));
  EXPECT_EQ(queue.Status(1), kCompleteText) << ::testing::PrintToString(queue.Messages());
  const FileFacts facts = Inspect(GetJobAt(1).outputPath);
  ASSERT_TRUE(facts.opened);
  EXPECT_NEAR(facts.seconds, 2.0, 0.5);
}

TEST_F(GraphConversionTest, BadSourcesFailWithAMessageAndTheQueueGoesOn) {
  const std::string good = MakeMediaClip(media.Path(), "good.avi", ClipKind::kVideoAudio, 2, 320, 240);
  const std::string truncated = (media.Path() / "truncated.mp4").string();
  {
    const std::string whole = MakeMediaClip(media.Path(), "whole.mp4", ClipKind::kVideoAudio, 2, 320, 240);
    std::filesystem::copy_file(whole, truncated);
    // The copy is cut to a third of the whole file's size, so it opens as MP4 but its data breaks
    // off partway.
    std::filesystem::resize_file(truncated, std::filesystem::file_size(whole) / 3);
  }
  const std::string garbage = (media.Path() / "garbage.avi").string();
  // 50000 'x' bytes carry an .avi name but no AVI structure.
  std::ofstream(garbage) << std::string(50000, 'x');

  QueueHarness queue;
  queue.ChooseProfile(kVideoCategory, kVideoProfile);
  ASSERT_TRUE(queue.AddGraphJob(good, "good"));
  // Probing refuses files it cannot read, so these enter the list as they
  // would after the source changed on disk.
  for (const std::string& bad : {truncated, garbage}) {
    // Each bad job is a copy of the good job, so only its source and output differ; for example
    // "truncated.mp4" in media gives "truncated.mp4" in output.
    CONVERT_PARAM job = GetJobAt(0);
    job.sourcePath = bad;
    job.outputPath = (output.Path() / (std::filesystem::path(bad).stem().string() + ".mp4")).string();
    JobList.Append(job);
    // The source info of row 0 is appended with each job to keep both lists the same length and
    // their rows in step.
    SourceInfoList.Append(SourceInfoList.At(0));
  }

  ASSERT_TRUE(queue.RunQueue());
  EXPECT_EQ(queue.Status(0), kCompleteText);
  // Rows 1 and 2 must fail while row 0 still completes, showing that one bad job does not stop the
  // run.
  for (int row : {1, 2}) EXPECT_EQ(queue.Status(row), kFailedText) << row;
  EXPECT_FALSE(queue.Messages().empty());
  EXPECT_EQ(queue.session.MediaLoadState(), 0);
}

// The live object count is read before the queue exists and again after its scope closes; an equal
// count means both jobs' graph objects were released.
TEST_F(GraphConversionTest, EveryJobReleasesItsGraph) {
  const std::string clip = MakeMediaClip(media.Path(), "source.avi", ClipKind::kVideoAudio, 1, 160, 120);
  const long before = CUnknown::LiveObjects();
  {
    QueueHarness queue;
    queue.ChooseProfile(kVideoCategory, kVideoProfile);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(queue.AddGraphJob(clip, "copy" + std::to_string(i)));
    ASSERT_TRUE(queue.RunQueue());
    for (int row = 0; row < 2; ++row) EXPECT_EQ(queue.Status(row), kCompleteText) << row;
  }
  EXPECT_EQ(CUnknown::LiveObjects(), before);
}

}  // namespace
