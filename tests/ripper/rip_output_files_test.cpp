// Where a title's file goes: the subdirectory made from the disc, unique
// names, refused over-long paths, extensions per format and container.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ripper/output_profile.h"
#include "ripper/rip_formats.h"
#include "ripper/rip_output_files.h"
#include "tests/ripper/rip_profile_fixture.h"
#include "tests/support/limited_folders.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(RipSubdirectoryTest, LabelsBecomeFolderNamesThatStayInsideTheOutputFolder) {
  struct Case {
    const char* label;
    const char* expected;
  } cases[] = {
      {"", "unknow"},
      {"   \t", "unknow"},
      {"  MOVIE_2009 ", "MOVIE_2009"},
      {"A:B?C", "A_B_C"},
      {"a/b\\c*d\"e<f>g|h", "a_b_c_d_e_f_g_h"},
      {"..", "__"},
      {".", "_"},
      {"...", "___"},
      {"../../etc", ".._.._etc"},
      {"tab\there", "tab_here"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeSubdirectoryName(c.label), c.expected) << "[" << c.label << "]";
}

TEST(RipSubdirectoryTest, AnUnknownLabelTakesTheLastComponentOfTheDvdPath) {
  struct Case {
    const char* subdirectory;
    const char* dvdPath;
    const char* expected;
  } cases[] = {
      {"MOVIE", "/media/disc", "MOVIE"},
      {"unknow", "/home/user/dvds/Holiday 2009/", "Holiday 2009"},
      {"UNKNOW", "/home/user/dvds/Holiday", "Holiday"},
      {"unknow", "/", "unknow"},
      {"unknow", "", "unknow"},
      {"unknow", "/media/..", "__"},
      {"unknow", "C:\\DVD\\", "DVD"},
  };
  for (const Case& c : cases) EXPECT_EQ(RipSubdirectory(c.subdirectory, c.dvdPath), c.expected) << c.dvdPath;
}

class RipOutputFileTest : public RipProfileTest {
 protected:
  RipOutputPlace Place(const std::string& sub = "MOVIE") {
    return {out_.Path().string(), sub, "Title01"};
  }
  void Touch(const std::string& relative) {
    fs::create_directories(fs::path(out_.File(relative)).parent_path());
    std::ofstream(out_.File(relative)) << "x";
  }
  TempFolder out_;
};

TEST_F(RipOutputFileTest, TakenNamesAreNumberedFromTwoAndNothingIsEverReused) {
  const RipOutputPlace place = Place();
  std::string error, path;
  ASSERT_TRUE(MakeRipOutputFolder(place, error)) << error;
  ASSERT_TRUE(MakeOutputFileName(place, "mp4", path, error)) << error;
  EXPECT_EQ(path, out_.File("MOVIE/Title01.mp4"));
  Touch("MOVIE/Title01.mp4");
  Touch("MOVIE/Title01_2.mp4");
  ASSERT_TRUE(MakeOutputFileName(place, "mp4", path, error));
  EXPECT_EQ(path, out_.File("MOVIE/Title01_3.mp4"));
  // A dangling link is taken too: writing through it would land elsewhere.
  fs::create_symlink(out_.File("nowhere"), out_.File("MOVIE/Title01_3.mp4"));
  ASSERT_TRUE(MakeOutputFileName(place, "mp4", path, error));
  EXPECT_EQ(path, out_.File("MOVIE/Title01_4.mp4"));
  // With or without a trailing separator on the output folder.
  RipOutputPlace slashed = place;
  slashed.outPath += "/";
  ASSERT_TRUE(MakeOutputFileName(slashed, "mp4", path, error));
  EXPECT_EQ(path, out_.File("MOVIE/Title01_4.mp4"));
}

TEST_F(RipOutputFileTest, AFolderThatCannotBeMadeGivesTheReasonTheSystemGave) {
  std::string error;
  // A file where a folder of the path should be.
  Touch("blocked");
  EXPECT_FALSE(MakeRipOutputFolder({out_.File("blocked"), "MOVIE", "Title01"}, error));
  EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
  EXPECT_NE(error.find(out_.File("blocked/MOVIE/")), std::string::npos) << error;

  ReadOnlyFolder readOnly;
  if (readOnly.Path().empty()) GTEST_SKIP() << "this process may not mount a read-only folder";
  error.clear();
  EXPECT_FALSE(MakeRipOutputFolder({readOnly.Path().string(), "MOVIE", "Title01"}, error));
  EXPECT_NE(error.find("Read-only file system"), std::string::npos) << error;
  EXPECT_EQ(error.find("No such file or directory"), std::string::npos) << error;
}

TEST_F(RipOutputFileTest, AnOverLongPathIsRefusedWithAClearMessageAndThePathIsLeftAlone) {
  const RipOutputPlace place = Place(std::string(240, 'd'));
  std::string path = "unchanged", error;
  EXPECT_FALSE(MakeOutputFileName(place, "mp4", path, error));
  EXPECT_EQ(path, "unchanged");
  EXPECT_NE(error.find("at most 255"), std::string::npos) << error;
}

TEST_F(RipOutputFileTest, ExtensionsFollowTheFormatAndContainer) {
  struct Case {
    int format;
    int profile;
    const char* container;  // nullptr: the profile's own
    const char* ext;
    const char* audioCodec;  // nullptr: not checked
  } cases[] = {
      {0, 2, nullptr, "mp4", nullptr},     {3, 0, nullptr, "MP4", nullptr},  // psp
      {5, 0, "3gp", "3gp", nullptr},       {5, 0, "amr", "amr", nullptr},
      {6, 0, "asf", "wmv", nullptr},       {6, 0, "audio", "wma", nullptr},
      {7, 0, "avi", "avi", nullptr},       {8, 0, "asf", "wmv", nullptr},
      {10, 0, "mpg", "mpg", nullptr},      {9, 0, "mov", "flv", nullptr},
      {11, 0, "mp4", "avi", nullptr},      {12, 0, "vob", "mpg", nullptr},
      {13, 0, "mp3", "mp3", "libmp3lame"}, {13, 0, "aac", "aac", "libfaac"},
      {13, 0, "m4a", "m4a", "libfaac"},    {13, 0, "ogg", "ogg", ""},
      {13, 0, "wav", "wav", ""},           {13, 0, "ac3", "ac3", ""},
      {13, 0, "asf", "wmv", nullptr},      {13, 0, "mp2", "mp2", nullptr},
      {5, 0, "mkv", "mkv", nullptr},  // not in the table: a name is still made
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.format) + "/" + (c.container ? c.container : "profile"));
    COutputProfile profile;
    ASSERT_TRUE(profile.LoadProfile(c.format, c.profile));
    profile.ApplyChoice(0);
    if (c.container) profile.Settings().container = c.container;
    std::string ext, error;
    ASSERT_TRUE(ChooseRipExtension(profile, ext, error)) << error;
    EXPECT_EQ(ext, c.ext);
    if (c.audioCodec) {
      EXPECT_EQ(profile.Settings().audioCodec, c.audioCodec);
    }
  }
}

TEST_F(RipOutputFileTest, RealMediaTakesThePresetOfItsProfileAndBuildsNoArguments) {
  COutputProfile profile;
  ASSERT_TRUE(profile.LoadProfile(kRipFormatRealMedia, 3));
  profile.ApplyChoice(0);
  CParamContainer args;
  args.AddOption("-stale", "1");
  std::string error;
  ASSERT_TRUE(MakeRipOutputFolder(Place(), error));
  ASSERT_TRUE(PrepareOutput(profile, Place(), 4, 3, args, error)) << error;
  EXPECT_EQ(profile.Settings().realMediaPresetCode, 10);
  EXPECT_EQ(profile.Settings().outputPath, out_.File("MOVIE/Title01.rm"));
  EXPECT_TRUE(args.Arguments().empty());
}

TEST_F(RipOutputFileTest, PrepareOutputNamesTheFileAndEndsTheArgumentsWithIt) {
  COutputProfile profile;
  ASSERT_TRUE(profile.LoadProfile(kRipFormatAudioOnly, 0));  // MP3 Audio
  profile.ApplyChoice(0);
  CParamContainer args;
  std::string error;
  ASSERT_TRUE(MakeRipOutputFolder(Place(), error));
  ASSERT_TRUE(PrepareOutput(profile, Place(), 4, 3, args, error)) << error;
  const std::string path = out_.File("MOVIE/Title01.mp3");
  EXPECT_EQ(profile.Settings().outputPath, path);
  ASSERT_FALSE(args.Arguments().empty());
  EXPECT_EQ(args.Arguments().back(), path);
  EXPECT_EQ(args.Arguments()[2], "-vn");

  // A title whose name cannot be made keeps nothing of the last one's.
  const RipOutputPlace tooLong = Place(std::string(250, 'd'));
  EXPECT_FALSE(PrepareOutput(profile, tooLong, 4, 3, args, error));
  EXPECT_EQ(profile.Settings().outputPath, "");
  EXPECT_TRUE(args.Arguments().empty());
}

}  // namespace
