// Ripping through the ripper's main window on the DVD fixture: Start with a
// checked row and its range, Stop, Pause, and what the window refuses or
// asks while a title is being ripped.
#include "tests/ripper/mirrendal_dlg_fixture.h"

#include "platform/devices/device_change.h"
#include "ripper/rip_time.h"

using namespace ripwindow;
using namespace ripwintest;

namespace {

constexpr const char* kStopQuestion = "It is convering now, do you really want to stop ripping ?";
constexpr const char* kCloseQuestion = "It is converting now, do you really want to close the program ? ";

class MirrendalRipTest : public MirrendalDlgTest {
 protected:
  // Checks only the row of `title` and gives it the range in seconds.
  void ChooseOnly(int title, int from, int to) {
    const int row = RowOfTitle(title);
    ASSERT_GE(row, 0) << "title " << title << " is not listed";
    for (int r = 0; r < window->TitleList().RowCount(); ++r) window->TitleList().SetCheck(r, r == row);
    ASSERT_TRUE(Logic().SetRowRange(row, TimecodeFromSeconds(from), TimecodeFromSeconds(to)));
  }
  // What a user does: a click on the row, a click on its check box (the
  // others' cleared), and the range typed into the time edits, a click into
  // each and its two digits, in an order that never passes through a range
  // the window refuses.
  void ChooseThroughTheControls(int title, int from, int to) {
    const int row = RowOfTitle(title);
    ASSERT_GE(row, 0) << "title " << title << " is not listed";
    TitleListView& list = window->TitleList();
    const auto clickRow = [&](int r, int x) {
      const win::Rect cell = list.GetItemRect(r);
      ClickScreen(win::ClientToScreen(list.Handle(), {x, (cell.top + cell.bottom) / 2}));
      Pump();
    };
    clickRow(row, 200);
    ASSERT_EQ(Logic().State().currentRow.load(), row);
    for (int r = 0; r < list.RowCount(); ++r)
      if (list.IsRowChecked(r) != (r == row)) clickRow(r, list.CheckBoxRect(r).left + 2);
    const auto type = [&](int id, int value) {
      char text[8];
      std::snprintf(text, sizeof text, "%02d", value);
      TypeInto(id, text);
      EXPECT_EQ(window->ControlText(id), text) << "edit " << id;
    };
    const std::size_t boxesBefore = boxes->seen.size();
    type(kEndHoursId, to / 3600);
    type(kEndMinutesId, to % 3600 / 60);
    type(kEndSecondsId, to % 60);
    type(kStartHoursId, from / 3600);
    type(kStartMinutesId, from % 3600 / 60);
    type(kStartSecondsId, from % 60);
    EXPECT_EQ(boxes->seen.size(), boxesBefore) << "a typed range was refused";
  }
  // Starts the checked rows with the Start button and waits for the rip to run.
  void StartAndWaitForTheRip() {
    Click(kStartRipId);
    ASSERT_TRUE(Logic().QueueRunning());
    EXPECT_TRUE(window->ControlShown(kStopRipId));
    EXPECT_FALSE(window->ControlShown(kStartRipId));
    ASSERT_TRUE(PumpUntil([&] { return Logic().Ripping(); })) << "the rip did not start";
  }
};

TEST_F(MirrendalRipTest, StartRipsTheCheckedRowsRangeIntoAPlayableFileAndSaysComplete) {
  OpenWindow();
  OpenFixture();
  ChooseThroughTheControls(dvd_fixture::kSoundTitle, 10, 20);
  const int row = RowOfTitle(dvd_fixture::kSoundTitle);
  // The row took the range and shows it.
  EXPECT_EQ(TimecodeSeconds(Logic().Row(row).output.start), 10);
  EXPECT_EQ(TimecodeSeconds(Logic().Row(row).output.end), 20);
  EXPECT_EQ(window->TitleList().GetItemText(row, 3), "00:00:10");
  EXPECT_EQ(window->TitleList().GetItemText(row, 4), "00:00:20");
  Click(kStartRipId);
  ASSERT_TRUE(Logic().QueueRunning());
  ASSERT_TRUE(PumpUntil([&] { return !Logic().QueueRunning(); })) << "the queue did not end";
  EXPECT_EQ(window->TitleList().StatusText(row), "Complete");
  EXPECT_EQ(window->TitleList().StatusText(1 - row), "-");
  ASSERT_EQ(Logic().Results().size(), 1u);
  const RipTitleResult& result = Logic().Results()[0];
  EXPECT_EQ(result.outcome, RipOutcome::kComplete) << result.reason;
  ASSERT_TRUE(std::filesystem::exists(result.outputPath)) << result.outputPath;
  EXPECT_EQ(result.outputPath.rfind(out.Path().string(), 0), 0u);
  // The status line names the folder the file went to.
  const std::string folder = std::filesystem::path(result.outputPath).parent_path().filename().string();
  EXPECT_NE(window->ControlText(kSaveAsTextId).find("Subdirectory: " + folder + "/"), std::string::npos)
      << window->ControlText(kSaveAsTextId);
  EXPECT_NEAR(DurationOf(result.outputPath), 10.0, 1.0);
  EXPECT_TRUE(Plays(result.outputPath));
  // The buttons are back for the next rip.
  EXPECT_TRUE(window->ControlShown(kStartRipId));
  EXPECT_FALSE(window->ControlShown(kStopRipId));
  Shoot("done");
}

TEST_F(MirrendalRipTest, StopMidRipAsksAndEndsTheRip) {
  OpenWindow();
  OpenFixture();
  ChooseOnly(dvd_fixture::kMainTitle, 0, 600);
  StartAndWaitForTheRip();
  // No keeps it running; Yes stops it.
  boxes->answers = {app::IDNO};
  Click(kStopRipId);
  EXPECT_TRUE(boxes->Saw(kStopQuestion));
  EXPECT_TRUE(Logic().Ripping());
  boxes->answers = {app::IDYES};
  Click(kStopRipId);
  ASSERT_TRUE(PumpUntil([&] { return !Logic().Ripping(); }));
  EXPECT_FALSE(Logic().QueueRunning());
  EXPECT_NE(window->TitleList().StatusText(RowOfTitle(dvd_fixture::kMainTitle)), "Complete");
  EXPECT_TRUE(window->ControlShown(kStartRipId));
}

TEST_F(MirrendalRipTest, DuringARipTheRowsAndTheDiscStayAndPlaybackWaits) {
  startUp.autoLoad = true;
  OpenWindow();
  OpenFixture();
  ChooseOnly(dvd_fixture::kMainTitle, 0, 600);
  StartAndWaitForTheRip();
  CDvdMpcCore* core = Logic().Core();
  const int rows = window->TitleList().RowCount();
  const int current = Logic().State().currentRow.load();

  boxes->seen.clear();
  Click(kRemoveId);
  Click(kClearId);
  EXPECT_EQ(window->TitleList().RowCount(), rows);
  EXPECT_EQ(Logic().RowCount(), rows);
  EXPECT_EQ(boxes->seen.size(), 2u) << "each refusal is told";
  // A reopen is refused with a word; the same disc arriving again is not opened.
  const int chooserCalls = choosers.calls;
  Click(kOpenSourceId);
  EXPECT_EQ(choosers.calls, chooserCalls);
  EXPECT_FALSE(boxes->seen.empty());
  EXPECT_FALSE(window->OpenDisc(disc.string()));
  ASSERT_TRUE(devices::PostMediaArrival(window->Handle(), window->DvdPath()));
  Pump();
  // Clicks on the list are swallowed; the playback buttons do nothing.
  const win::Rect other = window->TitleList().GetItemRect(1 - current);
  const win::Rect list = win::GetWindowRect(window->TitleList().Handle());
  ClickScreen({list.left + other.left + 60, list.top + (other.top + other.bottom) / 2});
  Pump();
  EXPECT_EQ(Logic().State().currentRow.load(), current);
  for (int id : {kStopId, kFastForwardId, kFrameStepId, kNextChapterId})
    window->Send(win::WM_COMMAND, static_cast<win::WParam>(id), 0);
  window->OnDvdMenuCommand(kMenuGoToTitle);
  Pump();
  EXPECT_EQ(Logic().Core(), core);
  EXPECT_TRUE(Logic().Ripping());
  EXPECT_EQ(core->State(), CDvdMpcCore::kStatePlaying);
  // The profile of a running rip never changes: the picker stays shut.
  Click(kPickerButtonId);
  EXPECT_FALSE(win::IsWindowVisible(window->ProfilePicker()->Handle()));
  EXPECT_EQ(window->SkinButtonOf(kPickerButtonId).GetCheck(), app::BST_UNCHECKED);

  // Pause holds the rip (and shows pressed) and brings Start back; Start
  // lets it go on.
  Click(kPauseRipId);
  EXPECT_EQ(Logic().Engine().Control().value[DECODER_CONTROL::kPauseIndex].load(), 1);
  EXPECT_TRUE(window->ControlShown(kStartRipId));
  EXPECT_EQ(window->SkinButtonOf(kPauseRipId).GetCheck(), app::BST_CHECKED);
  Click(kStartRipId);
  EXPECT_EQ(Logic().Engine().Control().value[DECODER_CONTROL::kPauseIndex].load(), 0);
  EXPECT_EQ(window->SkinButtonOf(kPauseRipId).GetCheck(), app::BST_UNCHECKED);
  EXPECT_TRUE(window->ControlShown(kStopRipId));
  EXPECT_TRUE(Logic().Ripping());
}

TEST_F(MirrendalRipTest, ClosingDuringARipAsksNoKeepsItYesStopsItFirst) {
  OpenWindow();
  OpenFixture();
  ChooseOnly(dvd_fixture::kMainTitle, 0, 600);
  StartAndWaitForTheRip();
  boxes->answers = {app::IDNO};
  Click(kCloseId);
  EXPECT_TRUE(boxes->Saw(kCloseQuestion));
  EXPECT_TRUE(window->IsCreated());
  EXPECT_TRUE(Logic().Ripping());
  // The window manager's close asks the same.
  boxes->seen.clear();
  boxes->answers = {app::IDNO};
  window->Send(win::WM_CLOSE, 0, 0);
  EXPECT_TRUE(boxes->Saw(kCloseQuestion));
  EXPECT_TRUE(window->IsCreated());

  boxes->answers = {app::IDYES};
  Click(kCloseId);
  EXPECT_FALSE(window->IsCreated());
  EXPECT_FALSE(Logic().Ripping());
}

TEST_F(MirrendalRipTest, AStaleRipActionDoesNotStartARipWhenADiscIsOpened) {
  OpenWindow();
  OpenFixture();
  // What a queue stopped while its disc was reopened leaves behind.
  Logic().State().pendingReloadAction = kReloadRipRow;
  ASSERT_TRUE(window->OpenDisc(disc.string()));
  ASSERT_TRUE(PumpUntil([&] { return Logic().ListBuilt() && Logic().State().discReady.load() == 1; }));
  PumpFor(std::chrono::milliseconds(500));
  EXPECT_FALSE(Logic().Ripping());
  EXPECT_FALSE(Logic().QueueRunning());
  EXPECT_EQ(window->TitleList().RowCount(), 2);
  for (int row = 0; row < window->TitleList().RowCount(); ++row) EXPECT_EQ(window->TitleList().StatusText(row), "-");
}

}  // namespace
