/*
 * Checks the job record CONVERT_PARAM and the two global lists beside it: JobList for jobs and
 * SourceInfoList for each source's MEDIAFILEINFO. These tests fill and empty the two lists
 * together, so index i of each describes the same source. They cover a new job's defaults, copies
 * that share nothing, ResetCodecSettings, the InvalidArgumentError thrown for an index outside a
 * list, and SetJobAt, which writes at CurrentJobIndex instead of taking an index. A last test
 * checks that codec texts are cut to their fixed buffers and that Reset clears them.
 */
#include <gtest/gtest.h>

#include "engine/job_list.h"

namespace {

class JobListTest : public ::testing::Test {
 protected:
  // Both lists and CurrentJobIndex are globals, so they are emptied before and after each test to
  // keep one test's jobs out of the next.
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    JobList.RemoveAll();
    SourceInfoList.RemoveAll();
    CurrentJobIndex = -1;
  }
  // Appends to both lists at once, so a job and its source record share an index.
  static void AddJob(const std::string& source) {
    CONVERT_PARAM job;
    job.sourcePath = source;
    MEDIAFILEINFO info;
    info.completeName = source;
    JobList.Append(job);
    SourceInfoList.Append(info);
  }
};

TEST_F(JobListTest, FreshJobHasItsDefaults) {
  CONVERT_PARAM job;
  EXPECT_EQ(job.rowTicked, 1);
  EXPECT_EQ(job.aspectMode, -1);
  EXPECT_EQ(job.nameCounter, 1);
  EXPECT_EQ(job.category, 0);
  EXPECT_EQ(job.conversionMode, 0);
  EXPECT_EQ(job.status, 0);
  EXPECT_EQ(job.position, 0.0);
  EXPECT_TRUE(job.sourcePath.empty() && job.outputPath.empty() && job.container.empty() &&
              job.videoCodec.empty() && job.audioCodec.empty() && job.summaryText.empty());
}

TEST_F(JobListTest, CopiesAreIndependentIncludingProgressFields) {
  CONVERT_PARAM original;
  original.sourcePath = "/videos/clip.avi";
  original.position = 12.5;
  original.status = 1;
  CONVERT_PARAM copy = original;
  copy.sourcePath = "/videos/other.avi";
  copy.position = 30.0;
  EXPECT_EQ(original.sourcePath, "/videos/clip.avi");
  EXPECT_EQ(original.position, 12.5);
  EXPECT_EQ(copy.status, 1);

  CONVERT_PARAM assigned;
  assigned = original;
  EXPECT_EQ(assigned.sourcePath, "/videos/clip.avi");
  EXPECT_EQ(assigned.position, 12.5);
}

// ResetCodecSettings clears only the coding choices: codecs, size, rates and volume go to zero or
// empty, and nameCounter goes back to its default of 1. The source, trim range, output path,
// status, position, realMediaProfileCode and summary stay.
TEST_F(JobListTest, ResetCodecSettingsKeepsSourceRangeOutputAndProgress) {
  CONVERT_PARAM job;
  job.sourcePath = "/v/a.avi";
  job.trimStart = 3;
  job.trimEnd = 9;
  job.outputPath = "a.mp4";
  job.status = 1;
  job.position = 4;
  job.realMediaProfileCode = 22;
  job.summaryText = "summary";
  job.nameCounter = 7;
  job.videoCodec = "libx264";
  job.audioCodec = "libfaac";
  job.outputSizeText = "320X240";
  job.outputWidth = 320;
  job.videoBitRate = 768;
  job.frameRate = 25;
  job.audioBitRate = 128;
  job.volume = 256;
  job.ResetCodecSettings();

  EXPECT_EQ(job.sourcePath, "/v/a.avi");
  EXPECT_EQ(job.trimStart, 3);
  EXPECT_EQ(job.trimEnd, 9);
  EXPECT_EQ(job.outputPath, "a.mp4");
  EXPECT_EQ(job.status, 1);
  EXPECT_EQ(job.position, 4);
  EXPECT_EQ(job.realMediaProfileCode, 22);
  EXPECT_EQ(job.summaryText, "summary");
  EXPECT_EQ(job.nameCounter, 1);
  EXPECT_TRUE(job.videoCodec.empty() && job.audioCodec.empty() && job.outputSizeText.empty());
  EXPECT_EQ(job.outputWidth, 0);
  EXPECT_EQ(job.videoBitRate, 0);
  EXPECT_EQ(job.frameRate, 0);
  EXPECT_EQ(job.audioBitRate, 0);
  EXPECT_EQ(job.volume, 0);
}

// With two jobs the valid indices are 0 and 1, so -1 and 2 must throw. SetJobAt throws while
// CurrentJobIndex is -1. Neither list may change.
TEST_F(JobListTest, BadIndicesRaiseTheInvalidArgumentErrorAndChangeNothing) {
  AddJob("a");
  AddJob("b");
  EXPECT_THROW(GetJobAt(-1), win::InvalidArgumentError);
  EXPECT_THROW(GetJobAt(2), win::InvalidArgumentError);
  EXPECT_THROW(JobList.RemoveAt(2), win::InvalidArgumentError);
  EXPECT_THROW(SourceInfoList.RemoveAt(-1), win::InvalidArgumentError);
  CurrentJobIndex = -1;
  CONVERT_PARAM replacement;
  replacement.sourcePath = "z";
  EXPECT_THROW(SetJobAt(replacement), win::InvalidArgumentError);
  ASSERT_EQ(JobList.Size(), 2);
  EXPECT_EQ(GetJobAt(0).sourcePath, "a");
  EXPECT_EQ(GetJobAt(1).sourcePath, "b");
}

TEST_F(JobListTest, RemovingAJobMovesTheLaterOnesUpInBothLists) {
  AddJob("a");
  AddJob("b");
  AddJob("c");
  // Each list is removed from separately; removing index 0 from only one would leave the two lists
  // describing different sources.
  JobList.RemoveAt(0);
  SourceInfoList.RemoveAt(0);
  ASSERT_EQ(JobList.Size(), 2);
  EXPECT_EQ(GetJobAt(0).sourcePath, "b");
  EXPECT_EQ(GetJobAt(1).sourcePath, "c");
  EXPECT_EQ(SourceInfoList.At(0).completeName, "b");
  EXPECT_EQ(SourceInfoList.At(1).completeName, "c");
}

TEST_F(JobListTest, SetJobAtStoresAtTheCurrentIndex) {
  AddJob("a");
  AddJob("b");
  CurrentJobIndex = 1;
  CONVERT_PARAM replacement = GetJobAt(1);
  replacement.videoCodec = "libx264";
  SetJobAt(replacement);
  EXPECT_EQ(GetJobAt(1).videoCodec, "libx264");
  EXPECT_TRUE(GetJobAt(0).videoCodec.empty());
}

TEST(MediaFileInfoTest, ResetClearsEverythingAndCodecTextsNeverOverrun) {
  MEDIAFILEINFO info;
  info.width = 640;
  info.format = "AVI";
  // 400 characters into the fixed buffer keep only kCodecTextSize - 1 of them plus a terminating
  // zero. Reset must then zero every byte, not only the first.
  SetCodecText(info.videoCodecText, std::string(400, 'v'));
  EXPECT_EQ(std::string(info.videoCodecText).size(), MEDIAFILEINFO::kCodecTextSize - 1);
  info.Reset();
  EXPECT_EQ(info.width, 0);
  EXPECT_TRUE(info.format.empty());
  for (char c : info.videoCodecText) ASSERT_EQ(c, '\0');
}

}  // namespace
