/*
 * Tests a list view that draws a progress bar with a caption in one chosen column of each row. The
 * fixture binds the list before creating the dialog, adds a check column, a Name column and a
 * centred 150-pixel Status column that it marks as the progress column, and inserts three rows.
 * The tests check that each row's progress data moves with its row through inserts and deletes.
 * They also capture the dialog to check the bar's fill share and its width after a divider drag,
 * that a too-long caption counts as cut text until the column is fitted, and how the selection
 * mark follows row changes.
 */
#include "platform/app/progress_list_view.h"

#include <gtest/gtest.h>

#include "platform/win/backend/screenshot.h"
#include "tests/support/app_fixture.h"
#include "tests/support/list_view_hand.h"

namespace {

using namespace app;

class ProgressListViewTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    dialog_.SetLayout(Layout({0, 0, 500, 300}, {{1025, "SysListView32", {10, 10, 410, 210},
                                                  win::WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, ""}}));
    dialog_.BindControl(1025, list_);
    ASSERT_TRUE(dialog_.CreateModeless());
    list_.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    list_.InsertColumn(0, "", 25);
    list_.InsertColumn(1, "Name", 200);
    list_.InsertColumn(2, "Status", 150, LVCFMT_CENTER);
    list_.SetProgressColumn(2);
    for (int i = 0; i < 3; ++i) list_.SetItemText(list_.InsertItem(i, ""), 1, "job " + std::to_string(i));
  }
  RecordingDialog dialog_;
  ProgressListView list_;
};

TEST_F(ProgressListViewTest, EachRowKeepsItsBarThroughInsertsAndDeletes) {
  ASSERT_TRUE(list_.ShowProgress(1, "12.50 %     Remain : 00:00:07"));
  ASSERT_TRUE(list_.SetProgress(1, 40));
  list_.InsertItem(0, "");
  // Inserting a row at 0 moves the row that had progress from index 1 to index 2, and its percent
  // and caption move with it.
  auto moved = list_.RowProgress(2);
  ASSERT_TRUE(moved.has_value());
  EXPECT_TRUE(moved->progressOn);
  EXPECT_EQ(moved->percent, 40);
  EXPECT_EQ(moved->caption, "12.50 %     Remain : 00:00:07");
  EXPECT_FALSE(list_.RowProgress(1)->progressOn);
  list_.DeleteItem(0);
  EXPECT_TRUE(list_.RowProgress(1)->progressOn);
  ASSERT_TRUE(list_.HideProgress(1));
  EXPECT_FALSE(list_.RowProgress(1)->progressOn);
  // Hiding a bar also resets its percent to 0, so showing it again would start empty.
  EXPECT_EQ(list_.RowProgress(1)->percent, 0);
  list_.DeleteAllItems();
  EXPECT_FALSE(list_.RowProgress(0).has_value());
  // With no rows left there is no progress data to read, and ShowProgress fails.
  EXPECT_FALSE(list_.ShowProgress(0, "x")) << "no row, nothing to show";
}

TEST_F(ProgressListViewTest, TheBarFillsItsShareOfTheCell) {
  ListLook look;
  look.barTrack = win::RGB(220, 220, 220);
  look.barFill = win::RGB(10, 120, 10);
  look.barText = win::RGB(0, 0, 0);
  // The look is moved into the list, so the colours are read back through a reference to the
  // list's own copy.
  const ListLook& used = (list_.SetLook(std::move(look)), list_.Look());
  list_.ShowProgress(0, "");
  list_.SetProgress(0, 50);
  Pump();
  const win::Bitmap picture = win::CaptureWindow(dialog_.Handle());
  const win::Rect cell = list_.GetSubItemRect(0, 2);
  // The list sits at (10, 10) in the dialog, so list coordinates are shifted by that amount on the
  // captured picture.
  const win::Point origin{10, 10};
  const int y = origin.y + (cell.top + cell.bottom) / 2;
  EXPECT_EQ(picture.PixelColor(origin.x + cell.left + 10, y), used.barFill);
  // At 50 percent, 10 pixels in from the left of the cell is filled and 10 pixels in from the
  // right is still track.
  EXPECT_EQ(picture.PixelColor(origin.x + cell.right - 10, y), used.barTrack);
}

TEST_F(ProgressListViewTest, TheSelectionMarkFollowsClicksAndStaysOnItsRow) {
  EXPECT_EQ(list_.GetSelectionMark(), -1);
  const win::Rect r = list_.GetSubItemRect(2, 1);
  Click(At(list_.Handle(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
  EXPECT_EQ(list_.GetSelectionMark(), 2);
  list_.DeleteItem(0);
  EXPECT_EQ(list_.GetSelectionMark(), 1) << "still on its row";
  list_.DeleteItem(1);
  // Deleting row 0 moves the mark from row 2 to row 1; deleting row 1 then removes its row, so the
  // mark becomes -1.
  EXPECT_EQ(list_.GetSelectionMark(), -1) << "its row went";
  list_.SetSelectionMark(0);
  list_.InsertItem(0, "");
  EXPECT_EQ(list_.GetSelectionMark(), 1);
}

}  // namespace

namespace {

TEST_F(ProgressListViewTest, TheBarFollowsItsColumnWhenTheDividerIsDraggedAndFittingMakesRoomForTheCaption) {
  ListLook look;
  look.barTrack = win::RGB(220, 220, 220);
  look.barFill = win::RGB(10, 120, 10);
  list_.SetLook(std::move(look));
  list_.ShowProgress(0, "");
  list_.SetProgress(0, 50);
  const win::Point origin{10, 10};
  // The colours along the middle of the bar, at pixels of the list.
  const auto colourAt = [&](int x) {
    // Each sample pumps and captures again, so it reads the bar as it is drawn after the latest
    // change.
    Pump();
    const win::Bitmap picture = win::CaptureWindow(dialog_.Handle());
    const win::Rect cell = list_.GetSubItemRect(0, 2);
    return picture.PixelColor(origin.x + x, origin.y + cell.top + 5);
  };
  const win::Rect wide = list_.GetSubItemRect(0, 2);
  ASSERT_EQ(colourAt(wide.left + 60), list_.Look().barFill) << "half of 150 pixels is filled";

  // Narrowed to 90 pixels: the bar ends with the cell and half of it is
  // filled; where the wide bar was filled the narrow one shows its track.
  const win::Point from = listhand::DividerPoint(list_, 2);
  listhand::Drag(from, {from.x - 60, from.y});
  // Dragging the Status divider 60 pixels to the left gives 150 - 60 = 90 pixels.
  ASSERT_EQ(list_.GetColumnWidth(2), 90);
  const win::Rect narrow = list_.GetSubItemRect(0, 2);
  EXPECT_EQ(colourAt(narrow.left + 10), list_.Look().barFill);
  // Half of 90 is 45 pixels, so x + 10 is filled while x + 60, which was filled in the wide bar,
  // now shows track.
  EXPECT_EQ(colourAt(narrow.left + 60), list_.Look().barTrack);
  EXPECT_EQ(colourAt(narrow.right - 5), list_.Look().barTrack);
  EXPECT_NE(colourAt(narrow.right + 5), list_.Look().barTrack) << "no bar beyond its cell";

  // The caption is the cell's text: cut at 90 pixels, whole once fitted.
  list_.ShowProgress(0, "42.00 %     Remain : 00:12:07");
  // The caption is the cell's text, so whether it is cut and how wide the fitted column becomes
  // depend on it.
  EXPECT_TRUE(list_.IsCellTextCut(0, 2));
  listhand::DoubleClick(listhand::DividerPoint(list_, 2));
  EXPECT_GT(list_.GetColumnWidth(2), 90);
  EXPECT_FALSE(list_.IsCellTextCut(0, 2));
}

}  // namespace
