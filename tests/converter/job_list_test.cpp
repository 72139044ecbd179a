// The job list's commands while the queue is idle: adding (and refusing)
// files, removing and clearing rows, the finished rows' question, the
// list's clicks and the " *" mark.
#include "tests/converter/main_window_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include "engine/ffmpeg_progress.h"
#include "tests/support/list_view_hand.h"

namespace mainwintest {
namespace {

using namespace mainwindow;

// Index of the Status column, the last of the six that the first test checks; Status() reads it
// and the finished-row tests write "Complete" into it.
constexpr int kStatus = 5;

// Each helper here calls OpenWindow before Add, clicks rows at screen points the way a user would,
// and checks that CurrentJobIndex, the highlighted row, the list selection, the trim slider and
// the trim text all name the same job.
class JobListTest : public MainWindowTest {
 protected:
  // Three jobs of 2, 3 and 4 seconds: the slider's maximum tells which job
  // it shows.
  void AddThree() {
    OpenWindow();
    Add({Clip("two.avi", 2.0), Clip("three.avi", 3.0), Clip("four.avi", 4.0)});
    // Stops the test if any of the three clips was refused, so every later row index is known to
    // exist.
    ASSERT_EQ(JobList.Size(), 3);
  }
  void ClickRow(int row) {
    CXListCtrl& list = window_->JobListCtrl();
    const win::Rect r = list.GetItemRect(row);
    // With the starting widths, x 200 falls in the Start Time column (150 to 215), well clear of
    // the check box at 0 to 25, so the click selects the row without changing its tick.
    ClickAt(win::ClientToScreen(list.Handle(), {200, (r.top + r.bottom) / 2}));
    Pump();
  }
  std::string Status(int row) const { return window_->JobListCtrl().GetItemText(row, kStatus); }
  // The current job is one that exists, it is the highlighted row, and the
  // slider shows it.
  void ExpectCurrentJobShown(int index) {
    EXPECT_EQ(CurrentJobIndex, index);
    EXPECT_EQ(window_->HighlightedRow(), index);
    EXPECT_EQ(window_->JobListCtrl().GetNextSelected(), index);
    // The three jobs of AddThree last 2, 3 and 4 seconds, so the slider's maximum tells which job
    // the window has loaded.
    EXPECT_DOUBLE_EQ(window_->TrimSlider().Max(), GetJobAt(index).duration);
    EXPECT_EQ(win::GetWindowText(window_->Item(kTrimTextId)),
              SecondsToHmsText(GetJobAt(index).trimStart) + " / " + SecondsToHmsText(GetJobAt(index).trimEnd));
  }
};

TEST_F(JobListTest, AddedRowsShowTheirJobsTickedAndTheLastOneIsCurrent) {
  AddThree();
  CXListCtrl& list = window_->JobListCtrl();
  ASSERT_EQ(list.GetColumnCount(), 6);
  const char* headers[] = {"", "Video File", "Start Time", "End Time", "Output", "Status"};
  // The last width is what is left of the 558-pixel list after the scroll bar and the first five
  // columns: 25 + 125 + 65 + 65 + 90 = 372.
  const int widths[] = {25, 125, 65, 65, 90, 558 - app::ListView::kVerticalScrollWidth - 372};
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(list.GetColumnText(c), headers[c]);
    EXPECT_EQ(list.GetColumnWidth(c), widths[c]);
  }
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(list.GetCheck(row));
    EXPECT_EQ(list.GetItemText(row, 1), GetJobAt(row).sourcePath);
    EXPECT_EQ(list.GetItemText(row, 2), "00:00:00");
    // The end time starts at the whole duration; together with the 00:00:00 start, the row shows
    // the full range.
    EXPECT_EQ(list.GetItemText(row, 3), SecondsToHmsText(GetJobAt(row).duration));
    EXPECT_EQ(Status(row), "-");
  }
  // The fake chooser records the filters it was offered: twelve entries, the first of them
  // covering all 37 supported patterns.
  EXPECT_EQ(choosers_.seenFilters.size(), 12u);
  EXPECT_EQ(choosers_.seenFilters[0].name, "All Supported Video");
  EXPECT_EQ(choosers_.seenFilters[0].patterns.size(), 37u);
  // The row added last becomes current, which for three rows is index 2.
  ExpectCurrentJobShown(2);
}

// Each case gives the row selected before Remove and the state expected afterwards.
struct RemoveCase {
  const char* name;
  int selected;
  int current;        // CurrentJobIndex afterwards
  double shownMax;    // the duration of the job the slider shows
};

class RemoveTest : public JobListTest, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(RemoveTest, KeepsTheCurrentJobValidAndShown) {
  const RemoveCase& c = GetParam();
  AddThree();
  ClickRow(c.selected);
  ASSERT_EQ(CurrentJobIndex, c.selected);
  Click(kRemoveId);
  ASSERT_EQ(JobList.Size(), 2);
  ASSERT_EQ(window_->JobListCtrl().GetItemCount(), 2);
  ExpectCurrentJobShown(c.current);
  // The 0.6 margin allows for made clips whose real duration differs a little from the duration
  // asked for. Traced cases: removing Last (the 4 s job) leaves [2 s, 3 s], current 1 at 3.0;
  // removing Middle (3 s) leaves [2 s, 4 s], current 1 at 4.0; removing First (2 s) leaves [3 s, 4
  // s], current 0 at 3.0.
  EXPECT_NEAR(window_->TrimSlider().Max(), c.shownMax, 0.6);
  // The rows still show jobs 0, 1 in order.
  for (int row = 0; row < 2; ++row)
    EXPECT_EQ(window_->JobListCtrl().GetItemText(row, 1), GetJobAt(row).sourcePath);
}

INSTANTIATE_TEST_SUITE_P(Rows, RemoveTest,
                         ::testing::Values(RemoveCase{"Last", 2, 1, 3.0}, RemoveCase{"Middle", 1, 1, 4.0},
                                           RemoveCase{"First", 0, 0, 3.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JobListTest, RemovingTheLastJobAndClearingShowThePictureAgain) {
  OpenWindow();
  Add({Clip("only.avi")});
  Click(kRemoveId);
  EXPECT_TRUE(JobList.IsEmpty());
  EXPECT_EQ(CurrentJobIndex, -1);
  // With the list empty, the list control is hidden and the fade picture takes its place.
  EXPECT_FALSE(win::IsWindowVisible(window_->Item(kJobListId)));
  EXPECT_TRUE(win::IsWindowVisible(window_->Item(kListFadeId)));

  Add({Clip("two.avi", 2.0), Clip("three.avi", 3.0)});
  ASSERT_EQ(JobList.Size(), 2);
  Click(kClearId);
  EXPECT_TRUE(JobList.IsEmpty());
  // Clear also empties SourceInfoList, not only the jobs and the rows.
  EXPECT_EQ(SourceInfoList.Size(), 0);
  EXPECT_EQ(window_->JobListCtrl().GetItemCount(), 0);
  EXPECT_EQ(CurrentJobIndex, -1);
  EXPECT_EQ(window_->HighlightedRow(), -1);
  EXPECT_FALSE(win::IsWindowVisible(window_->Item(kJobListId)));
  EXPECT_TRUE(win::IsWindowVisible(window_->Item(kListFadeId)));
  EXPECT_EQ(win::GetWindowText(window_->Item(kTrimTextId)), "00:00:00 / 00:00:00");
  // Remove with nothing left does nothing.
  Click(kRemoveId);
  EXPECT_EQ(CurrentJobIndex, -1);
}

TEST_F(JobListTest, FinishedRowsGoWhenTheUserSaysYes) {
  AddThree();
  // A row counts as finished only when both its cell text and its job status say so; both are set
  // here by hand.
  window_->SetCellText(0, kStatus, "Complete");
  window_->SetCellText(2, kStatus, "Complete");
  GetJobAt(0).status = GetJobAt(2).status = 1;
  boxes_->answers = {app::IDYES};
  // Add with no files still asks the finished-rows question before adding; the Yes queued in
  // boxes_ answers it.
  Add({});
  ASSERT_GE(boxes_->seen.size(), 1u);
  EXPECT_EQ(boxes_->seen[0].text, "Remove the completed option");
  EXPECT_EQ(boxes_->seen[0].caption, "Information");
  EXPECT_TRUE(boxes_->seen[0].skinned);
  ASSERT_EQ(JobList.Size(), 1);
  EXPECT_EQ(window_->JobListCtrl().GetItemCount(), 1);
  EXPECT_EQ(window_->JobListCtrl().GetItemText(0, 1), GetJobAt(0).sourcePath);
  // Rows 0 and 2 are gone, so the 3-second job is the only one left and moves to index 0.
  EXPECT_NEAR(GetJobAt(0).duration, 3.0, 0.6);
  ExpectCurrentJobShown(0);
}

TEST_F(JobListTest, FinishedRowsAreResetWhenTheUserSaysNo) {
  AddThree();
  window_->SetCellText(1, kStatus, "Complete");
  GetJobAt(1).status = 1;
  GetJobAt(1).outputKilobytes = 99;
  // No keeps every row but returns the finished one to waiting: status 0, output size 0, cell "-".
  boxes_->answers = {app::IDNO};
  Add({});
  ASSERT_EQ(JobList.Size(), 3);
  EXPECT_EQ(Status(1), "-");
  EXPECT_EQ(GetJobAt(1).status, 0);
  EXPECT_EQ(GetJobAt(1).outputKilobytes, 0);
  // The current job is untouched by the No answer and stays on the last row.
  EXPECT_EQ(CurrentJobIndex, 2);
}

TEST_F(JobListTest, ARefusedFileEndsTheAddAfterItsMessage) {
  OpenWindow();
  // The RealMedia target takes no QuickTime source.
  CurrentCategory = kRealMediaCategory;
  CurrentProfileIndex = 0;
  // Sending CJ_PROFILE applies the category and profile set just above before any file is added.
  window_->Send(WM_CONVERT_JOB, CJ_PROFILE, 0);
  const std::string mov = MakeMediaClip(out_->Path(), "refused.mov", ClipKind::kVideoAudio, 1.0, 160, 120);
  Add({Clip("before.avi"), mov, Clip("after.avi")});
  // The refused .mov ends the add: before.avi, added first, stays, and after.avi is never reached.
  ASSERT_EQ(JobList.Size(), 1);
  EXPECT_EQ(GetJobAt(0).sourcePath, Clip("before.avi"));
  ASSERT_EQ(boxes_->seen.size(), 1u);
  EXPECT_EQ(boxes_->seen[0].text, "Don't support  the file format convertion temporarily!");
  EXPECT_EQ(boxes_->seen[0].caption, "Warning");
  EXPECT_FALSE(boxes_->seen[0].skinned) << "the system's own box";
}

// A file that opens but is no media is the broken one of the box's text; a
// file that cannot be opened is told with the system's reason. Each is a
// real failure of open(2), as root too (a file of mode 000 only refuses a
// user who is not root).
TEST_F(JobListTest, AnUnreadableFileIsToldAndTheAddGoesOn) {
  OpenWindow();
  const std::string broken = out_->Write("broken.avi", "this is no video");
  const std::string dangling = out_->File("dangling.avi");
  // A link to a file that does not exist, so open(2) fails with ENOENT.
  std::filesystem::create_symlink(out_->File("gone.avi"), dangling);
  const std::string loop = out_->File("loop.avi");
  // A link pointing to itself, which makes open(2) fail with ELOOP.
  std::filesystem::create_symlink(loop, loop);
  struct Case {
    std::string path;
    std::string text;
  };
  auto cannotOpen = [](const std::string& path, const char* reason) {
    return "The file \"" + path + "\" cannot be opened: " + reason + ".";
  };
  std::vector<Case> cases = {
      {broken, "Our software dont' support this video file, maybe the file has broken"},
      {dangling, cannotOpen(dangling, "No such file or directory")},
      {out_->File("no folder/clip.avi"), cannotOpen(out_->File("no folder/clip.avi"), "No such file or directory")},
      {loop, cannotOpen(loop, "Too many levels of symbolic links")},
  };
  // Mode 000 refuses only a user who is not root, so the Permission denied case is added only
  // then.
  if (geteuid() != 0) {
    const std::string locked = MakeMediaClip(out_->Path(), "locked.avi", ClipKind::kVideoAudio, 1, 160, 120);
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    cases.push_back({locked, cannotOpen(locked, "Permission denied")});
  }
  std::vector<std::string> files;
  for (const Case& c : cases) files.push_back(c.path);
  // The good clip comes last, so its row shows the add went on past every failure before it.
  files.push_back(Clip("good.avi"));
  Add(files);
  ASSERT_EQ(JobList.Size(), 1);
  EXPECT_EQ(GetJobAt(0).sourcePath, Clip("good.avi"));
  ASSERT_EQ(boxes_->seen.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].path);
    EXPECT_EQ(boxes_->seen[i].text, cases[i].text);
    // These failures use a lower-case "information" caption, unlike the finished-rows question.
    EXPECT_EQ(boxes_->seen[i].caption, "information");
  }
}

// Linux file names are bytes: a clip whose name is not UTF-8 is added and
// converted like any other, its output named with the same bytes.
TEST_F(JobListTest, AClipWhoseNameIsNotUtf8IsAddedAndConverted) {
  OpenWindow();
  const std::string clip = Clip("caf\xE9.avi");
  Add({clip});
  ASSERT_EQ(JobList.Size(), 1);
  EXPECT_TRUE(boxes_->seen.empty()) << boxes_->seen[0].text;
  EXPECT_EQ(GetJobAt(0).sourcePath, clip);
  const std::string stem = std::filesystem::path(clip).stem().string();
  // The Output column is the source's stem with ".mp4", made from the same bytes as the source
  // name.
  EXPECT_EQ(window_->JobListCtrl().GetItemText(0, 4), stem + ".mp4");
  // Start runs the whole queue within the call; the finish box shows that the conversion
  // completed.
  Click(kStartId);
  ASSERT_TRUE(boxes_->Saw("Finish converison!"));
  EXPECT_EQ(Status(0), "Complete");
  const std::string output = GetJobAt(0).outputPath;
  EXPECT_EQ(std::filesystem::path(output).filename().string(), stem + ".mp4");
  EXPECT_TRUE(Plays(output)) << output;
}

TEST_F(JobListTest, TheQueuesMessagesShowInSkinnedBoxes) {
  OpenWindow();
  Add({Clip("told.avi")});
  Click(kStartId);
  ASSERT_TRUE(boxes_->Saw("Finish converison!"));
  for (const SeenBox& box : boxes_->seen) {
    if (box.text != "Finish converison!") continue;
    EXPECT_TRUE(box.skinned);
    EXPECT_EQ(box.caption, "Information");
  }
  const std::string blocker = out_->Write("in-the-way", "x");
  // The save folder is set to a path under a regular file, which cannot exist as a folder, so the
  // second Start fails with an error box.
  SavePathInUse = blocker + "/";
  Click(kStartId);
  EXPECT_TRUE(boxes_->seen.back().skinned);
  EXPECT_EQ(boxes_->seen.back().caption, "Error");
}

TEST_F(JobListTest, ListChangesMarkTheTitleWithAStarOnce) {
  AddThree();
  EXPECT_EQ(window_->Text(), "Velk Video Converter *");
  CXListCtrl& list = window_->JobListCtrl();
  // A click on a header cell.
  ClickAt(win::ClientToScreen(list.Handle(), {100, list.HeaderHeight() / 2}));
  ClickRow(0);
  EXPECT_EQ(window_->Text(), "Velk Video Converter *") << "appended once, never replacing the title";
}

TEST_F(JobListTest, TheQueuesProgressCallsDrawTheBarWithItsCaption) {
  AddThree();
  // Traced: 37.5 % with 2.5 s left formats as "37.50 %     Remain : 00:00:02", the seconds shown
  // whole.
  UpdateProgressCaption(FormatProgressCaption(37.5, 2.5));
  CurrentJobIndex = 1;
  window_->ShowRowProgress(1);
  window_->SetRowProgress(37);
  Shoot("job-running");
  const win::Bitmap picture = win::CaptureWindow(window_->Handle());
  CXListCtrl& list = window_->JobListCtrl();
  const win::Rect cell = list.GetSubItemRect(1, kStatus);
  const win::Point origin = win::GetWindowRectInParent(list.Handle()).TopLeft();
  const int y = origin.y + cell.top + 4;
  const win::Bitmap fill = win::LoadBitmapResource(kListProgressBitmap);
  // Near the cell's left edge, the bar is drawn from the fill bitmap; near the right edge, which
  // 37 % does not reach, the plain background colour shows.
  EXPECT_EQ(picture.PixelColor(origin.x + cell.left + 5, y), fill.PixelColor(0, 1));
  EXPECT_EQ(picture.PixelColor(origin.x + cell.right - 5, y), win::RGB(233, 236, 240));
  EXPECT_EQ(list.RowProgress(1)->caption, "37.50 %     Remain : 00:00:02");
  // ClearCurrentRowProgress works on the current job, so CurrentJobIndex is set to 1 before the
  // call.
  CurrentJobIndex = 1;
  window_->ClearCurrentRowProgress();
  EXPECT_FALSE(list.RowProgress(1)->progressOn);
  EXPECT_EQ(Status(1), "-");
}

TEST_F(JobListTest, ARowClickMakesItsJobCurrentAndShowsItsRange) {
  AddThree();
  ClickRow(0);
  ExpectCurrentJobShown(0);
  ClickRow(1);
  ExpectCurrentJobShown(1);
  // Saves a picture of the window with row 1 clicked.
  Shoot("row-clicked");
}

TEST_F(JobListTest, NothingChangesTheListWhileAJobRuns) {
  OpenWindow();
  Add({Clip("busy.avi", 12.0)});
  DuringJob during(*window_);
  int rowsSeen = -1;
  std::string titleSeen;
  during.Then([&] {
    // The title is reset first, so any star added during the job would show in titleSeen.
    window_->SetText("Velk Video Converter");
    choosers_.files = {Clip("late.avi")};
    // Add, Remove and Clear are hidden from nothing but must refuse.
    window_->OnAddFiles();
    window_->OnRemove();
    window_->OnClear();
    ClickRow(0);
    rowsSeen = JobList.Size();
    titleSeen = window_->Text();
  });
  Click(kStartId);
  ASSERT_TRUE(during.ranMidJob);
  EXPECT_EQ(rowsSeen, 1);
  EXPECT_EQ(titleSeen, "Velk Video Converter") << "no star while a job runs";
  // The only chooser call is the one made by the Add before Start; OnAddFiles during the job
  // opened none.
  EXPECT_EQ(choosers_.fileCalls, 1) << "the chooser was not opened mid-job";
}

TEST_F(JobListTest, CommandsWaitWhileFilesAreBeingAdded) {
  OpenWindow();
  Add({Clip("first.avi")});
  // The callback fires while IsAdding is true, between the files of the second Add.
  DuringJob during(*window_, [this] { return window_->IsAdding(); });
  bool startedMidAdd = true;
  during.Then([&] {
    // The window stays responsive between files, but runs no queue command.
    Click(kStartId);
    startedMidAdd = window_->IsConverting() || boxes_->Saw("Finish converison!");
    window_->OnClear();
    window_->OnRemove();
    window_->OnAddFiles();
  });
  Add({Clip("second.avi"), Clip("third.avi")});
  ASSERT_TRUE(during.ranMidJob);
  EXPECT_FALSE(startedMidAdd);
  EXPECT_EQ(JobList.Size(), 3);
  EXPECT_EQ(window_->JobListCtrl().GetItemCount(), 3);
  // One chooser call for each of the two Add calls; the OnAddFiles inside the add opened no third
  // chooser.
  EXPECT_EQ(choosers_.fileCalls, 2) << "no chooser inside the add";
  ExpectCurrentJobShown(2);
}

TEST_F(JobListTest, CutSourcePathsShowWholeInATipAndTheColumnIsDraggedWiderOrFittedToThem) {
  // Two files of one folder: at the column's first 125 pixels both rows
  // read the same cut folder name.
  OpenWindow();
  Add({Clip("an-evening-at-the-harbour-with-friends.avi"), Clip("an-evening-at-the-harbour-part-two.avi")});
  ASSERT_EQ(JobList.Size(), 2);
  CXListCtrl& list = window_->JobListCtrl();
  ASSERT_EQ(list.GetColumnWidth(1), 125);
  const std::string title = win::GetWindowText(window_->Handle());
  for (int row = 0; row < 2; ++row) EXPECT_TRUE(list.IsCellTextCut(row, 1)) << row;
  EXPECT_EQ(listhand::RestAndReadTip(listhand::CellPoint(list, 0, 1)), GetJobAt(0).sourcePath);
  EXPECT_EQ(listhand::RestAndReadTip(listhand::CellPoint(list, 1, 2)), "") << "a start time fits";
  EXPECT_EQ(listhand::RestAndReadTip(listhand::CellPoint(list, 1, 1)), GetJobAt(1).sourcePath);

  // Dragged 100 pixels wider; the columns right of it move along.
  const win::Point divider = listhand::DividerPoint(list, 1);
  listhand::Drag(divider, {divider.x + 100, divider.y});
  EXPECT_EQ(list.GetColumnWidth(1), 225);
  // Traced: the Status column now starts at 25 + 225 + 65 + 65 + 90 = 470.
  EXPECT_EQ(list.GetSubItemRect(0, 5).left, 25 + 225 + 65 + 65 + 90);
  // The title was read after the Add, so it is the same title; the drag must leave it unchanged.
  EXPECT_EQ(win::GetWindowText(window_->Handle()), title) << "a divider is no column click";

  // A double click on the divider: every path whole.
  listhand::DoubleClick(listhand::DividerPoint(list, 1));
  EXPECT_GT(list.GetColumnWidth(1), 225);
  for (int row = 0; row < 2; ++row) EXPECT_FALSE(list.IsCellTextCut(row, 1)) << row;
  // After the fit, the first path fits its cell, so resting on it shows no tip.
  EXPECT_EQ(listhand::RestAndReadTip(listhand::CellPoint(list, 0, 1)), "");
  Shoot("job-list-source-fitted");
}

}  // namespace
}  // namespace mainwintest
