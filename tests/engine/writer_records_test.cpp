/*
 * Tests how a job is matched to a writer and how the two fixed-layout records, QUENDLE_CmdPara_t
 * and MORVANE_Cmd_t, are filled from a job, the source's facts and a WriterRecordTexts holder.
 * ChooseJobWriter decides by category first, then by codec names in any case. Each fill copies the
 * source and output settings and uses defaults where the job leaves a value at 0. The records'
 * strings stay unchanged after the job is replaced. On a bad path a fill leaves the record all
 * zero and reports an error naming the reason.
 */
#include "engine/writer_records.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/path_utils.h"

namespace {

// One row: the job's category and codec names, and the writer expected for them.
struct WriterCase {
  int category;
  std::string videoCodec;
  std::string audioCodec;
  JobWriter writer;
};

class ChooseJobWriterTest : public ::testing::TestWithParam<WriterCase> {};

TEST_P(ChooseJobWriterTest, PicksByCategoryThenCodecs) {
  CONVERT_PARAM job;
  job.category = GetParam().category;
  job.videoCodec = GetParam().videoCodec;
  job.audioCodec = GetParam().audioCodec;
  EXPECT_EQ(ChooseJobWriter(job), GetParam().writer);
}

// Category 11 picks RealMedia whatever the codecs are; otherwise a wmv3 video or wmav3 audio codec
// in any case picks Asf, and anything else, wmv2 and wmav2 included, picks General.
INSTANTIATE_TEST_SUITE_P(Jobs, ChooseJobWriterTest,
                         ::testing::Values(WriterCase{11, "wmv3", "wmav3", JobWriter::kRealMedia},
                                           WriterCase{11, "", "", JobWriter::kRealMedia},
                                           WriterCase{0, "WMV3", "aac", JobWriter::kAsf},
                                           WriterCase{5, "", "WmaV3", JobWriter::kAsf},
                                           WriterCase{0, "wmv2", "wmav2", JobWriter::kGeneral},
                                           WriterCase{0, "libx264", "aac", JobWriter::kGeneral}),
                         [](const ::testing::TestParamInfo<WriterCase>& info) {
                           // An empty codec is named "none" so every generated test name stays a
                           // distinct identifier.
                           const auto codec = [](const std::string& name) { return name.empty() ? std::string("none") : name; };
                           return "Category" + std::to_string(info.param.category) + "_" + codec(info.param.videoCodec) + "_" +
                                  codec(info.param.audioCodec);
                         });

// Every byte of the record was 0 apart from the fields named.
template <typename Record>
bool ReservedBytesAreZero(const Record& record, const std::vector<std::pair<const void*, size_t>>& reserved) {
  // Checks each listed span byte by byte, whatever its type, and stops at the first nonzero byte.
  for (const auto& [field, size] : reserved) {
    const unsigned char* bytes = static_cast<const unsigned char*>(field);
    for (size_t i = 0; i < size; ++i) {
      if (bytes[i] != 0) return false;
    }
  }
  return true;
}

// Checks the whole record as one span, so any padding counts too.
template <typename Record>
bool AllZero(const Record& record) {
  return ReservedBytesAreZero(record, {{&record, sizeof record}});
}

class WriterRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Dirty records show that filling starts from a cleared record.
    std::memset(&quendle_, 0xAB, sizeof quendle_);
    std::memset(&morvane_, 0xAB, sizeof morvane_);
    // Shared source facts: 640x480, 6 channels at 48000 Hz; tests change only what they need.
    job_.sourcePath = "/media/in/clip.avi";
    job_.outputPath = "/home/ann/Videos/clip.wmv";
    job_.outputBaseName = "clip";
    source_.pictureWidth = 640;
    source_.pictureHeight = 480;
    source_.channels = 6;
    source_.sampleRate = 48000;
  }

  // Filled with 0xAB in SetUp, so a zero anywhere in them was written by the fill under test.
  QUENDLE_CmdPara_t quendle_;
  MORVANE_Cmd_t morvane_;
  WriterRecordTexts texts_;
  CONVERT_PARAM job_;
  WriterSourceFacts source_;
  std::string error_;
};

// Bit rates are in kbit/s and multiplied by 1024: 500 gives 512000, and 127.9 gives 130969.6, cut
// to 130969. The sample fields and reserved fields must stay zero, and bitsPerSample is always 16.
TEST_F(WriterRecordsTest, QuendleTakesTheJobsChoices) {
  source_.probeFrameRate = 29.97;
  job_.outputWidth = 320;
  job_.outputHeight = 240;
  job_.videoBitRate = 500;
  job_.frameRate = 15;
  job_.channels = 1;
  job_.sampleRate = 22050;
  job_.audioBitRate = 127.9;  // 130969.6 bit/s, truncated
  ASSERT_TRUE(FillQuendleOpenFields(quendle_, texts_, job_, source_, error_)) << error_;

  EXPECT_EQ(quendle_.sourceWidth, 640);
  EXPECT_EQ(quendle_.sourceHeight, 480);
  EXPECT_DOUBLE_EQ(quendle_.sourceFrameRate, 29.97);
  EXPECT_EQ(quendle_.sourceChannels, 6);
  EXPECT_EQ(quendle_.sourceSampleRate, 48000);
  EXPECT_EQ(quendle_.bitsPerSample, 16);
  EXPECT_EQ(quendle_.outputWidth, 320);
  EXPECT_EQ(quendle_.outputHeight, 240);
  EXPECT_EQ(quendle_.videoBitRate, 512000);
  EXPECT_DOUBLE_EQ(quendle_.outputFrameRate, 15);
  EXPECT_EQ(quendle_.outputChannels, 1);
  EXPECT_EQ(quendle_.outputSampleRate, 22050);
  EXPECT_EQ(quendle_.audioBitRate, 130969);
  EXPECT_STREQ(quendle_.outputPath, "/home/ann/Videos/clip.wmv");
  EXPECT_TRUE(ReservedBytesAreZero(quendle_, {{quendle_.reserved1, sizeof quendle_.reserved1},
                                              {&quendle_.sampleStart, sizeof quendle_.sampleStart},
                                              {&quendle_.sampleData, sizeof quendle_.sampleData},
                                              {&quendle_.sampleSize, sizeof quendle_.sampleSize},
                                              {&quendle_.reserved2, sizeof quendle_.reserved2},
                                              {&quendle_.reserved3, sizeof quendle_.reserved3},
                                              {&quendle_.reserved4, sizeof quendle_.reserved4}}));
}

// With no probed frame rate, both frame rates become 23.976; 0 channels becomes 2 and a 0 sample
// rate becomes 44100.
TEST_F(WriterRecordsTest, QuendleDefaultsWhereTheJobKeepsTheSource) {
  ASSERT_TRUE(FillQuendleOpenFields(quendle_, texts_, job_, source_, error_)) << error_;
  EXPECT_DOUBLE_EQ(quendle_.sourceFrameRate, 23.976);
  EXPECT_DOUBLE_EQ(quendle_.outputFrameRate, 23.976);
  EXPECT_EQ(quendle_.outputChannels, 2);
  EXPECT_EQ(quendle_.outputSampleRate, 44100);
  // The ASF writer is given the job's size as it is, 0 included.
  EXPECT_EQ(quendle_.outputWidth, 0);
  EXPECT_EQ(quendle_.outputHeight, 0);
  EXPECT_EQ(quendle_.videoBitRate, 0);
  EXPECT_EQ(quendle_.audioBitRate, 0);
}

// 3000000 kbit/s times 1024 is 3,072,000,000, past the int32 largest of 2,147,483,647, so both bit
// rates are held at that largest value.
TEST_F(WriterRecordsTest, BitRateBeyondTheFieldIsHeldAtItsLargest) {
  job_.videoBitRate = 3000000;  // kbit/s: 3,072,000,000 bit/s
  job_.audioBitRate = 1e12;
  ASSERT_TRUE(FillQuendleOpenFields(quendle_, texts_, job_, source_, error_));
  EXPECT_EQ(quendle_.videoBitRate, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(quendle_.audioBitRate, std::numeric_limits<int32_t>::max());
}

// The output settings and the RealMedia profile code are copied from the job. The three fixed
// fields are 1, the maker name is fixed, and the program folder is GetModuleFolder().
TEST_F(WriterRecordsTest, MorvaneTakesTheJobsChoices) {
  job_.category = 11;
  job_.outputWidth = 352;
  job_.outputHeight = 288;
  job_.frameRate = 12.5;
  job_.channels = 1;
  job_.sampleRate = 32000;
  job_.realMediaProfileCode = 7;
  ASSERT_TRUE(FillMorvaneOpenFields(morvane_, texts_, job_, source_, error_)) << error_;

  EXPECT_EQ(morvane_.sourceWidth, 640);
  EXPECT_EQ(morvane_.sourceHeight, 480);
  EXPECT_EQ(morvane_.sourceChannels, 6);
  EXPECT_EQ(morvane_.sourceSampleRate, 48000);
  EXPECT_EQ(morvane_.outputWidth, 352);
  EXPECT_EQ(morvane_.outputHeight, 288);
  EXPECT_EQ(morvane_.outputChannels, 1);
  EXPECT_EQ(morvane_.outputSampleRate, 32000);
  EXPECT_DOUBLE_EQ(morvane_.frameRate, 12.5);
  EXPECT_EQ(morvane_.fixedOne1, 1);
  EXPECT_EQ(morvane_.fixedOne2, 1);
  EXPECT_EQ(morvane_.fixedOne3, 1);
  EXPECT_EQ(morvane_.realMediaProfileCode, 7);
  EXPECT_STREQ(morvane_.outputPath, "/home/ann/Videos/clip.wmv");
  EXPECT_STREQ(morvane_.outputBaseName, "clip");
  EXPECT_STREQ(morvane_.makerName, "velk");
  EXPECT_EQ(std::string(morvane_.programFolder), GetModuleFolder());
  EXPECT_TRUE(ReservedBytesAreZero(morvane_, {{&morvane_.reserved0, sizeof morvane_.reserved0},
                                              {morvane_.reserved1, sizeof morvane_.reserved1},
                                              {&morvane_.sampleStart, sizeof morvane_.sampleStart},
                                              {&morvane_.sampleData, sizeof morvane_.sampleData},
                                              {&morvane_.sampleSize, sizeof morvane_.sampleSize},
                                              {&morvane_.reserved2, sizeof morvane_.reserved2}}));
}

// Unlike the Quendle record, a size of 0 here becomes the source's 640x480. The frame rate
// defaults to 25 and ignores the probed 29.97, while channels and sample rate take the same 2 and
// 44100.
TEST_F(WriterRecordsTest, MorvaneDefaultsWhereTheJobKeepsTheSource) {
  source_.probeFrameRate = 29.97;  // not used by this writer
  ASSERT_TRUE(FillMorvaneOpenFields(morvane_, texts_, job_, source_, error_)) << error_;
  EXPECT_EQ(morvane_.outputWidth, 640);
  EXPECT_EQ(morvane_.outputHeight, 480);
  EXPECT_EQ(morvane_.outputChannels, 2);
  EXPECT_EQ(morvane_.outputSampleRate, 44100);
  EXPECT_DOUBLE_EQ(morvane_.frameRate, 25.0);
}

// Both fills share one WriterRecordTexts; after the job is replaced by one with a longer path, the
// records still read the old path and base name.
TEST_F(WriterRecordsTest, RecordTextsOutliveTheJob) {
  ASSERT_TRUE(FillMorvaneOpenFields(morvane_, texts_, job_, source_, error_));
  ASSERT_TRUE(FillQuendleOpenFields(quendle_, texts_, job_, source_, error_));
  job_ = CONVERT_PARAM{};
  job_.outputPath = std::string(100, 'x');
  EXPECT_STREQ(quendle_.outputPath, "/home/ann/Videos/clip.wmv");
  EXPECT_STREQ(morvane_.outputBaseName, "clip");
}

struct BadPathCase {
  const char* name;
  std::string outputPath;
  std::string outputBaseName;
  const char* reason;
};

class BadPathTest : public WriterRecordsTest, public ::testing::WithParamInterface<BadPathCase> {};

// The Quendle fill ignores the base name, so it succeeds only in the base-name case with its valid
// path; the Morvane fill refuses every case. A refused record is all zero despite the 0xAB fill,
// and the Quendle error also names the source file.
TEST_P(BadPathTest, RefusedAndRecordLeftZero) {
  job_.outputPath = GetParam().outputPath;
  job_.outputBaseName = GetParam().outputBaseName;

  bool quendleFilled = FillQuendleOpenFields(quendle_, texts_, job_, source_, error_);
  bool baseNameOnly = GetParam().outputPath == "/out/clip.rm";
  EXPECT_EQ(quendleFilled, baseNameOnly);  // the ASF writer takes no base name
  if (!quendleFilled) {
    EXPECT_TRUE(AllZero(quendle_));
    EXPECT_NE(error_.find(GetParam().reason), std::string::npos) << error_;
    EXPECT_NE(error_.find("clip.avi"), std::string::npos) << error_;
  }

  error_.clear();
  EXPECT_FALSE(FillMorvaneOpenFields(morvane_, texts_, job_, source_, error_));
  EXPECT_TRUE(AllZero(morvane_));
  EXPECT_NE(error_.find(GetParam().reason), std::string::npos) << error_;
}

// TooLong is "/out/" plus kMaxWriterPathBytes bytes, five over the limit; the zero-byte strings
// are built with explicit lengths so the zero stays inside them.
INSTANTIATE_TEST_SUITE_P(
    Paths, BadPathTest,
    ::testing::Values(BadPathCase{"Empty", "", "clip", "empty"},
                      BadPathCase{"TooLong", "/out/" + std::string(kMaxWriterPathBytes, 'p'), "clip", "bytes long"},
                      BadPathCase{"ZeroByte", std::string("/out/cl\0ip.rm", 13), "clip", "zero byte"},
                      BadPathCase{"ZeroByteInBaseName", "/out/clip.rm", std::string("cl\0ip", 5), "zero byte"}),
    [](const auto& info) { return std::string(info.param.name); });

// "/" plus kMaxWriterPathBytes - 1 bytes is exactly the limit, which is accepted and copied in
// full.
TEST_F(WriterRecordsTest, LongestPathIsTaken) {
  job_.outputPath = "/" + std::string(kMaxWriterPathBytes - 1, 'p');
  ASSERT_TRUE(FillQuendleOpenFields(quendle_, texts_, job_, source_, error_)) << error_;
  EXPECT_EQ(std::strlen(quendle_.outputPath), kMaxWriterPathBytes);
}

}  // namespace
