// The job list's kit calls and the time texts.
#include "converter/job_list_view.h"

#include <gtest/gtest.h>

#include "converter/cvantorel_dlg.h"
#include "engine/ffmpeg_progress.h"
#include "engine/job_list.h"
#include "platform/app/dialog.h"
#include "platform/win/backend/headless_backend.h"

namespace {

// The table pins three rules: fractions are cut, not rounded (59.999 gives 00:00:59); hours do not
// wrap at a day (360000 s gives 100:00:00); and a negative count reads as zero. Trace of 3725.9:
// the .9 is dropped, and 3725 s is 1 h, 2 min and 5 s.
TEST(SecondsToHmsText, WholeHoursMinutesAndSecondsTruncated) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0, "00:00:00"},        {10.5, "00:00:10"},  {59.999, "00:00:59"}, {3725.9, "01:02:05"},
      {86399, "23:59:59"},    {360000, "100:00:00"}, {-4, "00:00:00"},
  };
  // The streamed seconds name the failing case in the output.
  for (const auto& c : cases) EXPECT_EQ(SecondsToHmsText(c.seconds), c.text) << c.seconds;
}

class JobListViewTest : public ::testing::Test {
 protected:
  // A headless display backend is installed before any window exists. The dialog is a 600x400
  // popup holding one report-style list view, bound to list_ as control 1025. The ASSERT ends the
  // test if the modeless create fails.
  void SetUp() override {
    win::SetDisplayBackend(std::make_shared<win::HeadlessBackend>());
    app::DialogLayout layout;
    layout.rect = {0, 0, 600, 400};
    layout.style = win::WS_POPUP | win::WS_VISIBLE;
    layout.items = {{1025, app::kListViewClass, {10, 10, 568, 332}, win::WS_VISIBLE | app::LVS_REPORT, ""}};
    dialog_.SetLayout(layout);
    dialog_.BindControl(1025, list_);
    ASSERT_TRUE(dialog_.CreateModeless());
  }
  void TearDown() override {
    // CurrentJobIndex is a global that the tests set, so it goes back to -1 and the next test does
    // not start on a stale row.
    CurrentJobIndex = -1;
    win::SetDisplayBackend(nullptr);
  }
  // Adds count columns of width 60, marks the status column as the one drawing progress, and adds
  // two empty rows. The tests use 6 columns to have the status column and 5 to lack it.
  void Columns(int count) {
    for (int c = 0; c < count; ++c) list_.InsertColumn(c, "c" + std::to_string(c), 60);
    list_.SetProgressColumn(CXListCtrl::kStatusColumn);
    list_.InsertItem(0, "");
    list_.InsertItem(1, "");
  }
  app::Dialog dialog_;
  CXListCtrl list_;
};

TEST_F(JobListViewTest, ProgressGoesIntoTheStatusCellWithTheCaptionAsItStands) {
  Columns(6);
  // The caption is set before the bar is shown, and the shown row takes it exactly as given.
  UpdateProgressCaption("42.00 %     Remain : 00:01:10");
  list_.ShowRowProgress(1);
  list_.SetRowProgress(1, 42);
  auto row = list_.RowProgress(1);
  ASSERT_TRUE(row.has_value());
  EXPECT_TRUE(row->progressOn);
  EXPECT_EQ(row->percent, 42);
  EXPECT_EQ(row->caption, "42.00 %     Remain : 00:01:10");
  // Later captions do not reach a bar already on.
  UpdateProgressCaption("50.00 %     Remain : 00:01:00");
  EXPECT_EQ(list_.RowProgress(1)->caption, "42.00 %     Remain : 00:01:10");
  // ClearCurrentRowProgress acts on the row the global CurrentJobIndex names, so row 1 is made
  // current first. Clearing turns the bar off and puts the percent back to 0.
  CurrentJobIndex = 1;
  list_.ClearCurrentRowProgress();
  EXPECT_FALSE(list_.RowProgress(1)->progressOn);
  EXPECT_EQ(list_.RowProgress(1)->percent, 0);
}

TEST_F(JobListViewTest, AListWithoutItsStatusColumnOrRowIsLeftAlone) {
  Columns(5);
  // With five columns there is no status cell, so show and set leave the row's bar off at 0.
  list_.ShowRowProgress(0);
  list_.SetRowProgress(0, 30);
  EXPECT_FALSE(list_.RowProgress(0)->progressOn);
  EXPECT_EQ(list_.RowProgress(0)->percent, 0);
  CurrentJobIndex = 7;
  list_.ClearCurrentRowProgress();  // no such row: nothing happens
  // Called only to show a negative row returns without failing.
  list_.ShowRowProgress(-1);
}

}  // namespace
