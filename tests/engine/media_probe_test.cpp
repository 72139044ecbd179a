/*
 * Checks how CMediaInfoProbe turns a media library's text report into a MEDIAFILEINFO record. A
 * report is a series of section heads, each followed by key, colon and value lines. ParseReport
 * reads the first General, Video and Audio sections, keeps their lines for GeneralLines,
 * VideoLines and AudioLines, and turns known values into record fields. The value rules in
 * media_report are tested first, one at a time. Read and ProbeMediaFile then probe real clips made
 * by MakeMediaClip, odd file names, a FIFO, a text file, a missing file and an empty path, and
 * each probe must clear whatever fields it does not fill.
 */
#include "engine/media_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <utility>
#include <limits>
#include <string>
#include <vector>

#include "platform/com/reference_time.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/case_names.h"

namespace {

// ---- report texts ------------------------------------------------------------

// One property line as the library lays it out: the key padded to a column,
// a colon and the value.
std::string Property(const std::string& key, const std::string& value) {
  std::string line = key;
  // The key is padded with spaces to 41 characters, so the key the parser sees carries trailing
  // spaces; a key longer than 41 would be cut.
  line.resize(41, ' ');
  return line + ": " + value;
}

std::string JoinLines(const std::vector<std::string>& lines, const std::string& lineEnd = "\n") {
  std::string report;
  // Every line, the last one too, is followed by lineEnd, which lets the same report be fed with
  // other line ends.
  for (const std::string& line : lines) report += line + lineEnd;
  return report;
}

// A file with a picture and a sound track, in the forms the library prints today.
std::vector<std::string> CurrentReportLines() {
  // General holds 7 property lines, Video 13 and Audio 10. The heads and blank lines are not among
  // the lines the probe keeps.
  return {
      "General",
      Property("Complete name", "/home/user/Videos/holiday.mp4"),
      Property("Format", "MPEG-4"),
      Property("Format profile", "Base Media"),
      Property("File size", "748 MiB"),
      Property("Duration", "1 h 23 min"),
      Property("Overall bit rate", "1 340 kb/s"),
      Property("Frame rate", "29.970 FPS"),
      "",
      "Video",
      Property("ID", "1"),
      Property("Format", "AVC"),
      Property("Format/Info", "Advanced Video Codec"),
      Property("Format profile", "High@L4"),
      Property("Codec ID", "avc1"),
      Property("Duration", "1 h 23 min"),
      Property("Bit rate mode", "Variable"),
      Property("Bit rate", "1 205 kb/s"),
      Property("Width", "1 920 pixels"),
      Property("Height", "1 080 pixels"),
      Property("Display aspect ratio", "16:9"),
      Property("Frame rate mode", "Constant"),
      Property("Frame rate", "29.970 (30000/1001) FPS"),
      "",
      "Audio",
      Property("ID", "2"),
      Property("Format", "MPEG Audio"),
      Property("Format version", "Version 1"),
      Property("Format profile", "Layer 3"),
      Property("Codec ID/Hint", "MP3"),
      Property("Duration", "1 h 23 min"),
      Property("Bit rate", "128 kb/s"),
      Property("Channel(s)", "2 channels"),
      Property("Sampling rate", "44.1 kHz"),
      Property("Frame rate", "38.281 FPS (1152 SPF)"),
      "",
  };
}

// A fresh probe per call, so lines kept from an earlier parse never matter here.
MEDIAFILEINFO Parse(const std::string& report) {
  MEDIAFILEINFO record;
  CMediaInfoProbe probe;
  probe.ParseReport(report, record);
  return record;
}

void ExpectReset(const MEDIAFILEINFO& record) {
  // Codec texts are fixed char arrays, so the whole buffer is compared with a new record's bytes,
  // not just the text up to the first zero.
  const MEDIAFILEINFO fresh;
  EXPECT_EQ(record.completeName, "");
  EXPECT_EQ(record.format, "");
  EXPECT_EQ(record.fileSize, "");
  EXPECT_EQ(record.hasVideo, 0);
  EXPECT_EQ(record.hasAudio, 0);
  EXPECT_EQ(record.durationSeconds, 0);
  EXPECT_EQ(record.frameCount, 0);
  EXPECT_EQ(record.frameRate, 0);
  EXPECT_EQ(record.videoBitRate, 0);
  EXPECT_EQ(record.width, 0);
  EXPECT_EQ(record.height, 0);
  EXPECT_EQ(record.sampleRate, 0);
  EXPECT_EQ(record.audioBitRate, 0);
  EXPECT_EQ(record.channels, 0);
  EXPECT_EQ(std::memcmp(record.videoCodecText, fresh.videoCodecText, sizeof(fresh.videoCodecText)), 0);
  EXPECT_EQ(std::memcmp(record.audioCodecText, fresh.audioCodecText, sizeof(fresh.audioCodecText)), 0);
  EXPECT_EQ(record.displayAspect, "");
  EXPECT_EQ(record.durationUnits, 0);
}

// A record with every field set, to see that a probe clears what it does not fill.
MEDIAFILEINFO FilledRecord() {
  MEDIAFILEINFO record = Parse(JoinLines(CurrentReportLines()));
  // This shows the report really filled the record, so a later reset check cannot pass merely
  // because nothing was ever set.
  EXPECT_EQ(record.hasVideo, 1);
  return record;
}

// ---- value rules ---------------------------------------------------------------

struct DurationCase {
  const char* value;
  int64_t seconds;
};

class DurationRuleTest : public testing::TestWithParam<DurationCase> {};

TEST_P(DurationRuleTest, GivesWholeSeconds) {
  EXPECT_EQ(media_report::DurationSeconds(GetParam().value), GetParam().seconds) << GetParam().value;
}

// Old forms write h, mn, s and ms with no spaces. 1h 23mn is 3600 + 23 × 60 = 4980 s. Milliseconds
// are dropped, so 500ms gives 0.
INSTANTIATE_TEST_SUITE_P(OldForms, DurationRuleTest,
                         testing::Values(DurationCase{"1h 23mn", 4980}, DurationCase{"4mn 5s", 245},
                                         DurationCase{"45s 120ms", 45}, DurationCase{"2mn", 120},
                                         DurationCase{"1h", 3600}, DurationCase{"500ms", 0}),
                         testsupport::NameFromField(&DurationCase::value));
// Current forms put a space before each unit. 45 s 120 ms still gives only the whole 45 seconds.
INSTANTIATE_TEST_SUITE_P(CurrentForms, DurationRuleTest,
                         testing::Values(DurationCase{"1 h 23 min", 4980}, DurationCase{"4 min 5 s", 245},
                                         DurationCase{"45 s 120 ms", 45}, DurationCase{"2 min 0 s", 120},
                                         DurationCase{"3 s 40 ms", 3}, DurationCase{"500 ms", 0},
                                         DurationCase{"1 h 0 min", 3600}),
                         testsupport::NameFromField(&DurationCase::value));
// Text without numbers, and a number without a unit such as 12, both give 0.
INSTANTIATE_TEST_SUITE_P(NotADuration, DurationRuleTest,
                         testing::Values(DurationCase{"", 0}, DurationCase{"unknown", 0},
                                         DurationCase{"12", 0}),
                         testsupport::NameFromField(&DurationCase::value));

TEST(DurationRuleTest, AnAbsurdLengthStillFitsIn100NanosecondUnits) {
  // Twenty digits of hours is past int64_t. The result must stay positive and small enough that
  // multiplying it by kUnitsPerSecond, as durationUnits does, cannot overflow.
  int64_t seconds = media_report::DurationSeconds("99999999999999999999 h");
  EXPECT_GT(seconds, 0);
  EXPECT_LE(seconds, std::numeric_limits<int64_t>::max() / kUnitsPerSecond);
}

struct NumberCase {
  const char* value;
  int32_t expected;
};

class LeadingIntegerTest : public testing::TestWithParam<NumberCase> {};

TEST_P(LeadingIntegerTest, ReadsTheWholeNumber) {
  EXPECT_EQ(media_report::LeadingInteger(GetParam().value), GetParam().expected) << GetParam().value;
}

// Digit groups join only when one space is followed by exactly three digits: 1 280 is 1280, but 1
// 2 stops at 1 and 12 3456 stops at 12. Leading spaces are skipped, the number ends at a dot, no
// digits gives 0, and 99999999999 is held at the int32_t maximum.
INSTANTIATE_TEST_SUITE_P(
    Values, LeadingIntegerTest,
    testing::Values(NumberCase{"720 pixels", 720}, NumberCase{"1 280 pixels", 1280},
                    NumberCase{"1 920 pixels", 1920}, NumberCase{"2 channels", 2}, NumberCase{"  6 channels", 6},
                    NumberCase{"64.0 kb/s", 64}, NumberCase{"1 2 channels", 1}, NumberCase{"12 3456", 12},
                    NumberCase{"pixels", 0}, NumberCase{"", 0},
                    NumberCase{"99999999999 pixels", std::numeric_limits<int32_t>::max()}),
    testsupport::NameFromField(&NumberCase::value));

class SamplingRateTest : public testing::TestWithParam<NumberCase> {};

TEST_P(SamplingRateTest, GivesHertz) {
  EXPECT_EQ(media_report::SamplingRateHz(GetParam().value), GetParam().expected) << GetParam().value;
}

// Kilohertz keep their decimals, so 22.05 kHz is 22050 Hz and 11.025 kHz is 11025 Hz. The unit's
// letter case does not matter, Hz values may carry a thousands group, and of two rates joined by a
// slash only the first is read.
INSTANTIATE_TEST_SUITE_P(
    KilohertzAndHertz, SamplingRateTest,
    testing::Values(NumberCase{"44.1 KHz", 44100}, NumberCase{"48.0 KHz", 48000}, NumberCase{"44.1 kHz", 44100},
                    NumberCase{"96.0 kHz", 96000}, NumberCase{"22.05 kHz", 22050},
                    NumberCase{"11.025 kHz", 11025}, NumberCase{"8 000 Hz", 8000},
                    NumberCase{"48 000 Hz", 48000}, NumberCase{"48.0 kHz / 24.0 kHz", 48000},
                    NumberCase{"", 0}),
    testsupport::NameFromField(&NumberCase::value));

class BitRateTest : public testing::TestWithParam<NumberCase> {};

TEST_P(BitRateTest, GivesKilobitsPerSecond) {
  EXPECT_EQ(media_report::BitRateKbps(GetParam().value), GetParam().expected) << GetParam().value;
}

// kb/s values are cut to whole kilobits, so 705.6 becomes 705. Mb/s values are multiplied by 1000,
// so 4.35 Mb/s is 4350.
INSTANTIATE_TEST_SUITE_P(
    Units, BitRateTest,
    testing::Values(NumberCase{"128 kb/s", 128}, NumberCase{"64.0 kb/s", 64}, NumberCase{"705.6 kb/s", 705},
                    NumberCase{"1 205 kb/s", 1205}, NumberCase{"1 411.2 kb/s", 1411},
                    NumberCase{"23.0 Mb/s", 23000}, NumberCase{"4.35 Mb/s", 4350}, NumberCase{"", 0}),
    testsupport::NameFromField(&NumberCase::value));

struct DecimalCase {
  const char* value;
  double expected;
};

class LeadingDecimalTest : public testing::TestWithParam<DecimalCase> {};

TEST_P(LeadingDecimalTest, ReadsTheFrameRate) {
  EXPECT_DOUBLE_EQ(media_report::LeadingDecimal(GetParam().value), GetParam().expected) << GetParam().value;
}

// The number ends at the first character that cannot continue it, so 29.970 (30000/1001) gives
// 29.97. 1 000.5 joins its thousands group, a unit alone gives 0, and 3. gives 3.
INSTANTIATE_TEST_SUITE_P(
    FrameRates, LeadingDecimalTest,
    testing::Values(DecimalCase{"25.000 FPS", 25.0}, DecimalCase{"25.000 fps", 25.0},
                    DecimalCase{"29.970 (30000/1001) FPS", 29.97}, DecimalCase{"23.976 FPS", 23.976},
                    DecimalCase{"15 FPS", 15.0}, DecimalCase{"1 000.5 FPS", 1000.5}, DecimalCase{"FPS", 0.0},
                    DecimalCase{"3. FPS", 3.0}),
    testsupport::NameFromField(&DecimalCase::value));

// ---- reading a report ------------------------------------------------------------

TEST(ParseReportTest, ReadsEveryFieldOfACurrentReport) {
  // Each value comes from its own section: the video bit rate is Video's Bit rate of 1 205, not
  // General's Overall bit rate.
  MEDIAFILEINFO record = Parse(JoinLines(CurrentReportLines()));

  EXPECT_EQ(record.completeName, "/home/user/Videos/holiday.mp4");
  EXPECT_EQ(record.format, "MPEG-4");
  EXPECT_EQ(record.fileSize, "748 MiB");
  EXPECT_EQ(record.durationSeconds, 4980);
  EXPECT_EQ(record.durationUnits, 4980LL * kUnitsPerSecond);
  EXPECT_EQ(record.hasVideo, 1);
  EXPECT_STREQ(record.videoCodecText, "AVC");
  EXPECT_EQ(record.videoBitRate, 1205);
  EXPECT_EQ(record.width, 1920);
  EXPECT_EQ(record.height, 1080);
  EXPECT_EQ(record.displayAspect, "16:9");
  EXPECT_FLOAT_EQ(record.frameRate, 29.97f);
  EXPECT_EQ(record.frameCount, 149250);  // 29.97 x 4980, cut
  EXPECT_EQ(record.hasAudio, 1);
  // The audio text joins Format, a dash and Format profile, then adds Codec ID/Hint in brackets.
  // The Video section has only a Codec ID, which is not a hint, so its text stays AVC.
  EXPECT_STREQ(record.audioCodecText, "MPEG Audio-Layer 3(MP3)");
  EXPECT_EQ(record.audioBitRate, 128);
  EXPECT_EQ(record.channels, 2);
  EXPECT_EQ(record.sampleRate, 44100);
}

TEST(ParseReportTest, ReadsTheOldForms) {
  // Old reports end lines with a bare CR, write Duration as 1mn 0s and write the rate unit as KHz,
  // and every field must still be read.
  MEDIAFILEINFO record = Parse(JoinLines({
      "General",
      Property("Complete name", "C:\\videos\\clip.avi"),
      Property("Format", "AVI"),
      Property("Duration", "1mn 0s"),
      "Video",
      Property("Format", "MPEG-4 Visual"),
      Property("Codec ID/Hint", "XviD"),
      Property("Width", "720 pixels"),
      Property("Height", "576 pixels"),
      Property("Frame rate", "25.000 fps"),
      "Audio",
      Property("Format", "MPEG Audio"),
      Property("Format profile", "Layer 3"),
      Property("Sampling rate", "48.0 KHz"),
      Property("Channel(s)", "2 channels"),
  }, "\r"));

  EXPECT_EQ(record.completeName, "C:\\videos\\clip.avi");
  EXPECT_EQ(record.durationSeconds, 60);
  // With no Format profile the video text is just Format and the hint in brackets. 25 fps over 60
  // s gives 1500 frames.
  EXPECT_STREQ(record.videoCodecText, "MPEG-4 Visual(XviD)");
  EXPECT_EQ(record.width, 720);
  EXPECT_EQ(record.height, 576);
  EXPECT_EQ(record.frameCount, 1500);
  EXPECT_STREQ(record.audioCodecText, "MPEG Audio-Layer 3");
  EXPECT_EQ(record.sampleRate, 48000);
  EXPECT_EQ(record.channels, 2);
}

class LineEndTest : public testing::TestWithParam<const char*> {};

TEST_P(LineEndTest, EveryLineEndGivesTheSameRecordAndLines) {
  CMediaInfoProbe byLineFeed;
  MEDIAFILEINFO expected;
  // The line-feed parse is the reference. Every other line end must give the same record and the
  // same section lines, with no empty line left over from a stray CR or LF.
  byLineFeed.ParseReport(JoinLines(CurrentReportLines(), "\n"), expected);

  CMediaInfoProbe probe;
  MEDIAFILEINFO record;
  probe.ParseReport(JoinLines(CurrentReportLines(), GetParam()), record);

  EXPECT_EQ(record.completeName, expected.completeName);
  EXPECT_EQ(record.durationSeconds, 4980);
  EXPECT_EQ(record.width, 1920);
  EXPECT_STREQ(record.videoCodecText, "AVC");
  EXPECT_STREQ(record.audioCodecText, "MPEG Audio-Layer 3(MP3)");
  EXPECT_EQ(record.sampleRate, 44100);
  EXPECT_EQ(probe.GeneralLines(), byLineFeed.GeneralLines());
  EXPECT_EQ(probe.VideoLines(), byLineFeed.VideoLines());
  EXPECT_EQ(probe.AudioLines(), byLineFeed.AudioLines());
  for (const std::string& line : probe.AudioLines()) EXPECT_FALSE(line.empty());
}

INSTANTIATE_TEST_SUITE_P(CrLfAndCrLf, LineEndTest, testing::Values("\r", "\r\n", "\n\r", "\r\r\n"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Test names may hold only letters, digits and underscores, so each
                           // byte is spelled out: \r\n becomes CRLF.
                           std::string name;
                           for (const char* c = info.param; *c; ++c) name += *c == '\r' ? "CR" : "LF";
                           return name;
                         });

TEST(ParseReportTest, KeepsTheTrimmedLinesOfEachSection) {
  CMediaInfoProbe probe;
  MEDIAFILEINFO record;
  probe.ParseReport(JoinLines(CurrentReportLines()), record);

  // Heads and blank lines are not kept. Each kept line equals the property line as written,
  // including the padding before the colon.
  ASSERT_EQ(probe.GeneralLines().size(), 7u);
  EXPECT_EQ(probe.GeneralLines().front(), Property("Complete name", "/home/user/Videos/holiday.mp4"));
  EXPECT_EQ(probe.VideoLines().size(), 13u);
  ASSERT_EQ(probe.AudioLines().size(), 10u);
  EXPECT_EQ(probe.AudioLines().back(), Property("Frame rate", "38.281 FPS (1152 SPF)"));
}

TEST(ParseReportTest, NumberedSectionsCountAsTheFirstOfTheirKind) {
  CMediaInfoProbe probe;
  MEDIAFILEINFO record;
  probe.ParseReport(JoinLines({
                        "General",
                        Property("Duration", "3 s 0 ms"),
                        "Video #1",
                        Property("Format", "MPEG Video"),
                        Property("Width", "320 pixels"),
                        "Video #2",
                        Property("Format", "AVC"),
                        Property("Width", "1 920 pixels"),
                        "Audio #1",
                        Property("Format", "PCM"),
                        Property("Sampling rate", "8 000 Hz"),
                        Property("Channel(s)", "1 channel"),
                        "Audio #2",
                        Property("Format", "AAC LC"),
                        Property("Sampling rate", "22.05 kHz"),
                        Property("Channel(s)", "6 channels"),
                    }),
                    record);

  // Only the first section of each kind is read. Video #2's 1 920 width and Audio #2's six
  // channels are ignored, and their lines are not kept.
  EXPECT_EQ(record.hasVideo, 1);
  EXPECT_STREQ(record.videoCodecText, "MPEG Video");
  EXPECT_EQ(record.width, 320);
  EXPECT_EQ(record.hasAudio, 1);
  EXPECT_STREQ(record.audioCodecText, "PCM");
  EXPECT_EQ(record.sampleRate, 8000);
  EXPECT_EQ(record.channels, 1);
  EXPECT_EQ(probe.VideoLines().size(), 2u);
  EXPECT_EQ(probe.AudioLines().size(), 3u);
}

class OtherSectionTest : public testing::TestWithParam<const char*> {};

// A subtitle or chapter section has a Format and a Duration of its own; read
// as part of the section before it, it would replace that section's values.
TEST_P(OtherSectionTest, EndsTheSectionBeforeIt) {
  MEDIAFILEINFO record = Parse(JoinLines({
      "General",
      Property("Duration", "1 min 30 s"),
      "Video",
      Property("Format", "AVC"),
      Property("Width", "640 pixels"),
      GetParam(),
      Property("Format", "UTF-8"),
      Property("Width", "9 pixels"),
      Property("Duration", "1 s 11 ms"),
      "Audio",
      Property("Format", "AAC LC"),
      Property("Channel(s)", "2 channels"),
      GetParam(),
      Property("Format", "Timed Text"),
      Property("Channel(s)", "6 channels"),
      Property("Duration", "5 s"),
  }));

  // Only General's 1 min 30 s sets the duration. The widths, channels and durations in the other
  // sections are dropped.
  EXPECT_EQ(record.durationSeconds, 90);
  EXPECT_STREQ(record.videoCodecText, "AVC");
  EXPECT_EQ(record.width, 640);
  EXPECT_STREQ(record.audioCodecText, "AAC LC");
  EXPECT_EQ(record.channels, 2);
}

INSTANTIATE_TEST_SUITE_P(Heads, OtherSectionTest,
                         testing::Values("Text", "Text #1", "Menu", "Other", "Other #2", "Image"),
                         testsupport::NameFromText);

TEST(ParseReportTest, ColonsInsideAValueStay) {
  MEDIAFILEINFO record = Parse(JoinLines({
      "General",
      Property("Complete name", "/media/disk: 2/a : b.avi"),
      "Video",
      Property("Format", "AVC"),
      Property("Display aspect ratio", "4:3"),
  }));

  // The value is everything after the separator that follows the key, so colons inside a file name
  // or an aspect ratio stay in it.
  EXPECT_EQ(record.completeName, "/media/disk: 2/a : b.avi");
  EXPECT_EQ(record.displayAspect, "4:3");
}

TEST(ParseReportTest, ReadsOnlyWholeKeysOfTheirOwnSection) {
  MEDIAFILEINFO record = Parse(JoinLines({
      "General",
      Property("Format/Info", "Audio Video Interleave"),
      Property("Overall bit rate", "439 kb/s"),
      Property("Frame rate", "25.000 FPS"),
      Property("Width", "320 pixels"),
      Property("Duration", "3 s 40 ms"),
      "Video",
      Property("Format/Info", "Advanced Video Codec"),
      Property("Bit rate mode", "Constant"),
      Property("Maximum bit rate", "9 000 kb/s"),
      Property("Codec ID", "avc1"),
      Property("Duration", "1 h"),
      "Audio",
      Property("Format/Info", "Advanced Audio Codec"),
      Property("Channel layout", "L R"),
      Property("Sampling count", "132 300"),
  }));

  // Keys must match whole and in their own section. Format/Info is not Format, Overall and Maximum
  // bit rate are not Bit rate, Codec ID is not the hint, and General's Frame rate and Width are
  // not read. Video and Audio sections with none of the read keys leave hasVideo and hasAudio at
  // 0, and only General's Duration counts.
  EXPECT_EQ(record.format, "");
  EXPECT_EQ(record.durationSeconds, 3);
  EXPECT_EQ(record.frameRate, 0);
  EXPECT_EQ(record.width, 0);
  EXPECT_EQ(record.hasVideo, 0);
  EXPECT_STREQ(record.videoCodecText, "");
  EXPECT_EQ(record.videoBitRate, 0);
  EXPECT_EQ(record.hasAudio, 0);
  EXPECT_EQ(record.channels, 0);
  EXPECT_EQ(record.sampleRate, 0);
}

TEST(ParseReportTest, IgnoresLetterCaseOfHeadsAndKeys) {
  MEDIAFILEINFO record = Parse(JoinLines({
      "GENERAL",
      Property("complete NAME", "clip.avi"),
      "video",
      Property("FORMAT", "AVC"),
      Property("width", "640 pixels"),
      "Audio",
      Property("channel(S)", "2 channels"),
  }));

  EXPECT_EQ(record.completeName, "clip.avi");
  EXPECT_EQ(record.hasVideo, 1);
  EXPECT_EQ(record.width, 640);
  EXPECT_EQ(record.channels, 2);
}

TEST(ParseReportTest, CutsCodecTextsThatDoNotFit) {
  const std::string longFormat(300, 'v');
  MEDIAFILEINFO record = Parse(JoinLines({
      "Video",
      Property("Format", longFormat),
      Property("Codec ID/Hint", "hint"),
      "Audio",
      Property("Format", "AAC LC"),
  }));

  // kCodecTextSize - 1 characters of the 300-character Format fill the buffer, so the hint that
  // would follow is lost, yet hasVideo is still set.
  EXPECT_EQ(std::string(record.videoCodecText), longFormat.substr(0, MEDIAFILEINFO::kCodecTextSize - 1));
  EXPECT_STREQ(record.audioCodecText, "AAC LC");
  EXPECT_EQ(record.hasVideo, 1);
}

TEST(ParseReportTest, AReportWithoutSectionsLeavesTheRecordReset) {
  CMediaInfoProbe probe;
  MEDIAFILEINFO record;
  probe.ParseReport(JoinLines(CurrentReportLines()), record);
  ASSERT_FALSE(probe.AudioLines().empty());

  // Parsing again with the same probe must drop the earlier section lines as well as reset the
  // record. An empty report has no sections to read.
  probe.ParseReport("", record);
  ExpectReset(record);
  EXPECT_TRUE(probe.GeneralLines().empty());
  EXPECT_TRUE(probe.VideoLines().empty());
  EXPECT_TRUE(probe.AudioLines().empty());

  // Property lines before any head belong to no section.
  record = Parse(Property("Format", "AVI") + "\n" + Property("Duration", "3 s"));
  ExpectReset(record);
}

// ---- real files ------------------------------------------------------------------

struct ContainerCase {
  const char* fileName;
  ClipKind kind;
  const char* videoCodecText;  // empty for a sound-only file
  const char* audioCodecText;  // empty for a silent file
};

// Lets gtest print a case by its file name.
void PrintTo(const ContainerCase& container, std::ostream* out) { *out << container.fileName; }

class RealFileTest : public testing::TestWithParam<ContainerCase> {
 protected:
  TempFolder folder_;
};

TEST_P(RealFileTest, ReadsTheGeneratedClip) {
  const ContainerCase& container = GetParam();
  // The checks below expect a 3 s clip with a 320 by 240, 25 fps picture and 44 100 Hz stereo
  // sound, wherever the clip's kind includes them.
  std::string path = MakeMediaClip(folder_.Path(), container.fileName, container.kind);
  ASSERT_FALSE(path.empty());

  // Starting from a filled record shows the probe clears fields the file lacks, such as the
  // picture fields of a sound-only file.
  MEDIAFILEINFO record = FilledRecord();
  ASSERT_EQ(ProbeMediaFile(record, path), 1);

  EXPECT_EQ(record.completeName, path);
  EXPECT_FALSE(record.format.empty());
  EXPECT_FALSE(record.fileSize.empty());
  EXPECT_EQ(record.durationSeconds, 3);
  // 3 s at kUnitsPerSecond, which this makes ten million 100 ns units per second.
  EXPECT_EQ(record.durationUnits, 30'000'000);
  EXPECT_STREQ(record.videoCodecText, container.videoCodecText);
  EXPECT_STREQ(record.audioCodecText, container.audioCodecText);
  if (container.kind != ClipKind::kAudioOnly) {
    EXPECT_EQ(record.hasVideo, 1);
    EXPECT_EQ(record.width, 320);
    EXPECT_EQ(record.height, 240);
    EXPECT_FLOAT_EQ(record.frameRate, 25.0f);
    // 25 fps over 3 s gives 75 frames.
    EXPECT_EQ(record.frameCount, 75);
    EXPECT_EQ(record.displayAspect, "4:3");
  } else {
    EXPECT_EQ(record.hasVideo, 0);
    EXPECT_EQ(record.width, 0);
    EXPECT_EQ(record.frameCount, 0);
  }
  if (container.kind != ClipKind::kVideoOnly) {
    EXPECT_EQ(record.hasAudio, 1);
    EXPECT_EQ(record.sampleRate, 44100);
    EXPECT_EQ(record.channels, 2);
  } else {
    EXPECT_EQ(record.hasAudio, 0);
    EXPECT_EQ(record.sampleRate, 0);
    EXPECT_EQ(record.channels, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Containers, RealFileTest,
    testing::Values(ContainerCase{"clip.avi", ClipKind::kVideoAudio, "MPEG-4 Visual", "MPEG Audio-Layer 3(MP3)"},
                    ContainerCase{"clip.mp4", ClipKind::kVideoAudio, "AVC", "AAC LC"},
                    ContainerCase{"clip.mkv", ClipKind::kVideoAudio, "AVC", "AAC LC"},
                    ContainerCase{"clip.mpg", ClipKind::kVideoAudio, "MPEG Video", "MPEG Audio-Layer 2"},
                    ContainerCase{"clip.flv", ClipKind::kVideoAudio, "Sorenson Spark", "MPEG Audio-Layer 3(MP3)"},
                    ContainerCase{"clip.wmv", ClipKind::kVideoAudio, "WMV2", "WMA"},
                    ContainerCase{"silent.mp4", ClipKind::kVideoOnly, "AVC", ""},
                    ContainerCase{"tone.mp3", ClipKind::kAudioOnly, "", "MPEG Audio-Layer 3"},
                    ContainerCase{"tone.m4a", ClipKind::kAudioOnly, "", "AAC LC"}),
    [](const testing::TestParamInfo<ContainerCase>& info) {
      // Test names cannot hold a dot, so clip.avi becomes clip_avi.
      std::string name = info.param.fileName;
      for (char& c : name) {
        if (c == '.') c = '_';
      }
      return name;
    });

class ProbeFileTest : public testing::Test {
 protected:
  TempFolder folder_;
};

// The library prints "1 920 pixels" and "1 411.2 kb/s".
TEST_F(ProbeFileTest, ReadsNumbersWithThousandsWhole) {
  // A 1920 by 1080 picture makes the report print its width and height with a thousands group.
  std::string video = MakeMediaClip(folder_.Path(), "wide.mp4", ClipKind::kVideoOnly, 1.0, 1920, 1080);
  std::string sound = MakeMediaClip(folder_.Path(), "tone.wav", ClipKind::kAudioOnly, 1.0);
  ASSERT_FALSE(video.empty());
  ASSERT_FALSE(sound.empty());

  MEDIAFILEINFO record;
  ASSERT_EQ(ProbeMediaFile(record, video), 1);
  EXPECT_EQ(record.width, 1920);
  EXPECT_EQ(record.height, 1080);
  EXPECT_EQ(record.displayAspect, "16:9");

  ASSERT_EQ(ProbeMediaFile(record, sound), 1);
  EXPECT_EQ(record.audioBitRate, 1411);  // 44100 x 16 bits x 2 channels
}

TEST_F(ProbeFileTest, OpensANameWithAccentsAndKeepsItsLines) {
  // The name holds spaces and accented letters. Both the probe's Path and the record must keep it
  // byte for byte, and the first General line must name it.
  std::string path = MakeMediaClip(folder_.Path(), "été à Zürich.mov", ClipKind::kVideoAudio);
  ASSERT_FALSE(path.empty());

  CMediaInfoProbe probe;
  MEDIAFILEINFO record;
  ASSERT_EQ(probe.Read(path, record), 1);
  EXPECT_EQ(probe.Path(), path);
  EXPECT_EQ(record.completeName, path);
  EXPECT_EQ(record.durationSeconds, 3);
  EXPECT_STREQ(record.videoCodecText, "AVC");
  EXPECT_STREQ(record.audioCodecText, "AAC LC");
  ASSERT_FALSE(probe.GeneralLines().empty());
  EXPECT_EQ(probe.GeneralLines().front(), Property("Complete name", path));
  EXPECT_FALSE(probe.VideoLines().empty());
  EXPECT_FALSE(probe.AudioLines().empty());
}

// Linux file names are bytes; the library is given the file in a form it
// can open, and the record names the file by its own bytes.
TEST_F(ProbeFileTest, OpensANameThatIsNotUtf8) {
  // The name holds bytes that are not UTF-8. The read must still open the file with OpenError at
  // 0, and the record must keep the name's own bytes.
  std::string path = MakeMediaClip(folder_.Path(), "caf\xE9 \xFF\xFE.avi", ClipKind::kVideoAudio);
  ASSERT_FALSE(path.empty());

  CMediaInfoProbe probe;
  MEDIAFILEINFO record;
  ASSERT_EQ(probe.Read(path, record), 1);
  EXPECT_EQ(probe.OpenError(), 0);
  EXPECT_EQ(probe.Path(), path);
  EXPECT_EQ(record.completeName, path);
  EXPECT_EQ(record.durationSeconds, 3);
  EXPECT_EQ(record.width, 320);
  EXPECT_STREQ(record.audioCodecText, "MPEG Audio-Layer 3(MP3)");
}

// The probe's own open does not wait for a FIFO's writer (none ever comes):
// the FIFO is answered at once as no media.
TEST_F(ProbeFileTest, AFifoIsNotWaitedOn) {
  const std::string fifo = folder_.File("pipe.avi");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The probe runs on its own thread, so a blocked open shows up as a timeout instead of a hung
  // test. Starting from a filled record shows the duration is cleared.
  auto probed = std::async(std::launch::async, [&] {
    CMediaInfoProbe probe;
    MEDIAFILEINFO record = FilledRecord();
    probe.Read(fifo, record);
    return std::make_pair(probe.OpenError(), record.durationSeconds);
  });
  // A future from std::async waits for its task when destroyed, so a blocked probe must be
  // released before FAIL returns from the test.
  if (probed.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    // A writer that comes and goes lets a blocked open return.
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) close(writer);
    FAIL() << "the probe waited on the FIFO";
  }
  // A FIFO gets no open error and no duration, the same answer as a file that is not media.
  EXPECT_EQ(probed.get(), std::make_pair(0, int64_t{0}));
}

TEST_F(ProbeFileTest, AFileThatIsNoMediaHasNoDuration) {
  std::string path = folder_.Write("notes.txt", "Shopping list: milk, bread.\n");

  MEDIAFILEINFO record = FilledRecord();
  // A readable file that is not media still returns 1, with every track field cleared.
  EXPECT_EQ(ProbeMediaFile(record, path), 1);
  EXPECT_EQ(record.durationSeconds, 0);
  EXPECT_EQ(record.hasVideo, 0);
  EXPECT_EQ(record.hasAudio, 0);
  EXPECT_STREQ(record.videoCodecText, "");
}

TEST_F(ProbeFileTest, AMissingFileLeavesTheRecordReset) {
  MEDIAFILEINFO record = FilledRecord();
  // A missing file also returns 1 with the record reset; only OpenError, holding ENOENT, tells it
  // apart.
  EXPECT_EQ(ProbeMediaFile(record, folder_.File("gone.avi")), 1);
  ExpectReset(record);
  CMediaInfoProbe probe;
  EXPECT_EQ(probe.Read(folder_.File("gone.avi"), record), 1);
  EXPECT_EQ(probe.OpenError(), ENOENT);
}

TEST_F(ProbeFileTest, AnEmptyPathAnswersZero) {
  CMediaInfoProbe probe;
  MEDIAFILEINFO record = FilledRecord();
  // In these tests only the empty path returns 0, and after it the probe keeps no path.
  EXPECT_EQ(probe.Read("", record), 0);
  ExpectReset(record);
  EXPECT_EQ(probe.Path(), "");
}

TEST(MediaFixturesTest, VideoInASoundOnlyContainerFailsTheTest) {
  TempFolder folder;
  std::string path;
  // EXPECT_NONFATAL_FAILURE passes only if the statement records a non-fatal failure containing
  // the given text. A video clip asked for in an mp3 must fail that way and return an empty path.
  EXPECT_NONFATAL_FAILURE(path = MakeMediaClip(folder.Path(), "clip.mp3", ClipKind::kVideoAudio),
                          "sound-only container");
  EXPECT_EQ(path, "");
}

TEST(MediaFixturesTest, AFailingFfmpegRunFailsTheTest) {
  TempFolder folder;
  std::string path;
  // Odd sizes do not fit 4:2:0 pictures: the encoder refuses them.
  EXPECT_NONFATAL_FAILURE(path = MakeMediaClip(folder.Path(), "odd.mp4", ClipKind::kVideoOnly, 1.0, 321, 241),
                          "cannot make");
  EXPECT_EQ(path, "");
  EXPECT_FALSE(std::filesystem::exists(folder.File("odd.mp4")));
}

}  // namespace
