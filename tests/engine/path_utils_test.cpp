/*
 * Tests the path helpers. GetPathPart splits a path into drive, directory, file name and
 * extension, and its combined selectors join those parts. GetModuleFolder returns the running
 * program's folder. MakeUniqueOutputPath and MakePortableOutputName pick an unused output name in
 * the folder of the path they are given and create it as an empty file at once, so concurrent jobs
 * cannot pick the same name. ReleaseUnusedOutputName removes that file only while it is still the
 * empty file the namer made. PumpMessages dispatches posted window messages. The OutputNameTest
 * fixture gives each test its own TempFolder.
 */
#include "engine/path_utils.h"

#include <errno.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <latch>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/messages/message_loop.h"
#include "platform/win/windows/window.h"
#include "tests/support/temp_folder.h"
#include "tests/support/case_names.h"

namespace {

// One row per path, holding the four parts that GetPathPart must return.
struct PathPartsCase {
  std::string path;
  std::string drive, directory, fileName, extension;
};

class GetPathPartTest : public ::testing::TestWithParam<PathPartsCase> {};

TEST_P(GetPathPartTest, SplitsAsTheRunTimeDoes) {
  const PathPartsCase& c = GetParam();
  EXPECT_EQ(GetPathPart(kPathDrive, c.path), c.drive);
  EXPECT_EQ(GetPathPart(kPathDirectory, c.path), c.directory);
  EXPECT_EQ(GetPathPart(kPathFileName, c.path), c.fileName);
  EXPECT_EQ(GetPathPart(kPathExtension, c.path), c.extension);
  // The combined selectors must equal the plain concatenation of the single parts.
  EXPECT_EQ(GetPathPart(kPathDriveDirectory, c.path), c.drive + c.directory);
  EXPECT_EQ(GetPathPart(kPathFileNameExtension, c.path), c.fileName + c.extension);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, GetPathPartTest,
    ::testing::Values(PathPartsCase{"C:\\videos\\clip.avi", "C:", "\\videos\\", "clip", ".avi"},
                      PathPartsCase{"/home/ann/Videos/clip.tar.gz", "", "/home/ann/Videos/", "clip.tar", ".gz"},
                      PathPartsCase{"d:/mixed\\seps/a.b", "d:", "/mixed\\seps/", "a", ".b"},
                      PathPartsCase{"clip", "", "", "clip", ""},
                      PathPartsCase{"/dotted.folder/file", "", "/dotted.folder/", "file", ""},
                      PathPartsCase{"/home/ann/.hidden", "", "/home/ann/", "", ".hidden"},
                      PathPartsCase{"/home/ann/", "", "/home/ann/", "", ""},
                      // Only a letter before the colon makes a drive.
                      PathPartsCase{"1:/x.y", "", "1:/", "x", ".y"},
                      PathPartsCase{"", "", "", "", ""}),
    testsupport::NameFromField(&PathPartsCase::path));

TEST(GetPathPart, UnknownPartIsEmpty) {
  // Selectors outside the known set, here 6 and -1, return an empty string rather than a part.
  EXPECT_EQ(GetPathPart(6, "C:\\videos\\clip.avi"), "");
  EXPECT_EQ(GetPathPart(-1, "C:\\videos\\clip.avi"), "");
}

TEST(GetModuleFolder, IsTheAbsoluteFolderOfThisProgram) {
  std::string folder = GetModuleFolder();
  ASSERT_FALSE(folder.empty());
  // The folder must be absolute and end with a slash, so appending glibc's
  // program_invocation_short_name names the test executable itself.
  EXPECT_EQ(folder.front(), '/');
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + program_invocation_short_name)) << folder;
}

class OutputNameTest : public ::testing::Test {
 protected:
  // Makes an empty file of that name, which the namers must then treat as taken.
  std::string Touch(const std::string& name) { return folder_.Write(name, ""); }
  // A path in the folder as the argument builder hands it: folder + file name.
  std::string InFolder(const std::string& name) const { return folder_.File(name); }

  TempFolder folder_;
};

TEST_F(OutputNameTest, UniqueNameTakesTheBaseNameAndTheFirstFreeNumber) {
  std::string path = InFolder("whatever.avi");
  // The base name and the extension replace the name in the path; only its folder is kept.
  MakeUniqueOutputPath(path, "mp4", "clip");
  EXPECT_EQ(path, InFolder("clip.mp4"));

  // Numbering starts at _1 and takes the first free number, so with clip.mp4 and clip_1.mp4
  // present the result is clip_2.mp4.
  Touch("clip.mp4");
  Touch("clip_1.mp4");
  path = InFolder("clip.mp4");
  MakeUniqueOutputPath(path, "mp4", "clip");
  EXPECT_EQ(path, InFolder("clip_2.mp4"));
}

TEST_F(OutputNameTest, UniqueNameCountsAFolderOfTheSameNameAsTaken) {
  // A directory of the same name counts as taken, just as a file does.
  std::filesystem::create_directory(InFolder("clip.mp4"));
  std::string path = InFolder("clip.mp4");
  MakeUniqueOutputPath(path, "mp4", "clip");
  EXPECT_EQ(path, InFolder("clip_1.mp4"));
}

TEST_F(OutputNameTest, UniqueNameTooLongToLookAtEnds) {
  std::string base(300, 'n');
  std::string path = InFolder("clip.mp4");
  // The base name alone is 300 characters. The expectation is that the namer gives up looking and
  // returns base plus ".mp4" without a number.
  MakeUniqueOutputPath(path, "mp4", base);
  EXPECT_EQ(path, InFolder(base + ".mp4"));
}

struct ExtensionCase {
  std::string given;
  std::string fileName;
};

class UniqueExtensionTest : public OutputNameTest, public ::testing::WithParamInterface<ExtensionCase> {};

TEST_P(UniqueExtensionTest, MapsContainerToFileExtension) {
  std::string path = InFolder("clip.avi");
  MakeUniqueOutputPath(path, GetParam().given, "clip");
  EXPECT_EQ(path, InFolder(GetParam().fileName));
}

INSTANTIATE_TEST_SUITE_P(Extensions, UniqueExtensionTest,
                         ::testing::Values(ExtensionCase{"asf", "clip.wmv"}, ExtensionCase{".asf", "clip.wmv"},
                                           ExtensionCase{"ASF", "clip.wmv"}, ExtensionCase{"PSP", "clip.MP4"},
                                           ExtensionCase{"psp", "clip.MP4"}, ExtensionCase{"mp4", "clip.mp4"},
                                           ExtensionCase{".mkv", "clip.mkv"}, ExtensionCase{"3gp", "clip.3gp"}),
                         testsupport::NameFromField(&ExtensionCase::given));

TEST_F(OutputNameTest, UniqueNameLooksForTheMappedExtension) {
  Touch("clip.wmv");
  std::string path = InFolder("clip.asf");
  // The collision check uses the mapped extension: clip.wmv exists, so the result is clip_1.wmv.
  MakeUniqueOutputPath(path, "asf", "clip");
  EXPECT_EQ(path, InFolder("clip_1.wmv"));
}

TEST_F(OutputNameTest, PortableNamesDependOnTheVideoCodec) {
  struct Case {
    std::string codec;
    std::string fileName;
  };
  // Only the exact lower-case "libxvid" selects the M4V prefix. "LIBXVID", other codecs and an
  // empty codec all give MAQ, followed by a five-digit number and ".MP4".
  for (const Case& c : std::vector<Case>{{"libxvid", "M4V00001.MP4"}, {"LIBXVID", "MAQ00001.MP4"},
                                         {"libx264", "MAQ00001.MP4"}, {"", "MAQ00001.MP4"}}) {
    std::string path = InFolder("clip.mp4");
    int counter = 42;
    MakePortableOutputName(path, counter, "psp", c.codec);
    EXPECT_EQ(path, InFolder(c.fileName)) << c.codec;
    // The counter passed in (42) does not set the start. The search begins at 1, and the counter
    // returns the number that was used.
    EXPECT_EQ(counter, 1) << c.codec;
    // Releases the empty file the namer created, so the next codec can get number 00001 again.
    ReleaseUnusedOutputName(path);
  }
}

TEST_F(OutputNameTest, PortableNameSkipsTakenNumbers) {
  // Only names with the same prefix block a number. MAQ00003 does not stop M4V00003, and ".PSP"
  // with a dot and upper case still counts as psp.
  Touch("M4V00001.MP4");
  Touch("M4V00002.MP4");
  Touch("MAQ00003.MP4");
  std::string path = InFolder("clip.mp4");
  int counter = 1;
  MakePortableOutputName(path, counter, ".PSP", "libxvid");
  EXPECT_EQ(path, InFolder("M4V00003.MP4"));
  EXPECT_EQ(counter, 3);
}

TEST_F(OutputNameTest, PortableNameKeepsOtherExtensions) {
  std::string path = InFolder("clip.avi");
  int counter = 1;
  // Any container other than psp keeps its own extension text, here the lower-case "mp4".
  MakePortableOutputName(path, counter, "mp4", "libxvid");
  EXPECT_EQ(path, InFolder("M4V00001.mp4"));
}

// Both namers, as the argument builder calls them for a job named "clip".
struct NamerCase {
  const char* name;
  std::function<std::string(const std::string& folder)> give;
  // Lists the first eight names in order, one for each racing namer.
  std::vector<std::string> names;  // the first names given, in turn
};

// Both namers are driven the way the argument builder drives them, starting from "clip.avi" in the
// given folder.
std::vector<NamerCase> Namers() {
  return {
      {"unique",
       [](const std::string& folder) {
         std::string path = folder + "/clip.avi";
         MakeUniqueOutputPath(path, "mp4", "clip");
         return path;
       },
       {"clip.mp4", "clip_1.mp4", "clip_2.mp4", "clip_3.mp4", "clip_4.mp4", "clip_5.mp4", "clip_6.mp4", "clip_7.mp4"}},
      {"portable",
       [](const std::string& folder) {
         std::string path = folder + "/clip.avi";
         // Starting at 0 still gives 00001, because the counter does not set where the search
         // begins.
         int counter = 0;
         MakePortableOutputName(path, counter, "psp", "libxvid");
         return path;
       },
       {"M4V00001.MP4", "M4V00002.MP4", "M4V00003.MP4", "M4V00004.MP4", "M4V00005.MP4", "M4V00006.MP4",
        "M4V00007.MP4", "M4V00008.MP4"}},
  };
}

// A name is the job's from the moment it is given: the next job asking,
// before anything was written, gets the next name.
TEST_F(OutputNameTest, TheNameGivenIsCreatedEmptyAtOnce) {
  for (const NamerCase& c : Namers()) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string first = c.give(folder.Path().string());
    // The second call runs before anything is written. It must still skip the first name, because
    // that name already exists as an empty file.
    const std::string second = c.give(folder.Path().string());
    EXPECT_EQ(first, folder.File(c.names[0]));
    EXPECT_EQ(second, folder.File(c.names[1]));
    for (const std::string& path : {first, second}) {
      EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
      EXPECT_EQ(std::filesystem::file_size(path), 0u) << path;
    }
  }
}

// Looking and creating are one step: namers started together in one
// folder, each taking names the others are making at that moment, all end
// with names of their own.
TEST_F(OutputNameTest, NamersRacingForOneNameEachGetOneOfTheirOwn) {
  constexpr int kNamers = 8;
  for (const NamerCase& c : Namers()) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    std::vector<std::string> given(kNamers);
    // The latch releases all eight threads together, which makes the namers race for the same
    // first name.
    std::latch start(kNamers);
    std::vector<std::thread> namers;
    for (int i = 0; i < kNamers; ++i) {
      namers.emplace_back([&, i] {
        start.arrive_and_wait();
        given[static_cast<std::size_t>(i)] = c.give(folder.Path().string());
      });
    }
    for (std::thread& namer : namers) namer.join();
    std::vector<std::string> expected;
    for (const std::string& name : c.names) expected.push_back(folder.File(name));
    // Sorting brings the results into numbering order, since '.' sorts before '_' and the digits
    // are zero-padded. Any duplicate or gap then fails the comparison against the first eight
    // names.
    std::sort(given.begin(), given.end());
    EXPECT_EQ(given, expected);
  }
}

// What is at a path: its kind, and a regular file's bytes.
std::string Snapshot(const std::string& path) {
  std::error_code error;
  // symlink_status does not follow links, so a dangling link shows as a link. The error_code
  // overload turns a missing path into not_found instead of throwing.
  const auto type = std::filesystem::symlink_status(path, error).type();
  std::string text = std::to_string(static_cast<int>(type));
  if (type == std::filesystem::file_type::regular) {
    std::ifstream file(path, std::ios::binary);
    text += ":" + std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  return text;
}

// Someone else's entry is skipped and left as it is; only the empty file a
// namer made is removed when its job ends without writing.
TEST_F(OutputNameTest, OnlyTheEmptyFileANamerMadeIsReleased) {
  using Step = std::function<void(const std::string& path)>;
  auto write = [](const std::string& text) -> Step {
    // Writes the given text, replacing whatever file is at the path.
    return [text](const std::string& path) { std::ofstream(path, std::ios::binary) << text; };
  };
  const Step none = [](const std::string&) {};
  // Leaves a new empty file under the same name. The expected result shows that release tells the
  // namer's own file apart from a recreated one of the same name and size.
  const Step replace = [](const std::string& path) {
    std::filesystem::remove(path);
    std::ofstream(path, std::ios::binary).flush();
  };
  const Step danglingLink = [](const std::string& path) {
    std::filesystem::create_symlink("/nonexistent-velk-target", path);
  };
  struct Case {
    const char* name;
    Step theirs;  // someone else's entry at clip.mp4 before the job is named
    Step job;     // what becomes of the job's file before its end
    bool removed;
  };
  const Case cases[] = {
      {"a job that wrote nothing", none, none, true},
      {"a job that wrote", none, write("frames"), false},
      {"a name someone else made again meanwhile", none, replace, false},
      {"beside someone else's file", write("theirs"), none, true},
      {"beside someone else's empty file", write(""), none, true},
      {"beside a link to nowhere", danglingLink, none, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string clip = folder.File("clip.mp4");
    c.theirs(clip);
    const std::string before = Snapshot(clip);
    // A dangling link also counts as taken, so the namer must move on to clip_1.mp4.
    const bool taken = std::filesystem::exists(std::filesystem::symlink_status(clip));
    std::string path = folder.File("clip.avi");
    MakeUniqueOutputPath(path, "mp4", "clip");
    EXPECT_EQ(path, folder.File(taken ? "clip_1.mp4" : "clip.mp4"));
    c.job(path);
    // Release returns true only when it removed the file, and the entry must then be gone.
    EXPECT_EQ(ReleaseUnusedOutputName(path), c.removed);
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(path)), !c.removed);
    EXPECT_FALSE(ReleaseUnusedOutputName(path)) << "released once only";
    if (taken) {
      // Releasing a path the namer never made returns false, and the snapshot check confirms that
      // its kind and bytes are unchanged.
      EXPECT_FALSE(ReleaseUnusedOutputName(clip));
      EXPECT_EQ(Snapshot(clip), before) << "someone else's entry was touched";
    }
  }
}

class RecordingWindow : public win::Window {
 public:
  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam) override {
    // Records the wParam of each user message in arrival order, so the test can check both that
    // all messages were dispatched and in what order.
    if (message == win::kUserMessage) received.push_back(static_cast<int>(wParam));
    return 0;
  }
  std::vector<int> received;
};

TEST(PumpMessages, DispatchesEverythingWaiting) {
  RecordingWindow window;
  // Two messages are queued before pumping; both must be dispatched by a single PumpMessages call.
  ASSERT_TRUE(window.Post(win::kUserMessage, 1, 0));
  ASSERT_TRUE(window.Post(win::kUserMessage, 2, 0));
  PumpMessages();
  EXPECT_EQ(window.received, (std::vector<int>{1, 2}));
  PumpMessages();  // nothing waiting: returns at once
  EXPECT_EQ(window.received.size(), 2u);
}

}  // namespace
