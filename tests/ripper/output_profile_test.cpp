// The ripper's output profile on the shipped profile files and on small
// files of the tests' own: which category a format reads, what the
// choices make of the settings, and fallbacks for damaged settings.
#include <gtest/gtest.h>

#include <string>

#include "ripper/output_profile.h"
#include "ripper/rip_formats.h"
#include "tests/ripper/rip_profile_fixture.h"

namespace {

using OutputProfileTest = RipProfileTest;

// Each case loads profile 0 of one format from the shipped files. It then checks that the format
// number is kept, names that category's first profile, and checks the container that
// ApplyChoice(0) writes into the settings.
TEST_F(OutputProfileTest, EachFormatReadsItsOwnCategoryOfTheShippedFiles) {
  struct Case {
    int format;
    const char* firstProfile;
    const char* container;
  } cases[] = {
      {0, "iPod Video MPEG-4 320x240", "mp4"},     {3, "PSP MPEG-4 320x240", "psp"},
      {4, "PS3 H.264 1280x720", "mp4"},            {11, "AVI XviD 320x240", "avi"},
      {12, "VCD MPEG-1 352x240 NTSC", "mpg"},      {13, "MP3 Audio", "mp3"},
      {20, "RealMedia 176x132 34 kbps 56K Modem", "rm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    COutputProfile profile;
    // The second argument is the profile's index within the category. The test below shows that an
    // index outside the category falls back to 0.
    ASSERT_TRUE(profile.LoadProfile(c.format, 0));
    EXPECT_EQ(profile.FormatIndex(), c.format);
    ASSERT_FALSE(profile.ProfileNames().empty());
    EXPECT_EQ(profile.ProfileNames().front(), c.firstProfile);
    // ApplyChoice(0) applies each option's default entry from the profile's option set. The
    // container is only checked after this call.
    profile.ApplyChoice(0);
    EXPECT_EQ(profile.Settings().container, c.container);
  }
  // 14-19 name no category.
  for (int format = 14; format < kRipFormatRealMedia; ++format) EXPECT_FALSE(IsRipFormat(format)) << format;
}

// The stored CurrentFormat and CurrentProfile values are first set to something other than 0. A
// "0" read back afterwards then proves LoadProfile wrote its fallback, not that the value was
// already there.
TEST_F(OutputProfileTest, OutOfRangeNumbersFromTheSettingsFallBackToTheFirstAndAreStoredBack) {
  // -1 and 1000 lie outside the whole range. 14 and 19 are the two ends of the gap without a
  // category. 21 is one past the RealMedia format 20.
  for (int format : {-1, 14, 19, 21, 1000}) {
    SCOPED_TRACE(format);
    ASSERT_EQ(win::WriteRegistryString(kRipperSettingsKey, "7", "CurrentFormat"), 1);
    COutputProfile profile;
    // Profile index 1 is kept because format 0's category has at least two profiles. Only the
    // format falls back.
    ASSERT_TRUE(profile.LoadProfile(format, 1));
    EXPECT_EQ(profile.FormatIndex(), 0);
    EXPECT_EQ(profile.ProfileIndex(), 1);
    EXPECT_EQ(Stored("CurrentFormat"), "0");
  }
  // Six profiles means the valid indexes are 0 to 5, so 6 is the first index past the end.
  for (int index : {-3, 6, 99}) {
    SCOPED_TRACE(index);
    ASSERT_EQ(win::WriteRegistryString(kRipperSettingsKey, "5", "CurrentProfile"), 1);
    COutputProfile profile;
    ASSERT_TRUE(profile.LoadProfile(1, index));  // iphone: six profiles
    EXPECT_EQ(profile.ProfileIndex(), 0);
    EXPECT_EQ(Stored("CurrentProfile"), "0");
  }
}

TEST_F(OutputProfileTest, TheIpodH264ProfileGivesItsEncoderValuesAndDescription) {
  COutputProfile profile;
  ASSERT_TRUE(profile.LoadProfile(0, 2));
  EXPECT_EQ(profile.ProfileName(), "iPod Video H.264 320x240");
  profile.SetChoice(0, 0);
  const OUTPUT_SETTINGS& s = profile.Settings();
  EXPECT_EQ(s.videoCodec, "libx264");
  EXPECT_EQ(s.width, 320);
  EXPECT_EQ(s.height, 240);
  // A frame rate of 0 means the source's own rate is kept.
  EXPECT_EQ(s.frameRate, 0);  // "Original"
  EXPECT_EQ(s.videoBitRate, 768);
  EXPECT_EQ(profile.AspectMode(), kAspectPad);
  EXPECT_EQ(s.audioCodec, "libfaac");
  EXPECT_EQ(s.container, "mp4");  // a video profile keeps its container whatever the sound
  EXPECT_EQ(s.channels, 2);
  EXPECT_EQ(s.audioBitRate, 128.0);
  EXPECT_EQ(s.sampleRate, 44100);
  EXPECT_EQ(s.volume, 256);
  // The description joins the codec labels from the lists, not the encoder names. It shows the
  // audio bit rate with one decimal, so 128 becomes "128.0".
  EXPECT_EQ(profile.Description(), "Output Video: H.264 320x240, 768kbps ; Audio: AAC 128.0kbps 2 channels");
}

// Format 0 reads the ipod category. Its two profiles name the option set "video_set" and no option
// set at all. The audio-only format reads common_audio, whose profile names "audio_set".
const char* kFormatFile = R"(<?xml version="1.0"?>
<xml><datalist>
  <ipod>
    <profile name="Test video" datalist="video_set" format="mp4"/>
    <profile name="Test bare" datalist="" format="mp4"/>
  </ipod>
  <common_audio>
    <profile name="Test audio" datalist="audio_set" format="mp4"/>
  </common_audio>
</datalist></xml>)";

// Each default attribute is an index into its semicolon list. The entries are chosen for edge
// cases: an unknown codec name, a size without "x", a sample-rate default of 5 in a one-entry
// list, and an audio codec list whose last entry ends in a line break.
const char* kProfileFile = R"(<?xml version="1.0"?>
<xml><datalist>
  <video_set>
    <vcodec default="0">H.264;WMV9;Unknown Codec</vcodec>
    <vsize default="0">640x480(4:3);720x576;800</vsize>
    <framerate default="1">Original;25;29.97</framerate>
    <vbitrate default="0">600</vbitrate>
    <aspect default="2">Pad;Stretch;Crop</aspect>
    <acodec default="0">WMA9;OGG;MP3
</acodec>
    <achannel default="0">Stereo;Mono</achannel>
    <abitrate default="0">96.5</abitrate>
    <asample default="5">22050</asample>
    <avolume default="0">100;150;50</avolume>
  </video_set>
  <audio_set>
    <vcodec default="0">H.264</vcodec>
    <vsize default="0">640x480</vsize>
    <acodec default="0">OGG;MP3;WMA9</acodec>
    <achannel default="1">Mono;Stereo</achannel>
    <abitrate default="0">192</abitrate>
  </audio_set>
</datalist></xml>)";

// The defaults trace as follows: vsize 0 gives 640x480, framerate 1 gives 25, aspect 2 gives Crop,
// acodec 0 (WMA9) gives wmav3, and volume 0 ("100") gives 256.
TEST_F(OutputProfileTest, ChoicesBecomeEncoderValues) {
  UseProfileFiles(kFormatFile, kProfileFile);
  COutputProfile profile;
  ASSERT_TRUE(profile.LoadProfile(0, 0));
  profile.ApplyChoice(0);
  const OUTPUT_SETTINGS& s = profile.Settings();
  EXPECT_EQ(s.width, 640);
  EXPECT_EQ(s.height, 480);
  EXPECT_EQ(s.frameRate, 25.0);
  EXPECT_EQ(profile.AspectMode(), kAspectCrop);
  EXPECT_EQ(s.audioCodec, "wmav3");
  EXPECT_EQ(s.container, "mp4");
  EXPECT_EQ(s.channels, 1);  // the first entry, whatever it says
  EXPECT_EQ(s.audioBitRate, 96.5);
  EXPECT_EQ(s.sampleRate, 0) << "a default outside the list applies nothing";
  EXPECT_EQ(s.volume, 256);

  // A pointer to a member lets one loop check either the video or the audio codec field.
  struct Step {
    int code, index;
    std::string OUTPUT_SETTINGS::*text;
    const char* expected;
  } textSteps[] = {
      {kOptionVideoCodec, 7, &OUTPUT_SETTINGS::videoCodec, "libx264"},  // outside the list: unchanged
      {kOptionVideoCodec, 2, &OUTPUT_SETTINGS::videoCodec, "libx264"},  // unknown name: unchanged
      {kOptionVideoCodec, 1, &OUTPUT_SETTINGS::videoCodec, "wmv3"},
      {kOptionAudioCodec, 2, &OUTPUT_SETTINGS::audioCodec, "libmp3lame"},  // line break before the end tag
      {kOptionAudioCodec, 1, &OUTPUT_SETTINGS::audioCodec, "ogg"},
  };
  // The steps run in order, and each one sees the state the one before left. The two "unchanged"
  // steps keep the libx264 that the H.264 default set.
  for (const Step& step : textSteps) {
    profile.SetChoice(step.code, step.index);
    EXPECT_EQ(s.*step.text, step.expected) << step.code << "/" << step.index;
  }
  EXPECT_EQ(s.container, "mp4") << "a video profile's container stays";

  profile.SetChoice(kOptionVideoSize, 1);
  EXPECT_EQ(s.width, 720);
  EXPECT_EQ(s.height, 576);
  profile.SetChoice(kOptionVideoSize, 2);  // no "x": the size stays
  EXPECT_EQ(s.width, 720);
  profile.SetChoice(kOptionFrameRate, 0);  // "Original" keeps the last choice
  EXPECT_EQ(s.frameRate, 25.0);
  profile.SetChoice(kOptionFrameRate, 2);
  EXPECT_EQ(s.frameRate, 29.97);
  // The volume is the percentage scaled to 256: 150 gives 384 and 50 gives 128, matching 100
  // giving 256 above.
  profile.SetChoice(kOptionVolume, 1);
  EXPECT_EQ(s.volume, 384);
  profile.SetChoice(kOptionVolume, 2);
  EXPECT_EQ(s.volume, 128);
  profile.SetChoice(kOptionAudioChannels, 1);
  EXPECT_EQ(s.channels, 2);
  EXPECT_EQ(profile.Description(), "Output Video: WMV9 720x576, 600kbps ; Audio: OGG 96.5kbps 2 channels");
}

// audio_set lists a video codec and size, but the audio-only format applies neither. OGG (default
// 0) sets both the codec and the container to "ogg". Mono/Stereo default 1 gives 2 channels.
TEST_F(OutputProfileTest, TheAudioFormatAppliesNoVideoChoiceAndTakesItsContainerFromTheSound) {
  UseProfileFiles(kFormatFile, kProfileFile);
  COutputProfile profile;
  ASSERT_TRUE(profile.LoadProfile(kRipFormatAudioOnly, 0));
  profile.ApplyChoice(0);
  const OUTPUT_SETTINGS& s = profile.Settings();
  EXPECT_EQ(s.videoCodec, "");
  EXPECT_EQ(s.width, 0);
  EXPECT_EQ(s.audioCodec, "ogg");
  EXPECT_EQ(s.container, "ogg");
  profile.SetChoice(kOptionAudioCodec, 1);
  EXPECT_EQ(s.container, "mp3");
  profile.SetChoice(kOptionAudioCodec, 2);  // WMA9 names no container
  EXPECT_EQ(s.audioCodec, "wmav3");
  EXPECT_EQ(s.container, "mp3");
  // A video choice on the audio format leaves the video codec empty, even though audio_set lists
  // H.264.
  profile.SetChoice(kOptionVideoCodec, 0);
  EXPECT_EQ(s.videoCodec, "");
  EXPECT_EQ(profile.Description(), "Output Audio: WMA9 192.0kbps 2 channels");
}

// Profile 1 of ipod is "Test bare", whose option set is empty. None of the option codes 1 to
// kCodeCount offers an entry, and ApplyChoice sets no codec.
TEST_F(OutputProfileTest, AProfileWithoutAnOptionSetOffersNoChoice) {
  UseProfileFiles(kFormatFile, kProfileFile);
  COutputProfile profile;
  ASSERT_TRUE(profile.LoadProfile(0, 1));
  for (int code = 1; code <= COutputProfile::kCodeCount; ++code) EXPECT_TRUE(profile.Choices(code).empty()) << code;
  profile.ApplyChoice(0);
  EXPECT_EQ(profile.Settings().videoCodec, "");
  EXPECT_EQ(profile.Settings().container, "mp4");
  // A category the files do not list loads nothing.
  EXPECT_FALSE(profile.LoadProfile(5, 0));
  EXPECT_TRUE(profile.ProfileNames().empty());
}

}  // namespace
