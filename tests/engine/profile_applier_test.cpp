/*
 * Tests ApplyProfileOptions, which writes the selected entries of ProfileOptionLists into a
 * CONVERT_PARAM job, either for one option code or for all of them with kOptionAll. The fixture
 * writes format.xml and profile.xml into a temp folder, points the profile folder and
 * XDG_CONFIG_HOME at it, and loads the lists through LoadDeviceProfiles using the globals
 * CurrentCategory and CurrentProfileIndex. TearDown resets those globals for later tests. Tests
 * then replace single lists with SetOption and check the job fields, whether summaryText was
 * rebuilt, and where an InvalidArgumentError stops the writing.
 */
#include "engine/profile_applier.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/device_profiles.h"
#include "platform/win/messages/invalid_argument_error.h"
#include "tests/support/temp_folder.h"

namespace {

using Strings = std::vector<std::string>;

std::string Option(const std::string& element, const std::string& text, int defaultIndex) {
  // Builds one option element whose semicolon-separated text is the value list and whose default
  // attribute is the selected position. So "320x240;640x480 (4:3)" with default 1 selects "640x480
  // (4:3)".
  return "<" + element + " default=\"" + std::to_string(defaultIndex) + "\">" + text + "</" + element + ">\n";
}

// A complete option set; tests replace single options through the record.
std::string FullSet() {
  // The spaces in "MPEG-2; H.264 " are deliberate: default 1 selects " H.264 " with its spaces,
  // which then appear in the summary.
  return Option("vcodec", "MPEG-2; H.264 ", 1) + Option("vsize", "320x240;640x480 (4:3)", 1) +
         Option("framerate", "Original;25", 1) + Option("vbitrate", "768;1500", 0) +
         Option("aspect", "Pad;Stretch;Crop", 2) + Option("maxrate", "1000", 0) + Option("bufsize", "2000", 0) +
         Option("level", "3.0", 0) + Option("acodec", "AAC;MP3", 0) + Option("achannel", "Mono;Stereo", 1) +
         Option("abitrate", "128;96.5", 0) + Option("asample", "44100;48000", 1) +
         Option("avolume", "50;100;33;150", 1);
}

// Writes one category holding `profiles` profiles of the option set `set`
// and loads profile CurrentProfileIndex of it.
class ProfileApplierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The caller's XDG_CONFIG_HOME is saved so TearDown can restore it or unset it, because the
    // test redirects it into the temp folder.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr) previousConfig_ = config;
    setenv("XDG_CONFIG_HOME", folder_.File("config").c_str(), 1);
    SetProfileFolder(folder_.Path().string());
    CurrentProfileIndex = 0;
    // A marker that shows whether a call rebuilt the summary.
    job_.summaryText = "kept";
  }

  void TearDown() override {
    SetProfileFolder("");
    CurrentCategory = 0;
    CurrentProfileIndex = 0;
    if (previousConfig_) {
      setenv("XDG_CONFIG_HOME", previousConfig_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }

  void Load(int category, const std::string& format, const std::string& set, int profiles = 1) {
    // Writes one category element holding the requested number of profiles. Each profile points at
    // the datalist "set" with the given format, and profile.xml holds that set.
    const std::string element = CategoryElementNames[static_cast<std::size_t>(category)];
    std::string entries;
    for (int i = 0; i < profiles; ++i) {
      entries += "<profile name=\"P" + std::to_string(i) + "\" datalist=\"set\" format=\"" + format + "\"/>\n";
    }
    folder_.Write("format.xml", "<xml>\n<datalist>\n<" + element + ">\n" + entries + "</" + element +
                                    ">\n</datalist>\n</xml>\n");
    folder_.Write("profile.xml", "<xml>\n<datalist>\n<set>\n" + set + "</set>\n</datalist>\n</xml>\n");
    CurrentCategory = category;
    // Loads the lists for profile CurrentProfileIndex of that category, so any test that changes
    // the index must do so before calling Load.
    LoadDeviceProfiles(ProfileOptionLists, job_, CurrentProfileIndex);
  }

  // Replaces one option's list and selection.
  void SetOption(int code, Strings values, int selection) {
    // Replaces the loaded list and its selection directly, without going back through the files.
    ProfileOptionLists.ValuesOf(code) = std::move(values);
    ProfileOptionLists.SelectionOf(code) = selection;
  }

  TempFolder folder_;
  CONVERT_PARAM job_;

 private:
  std::optional<std::string> previousConfig_;
};

TEST_F(ProfileApplierTest, AWholeProfileResetsTheJobAndWritesEveryOption) {
  Load(0, "mp4", FullSet());
  job_.nameCounter = 9;
  job_.audioOnly = 1;
  job_.container = "other";

  // kOptionAll first resets the job, which is why nameCounter returns to 1 and audioOnly to 0. The
  // volume default selects "100", which gives 256; the abitrate default selects "128".
  ApplyProfileOptions(job_, ProfileOptionLists, kOptionAll);

  EXPECT_EQ(job_.nameCounter, 1);
  EXPECT_EQ(job_.audioOnly, 0);
  EXPECT_EQ(job_.container, "mp4");
  EXPECT_EQ(job_.videoCodec, "libx264");
  EXPECT_EQ(job_.outputWidth, 640);
  EXPECT_EQ(job_.outputHeight, 480);
  EXPECT_EQ(job_.outputSizeText, "640X480 ");
  EXPECT_DOUBLE_EQ(job_.frameRate, 25.0);
  EXPECT_EQ(job_.videoBitRate, 768);
  EXPECT_EQ(job_.aspectMode, 2);
  EXPECT_EQ(job_.audioCodec, "libfaac");
  EXPECT_EQ(job_.channels, 2);
  EXPECT_DOUBLE_EQ(job_.audioBitRate, 128.0);
  EXPECT_EQ(job_.sampleRate, 48000);
  EXPECT_EQ(job_.volume, 256);
  // The video text is the value as written, spaces and all.
  EXPECT_EQ(job_.summaryText, "Output Video:  H.264  640x480, 768kbps ; Audio: AAC 128.0kbps 2 channels");
}

TEST_F(ProfileApplierTest, VideoSizeSplitsAtTheFirstLowerCaseX) {
  Load(0, "mp4", FullSet());
  struct Case {
    std::string value;
    int width;
    int height;
    std::string sizeText;
  };
  // Traced cases show the rules. A lower-case x splits width from height. Text after the digits,
  // such as " (4:3)", is dropped, except that one trailing space survives in the size text with
  // the x upper-cased. A side that is missing or not a number keeps its old value, and the size
  // text is kept. With no lower-case x, the whole text is read as the height, so "wide" gives 0
  // and "352X288" gives 352.
  const Case cases[] = {
      {"640x480 (4:3)", 640, 480, "640X480 "},
      {"720x576", 720, 576, "720X576"},
      {"480", 11, 480, "kept"},
      {"x240", 11, 240, "kept"},
      {"320x", 320, 22, "kept"},
      {"640x(HD)", 640, 22, "kept"},
      {"wide", 11, 0, "kept"},
      {"352X288", 11, 352, "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    job_.outputWidth = 11;
    job_.outputHeight = 22;
    job_.outputSizeText = "kept";
    SetOption(kOptionVideoSize, {c.value}, 0);

    ApplyProfileOptions(job_, ProfileOptionLists, kOptionVideoSize);

    EXPECT_EQ(job_.outputWidth, c.width);
    EXPECT_EQ(job_.outputHeight, c.height);
    EXPECT_EQ(job_.outputSizeText, c.sizeText);
  }
}

TEST_F(ProfileApplierTest, VideoCodecNamesAreComparedWithoutSurroundingWhiteSpace) {
  Load(0, "mp4", FullSet());
  // Surrounding white space is trimmed, but matching is exact and case-sensitive. So "h.264", "H.
  // 264" and an empty text match nothing and leave the previous codec. "3G2" maps to libxvid.
  const std::pair<std::string, std::string> cases[] = {
      {" H.264(AVC)\t", "libx264"}, {"H.263\n", "h263"}, {"WMV9", "wmv3"},  {"WMV8", "wmv2"},
      {"3G2", "libxvid"},           {"h.264", "prev"},   {"H. 264", "prev"}, {"", "prev"},
  };
  for (const auto& [value, codec] : cases) {
    SCOPED_TRACE(value);
    job_.videoCodec = "prev";
    SetOption(kOptionVideoCodec, {value}, 0);

    ApplyProfileOptions(job_, ProfileOptionLists, kOptionVideoCodec);

    EXPECT_EQ(job_.videoCodec, codec);
  }
}

// Audio-only jobs take their container from the audio codec; jobs with video
// keep the profile's container.
TEST_F(ProfileApplierTest, AudioCodecSetsTheContainerOnlyForJobsWithoutVideo) {
  Load(0, "mp4", FullSet());
  struct Case {
    std::string value;
    bool video;
    std::string codec;
    std::string container;
  };
  // With no video, MP3, WAV, OGG, AMR-NB and M4A set their own container, while WMA9 and MP2 keep
  // mp4. WAV and AC3 give an empty codec name. Audio names are not trimmed, so " MP3" and "MP3\n"
  // match nothing.
  const Case cases[] = {
      {"MP3", false, "libmp3lame", "mp3"}, {"MP3", true, "libmp3lame", "mp4"}, {"WAV", false, "", "wav"},
      {"AC3", true, "", "mp4"},            {"WMA9", false, "wmav3", "mp4"},    {"MP2", false, "mp2", "mp4"},
      {"OGG", false, "ogg", "ogg"},        {"AMR-NB", false, "libamr_nb", "amr"},
      {"M4A", false, "libfaac", "m4a"},    {" MP3", false, "prev", "mp4"},     {"MP3\n", false, "prev", "mp4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value + (c.video ? " with video" : " without video"));
    job_.videoCodec = c.video ? "libx264" : "";
    job_.audioCodec = "prev";
    job_.container = "mp4";
    SetOption(kOptionAudioCodec, {c.value}, 0);

    ApplyProfileOptions(job_, ProfileOptionLists, kOptionAudioCodec);

    EXPECT_EQ(job_.audioCodec, c.codec);
    EXPECT_EQ(job_.container, c.container);
  }
}

TEST_F(ProfileApplierTest, ChannelsFollowThePositionInTheListNotItsText) {
  Load(0, "mp4", FullSet());
  // Channels are the selection plus one, even outside the two-entry list: -1 gives 0 and 5 gives
  // 6.
  const std::pair<int, int> cases[] = {{0, 1}, {1, 2}, {-1, 0}, {5, 6}};
  for (const auto& [selection, channels] : cases) {
    SCOPED_TRACE(selection);
    SetOption(kOptionAudioChannels, {"Stereo", "Mono"}, selection);

    ApplyProfileOptions(job_, ProfileOptionLists, kOptionAudioChannels);

    EXPECT_EQ(job_.channels, channels);
  }
}

TEST_F(ProfileApplierTest, VolumeIsAPercentageOfTwoHundredFiftySix) {
  Load(0, "mp4", FullSet());
  // Volume is percent times 256 divided by 100, with the fraction dropped. So 33 gives 84.48,
  // stored as 84.
  const std::pair<std::string, int> cases[] = {{"100", 256}, {"50", 128}, {"33", 84}, {"150", 384}, {"200", 512}};
  for (const auto& [percent, volume] : cases) {
    SCOPED_TRACE(percent);
    SetOption(kOptionVolume, {percent}, 0);

    ApplyProfileOptions(job_, ProfileOptionLists, kOptionVolume);

    EXPECT_EQ(job_.volume, volume);
  }
}

TEST_F(ProfileApplierTest, OriginalFrameRateKeepsTheResetOrThePreviousRate) {
  Load(0, "mp4", FullSet());
  // "Original" writes no rate. After the kOptionAll reset the rate stays 0.
  SetOption(kOptionFrameRate, {"Original", "29.97"}, 0);
  job_.frameRate = 30;
  ApplyProfileOptions(job_, ProfileOptionLists, kOptionAll);
  EXPECT_DOUBLE_EQ(job_.frameRate, 0.0);

  ProfileOptionLists.SelectionOf(kOptionFrameRate) = 1;
  ApplyProfileOptions(job_, ProfileOptionLists, kOptionFrameRate);
  EXPECT_DOUBLE_EQ(job_.frameRate, 29.97);

  // As a single option, "Original" keeps the previous rate of 29.97.
  ProfileOptionLists.SelectionOf(kOptionFrameRate) = 0;
  ApplyProfileOptions(job_, ProfileOptionLists, kOptionFrameRate);
  EXPECT_DOUBLE_EQ(job_.frameRate, 29.97);
}

TEST_F(ProfileApplierTest, EmptyOptionElementsApplyNothing) {
  std::string set;
  // Every list then holds one empty string at position 0.
  for (const char* element : OptionElementNames) set += Option(element, "", 0);
  Load(0, "mp4", set);
  ASSERT_EQ(ProfileOptionLists.ValuesOf(kOptionVideoSize), (Strings{""}));

  // Runs every single option code, from 1 up to kOptionCount.
  for (int code = 1; code <= kOptionCount; ++code) {
    SCOPED_TRACE(code);
    CONVERT_PARAM job;
    job.videoCodec = "libx264";
    job.outputWidth = 320;
    job.outputHeight = 240;
    job.frameRate = 25;
    job.videoBitRate = 500;
    job.aspectMode = 1;
    job.audioCodec = "libfaac";
    job.container = "mp4";
    job.audioBitRate = 64;
    job.sampleRate = 22050;
    job.volume = 128;
    const CONVERT_PARAM before = job;

    ApplyProfileOptions(job, ProfileOptionLists, code);

    EXPECT_EQ(job.videoCodec, before.videoCodec);
    EXPECT_EQ(job.outputWidth, before.outputWidth);
    EXPECT_EQ(job.outputHeight, before.outputHeight);
    EXPECT_EQ(job.frameRate, before.frameRate);
    EXPECT_EQ(job.videoBitRate, before.videoBitRate);
    EXPECT_EQ(job.aspectMode, before.aspectMode);
    EXPECT_EQ(job.audioCodec, before.audioCodec);
    EXPECT_EQ(job.container, before.container);
    EXPECT_EQ(job.audioBitRate, before.audioBitRate);
    EXPECT_EQ(job.sampleRate, before.sampleRate);
    EXPECT_EQ(job.volume, before.volume);
    // The channel count still follows the (first) position.
    EXPECT_EQ(job.channels, code == kOptionAudioChannels ? 1 : 0);
  }
}

// A line break before the end tag stays in the last value: only the video
// codec is trimmed, names no longer match, numbers still convert.
TEST_F(ProfileApplierTest, ALineBreakBeforeTheEndTagStaysInTheLastValue) {
  Load(0, "mp4",
       Option("vcodec", "H.264\n", 0) + Option("vsize", "320x240\n", 0) + Option("framerate", "Original\n", 0) +
           Option("vbitrate", "768\n", 0) + Option("aspect", "Crop\n", 0) + Option("acodec", "MP3\n", 0) +
           Option("achannel", "Mono;Stereo\n", 1) + Option("abitrate", "128\n", 0) +
           Option("asample", "44100\n", 0) + Option("avolume", "100\n", 0));
  // The newline stays in the value, so "Crop\n" matches no aspect name and aspectMode becomes -1.
  ASSERT_EQ(*ProfileOptionLists.SelectedValue(kOptionAspect), "Crop\n");

  ApplyProfileOptions(job_, ProfileOptionLists, kOptionAll);

  EXPECT_EQ(job_.videoCodec, "libx264");
  EXPECT_EQ(job_.outputWidth, 320);
  EXPECT_EQ(job_.outputHeight, 240);
  EXPECT_EQ(job_.outputSizeText, "320X240\n");
  EXPECT_DOUBLE_EQ(job_.frameRate, 0.0);
  EXPECT_EQ(job_.videoBitRate, 768);
  EXPECT_EQ(job_.aspectMode, -1);
  // "MP3\n" matches nothing, so the codec keeps the empty value left by the reset.
  EXPECT_EQ(job_.audioCodec, "");
  EXPECT_EQ(job_.container, "mp4");
  EXPECT_EQ(job_.channels, 2);
  EXPECT_DOUBLE_EQ(job_.audioBitRate, 128.0);
  EXPECT_EQ(job_.sampleRate, 44100);
  EXPECT_EQ(job_.volume, 256);
}

TEST_F(ProfileApplierTest, RealMediaReappliesItsFixedSettingsOnEveryChange) {
  // The index is set before Load, because Load reads CurrentProfileIndex; RealMediaProfileCodes is
  // indexed by the same profile.
  CurrentProfileIndex = 3;
  Load(kRealMediaCategory, "rm",
       Option("vcodec", "RealVideo", 0) + Option("vsize", "176x144;320x240;640x480", 1) +
           Option("vbitrate", "450", 0),
       5);
  job_.videoCodec = "kept";
  job_.audioBitRate = 64;

  ApplyProfileOptions(job_, ProfileOptionLists, kOptionAll);

  EXPECT_EQ(job_.container, "rm");
  EXPECT_DOUBLE_EQ(job_.frameRate, 25.0);
  EXPECT_EQ(job_.channels, 2);
  EXPECT_EQ(job_.sampleRate, 44100);
  EXPECT_EQ(job_.realMediaProfileCode, RealMediaProfileCodes[3]);
  EXPECT_EQ(job_.outputWidth, 320);
  EXPECT_EQ(job_.outputHeight, 240);
  // Nothing else is touched: no reset, no summary.
  EXPECT_EQ(job_.videoCodec, "kept");
  // 0 here is the job's initial bit rate. The RealMedia path does not reset the job, so the "kept"
  // codec and the 64 audio rate survive.
  EXPECT_EQ(job_.videoBitRate, 0);
  EXPECT_DOUBLE_EQ(job_.audioBitRate, 64.0);
  EXPECT_EQ(job_.summaryText, "kept");

  job_.container = "mp4";
  job_.frameRate = 30;
  job_.channels = 1;
  job_.sampleRate = 22050;
  ProfileOptionLists.SelectionOf(kOptionVideoSize) = 2;
  // Even an unrelated code, here the audio bit rate, rewrites the container, the frame rate, the
  // channels, the sample rate and the size. The size now follows the new selection, 640x480.
  ApplyProfileOptions(job_, ProfileOptionLists, kOptionAudioBitRate);

  EXPECT_EQ(job_.container, "rm");
  EXPECT_DOUBLE_EQ(job_.frameRate, 25.0);
  EXPECT_EQ(job_.channels, 2);
  EXPECT_EQ(job_.sampleRate, 44100);
  EXPECT_EQ(job_.outputWidth, 640);
  EXPECT_EQ(job_.outputHeight, 480);
  EXPECT_EQ(job_.summaryText, "kept");
}

TEST_F(ProfileApplierTest, TheAudioOnlyCategoryIgnoresVideoOptions) {
  // The category alone suppresses the video options. Video fields keep their reset values even
  // though FullSet has video lists.
  Load(kAudioOnlyCategory, "mp3", FullSet());
  SetOption(kOptionAudioCodec, {"MP3"}, 0);

  ApplyProfileOptions(job_, ProfileOptionLists, kOptionAll);
  EXPECT_EQ(job_.videoCodec, "");
  EXPECT_EQ(job_.outputWidth, 0);
  EXPECT_DOUBLE_EQ(job_.frameRate, 0.0);
  EXPECT_EQ(job_.container, "mp3");
  EXPECT_EQ(job_.summaryText, "Output Audio: MP3 128.0kbps 2 channels");

  // A single video-size call also writes nothing in this category.
  ApplyProfileOptions(job_, ProfileOptionLists, kOptionVideoSize);
  EXPECT_EQ(job_.outputWidth, 0);
}

TEST_F(ProfileApplierTest, OptionsThatChangeNoFieldStillRebuildTheSummary) {
  Load(0, "mp4", FullSet());
  ApplyProfileOptions(job_, ProfileOptionLists, kOptionAll);
  job_.summaryText = "old";
  job_.videoBitRate = 1500;
  // Clearing the video codec leaves only the audio part in the rebuilt summary, which makes the
  // expected text below exact.
  job_.videoCodec.clear();

  // These options write no job field, but each call still rebuilds the summary.
  for (int code : {kOptionMaxRate, kOptionBufferSize, kOptionLevel}) {
    ApplyProfileOptions(job_, ProfileOptionLists, code);
    EXPECT_EQ(job_.summaryText, "Output Audio: AAC 128.0kbps 2 channels");
  }
  EXPECT_EQ(job_.videoBitRate, 1500);
}

// Invalid-argument errors end the call where they occur; what was written
// before stays in the job.
TEST_F(ProfileApplierTest, AnAudioCodecOutsideItsListStopsAfterTheVideoOptions) {
  Load(0, "mp4", FullSet());
  // Position 2 is outside the two-entry list "AAC;MP3".
  ProfileOptionLists.SelectionOf(kOptionAudioCodec) = 2;
  job_.audioCodec = "prev";
  job_.channels = 6;

  EXPECT_THROW(ApplyProfileOptions(job_, ProfileOptionLists, kOptionAll), win::InvalidArgumentError);

  EXPECT_EQ(job_.videoCodec, "libx264");
  EXPECT_EQ(job_.outputWidth, 640);
  EXPECT_EQ(job_.aspectMode, 2);
  // An empty codec and 0 channels are the reset values. The throw happens before either is
  // written, and the summary is never rebuilt.
  EXPECT_EQ(job_.audioCodec, "");
  EXPECT_EQ(job_.channels, 0);
  EXPECT_EQ(job_.summaryText, "kept");
}

TEST_F(ProfileApplierTest, AnAudioBitRateOutsideItsListStopsAfterTheChannels) {
  Load(0, "mp4", FullSet());
  // Position 9 is past the end of "128;96.5". The codec and channels come earlier and are written;
  // the bit rate and sample rate keep their reset 0.
  ProfileOptionLists.SelectionOf(kOptionAudioBitRate) = 9;

  EXPECT_THROW(ApplyProfileOptions(job_, ProfileOptionLists, kOptionAll), win::InvalidArgumentError);

  EXPECT_EQ(job_.audioCodec, "libfaac");
  EXPECT_EQ(job_.channels, 2);
  EXPECT_DOUBLE_EQ(job_.audioBitRate, 0.0);
  EXPECT_EQ(job_.sampleRate, 0);
  EXPECT_EQ(job_.summaryText, "kept");
}

TEST_F(ProfileApplierTest, SingleAudioOptionsOutsideTheirListsAreInvalidArguments) {
  Load(0, "mp4", FullSet());
  for (int code : {kOptionSampleRate, kOptionVolume, kOptionAudioBitRate}) {
    SCOPED_TRACE(code);
    // Works on a copy of the lists, so the global selections stay valid for the later cases in
    // this loop.
    ProfileOptionListsRecord lists = ProfileOptionLists;
    lists.SelectionOf(code) = -1;
    job_.sampleRate = 11025;
    job_.volume = 7;
    job_.audioBitRate = 3;

    EXPECT_THROW(ApplyProfileOptions(job_, lists, code), win::InvalidArgumentError);

    // Each option throws before writing, so the marker values stay as they were.
    EXPECT_EQ(job_.sampleRate, 11025);
    EXPECT_EQ(job_.volume, 7);
    EXPECT_DOUBLE_EQ(job_.audioBitRate, 3.0);
    EXPECT_EQ(job_.summaryText, "kept");
  }
  // The summary names the audio codec, so even an option that writes no
  // field fails when that selection is outside its list.
  ProfileOptionLists.SelectionOf(kOptionAudioCodec) = 5;
  EXPECT_THROW(ApplyProfileOptions(job_, ProfileOptionLists, kOptionLevel), win::InvalidArgumentError);
}

TEST_F(ProfileApplierTest, AProfileIndexOutsideTheProfilesIsAnInvalidArgumentAfterTheReset) {
  Load(0, "mp4", FullSet(), 2);
  ApplyProfileOptions(job_, ProfileOptionLists, kOptionAll);
  job_.container = "kept";
  // With two profiles loaded, index 2 is one past the last.
  ProfileOptionLists.profileIndex = 2;

  EXPECT_THROW(ApplyProfileOptions(job_, ProfileOptionLists, kOptionAll), win::InvalidArgumentError);

  // The reset ran before the throw, which is why the video codec is empty, while the container was
  // never written.
  EXPECT_EQ(job_.videoCodec, "");
  EXPECT_EQ(job_.container, "kept");
  // Single options do not look at the profile index.
  EXPECT_NO_THROW(ApplyProfileOptions(job_, ProfileOptionLists, kOptionVideoCodec));
  EXPECT_EQ(job_.videoCodec, "libx264");
}

}  // namespace
