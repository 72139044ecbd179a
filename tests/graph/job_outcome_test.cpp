// Whole jobs through the queue, in both modes, on the sources and outputs
// that used to end in a false "Complete", a cut ending, a blank row or a
// leftover file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "converter/product_constants.h"
#include "engine/conversion_flags.h"
#include "engine/device_profiles.h"
#include "engine/feed_threads.h"
#include "graph/renderer_selection.h"
#include "platform/dshow/filter_kit.h"
#include "tests/graph/queue_harness.h"
#include "tests/support/damaged_media.h"
#include "tests/support/encoded_media.h"
#include "tests/support/limited_folders.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace encoded_media;

// iPod "H.264 320x240": H.264 and AAC in MP4.
constexpr int kCategory = 0, kProfile = 2;

const char* ModeName(int mode) { return mode == kConversionGraph ? "graph" : "in process"; }

class JobOutcomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QuietFfmpeg();
    // Points the config folder at this test's own temporary folder, so settings the converter
    // reads or writes stay out of the user's real configuration.
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    SavePathInUse = output.Path().string();
    // The job list, source list, current index and current job are globals that outlive a test, so
    // each test starts them empty or default.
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

  // Adds source as a job of the given mode, as the Add command does.
  static bool AddJob(QueueHarness& queue, const std::string& source, int mode) {
    // Same as the harness's AddGraphJob except for the mode; the output name is the source's stem
    // plus the profile's container, so a source "first.flv" gets an output named "first." plus
    // that container.
    CurrentJob.conversionMode = mode;
    MEDIAFILEINFO probe;
    return AddJobForFile(source, std::filesystem::path(source).stem().string() + "." + CurrentJob.container, probe,
                         queue.jobList, queue.prompts);
  }

  static bool Exists(const std::string& path) {
    std::error_code ignored;
    // The error_code overload never throws: a path under a file that is not a folder, or one that
    // cannot be read, simply counts as absent.
    return std::filesystem::exists(path, ignored);
  }

  TempFolder config, output, media;
};

TEST_F(JobOutcomeTest, AWildTimeStampKeepsEveryPictureInBothModes) {
  // Both sources carry one picture with a wild time stamp: the FLV's first picture, and picture 33
  // of the RealMedia file.
  const std::string flv = MakeFlvWithWildFirstPicture(media.Path(), "first.flv", 3.0);
  const std::string rm = MakeRealMediaWithWildPicture(media.Path(), "middle.rm", 33, 3.4);
  ASSERT_FALSE(flv.empty());
  ASSERT_FALSE(rm.empty());
  struct Case {
    std::string source;
    int pictures;  // of a clean copy, 25 a second
    double seconds;
  };
  for (int mode : {kConversionGraph, kConversionInProcess}) {
    // Expected counts are seconds times 25: 3.0 s gives 75 pictures and 3.4 s gives 85.
    for (const Case& c : {Case{flv, 75, 3.0}, Case{rm, 85, 3.4}}) {
      SCOPED_TRACE(std::string(ModeName(mode)) + " " + c.source);
      // Every case reads its job back as row 0, so the lists are cleared before each one.
      JobList.RemoveAll();
      SourceInfoList.RemoveAll();
      QueueHarness queue;
      queue.ChooseProfile(kCategory, kProfile);
      ASSERT_TRUE(AddJob(queue, c.source, mode));
      ASSERT_TRUE(queue.RunQueue());
      ASSERT_EQ(queue.Status(0), kCompleteText) << ::testing::PrintToString(queue.Messages());
      const std::string& out = GetJobAt(0).outputPath;
      const DecodedStream pictures = DecodeStream(out, AVMEDIA_TYPE_VIDEO);
      ASSERT_TRUE(pictures.opened) << out;
      // Two pictures of slack: the 3.0 s FLV passes with 73 or more.
      EXPECT_GE(pictures.frames, c.pictures - 2);
      EXPECT_EQ(pictures.errors, 0);
      EXPECT_NEAR(Inspect(out).seconds, c.seconds, 0.3);
      // Both modes name the output alike, so it is removed before the next mode writes it again.
      std::filesystem::remove(out);
    }
  }
}

TEST_F(JobOutcomeTest, AnUntrimmedJobRunsToTheSourcesRealEnd) {
  // The probe gives whole seconds: 1 for a 1.92 s clip, 5 for this MPEG-TS
  // whose general length is read short of its streams'.
  const std::string clip = MakeMediaClip(media.Path(), "short.avi", ClipKind::kVideoAudio, 1.92);
  const std::string ts = MakeMediaClip(media.Path(), "six.ts", ClipKind::kVideoAudio, 6.0);
  ASSERT_FALSE(clip.empty());
  ASSERT_FALSE(ts.empty());
  struct Case {
    std::string source;
    double probedSeconds, seconds;
  };
  for (int mode : {kConversionGraph, kConversionInProcess}) {
    for (const Case& c : {Case{clip, 1, 1.92}, Case{ts, 5, 6.0}}) {
      SCOPED_TRACE(std::string(ModeName(mode)) + " " + c.source);
      JobList.RemoveAll();
      SourceInfoList.RemoveAll();
      QueueHarness queue;
      queue.ChooseProfile(kCategory, kProfile);
      ASSERT_TRUE(AddJob(queue, c.source, mode));
      // The added record holds the probe's whole seconds: 1 for the 1.92 s clip, 5 for the 6 s
      // stream.
      EXPECT_EQ(GetJobAt(0).trimEnd, c.probedSeconds);
      ASSERT_TRUE(queue.RunQueue());
      ASSERT_EQ(queue.Status(0), kCompleteText) << ::testing::PrintToString(queue.Messages());
      EXPECT_EQ(GetJobAt(0).trimEnd, c.probedSeconds) << "the record keeps its whole seconds";
      // The output must still reach the real end within 0.1 s, 1.92 s rather than the record's 1,
      // which shows the run ignores the rounded trim end of an untrimmed job.
      EXPECT_NEAR(Inspect(GetJobAt(0).outputPath).seconds, c.seconds, 0.1);
      std::filesystem::remove(GetJobAt(0).outputPath);
    }
  }
}

TEST_F(JobOutcomeTest, AJobThatGetsNoSamplesReadsFailedWithTheReason) {
  const std::string clip = MakeMediaClip(media.Path(), "clip.mp4", ClipKind::kVideoAudio, 2.0);
  ASSERT_FALSE(clip.empty());
  // The first wait's 60 seconds pass at once.
  FeedClock instant = FeedClock::Simulated();
  QueueHarness queue(instant);
  queue.ChooseProfile(kCategory, kProfile);
  // Graph mode only; the simulated clock is handed to the harness's feed threads.
  ASSERT_TRUE(AddJob(queue, clip, kConversionGraph));
  // A range the source does not reach: nothing will come.
  GetJobAt(0).trimStart = 30;
  GetJobAt(0).trimEnd = 32;
  ASSERT_TRUE(queue.RunQueue());
  EXPECT_EQ(queue.Status(0), kFailedText);
  ASSERT_EQ(queue.Messages().size(), 1u);
  // Exactly one box, naming the source and the 60-second wait, and the row reads Failed instead of
  // Complete.
  EXPECT_EQ(queue.Messages()[0], "Error: The source \"" + clip + "\" gave no picture within 60 seconds.");
  // A job that failed leaves no output behind.
  EXPECT_FALSE(Exists(GetJobAt(0).outputPath));
}

TEST_F(JobOutcomeTest, AFullDiskFailsTheJobAndLeavesNoPartialFile) {
  // A 640x480, 4 s clip, large enough to outgrow the 48 * 1024 given to FullOutputFolder below.
  const std::string clip = MakeMediaClip(media.Path(), "big.avi", ClipKind::kVideoAudio, 4.0, 640, 480);
  ASSERT_FALSE(clip.empty());
  for (int mode : {kConversionGraph, kConversionInProcess}) {
    SCOPED_TRACE(ModeName(mode));
    JobList.RemoveAll();
    SourceInfoList.RemoveAll();
    QueueHarness queue;
    queue.ChooseProfile(kCategory, kProfile);
    ASSERT_TRUE(AddJob(queue, clip, mode));
    FullOutputFolder full(48 * 1024);
    // The save path points at the full folder only while the queue runs; it is set back before the
    // checks.
    SavePathInUse = full.Path().string();
    ASSERT_TRUE(queue.RunQueue());
    SavePathInUse = output.Path().string();
    EXPECT_EQ(queue.Status(0), kFailedText);
    // The expected text depends on whether FullOutputFolder reports itself mounted: a mounted
    // folder runs out of space, otherwise the write hits a file size limit.
    const std::string cause = full.IsMounted() ? "No space left on device" : "File too large";
    ASSERT_EQ(queue.Messages().size(), 1u);
    EXPECT_NE(queue.Messages()[0].find(cause), std::string::npos) << queue.Messages()[0];
    // Neither mode may keep the partial file that was written before the failure.
    EXPECT_FALSE(Exists(GetJobAt(0).outputPath)) << GetJobAt(0).outputPath;
  }
}

TEST_F(JobOutcomeTest, AnUnwritableOutputFolderIsNamedAsTheCauseInBothModes) {
  const std::string clip = MakeMediaClip(media.Path(), "clip.avi", ClipKind::kVideoAudio, 1.0);
  ASSERT_FALSE(clip.empty());
  // A plain file used as the output folder, so creating the output beneath it fails with "Not a
  // directory".
  const std::string notAFolder = output.Write("not-a-folder", "a file where the output folder should be");
  ReadOnlyFolder readOnly;
  struct Place {
    const char* name;
    std::string folder;
    const char* cause;
  };
  std::vector<Place> places = {{"folder that is a file", notAFolder, "Not a directory"}};
  // ReadOnlyFolder gives an empty path where it cannot be made; only then is the read-only case
  // left out.
  if (!readOnly.Path().empty()) places.push_back({"read-only file system", readOnly.Path().string(), "Read-only file system"});
  for (const Place& place : places) {
    for (int mode : {kConversionGraph, kConversionInProcess}) {
      SCOPED_TRACE(std::string(place.name) + ", " + ModeName(mode));
      JobList.RemoveAll();
      SourceInfoList.RemoveAll();
      QueueHarness queue;
      queue.ChooseProfile(kCategory, kProfile);
      ASSERT_TRUE(AddJob(queue, clip, mode));
      SavePathInUse = place.folder;
      ASSERT_TRUE(queue.RunQueue());
      SavePathInUse = output.Path().string();
      EXPECT_EQ(queue.Status(0), kFailedText);
      ASSERT_EQ(queue.Messages().size(), 1u);
      // The box must name the full output path and the system's reason in the form "cannot create
      // '<path>': <cause>".
      const std::string expected = "cannot create '" + GetJobAt(0).outputPath + "': " + place.cause;
      EXPECT_NE(queue.Messages()[0].find(expected), std::string::npos) << queue.Messages()[0];
    }
  }
}

// The Stop button, pressed once `when` holds. An in-process run dispatches
// the thread's messages between packets, so a message that posts itself
// again is looked at all through the run, in either mode.
class StopButton : public win::Window {
 public:
  // The first poll is posted at once; from then on the message posts itself again until the button
  // is pressed.
  StopButton(ConvertJobHandler& queue, std::function<bool()> when) : queue_(queue), when_(std::move(when)) {
    Post(kPoll, 0, 0);
  }
  bool Pressed() const { return pressed_; }

  win::LResult WindowProc(win::MessageId message, win::WParam, win::LParam) override {
    // After the press every poll is ignored, so the job is ended only once.
    if (message != kPoll || pressed_) return 0;
    if (queue_.IsJobRunning() && when_()) {
      pressed_ = true;
      // Sets the user stop flag before ending the job, the same order the harness's RunQueue uses
      // when its stop condition holds.
      UserStopFlag = 1;
      queue_.EndCurrentJob();
    } else {
      // Not yet time: the poll goes back on the queue and is looked at on the next dispatch.
      Post(kPoll, 0, 0);
    }
    return 0;
  }

 private:
  // A private message id in the user range, used only for these polls.
  static constexpr win::MessageId kPoll = win::kUserMessage + 300;
  ConvertJobHandler& queue_;
  std::function<bool()> when_;
  bool pressed_ = false;
};

TEST_F(JobOutcomeTest, StopLeavesAFileThatPlaysUpToTheStopInBothModes) {
  const std::string clip = MakeMediaClip(media.Path(), "long.avi", ClipKind::kVideoAudio, 20, 640, 480);
  ASSERT_FALSE(clip.empty());
  for (int mode : {kConversionGraph, kConversionInProcess}) {
    SCOPED_TRACE(ModeName(mode));
    JobList.RemoveAll();
    SourceInfoList.RemoveAll();
    QueueHarness queue;
    queue.ChooseProfile(kCategory, kProfile);
    ASSERT_TRUE(AddJob(queue, clip, mode));
    FeedJobPosition = 0;  // what the last graph job reached
    StopButton stop(queue.handler, [&] {
      // Graph mode waits until the feed position reaches 2; in-process mode waits until the job
      // has written more than 100 kilobytes.
      return mode == kConversionGraph ? FeedJobPosition.load() >= 2 : GetJobAt(0).outputKilobytes > 100;
    });
    ASSERT_TRUE(queue.RunQueue());
    EXPECT_TRUE(stop.Pressed());
    EXPECT_EQ(queue.Status(0), kStoppedText);
    // A stop is not an error: no box other than the completion message is shown.
    EXPECT_TRUE(queue.Messages().empty()) << ::testing::PrintToString(queue.Messages());
    const std::string& out = GetJobAt(0).outputPath;
    const DecodedStream pictures = DecodeStream(out, AVMEDIA_TYPE_VIDEO);
    const DecodedStream sound = DecodeStream(out, AVMEDIA_TYPE_AUDIO);
    // The stopped file must still open for both pictures and sound.
    ASSERT_TRUE(pictures.opened && sound.opened) << out;
    EXPECT_GT(pictures.frames, 0);
    // Fewer than 475 pictures, one second short of the full 20 s at 25 a second (500), so the file
    // really ends at the stop.
    EXPECT_LT(pictures.frames, 20 * 25 - 25);
    EXPECT_EQ(pictures.errors + sound.errors, 0);
  }
}

TEST_F(JobOutcomeTest, ASourceCutShortOfWhatItsHeadPromisesFailsInBothModes) {
  const std::string whole = MakeMediaClip(media.Path(), "whole.avi", ClipKind::kVideoAudio, 8.0);
  ASSERT_FALSE(whole.empty());
  const std::string cut = (media.Path() / "cut.avi").string();
  std::filesystem::copy_file(whole, cut);
  // Keeps two fifths of the 8 s clip, which is why the expected text below reads "3 s of 8 s".
  std::filesystem::resize_file(cut, std::filesystem::file_size(whole) * 2 / 5);
  for (int mode : {kConversionGraph, kConversionInProcess}) {
    SCOPED_TRACE(ModeName(mode));
    JobList.RemoveAll();
    SourceInfoList.RemoveAll();
    QueueHarness queue;
    queue.ChooseProfile(kCategory, kProfile);
    ASSERT_TRUE(AddJob(queue, cut, mode));
    // The probe still reads 8 s from the head, so the job asks for more than the file holds.
    ASSERT_EQ(GetJobAt(0).trimEnd, 8);
    ASSERT_TRUE(queue.RunQueue());
    EXPECT_EQ(queue.Status(0), kFailedText);
    ASSERT_EQ(queue.Messages().size(), 1u);
    EXPECT_NE(queue.Messages()[0].find("The source stopped at 3 s of 8 s."), std::string::npos) << queue.Messages()[0];
    EXPECT_FALSE(Exists(GetJobAt(0).outputPath));
  }
}

// The same judgement for every writer of graph mode, wherever the source
// was cut: what the graph could read of an FLV cut to a share of its size
// falls well short of the six seconds its head announces, even where the
// probe measured only what is left of the file and gave the job that range.
TEST_F(JobOutcomeTest, AnFlvCutShortFailsInGraphModeWithEveryWriter) {
  const std::string whole = MakeMediaClip(media.Path(), "whole.flv", ClipKind::kVideoAudio, 6.0);
  ASSERT_FALSE(whole.empty());
  struct Target {
    const char* name;
    int category, profile;
  };
  // The general encoder with the iPod profile, and the RealMedia writer with profile 0 of its
  // category.
  const Target targets[] = {{"general encoder", kCategory, kProfile},
                            {"RealMedia writer", kRealMediaCategory, 0}};
  for (int percent : {20, 35, 50}) {
    const std::string cut = (media.Path() / ("cut" + std::to_string(percent) + ".flv")).string();
    std::filesystem::copy_file(whole, cut, std::filesystem::copy_options::overwrite_existing);
    // Each percentage keeps that share of the bytes, e.g. 20 keeps a fifth of the 6 s file.
    std::filesystem::resize_file(cut, std::filesystem::file_size(whole) * percent / 100);
    for (const Target& target : targets) {
      SCOPED_TRACE(std::to_string(percent) + " %, " + target.name);
      JobList.RemoveAll();
      SourceInfoList.RemoveAll();
      QueueHarness queue;
      queue.ChooseProfile(target.category, target.profile);
      ASSERT_TRUE(AddJob(queue, cut, kConversionGraph));
      ASSERT_TRUE(queue.RunQueue());
      EXPECT_EQ(queue.Status(0), kFailedText);
      ASSERT_EQ(queue.Messages().size(), 1u);
      // The second at which the source stopped varies with the cut, so only the text around it is
      // checked, with 6 s as the promised length.
      EXPECT_NE(queue.Messages()[0].find("The source stopped at "), std::string::npos) << queue.Messages()[0];
      EXPECT_NE(queue.Messages()[0].find(" s of 6 s."), std::string::npos) << queue.Messages()[0];
      EXPECT_FALSE(Exists(GetJobAt(0).outputPath));
    }
  }
}

}  // namespace
