// Where a title's file goes: the subdirectory made from the disc, unique
// names, refused over-long paths, extensions per format and container, the
// temporary name a title is written under and what becomes of it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

#include "ripper/output_profile.h"
#include "ripper/rip_formats.h"
#include "ripper/rip_output_files.h"
#include "ripper/rip_writers.h"
#include "tests/ripper/fake_encoders.h"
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
  // The brackets make leading and trailing whitespace visible in a failure message.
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
  // The place consists of the temporary output folder, the given subdirectory and the base name
  // Title01.
  RipOutputPlace Place(const std::string& sub = "MOVIE") {
    return {out_.Path().string(), sub, "Title01"};
  }
  void Touch(const std::string& relative) {
    // Parent folders are created first, so a name several levels down can be made taken.
    fs::create_directories(fs::path(out_.File(relative)).parent_path());
    std::ofstream(out_.File(relative)) << "x";
  }
  TempFolder out_;
};

TEST_F(RipOutputFileTest, TakenNamesAreNumberedFromTwoAndNothingIsEverReused) {
  const RipOutputPlace place = Place();
  std::string error, path;
  ASSERT_TRUE(MakeRipOutputFolder(place, error)) << error;
  // MakeOutputFileName only picks a name; it does not create the file. Title01.mp4 stays free
  // until the Touch below.
  ASSERT_TRUE(MakeOutputFileName(place, "mp4", path, error)) << error;
  EXPECT_EQ(path, out_.File("MOVIE/Title01.mp4"));
  Touch("MOVIE/Title01.mp4");
  Touch("MOVIE/Title01_2.mp4");
  ASSERT_TRUE(MakeOutputFileName(place, "mp4", path, error));
  // Title01 and Title01_2 are taken, so numbering moves on to _3.
  EXPECT_EQ(path, out_.File("MOVIE/Title01_3.mp4"));
  // A dangling link is taken too: writing through it would land elsewhere.
  fs::create_symlink(out_.File("nowhere"), out_.File("MOVIE/Title01_3.mp4"));
  ASSERT_TRUE(MakeOutputFileName(place, "mp4", path, error));
  EXPECT_EQ(path, out_.File("MOVIE/Title01_4.mp4"));
  // With or without a trailing separator on the output folder.
  RipOutputPlace slashed = place;
  slashed.outPath += "/";
  ASSERT_TRUE(MakeOutputFileName(slashed, "mp4", path, error));
  // A trailing separator on outPath gives the same path, with no doubled separator.
  EXPECT_EQ(path, out_.File("MOVIE/Title01_4.mp4"));
}

TEST_F(RipOutputFileTest, AFolderThatCannotBeMadeGivesTheReasonTheSystemGave) {
  std::string error;
  // A file where a folder of the path should be.
  Touch("blocked");
  // "blocked" is a file, so MOVIE cannot be made under it.
  EXPECT_FALSE(MakeRipOutputFolder({out_.File("blocked"), "MOVIE", "Title01"}, error));
  EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
  // The error names the folder it tried to make, including its trailing separator.
  EXPECT_NE(error.find(out_.File("blocked/MOVIE/")), std::string::npos) << error;

  ReadOnlyFolder readOnly;
  // ReadOnlyFolder gives an empty path where it could not be set up, and the rest of the test is
  // skipped.
  if (readOnly.Path().empty()) GTEST_SKIP() << "this process may not mount a read-only folder";
  error.clear();
  EXPECT_FALSE(MakeRipOutputFolder({readOnly.Path().string(), "MOVIE", "Title01"}, error));
  EXPECT_NE(error.find("Read-only file system"), std::string::npos) << error;
  // The reported reason is the read-only one, not a missing-path error from a later step.
  EXPECT_EQ(error.find("No such file or directory"), std::string::npos) << error;
}

TEST_F(RipOutputFileTest, AnOverLongPathIsRefusedWithAClearMessageAndThePathIsLeftAlone) {
  // A 240-byte subdirectory pushes the path past the limit.
  const RipOutputPlace place = Place(std::string(240, 'd'));
  std::string path = "unchanged", error;
  EXPECT_FALSE(MakeOutputFileName(place, "mp4", path, error));
  // On refusal the out-parameter is left as it was.
  EXPECT_EQ(path, "unchanged");
  EXPECT_NE(error.find("at most 255"), std::string::npos) << error;
}

// Formats and profiles are indexes into the profile table, and a non-null container overrides the
// profile's own. The extension can differ from the container's name; asf gives wmv, for example.
// For format 13, choosing the extension can also set the audio codec, and an empty string is the
// expected codec there.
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
    // The choice is applied first, so the container override below is not overwritten.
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

// RealMedia takes its preset code from profile 3 and gets the final .rm name rather than a
// temporary one.
TEST_F(RipOutputFileTest, RealMediaTakesThePresetOfItsProfileAndBuildsNoArguments) {
  COutputProfile profile;
  ASSERT_TRUE(profile.LoadProfile(kRipFormatRealMedia, 3));
  profile.ApplyChoice(0);
  CParamContainer args;
  // The stale option shows that any earlier arguments are cleared.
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
  // sarvex writes the temporary; the title's name is given once the file is closed.
  EXPECT_EQ(args.Arguments().back(), RipTemporaryPath(path));
  EXPECT_EQ(args.Arguments()[2], "-vn");

  // A title whose name cannot be made keeps nothing of the last one's.
  const RipOutputPlace tooLong = Place(std::string(250, 'd'));
  EXPECT_FALSE(PrepareOutput(profile, tooLong, 4, 3, args, error));
  EXPECT_EQ(profile.Settings().outputPath, "");
  EXPECT_TRUE(args.Arguments().empty());
}

TEST_F(RipOutputFileTest, APathWhoseTemporaryNameWouldNotFitIsRefused) {
  // The final path alone would fit; written under its temporary name it would not.
  const std::string folder = out_.Path().string() + "/";
  const std::string name = "Title01.mp4";
  // room is chosen so that folder, separator, subdirectory, "/" and name add up to exactly
  // kMaxRipOutputPathBytes. The temporary name adds a leading dot and a ".part-<pid>.<ext>" tail,
  // which pushes it past the limit.
  const std::size_t room = kMaxRipOutputPathBytes - folder.size() - 1 - name.size();
  const RipOutputPlace place{out_.Path().string(), std::string(room, 'd'), "Title01"};
  ASSERT_LE((folder + std::string(room, 'd') + "/" + name).size(), kMaxRipOutputPathBytes);
  std::string path = "unchanged", error;
  EXPECT_FALSE(MakeOutputFileName(place, "mp4", path, error));
  EXPECT_EQ(path, "unchanged");
  EXPECT_NE(error.find("at most 255"), std::string::npos) << error;
}

// The writers tell the container by the name's extension: the temporary
// name must lead the library to the muxer the final name would.
TEST(RipTemporaryNameTest, IsHiddenBesideTheFinalNameAndKeepsItsContainer) {
  // The names cover upper-case, numbered, RealMedia and audio-only extensions.
  for (const char* name : {"Title01.mp4", "Title01.MP4", "Title02_3.wmv", "Title01.rm", "Title01.mp3", "Title01.avi",
                           "Title01.3gp", "Title01.flv", "Title01.mpg", "Title01.m4a", "Title01.ogg"}) {
    SCOPED_TRACE(name);
    const std::string final = std::string("/videos/MOVIE/") + name;
    const std::string temporary = RipTemporaryPath(final);
    EXPECT_EQ(std::filesystem::path(temporary).parent_path(), "/videos/MOVIE");
    const std::string file = std::filesystem::path(temporary).filename().string();
    // The file name must start with "." + name + ".part-" + pid + "." and stay in the same folder.
    EXPECT_EQ(file.rfind(std::string(".") + name + ".part-" + std::to_string(getpid()) + ".", 0), 0u) << file;
    EXPECT_EQ(std::filesystem::path(temporary).extension(), std::filesystem::path(final).extension());
    // av_guess_format picks a muxer from the name alone. The same answer for both names means the
    // temporary name is written as the final container.
    const AVOutputFormat* wanted = av_guess_format(nullptr, final.c_str(), nullptr);
    const AVOutputFormat* written = av_guess_format(nullptr, temporary.c_str(), nullptr);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written, wanted);
  }
}

TEST_F(RipOutputFileTest, AKeptFileTakesItsNameOrTheNextFreeOneAndIsNeverWrittenOver) {
  std::string error, kept;
  ASSERT_TRUE(MakeRipOutputFolder(Place(), error));
  const std::string final = out_.File("MOVIE/Title01.mp4");
  // Nothing written: nothing to keep.
  EXPECT_FALSE(KeepRipOutput(RipTemporaryPath(final), final, kept, error));
  EXPECT_NE(error.find("Nothing was written"), std::string::npos) << error;

  std::ofstream(RipTemporaryPath(final)) << "ripped";
  ASSERT_TRUE(KeepRipOutput(RipTemporaryPath(final), final, kept, error)) << error;
  EXPECT_EQ(kept, final);
  // Keeping moves the temporary to the final name, leaving no temporary behind.
  EXPECT_FALSE(fs::exists(RipTemporaryPath(final)));

  // Made by someone else while the title was ripped: the name moves on.
  std::ofstream(RipTemporaryPath(final)) << "second";
  ASSERT_TRUE(KeepRipOutput(RipTemporaryPath(final), final, kept, error)) << error;
  // The final name now exists, so the file is kept under the next numbered name.
  EXPECT_EQ(kept, out_.File("MOVIE/Title01_2.mp4"));
  std::string first;
  std::ifstream(final) >> first;
  EXPECT_EQ(first, "ripped") << "the first file is not written over";
}

TEST_F(RipOutputFileTest, OnlyTemporariesThatNoRunningRipWritesAreRemoved) {
  std::string error;
  ASSERT_TRUE(MakeRipOutputFolder(Place(), error));
  const std::string folder = out_.File("MOVIE");
  // A process that has ended: its number is free.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string gone = std::to_string(child);
  const std::string self = std::to_string(getpid());
  const std::string inUse = out_.File("MOVIE/.Title03.mp4.part-" + self + ".mp4");
  // Marking makes this process's Title03 temporary count as being written.
  MarkRipTemporaryInUse(inUse, true);
  // A file is removed only when it is hidden and has ".part-" followed by digits. Its extension
  // must repeat the name's own, it must be a plain file, and its process must be gone, or be this
  // one with the file not in use. Process 1 always exists on Unix, so Title04 stays.
  struct Case {
    std::string name;
    bool removed;
  } cases[] = {
      {".Title01.mp4.part-" + gone + ".mp4", true},       // a killed rip's
      {".Title02.mp4.part-" + self + ".mp4", true},       // ours, written by no rip now
      {".Title03.mp4.part-" + self + ".mp4", false},      // ours, being written
      {".Title04.mp4.part-1.mp4", false},                 // a running process's
      {".Title05.mp4.part-" + gone + ".avi", false},      // the extensions differ: not ours
      {".Title06.mp4.part-x" + gone + ".mp4", false},     // no process number
      {"Title07.mp4.part-" + gone + ".mp4", false},       // not hidden
      {"Title08.mp4", false},
      {".Title09.mp4.part-" + gone, false},               // no extension
  };
  for (const Case& c : cases) std::ofstream(folder + "/" + c.name) << "x";
  fs::create_directory(folder + "/.Title10.mp4.part-" + gone + ".mp4");
  // Only Title01 and Title02 meet every rule.
  EXPECT_EQ(RemoveStaleRipTemporaries(folder), 2);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(folder + "/" + c.name), !c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(folder + "/.Title10.mp4.part-" + gone + ".mp4")) << "only files";
  MarkRipTemporaryInUse(inUse, false);
  // Once unmarked, Title03 is a stale temporary of this process and is removed.
  EXPECT_EQ(RemoveStaleRipTemporaries(folder), 1) << "no longer in use";
  // A missing folder removes nothing and gives 0.
  EXPECT_EQ(RemoveStaleRipTemporaries(out_.File("missing")), 0);
}

// What a title's writer leaves: a closed file under the title's name unless
// the title failed, and nothing under any name when it failed.
TEST_F(RipOutputFileTest, AWriterKeepsItsClosedFileUnderTheTitlesNameOrLeavesNothing) {
  std::string error;
  ASSERT_TRUE(MakeRipOutputFolder(Place(), error));
  // The lambda lists the names directly inside MOVIE, so any leftover temporary or kept file shows
  // up.
  const auto entries = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(out_.File("MOVIE"))) names.insert(entry.path().filename());
    return names;
  };
  struct Case {
    const char* name;
    bool keep;
    const char* refuse;  // the library refuses to close: nullptr for none
    bool written;        // the library made the file
    std::set<std::string> left;
  } cases[] = {
      {"complete or stopped", true, nullptr, true, {"Title01.mp4"}},
      {"failed", false, nullptr, true, {}},
      {"the close refused", true, "stop", true, {}},
      {"nothing written", true, nullptr, false, {}},
  };
  const std::string final = out_.File("MOVIE/Title01.mp4");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEncoders encoders;
    // "stop" is refused from its first call, so closing fails.
    if (c.refuse) encoders.RefuseFrom(c.refuse, 1);
    RipWriterSetup setup;
    setup.finalPath = final;
    setup.settings.outputPath = RipTemporaryPath(final);
    auto writer = RipWriter::Make(RipWriterKind::kSarvex, {&encoders, nullptr}, setup);
    EXPECT_EQ(writer->FinalPath(), final);
    EXPECT_EQ(RemoveStaleRipTemporaries(out_.File("MOVIE")), 0) << "a temporary in use is left alone";
    // The file stands in for what the library would have written under the temporary name.
    if (c.written) std::ofstream(setup.settings.outputPath) << "ripped";
    std::string kept, reason;
    // Finish succeeds exactly when one file is left. A close failure, a title not kept, or nothing
    // written each leave the folder empty.
    EXPECT_EQ(writer->Finish(c.keep, kept, reason), c.left.size() == 1) << reason;
    EXPECT_EQ(entries(), c.left);
    if (!c.left.empty()) {
      EXPECT_EQ(kept, final);
    }
    if (c.keep && c.left.empty()) {
      EXPECT_FALSE(reason.empty()) << "a title that was to be kept says why it was not";
    }
    EXPECT_EQ(encoders.Lines("stop").size(), 1u) << "closed once";
    // Destroying the writer after Finish changes nothing in the folder.
    writer.reset();
    EXPECT_EQ(entries(), c.left) << "nothing more goes with the writer";
    // The kept file is removed so the next case starts from an empty folder.
    fs::remove(final);
  }
  // A writer that goes without being finished (its start was refused)
  // leaves no temporary either.
  FakeEncoders encoders;
  RipWriterSetup setup;
  setup.finalPath = final;
  setup.settings.outputPath = RipTemporaryPath(final);
  // A begun temporary exists when the unfinished writer is destroyed. The check below shows that
  // destruction alone removes it.
  std::ofstream(setup.settings.outputPath) << "begun";
  RipWriter::Make(RipWriterKind::kSarvex, {&encoders, nullptr}, setup).reset();
  EXPECT_EQ(entries(), std::set<std::string>{});
}

}  // namespace
