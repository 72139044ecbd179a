#include "engine/path_utils.h"

#include <errno.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/messages/message_loop.h"
#include "platform/win/windows/window.h"
#include "tests/support/temp_folder.h"
#include "tests/support/case_names.h"

namespace {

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
  EXPECT_EQ(GetPathPart(6, "C:\\videos\\clip.avi"), "");
  EXPECT_EQ(GetPathPart(-1, "C:\\videos\\clip.avi"), "");
}

TEST(GetModuleFolder, IsTheAbsoluteFolderOfThisProgram) {
  std::string folder = GetModuleFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), '/');
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + program_invocation_short_name)) << folder;
}

class OutputNameTest : public ::testing::Test {
 protected:
  std::string Touch(const std::string& name) { return folder_.Write(name, ""); }
  // A path in the folder as the argument builder hands it: folder + file name.
  std::string InFolder(const std::string& name) const { return folder_.File(name); }

  TempFolder folder_;
};

TEST_F(OutputNameTest, UniqueNameTakesTheBaseNameAndTheFirstFreeNumber) {
  std::string path = InFolder("whatever.avi");
  MakeUniqueOutputPath(path, "mp4", "clip");
  EXPECT_EQ(path, InFolder("clip.mp4"));

  Touch("clip.mp4");
  Touch("clip_1.mp4");
  path = InFolder("clip.mp4");
  MakeUniqueOutputPath(path, "mp4", "clip");
  EXPECT_EQ(path, InFolder("clip_2.mp4"));
}

TEST_F(OutputNameTest, UniqueNameCountsAFolderOfTheSameNameAsTaken) {
  std::filesystem::create_directory(InFolder("clip.mp4"));
  std::string path = InFolder("clip.mp4");
  MakeUniqueOutputPath(path, "mp4", "clip");
  EXPECT_EQ(path, InFolder("clip_1.mp4"));
}

TEST_F(OutputNameTest, UniqueNameTooLongToLookAtEnds) {
  std::string base(300, 'n');
  std::string path = InFolder("clip.mp4");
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
  MakeUniqueOutputPath(path, "asf", "clip");
  EXPECT_EQ(path, InFolder("clip_1.wmv"));
}

TEST_F(OutputNameTest, PortableNamesDependOnTheVideoCodec) {
  struct Case {
    std::string codec;
    std::string fileName;
  };
  for (const Case& c : std::vector<Case>{{"libxvid", "M4V00001.MP4"}, {"LIBXVID", "MAQ00001.MP4"},
                                         {"libx264", "MAQ00001.MP4"}, {"", "MAQ00001.MP4"}}) {
    std::string path = InFolder("clip.mp4");
    int counter = 42;
    MakePortableOutputName(path, counter, "psp", c.codec);
    EXPECT_EQ(path, InFolder(c.fileName)) << c.codec;
    EXPECT_EQ(counter, 1) << c.codec;
  }
}

TEST_F(OutputNameTest, PortableNameSkipsTakenNumbers) {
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
  MakePortableOutputName(path, counter, "mp4", "libxvid");
  EXPECT_EQ(path, InFolder("M4V00001.mp4"));
}

class RecordingWindow : public win::Window {
 public:
  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam) override {
    if (message == win::kUserMessage) received.push_back(static_cast<int>(wParam));
    return 0;
  }
  std::vector<int> received;
};

TEST(PumpMessages, DispatchesEverythingWaiting) {
  RecordingWindow window;
  ASSERT_TRUE(window.Post(win::kUserMessage, 1, 0));
  ASSERT_TRUE(window.Post(win::kUserMessage, 2, 0));
  PumpMessages();
  EXPECT_EQ(window.received, (std::vector<int>{1, 2}));
  PumpMessages();  // nothing waiting: returns at once
  EXPECT_EQ(window.received.size(), 2u);
}

}  // namespace
