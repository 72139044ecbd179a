// The ripper's sarvex arguments: their order, what each setting adds, and
// the pad and crop arithmetic for a disc's display aspect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ripper/rip_encoder_args.h"
#include "ripper/rip_formats.h"

namespace {

using Args = std::vector<std::string>;

Args Aspect(int a, int b, int c, int d, int mode) {
  CParamContainer args;
  AddAspectArgs(args, a, b, c, d, mode);
  return args.Arguments();
}

TEST(RipAspectArgsTest, PadAndCropFitTheDisplayAspectIntoTheOutputSize) {
  struct Case {
    int a, b, c, d, mode;
    Args expected;
  } cases[] = {
      // 16:9 into 4:3 padded: height even(9 x 320 / 16) = 180, 30 above and below.
      {16, 9, 320, 240, kAspectPad, {"-padtop", "30", "-padbottom", "30", "-padcolor", "000000", "-s", "320x180"}},
      // A pad of 31 is split 30 and 32: 16:9 into 320 x 242 gives 180 and (242 - 180) / 2.
      {16, 9, 320, 242, kAspectPad, {"-padtop", "30", "-padbottom", "32", "-padcolor", "000000", "-s", "320x180"}},
      // 4:3 into a wide picture: width even(4 x 272 / 3) = 362, (480 - 362) / 2 = 59, split 58 and 60.
      {4, 3, 480, 272, kAspectPad, {"-padleft", "58", "-padright", "60", "-padcolor", "000000", "-s", "362x272"}},
      // An odd quotient is raised: 3 x 319 / 4 = 239 becomes 240.
      {4, 3, 319, 240, kAspectPad, {"-padtop", "0", "-padbottom", "0", "-padcolor", "000000", "-s", "319x240"}},
      // Equal aspects count as wide: no padding needed, the full size.
      {4, 3, 320, 240, kAspectPad, {"-padleft", "0", "-padright", "0", "-padcolor", "000000", "-s", "320x240"}},
      // 4:3 cropped into 16:9: height even(3 x 640 / 4) = 480, (480 - 360) / 2 = 60 off top and bottom.
      {4, 3, 640, 360, kAspectCrop, {"-croptop", "60", "-cropbottom", "60", "-s", "640x360"}},
      // 16:9 cropped into 4:3: width even(16 x 240 / 9) = 426 + 0, (426 - 320) / 2 = 53, split 52 and 54.
      {16, 9, 320, 240, kAspectCrop, {"-cropleft", "52", "-cropright", "54", "-s", "320x240"}},
      {16, 9, 320, 240, kAspectStretch, {"-s", "320x240"}},
      {0, 9, 320, 240, kAspectPad, {}},
      {16, 9, 320, 0, kAspectCrop, {}},
      {-16, 9, 320, 240, kAspectPad, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Aspect(c.a, c.b, c.c, c.d, c.mode), c.expected)
        << c.a << ":" << c.b << " into " << c.c << "x" << c.d << " mode " << c.mode;
  }
}

TEST(RipAspectArgsTest, TheAspectsAreComparedAsRealNumbersNotIntegerQuotients) {
  // 319/240 and 4/3 both truncate to 1, which would call the output wide;
  // as real numbers 319/240 (1.329) is the narrower: pad above and below.
  EXPECT_EQ(Aspect(4, 3, 319, 240, kAspectCrop), (Args{"-cropleft", "0", "-cropright", "0", "-s", "319x240"}));
  // 320/239 (1.339) is the wider: crop above and below.
  EXPECT_EQ(Aspect(4, 3, 320, 239, kAspectCrop), (Args{"-croptop", "0", "-cropbottom", "0", "-s", "320x239"}));
}

OUTPUT_SETTINGS Settings() {
  OUTPUT_SETTINGS s;
  s.Reset();
  s.outputPath = "/videos/Velk DVD Ripper/MOVIE/Title01.mp4";
  return s;
}

Args Build(const OUTPUT_SETTINGS& s, int format, int mode = kAspectStretch, int ax = 16, int ay = 9) {
  CParamContainer args;
  std::string error;
  EXPECT_TRUE(BuildEncoderArgs(args, {s, format, mode, ax, ay}, error)) << error;
  return args.Arguments();
}

TEST(RipEncoderArgsTest, AFullVideoProfileListsEveryOptionInOrderWithoutOverwriteFlag) {
  OUTPUT_SETTINGS s = Settings();
  s.videoCodec = "libx264";
  s.width = 320;
  s.height = 240;
  s.frameRate = 25;
  s.videoBitRate = 768;
  s.audioCodec = "libfaac";
  s.channels = 2;
  s.volume = 256;
  s.audioBitRate = 128;
  s.sampleRate = 44100;
  s.container = "mp4";
  EXPECT_EQ(Build(s, 0, kAspectPad),
            (Args{"-i", "sarvex", "-vcodec", "libx264", "-padtop", "30", "-padbottom", "30", "-padcolor", "000000",
                  "-s", "320x180", "-r", "25.000000", "-b", "768k", "-acodec", "libfaac", "-ac", "2", "-vol", "256",
                  "-ab", "128.000000k", "-ar", "44100", "-f", "mp4", s.outputPath}));
}

TEST(RipEncoderArgsTest, SoundOnlyAndContainerRules) {
  struct Case {
    const char* name;
    int format;
    const char* videoCodec;
    const char* audioCodec;
    const char* container;
    Args expected;
  } cases[] = {
      {"audio format: -vn and -f", kRipFormatAudioOnly, "", "libmp3lame", "mp3",
       {"-i", "sarvex", "-vn", "-acodec", "libmp3lame", "-f", "mp3"}},
      {"MPEG with no video codec: no -vn", kRipFormatMpeg, "", "mp2", "vob",
       {"-i", "sarvex", "-acodec", "mp2", "-f", "vob"}},
      {"ogg is named to sarvex", kRipFormatAudioOnly, "", "ogg", "ogg",
       {"-i", "sarvex", "-vn", "-acodec", "ogg", "-f", "ogg"}},
      {"wma, m4a and mpg get no -f", kRipFormatAudioOnly, "", "wmav2", "wma", {"-i", "sarvex", "-vn", "-acodec", "wmav2"}},
      {"m4a", kRipFormatAudioOnly, "", "libfaac", "m4a", {"-i", "sarvex", "-vn", "-acodec", "libfaac"}},
      {"mpg", kRipFormatMpeg, "mpeg1video", "mp2", "mpg", {"-i", "sarvex", "-vcodec", "mpeg1video", "-acodec", "mp2"}},
      {"an empty audio codec leaves the container's", kRipFormatAudioOnly, "", "", "wav",
       {"-i", "sarvex", "-vn", "-f", "wav"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OUTPUT_SETTINGS s = Settings();
    s.videoCodec = c.videoCodec;
    s.audioCodec = c.audioCodec;
    s.container = c.container;
    Args expected = c.expected;
    expected.push_back(s.outputPath);
    EXPECT_EQ(Build(s, c.format), expected);
  }
}

TEST(RipEncoderArgsTest, AnOutputPathLongerThanASlotIsRefusedWithItsReason) {
  OUTPUT_SETTINGS s = Settings();
  s.container = "mp3";
  s.outputPath = "/" + std::string(300, 'a') + ".mp3";
  CParamContainer args;
  std::string error;
  EXPECT_FALSE(BuildEncoderArgs(args, {s, kRipFormatAudioOnly, 0, 4, 3}, error));
  EXPECT_NE(error.find("255"), std::string::npos) << error;
}

}  // namespace
