/*
 * Tests wildcard matching on file names and the FileChooserDialog built on it: the listing of
 * folders and matching files, entering folders, selections made with Ctrl and Shift, what OK hands
 * back, and the modal ChooseFolder and ChooseFolderOrFile calls. The modal calls block, so the
 * tests first post a user message to an owner dialog. Its handler runs inside the modal loop,
 * finds the visible chooser among the top-level windows, and acts on it. Before each test the
 * fixture fills a temporary folder with a.avi, b.MP4, c.txt and sub/d.avi.
 */
#include "platform/app/file_chooser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "platform/app/list_view.h"
#include "platform/app/popup_menu.h"
#include "platform/win/windows/system_menu.h"
#include "platform/win/windows/window_tree.h"
#include "tests/support/app_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/case_names.h"

namespace {

using namespace app;

// The cases show that matching ignores case ("CLIP.AVI" matches "*.avi"), that "*.*" also matches
// a name without a dot, and that an empty name matches nothing.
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
                           // '*' and '?' are spelled out as Star and Any before CaseName is
                           // applied, so "*.avi" becomes "Star.avi".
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
    // Each temporary ofstream writes "x" and closes at the end of its statement, so the files
    // exist before any chooser lists the folder.
    for (const char* name : {"a.avi", "b.MP4", "c.txt"}) std::ofstream(folder_.Path() / name) << "x";
    std::filesystem::create_directory(folder_.Path() / "sub");
    std::ofstream(folder_.Path() / "sub" / "d.avi") << "x";
  }
  // Aims at x 40 and the vertical middle of the row's item rectangle, then converts the point with
  // At for routing.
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
  // ".." comes first, then folders with a trailing slash, then files. c.txt is left out by both
  // video filters, while b.MP4 matches "*.mp4" despite its case.
  EXPECT_EQ(chooser.Entries(), (std::vector<std::string>{"..", "sub/", "a.avi", "b.MP4"}));
  auto* list = dynamic_cast<ListView*>(chooser.Control(FileChooserDialog::kListId));
  const win::Point sub = RowPoint(list, 1);
  Click(sub);
  Click(sub);  // a double click
  // The folder is compared in weakly_canonical form, which is how the chooser reports it.
  EXPECT_EQ(chooser.Folder(), std::filesystem::weakly_canonical(folder_.Path() / "sub"));
  EXPECT_EQ(chooser.Entries(), (std::vector<std::string>{"..", "d.avi"}));
}

TEST_F(FileChooserTest, OkReturnsTheSelectedFiles) {
  FileChooserDialog chooser("Add files", {{"All Files", {"*.*"}}}, false, true, folder_.Path());
  ASSERT_TRUE(chooser.CreateModeless());
  win::ShowWindow(chooser.Handle(), win::SW_SHOW);
  auto* list = dynamic_cast<ListView*>(chooser.Control(FileChooserDialog::kListId));
  // With All Files, the rows are 0 "..", 1 "sub/", 2 a.avi, 3 b.MP4 and 4 c.txt.
  Click(RowPoint(list, 2));
  // Ctrl is held around a raw press and release on row 4, which adds c.txt to a.avi rather than
  // replacing it.
  win::RouteKey(win::VK_CONTROL, true);
  win::RouteMouseButton(RowPoint(list, 4), win::MouseButton::kLeft, true);
  win::RouteMouseButton(RowPoint(list, 4), win::MouseButton::kLeft, false);
  win::RouteKey(win::VK_CONTROL, false);
  ClickWindow(chooser.Item(IDOK));
  const auto base = std::filesystem::weakly_canonical(folder_.Path());
  EXPECT_EQ(chooser.Chosen(), (std::vector<std::filesystem::path>{base / "a.avi", base / "c.txt"}));
}

// Steps as a user makes them, separated by blanks: a row number clicks that
// row, "Up" and "Down" press those keys; "^" in front holds Ctrl, "+" holds
// Shift (both may be held).
void Perform(ListView* list, const std::string& steps, const std::function<win::Point(int)>& rowPoint) {
  std::istringstream words(steps);
  for (std::string step; words >> step;) {
    bool control = false, shift = false;
    // Strips any run of prefixes in any order, so "^+7" sets both flags and leaves "7".
    for (; !step.empty() && (step[0] == '^' || step[0] == '+'); step.erase(0, 1)) (step[0] == '^' ? control : shift) = true;
    // Modifiers go down before the step and come up after it, in reverse order.
    if (control) win::RouteKey(win::VK_CONTROL, true);
    if (shift) win::RouteKey(win::VK_SHIFT, true);
    if (step == "Up" || step == "Down") {
      AppTest::Key(step == "Up" ? win::VK_UP : win::VK_DOWN);
    } else {
      // Any other token is read as a row number; a token that is not a number makes stoi throw.
      AppTest::Click(rowPoint(std::stoi(step)));
    }
    if (shift) win::RouteKey(win::VK_SHIFT, false);
    if (control) win::RouteKey(win::VK_CONTROL, false);
  }
  // Checked after all steps, so the list keeps the focus throughout a user's clicks and keys.
  ASSERT_EQ(win::GetFocus(), list->Handle());
}

TEST_F(FileChooserTest, ShiftExtendsTheSelectionFromTheLastClickedFile) {
  // These extra files bring the unfiltered list to eight rows, as asserted below.
  for (const char* name : {"d.avi", "e.avi", "f.avi"}) std::ofstream(folder_.Path() / name) << "x";
  struct Case {
    const char* steps;
    bool multiple;
    std::vector<std::string> chosen;
  };
  // Rows: 0 "..", 1 "sub/", 2 a.avi, 3 b.MP4, 4 c.txt, 5 d.avi, 6 e.avi, 7 f.avi.
  const Case cases[] = {
      {"3 +6", true, {"b.MP4", "c.txt", "d.avi", "e.avi"}},
      {"6 +3", true, {"b.MP4", "c.txt", "d.avi", "e.avi"}},
      {"3 +6 +4", true, {"b.MP4", "c.txt"}},            // the anchor stays at the row clicked
      {"2 ^6 +4", true, {"c.txt", "d.avi", "e.avi"}},   // a Ctrl click is the anchor; the range replaces
      {"2 ^5 ^+7", true, {"a.avi", "d.avi", "e.avi", "f.avi"}},  // Ctrl+Shift adds the range
      {"1 +3", true, {"a.avi", "b.MP4"}},               // folders in the range are not chosen
      {"3 +Down +Down", true, {"b.MP4", "c.txt", "d.avi"}},
      {"5 +Up +Up +Down", true, {"c.txt", "d.avi"}},    // from the anchor to the new focus
      {"^4 +Down", true, {"c.txt", "d.avi"}},
      {"3 +5 Down", true, {"e.avi"}},                   // a plain key starts over
      {"3 +Down 6 +7", true, {"e.avi", "f.avi"}},       // so does a plain click
      {"3 +6", false, {"e.avi"}},                       // one file only: Shift adds nothing
      {"3 +Down", false, {"c.txt"}},
  };
  const auto base = std::filesystem::weakly_canonical(folder_.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.steps) + (c.multiple ? " (several files)" : " (one file)"));
    // The fifth argument, c.multiple, decides whether several files can be chosen.
    FileChooserDialog chooser("Add files", {{"All Files", {"*.*"}}}, false, c.multiple, folder_.Path());
    ASSERT_TRUE(chooser.CreateModeless());
    win::ShowWindow(chooser.Handle(), win::SW_SHOW);
    // Asserted so the row numbers in the steps point at the names listed beside the cases.
    ASSERT_EQ(chooser.Entries(),
              (std::vector<std::string>{"..", "sub/", "a.avi", "b.MP4", "c.txt", "d.avi", "e.avi", "f.avi"}));
    auto* list = dynamic_cast<ListView*>(chooser.Control(FileChooserDialog::kListId));
    // Example "2 ^5 ^+7": the click selects a.avi; the Ctrl click adds d.avi and makes row 5 the
    // anchor; Ctrl+Shift on row 7 adds rows 5 to 7, giving a.avi, d.avi, e.avi and f.avi.
    Perform(list, c.steps, [&](int row) { return RowPoint(list, row); });
    ClickWindow(chooser.Item(IDOK));
    std::vector<std::filesystem::path> expected;
    for (const std::string& name : c.chosen) expected.push_back(base / name);
    EXPECT_EQ(chooser.Chosen(), expected);
  }
}

TEST_F(FileChooserTest, OkWithOnlyAFolderSelectedChoosesNothingYet) {
  // Both the filter list and the multiple flag are empty or false; the test only needs the "sub/"
  // row.
  FileChooserDialog chooser("Add files", {}, false, false, folder_.Path());
  ASSERT_TRUE(chooser.CreateModeless());
  win::ShowWindow(chooser.Handle(), win::SW_SHOW);
  auto* list = dynamic_cast<ListView*>(chooser.Control(FileChooserDialog::kListId));
  Click(RowPoint(list, 1));
  ClickWindow(chooser.Item(IDOK));
  EXPECT_TRUE(chooser.Chosen().empty());
  // The dialog stays open, so the user can still pick a file.
  EXPECT_TRUE(win::IsWindowVisible(chooser.Handle()));
}

TEST_F(FileChooserTest, TheFolderChooserReturnsTheFolderShownOrNothingOnCancel) {
  Dialog owner(Layout({0, 0, 100, 100}, {}));
  ASSERT_TRUE(owner.CreateModeless());
  // Presses whatever key code arrives in the wParam.
  owner.MapMessage(win::WM_USER + 3, [](WParam key, LParam) -> LResult {
    Key(static_cast<unsigned>(key));
    return 0;
  });
  // Posted before the modal call, so the message waits until ChooseFolder's own loop takes it, and
  // the key reaches the open chooser.
  owner.Post(win::WM_USER + 3, win::VK_RETURN, 0);
  EXPECT_EQ(ChooseFolder(owner.Handle(), "Choose the output directory", folder_.Path()),
            std::filesystem::weakly_canonical(folder_.Path()));
  owner.Post(win::WM_USER + 3, win::VK_ESCAPE, 0);
  // Escape cancels the chooser, so the call returns nullopt rather than a path.
  EXPECT_EQ(ChooseFolder(owner.Handle(), "Choose the output directory", folder_.Path()), std::nullopt);
}

TEST_F(FileChooserTest, AFolderChooserThatTakesFilesTooReturnsTheFileSelectedOrElseTheFolder) {
  const auto base = std::filesystem::weakly_canonical(folder_.Path());
  FileChooserDialog plain("Open", {{"Videos", {"*.avi"}}}, true, false, folder_.Path());
  ASSERT_TRUE(plain.CreateModeless());
  // With the third argument true, files are not listed even when they match the filter.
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
    // Files matching the filter are listed once this is called before creation, as the Entries
    // check below shows.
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
  // Runs inside the modal loop and double-clicks row 2, a.avi, in each visible chooser it finds.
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
  // The double click both chooses the file and ends the modal call.
  EXPECT_EQ(ChooseFolderOrFile(owner.Handle(), "Open", {"Videos", {"*.avi"}}, folder_.Path()), base / "a.avi");
}

TEST_F(FileChooserTest, OpensCentredOnItsOwnerAndIsDraggedByItsBody) {
  Dialog owner(Layout({100, 80, 900, 680}, {}));
  ASSERT_TRUE(owner.CreateModeless());
  win::Rect opened, dragged;
  win::Point titleGrab;
  owner.MapMessage(win::WM_USER + 5, [&](WParam, LParam) -> LResult {
    for (win::WindowHandle top : win::GetTopLevelWindows()) {
      auto* chooser = dynamic_cast<FileChooserDialog*>(Wnd::FromHandle(top));
      if (!chooser || !win::IsWindowVisible(top)) continue;
      // The rectangle is taken before the drag, for the centring check.
      opened = win::GetWindowRect(top);
      // The title over the folder field lets the press through to the body.
      const win::Point grab = At(top, {200, 14});
      win::RouteMouseMove(grab);
      win::RouteMouseButton(grab, win::MouseButton::kLeft, true);
      // Moves 150 left and 60 down while the button is held.
      win::RouteMouseMove({grab.x - 150, grab.y + 60});
      win::RouteMouseButton({grab.x - 150, grab.y + 60}, win::MouseButton::kLeft, false);
      dragged = win::GetWindowRect(top);
      // Cancelling ends the modal call, so it returns nullopt.
      ClickWindow(chooser->Item(IDCANCEL));
    }
    return 0;
  });
  owner.Post(win::WM_USER + 5, 0, 0);
  EXPECT_EQ(ChooseFolder(owner.Handle(), "Choose the output directory", folder_.Path()), std::nullopt);
  // The owner is 800 by 600 and the chooser is 480 by 360, so it opens at 100 + 160 = 260 and 80 +
  // 120 = 200.
  EXPECT_EQ(opened, win::Rect::FromSize(100 + (800 - 480) / 2, 80 + (600 - 360) / 2, 480, 360));
  EXPECT_EQ(dragged, opened.Offset(-150, 60));
}

TEST_F(FileChooserTest, ARightClickOnItsBodyOffersCloseWhichCancels) {
  Dialog owner(Layout({0, 0, 100, 100}, {}));
  ASSERT_TRUE(owner.CreateModeless());
  std::vector<std::string> items;
  owner.MapMessage(win::WM_USER + 6, [&](WParam, LParam) -> LResult {
    for (win::WindowHandle top : win::GetTopLevelWindows()) {
      if (!dynamic_cast<FileChooserDialog*>(Wnd::FromHandle(top)) || !win::IsWindowVisible(top)) continue;
      // Inside the menu: what it offers, then Enter on its only item.
      owner.MapMessage(win::WM_USER + 7, [&](WParam, LParam) -> LResult {
        for (win::WindowHandle menu : win::GetTopLevelWindows())
          if (win::GetClassName(menu) == kMenuClass && win::IsWindowVisible(menu))
            for (const win::Menu::Item& item : win::GetSystemMenu(top)->Items()) items.push_back(item.text);
        // Down highlights the only item, and Return picks it.
        Key(win::VK_DOWN);
        Key(win::VK_RETURN);
        return 0;
      });
      owner.Post(win::WM_USER + 7, 0, 0);
      // The point 240, 340 lies on the dialog's body rather than on one of its controls.
      const win::Point body = At(top, {240, 340});
      win::RouteMouseMove(body);
      win::RouteMouseButton(body, win::MouseButton::kRight, true);
      win::RouteMouseButton(body, win::MouseButton::kRight, false);
    }
    return 0;
  });
  owner.Post(win::WM_USER + 6, 0, 0);
  EXPECT_EQ(ChooseFolder(owner.Handle(), "Choose the output directory", folder_.Path()), std::nullopt);
  // Only Close is offered, and picking it cancels the chooser, which is why the call above returns
  // nullopt.
  EXPECT_EQ(items, (std::vector<std::string>{"&Close"}));
}

}  // namespace
