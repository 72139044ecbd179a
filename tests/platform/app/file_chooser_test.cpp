#include "platform/app/file_chooser.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/app/list_view.h"
#include "platform/win/windows/window_tree.h"
#include "tests/support/app_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/case_names.h"

namespace {

using namespace app;

struct PatternCase {
  const char* name;
  const char* pattern;
  bool matches;
};

class PatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternTest, Wildcards) {
  EXPECT_EQ(MatchesPattern(GetParam().name, GetParam().pattern), GetParam().matches)
      << GetParam().name << " ~ " << GetParam().pattern;
}

INSTANTIATE_TEST_SUITE_P(Cases, PatternTest,
                         ::testing::Values(PatternCase{"clip.avi", "*.avi", true}, PatternCase{"CLIP.AVI", "*.avi", true},
                                           PatternCase{"clip.avi.txt", "*.avi", false}, PatternCase{"a.vob", "?.vob", true},
                                           PatternCase{"ab.vob", "?.vob", false}, PatternCase{"noext", "*.*", true},
                                           PatternCase{"x.mp4", "*.m*4", true}, PatternCase{"", "*.avi", false}),
                         [](const ::testing::TestParamInfo<PatternCase>& info) {
                           std::string pattern;
                           for (const char* c = info.param.pattern; *c; ++c) {
                             pattern += *c == '*' ? std::string("Star") : *c == '?' ? std::string("Any") : std::string(1, *c);
                           }
                           return testsupport::CaseName(info.param.name) + "_in_" + testsupport::CaseName(pattern);
                         });

class FileChooserTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    for (const char* name : {"a.avi", "b.MP4", "c.txt"}) std::ofstream(folder_.Path() / name) << "x";
    std::filesystem::create_directory(folder_.Path() / "sub");
    std::ofstream(folder_.Path() / "sub" / "d.avi") << "x";
  }
  win::Point RowPoint(ListView* list, int row) {
    const win::Rect r = list->GetItemRect(row);
    return At(list->Handle(), {40, (r.top + r.bottom) / 2});
  }
  TempFolder folder_;
};

TEST_F(FileChooserTest, ListsFoldersThenMatchingFilesAndEntersFolders) {
  FileChooserDialog chooser("Add files", {{"Video Files", {"*.avi", "*.mp4"}}, {"All Files", {"*.*"}}}, false, true,
                            folder_.Path());
  ASSERT_TRUE(chooser.CreateModeless());
  win::ShowWindow(chooser.Handle(), win::SW_SHOW);
  EXPECT_EQ(chooser.Entries(), (std::vector<std::string>{"..", "sub/", "a.avi", "b.MP4"}));
  auto* list = dynamic_cast<ListView*>(chooser.Control(FileChooserDialog::kListId));
  const win::Point sub = RowPoint(list, 1);
  Click(sub);
  Click(sub);  // a double click
  EXPECT_EQ(chooser.Folder(), std::filesystem::weakly_canonical(folder_.Path() / "sub"));
  EXPECT_EQ(chooser.Entries(), (std::vector<std::string>{"..", "d.avi"}));
}

TEST_F(FileChooserTest, OkReturnsTheSelectedFiles) {
  FileChooserDialog chooser("Add files", {{"All Files", {"*.*"}}}, false, true, folder_.Path());
  ASSERT_TRUE(chooser.CreateModeless());
  win::ShowWindow(chooser.Handle(), win::SW_SHOW);
  auto* list = dynamic_cast<ListView*>(chooser.Control(FileChooserDialog::kListId));
  Click(RowPoint(list, 2));
  win::RouteKey(win::VK_CONTROL, true);
  win::RouteMouseButton(RowPoint(list, 4), win::MouseButton::kLeft, true);
  win::RouteMouseButton(RowPoint(list, 4), win::MouseButton::kLeft, false);
  win::RouteKey(win::VK_CONTROL, false);
  ClickWindow(chooser.Item(IDOK));
  const auto base = std::filesystem::weakly_canonical(folder_.Path());
  EXPECT_EQ(chooser.Chosen(), (std::vector<std::filesystem::path>{base / "a.avi", base / "c.txt"}));
}

TEST_F(FileChooserTest, OkWithOnlyAFolderSelectedChoosesNothingYet) {
  FileChooserDialog chooser("Add files", {}, false, false, folder_.Path());
  ASSERT_TRUE(chooser.CreateModeless());
  win::ShowWindow(chooser.Handle(), win::SW_SHOW);
  auto* list = dynamic_cast<ListView*>(chooser.Control(FileChooserDialog::kListId));
  Click(RowPoint(list, 1));
  ClickWindow(chooser.Item(IDOK));
  EXPECT_TRUE(chooser.Chosen().empty());
  EXPECT_TRUE(win::IsWindowVisible(chooser.Handle()));
}

TEST_F(FileChooserTest, TheFolderChooserReturnsTheFolderShownOrNothingOnCancel) {
  Dialog owner(Layout({0, 0, 100, 100}, {}));
  ASSERT_TRUE(owner.CreateModeless());
  owner.MapMessage(win::WM_USER + 3, [](WParam key, LParam) -> LResult {
    Key(static_cast<unsigned>(key));
    return 0;
  });
  owner.Post(win::WM_USER + 3, win::VK_RETURN, 0);
  EXPECT_EQ(ChooseFolder(owner.Handle(), "Choose the output directory", folder_.Path()),
            std::filesystem::weakly_canonical(folder_.Path()));
  owner.Post(win::WM_USER + 3, win::VK_ESCAPE, 0);
  EXPECT_EQ(ChooseFolder(owner.Handle(), "Choose the output directory", folder_.Path()), std::nullopt);
}

TEST_F(FileChooserTest, AFolderChooserThatTakesFilesTooReturnsTheFileSelectedOrElseTheFolder) {
  const auto base = std::filesystem::weakly_canonical(folder_.Path());
  FileChooserDialog plain("Open", {{"Videos", {"*.avi"}}}, true, false, folder_.Path());
  ASSERT_TRUE(plain.CreateModeless());
  EXPECT_EQ(plain.Entries(), (std::vector<std::string>{"..", "sub/"})) << "a plain folder chooser lists no files";

  struct Case {
    const char* name;
    int row;  // selected before OK; -1: none
    std::filesystem::path chosen;
  } cases[] = {
      {"nothing selected: the folder shown", -1, base},
      {"a folder selected: the folder shown, not the one selected", 1, base},
      {"a file of the filter selected: that file", 2, base / "a.avi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileChooserDialog chooser("Open", {{"Videos", {"*.avi"}}}, true, false, folder_.Path());
    chooser.AlsoChooseFiles();
    ASSERT_TRUE(chooser.CreateModeless());
    win::ShowWindow(chooser.Handle(), win::SW_SHOW);
    EXPECT_EQ(chooser.Entries(), (std::vector<std::string>{"..", "sub/", "a.avi"}));
    auto* list = dynamic_cast<ListView*>(chooser.Control(FileChooserDialog::kListId));
    if (c.row >= 0) Click(RowPoint(list, c.row));
    ClickWindow(chooser.Item(IDOK));
    EXPECT_EQ(chooser.Chosen(), std::vector<std::filesystem::path>{c.chosen});
  }

  // Through the modal call: a double click on the file chooses it.
  Dialog owner(Layout({0, 0, 100, 100}, {}));
  ASSERT_TRUE(owner.CreateModeless());
  owner.MapMessage(win::WM_USER + 4, [&](WParam, LParam) -> LResult {
    for (win::WindowHandle top : win::GetTopLevelWindows()) {
      auto* chooser = dynamic_cast<FileChooserDialog*>(Wnd::FromHandle(top));
      if (!chooser || !win::IsWindowVisible(top)) continue;
      auto* list = dynamic_cast<ListView*>(chooser->Control(FileChooserDialog::kListId));
      Click(RowPoint(list, 2));
      Click(RowPoint(list, 2));
    }
    return 0;
  });
  owner.Post(win::WM_USER + 4, 0, 0);
  EXPECT_EQ(ChooseFolderOrFile(owner.Handle(), "Open", {"Videos", {"*.avi"}}, folder_.Path()), base / "a.avi");
}

}  // namespace
