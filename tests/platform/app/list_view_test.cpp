/*
 * Tests drive a report-style list view with check boxes and full-row select through simulated
 * clicks, keys and drags, and read back its state and the notifications the parent recorded. The
 * fixture builds three checked rows ("job 0" to "job 2") under a 25-pixel check column, a
 * 200-pixel Name column and a 100-pixel Status column. It then empties the recorded notes, so each
 * test sees only what its own actions caused. Helpers find the centre of a cell or check box, and
 * filter the recorded notifications by code. The later tests reuse the same fixture with the
 * listhand helpers for divider drags, double-clicks, hit points and tips.
 */
#include "platform/app/list_view.h"

#include <gtest/gtest.h>

#include "tests/support/app_fixture.h"
#include "tests/support/list_view_hand.h"

namespace {

using namespace app;

// State image index 2 marks a checked row and index 1 an unchecked one; the tests compare these
// against the state-image bits of the old and new states.
constexpr unsigned kChecked = IndexToStateImageMask(2);
constexpr unsigned kUnchecked = IndexToStateImageMask(1);

class ListViewTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // The list sits at {10, 10, 410, 210} in the dialog, so it is 400 by 200 pixels; later tests
    // rely on that size for scrolling and hit points.
    dialog_.SetLayout(Layout({0, 0, 500, 300}, {{1025, "SysListView32", {10, 10, 410, 210},
                                                  win::WS_VISIBLE | win::WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, ""}}));
    ASSERT_TRUE(dialog_.CreateModeless());
    list_ = dynamic_cast<ListView*>(dialog_.Control(1025));
    list_->SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    list_->InsertColumn(0, "", 25);
    list_->InsertColumn(1, "Name", 200);
    list_->InsertColumn(2, "Status", 100);
    for (int i = 0; i < 3; ++i) {
      const int row = list_->InsertItem(i, "");
      list_->SetItemText(row, 1, "job " + std::to_string(i));
      list_->SetCheck(row, true);
    }
    // Set-up itself raised item-change notes while inserting and checking rows; clearing them here
    // keeps them out of every test's counts.
    dialog_.listNotes.clear();
  }
  win::Point CellPoint(int item, int sub) {
    const win::Rect r = list_->GetSubItemRect(item, sub);
    // Takes the centre of the sub-item rectangle and passes it through At with the list's handle,
    // which gives the point that Click expects.
    return At(list_->Handle(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  win::Point CheckPoint(int item) {
    const win::Rect r = list_->CheckBoxRect(item);
    return At(list_->Handle(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  // Filters the recorded notifications by code; the result is a copy, so later notes do not change
  // a vector already taken.
  std::vector<ListViewNotify> Of(int code) const {
    std::vector<ListViewNotify> out;
    for (const auto& n : dialog_.listNotes)
      if (n.header.code == code) out.push_back(n);
    return out;
  }

  RecordingDialog dialog_;
  ListView* list_ = nullptr;
};

TEST_F(ListViewTest, ClickingACheckBoxTogglesItAndReportsTheStateChange) {
  // Row 1 starts checked, so a press on its box should leave it unchecked and leave its neighbours
  // as they were.
  Click(CheckPoint(1));
  EXPECT_FALSE(list_->GetCheck(1));
  EXPECT_TRUE(list_->GetCheck(0));
  const auto changes = Of(LVN_ITEMCHANGED);
  ASSERT_FALSE(changes.empty());
  const ListViewNotify& check = changes.front();
  EXPECT_EQ(check.item, 1);
  EXPECT_EQ(check.changed, LVIF_STATE);
  // Only the state-image bits are compared, because the same note may carry selection or focus
  // bits as well.
  EXPECT_EQ(check.oldState & LVIS_STATEIMAGEMASK, kChecked);
  EXPECT_EQ(check.newState & LVIS_STATEIMAGEMASK, kUnchecked);
  EXPECT_EQ(Of(NM_CLICK).size(), 1u);
  EXPECT_EQ(Of(NM_CLICK).front().item, 1);
}

TEST_F(ListViewTest, ClickingARowSelectsOnlyIt) {
  Click(CellPoint(0, 1));
  Click(CellPoint(2, 2));
  EXPECT_EQ(list_->GetNextSelected(), 2);
  EXPECT_EQ(list_->GetSelectedCount(), 1);
  EXPECT_TRUE(list_->GetCheck(2)) << "a click beside the box leaves the check alone";
  bool sawDeselect = false;
  for (const auto& n : Of(LVN_ITEMCHANGED))
    if (n.item == 0 && (n.oldState & LVIS_SELECTED) && !(n.newState & LVIS_SELECTED)) sawDeselect = true;
  EXPECT_TRUE(sawDeselect);
  // The last click landed in column 2, so the last NM_CLICK must name sub-item 2 rather than only
  // the row.
  EXPECT_EQ(Of(NM_CLICK).back().subItem, 2);
}

TEST_F(ListViewTest, SpaceTogglesTheSelectedRowsCheckAndArrowsMove) {
  Click(CellPoint(0, 1));
  // The Down key moves the selection from row 0 to row 1, and Space then acts on that row's check.
  Key(win::VK_DOWN);
  EXPECT_EQ(list_->GetNextSelected(), 1);
  Key(win::VK_SPACE);
  EXPECT_FALSE(list_->GetCheck(1));
  Key(win::VK_SPACE);
  EXPECT_TRUE(list_->GetCheck(1));
}

TEST_F(ListViewTest, HeaderClicksReportTheColumn) {
  const int headerY = list_->HeaderHeight() / 2;
  // Column 0 spans x 0 to 25 and column 1 spans 25 to 225, so x = 75 falls inside the Name header.
  Click(At(list_->Handle(), {25 + 50, headerY}));
  const auto clicks = Of(LVN_COLUMNCLICK);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks.front().subItem, 1);
  // A header click reports the column but selects no row, so the selection stays at -1.
  EXPECT_EQ(list_->GetNextSelected(), -1);
}

TEST_F(ListViewTest, ProgrammaticChangesNotifyToo) {
  list_->SetCheck(0, false);
  // The second call sets the same unchecked state again, which must raise no further item-change
  // note.
  list_->SetCheck(0, false);
  ASSERT_EQ(Of(LVN_ITEMCHANGED).size(), 1u) << "only a real change is reported";
  list_->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(list_->GetNextSelected(), 2);
}

TEST_F(ListViewTest, RowsAndCellsAreEditedAndOutOfRangeIsRefused) {
  EXPECT_EQ(list_->GetItemText(1, 1), "job 1");
  EXPECT_TRUE(list_->SetItemText(1, 2, "Complete"));
  EXPECT_EQ(list_->GetItemText(1, 2), "Complete");
  // Only rows 0 to 2 and columns 0 to 2 exist, so row 5 and column 7 are refused; reading row 9
  // gives an empty string instead of failing.
  EXPECT_FALSE(list_->SetItemText(5, 1, "x"));
  EXPECT_FALSE(list_->SetItemText(1, 7, "x"));
  EXPECT_EQ(list_->GetItemText(9, 0), "");
  EXPECT_TRUE(list_->DeleteItem(0));
  EXPECT_EQ(list_->GetItemCount(), 2);
  // Deleting row 0 moves the old row 1 up to index 0; with two rows left, index 2 is out of range.
  EXPECT_EQ(list_->GetItemText(0, 1), "job 1");
  EXPECT_FALSE(list_->DeleteItem(2));
}

TEST_F(ListViewTest, ManyRowsScrollAndHitTestFollows) {
  // Adds rows 3 to 39, which gives 40 rows, more than the 200-pixel list can show at once.
  for (int i = 3; i < 40; ++i) list_->SetItemText(list_->InsertItem(i, ""), 1, "job " + std::to_string(i));
  EXPECT_TRUE(list_->EnsureVisible(39));
  EXPECT_GT(list_->TopIndex(), 0);
  Click(CellPoint(39, 1));
  EXPECT_EQ(list_->GetNextSelected(), 39);
  // A point near the bottom edge of the list must still hit a visible row once the list has
  // scrolled.
  Click(At(list_->Handle(), {100, 195}));
  EXPECT_NE(list_->GetNextSelected(), -1);
}

}  // namespace

namespace {

using namespace listhand;

const std::string kLongName = "/home/user/Videos/holidays/an evening at the harbour with friends, part two.avi";

TEST_F(ListViewTest, DraggingAHeaderDividerResizesItsColumnAndMovesTheOnesRightOfIt) {
  const struct {
    int column;
    int grabbedAt;  // pixels from the divider
    int by;
    int width;
  } cases[] = {
      {1, 0, 60, 260}, {1, -3, 40, 240}, {1, 3, -50, 150}, {1, 0, -500, 0}, {2, -2, 35, 135}, {0, 2, 15, 40},
  };
  for (const auto& c : cases) {
    // Each case resets the widths to 25, 200 and 100 and clears the notes, so the cases stay
    // independent.
    SCOPED_TRACE("column " + std::to_string(c.column) + " by " + std::to_string(c.by));
    const int widths[] = {25, 200, 100};
    for (int column = 0; column < 3; ++column) list_->SetColumnWidth(column, widths[column]);
    dialog_.listNotes.clear();
    const win::Point from = DividerPoint(*list_, c.column, c.grabbedAt);
    Drag(from, {from.x + c.by, from.y});
    EXPECT_EQ(list_->GetColumnWidth(c.column), c.width);
    EXPECT_EQ(win::GetCapture(), 0u) << "the drag let the mouse go";
    int left = 0;
    for (int column = 0; column < 3; ++column) {
      // Each column must start where the previous columns end, for example 0, 25 and 25 + 260 for
      // the first case.
      EXPECT_EQ(list_->GetSubItemRect(1, column).left, left) << "column " << column;
      left += list_->GetColumnWidth(column);
    }
    EXPECT_TRUE(Of(LVN_COLUMNCLICK).empty()) << "a divider is no column header";
    EXPECT_EQ(list_->GetNextSelected(), -1);
  }
  // Further from the divider the press is the column's own click again.
  Click(DividerPoint(*list_, 1, -(ListView::kDividerGrip + 2)));
  ASSERT_EQ(Of(LVN_COLUMNCLICK).size(), 1u);
  EXPECT_EQ(Of(LVN_COLUMNCLICK).front().subItem, 1);
  EXPECT_EQ(list_->GetColumnWidth(1), 200);
}

TEST_F(ListViewTest, ADoubleClickOnADividerFitsTheColumnToItsLongestText) {
  list_->SetItemText(1, 1, kLongName);
  list_->SetItemText(0, 2, "Complete");
  // At 200 pixels the long path is cut but "job 0" fits, so the fit test has one cut cell to fix.
  ASSERT_TRUE(list_->IsCellTextCut(1, 1));
  EXPECT_FALSE(list_->IsCellTextCut(0, 1));
  // Narrower where "Complete" and the header "Status" are the longest
  // texts; wider for the long name.
  for (const int column : {2, 1}) {
    SCOPED_TRACE("column " + std::to_string(column));
    const int before = list_->GetColumnWidth(column);
    // Column 2 is fitted first; its widest texts are "Complete" and the "Status" header, so it
    // ends up narrower than 100.
    DoubleClick(DividerPoint(*list_, column));
    const int fitted = list_->GetColumnWidth(column);
    EXPECT_NE(fitted, before);
    for (int row = 0; row < list_->GetItemCount(); ++row) EXPECT_FALSE(list_->IsCellTextCut(row, column)) << row;
    // Not a pixel to spare: one less cuts a row's text or the header's.
    list_->SetColumnWidth(column, fitted - 1);
    bool cut = false;
    for (int row = 0; row < list_->GetItemCount(); ++row) cut = cut || list_->IsCellTextCut(row, column);
    win::DeviceContext measure;
    measure.SelectFont(list_->GetFont());
    // The header counts as cut when its text width plus 8 pixels exceeds the column, so the header
    // alone can decide the fitted width.
    cut = cut || measure.GetTextExtent(list_->GetColumnText(column)).cx + 8 > fitted - 1;
    EXPECT_TRUE(cut);
    list_->SetColumnWidth(column, fitted);
  }
  EXPECT_GT(list_->GetColumnWidth(1), 200);
  EXPECT_LT(list_->GetColumnWidth(2), 100);
  EXPECT_TRUE(Of(LVN_COLUMNCLICK).empty());
  // A double-click on a divider must not reach the parent as a column click or as a list
  // double-click.
  EXPECT_TRUE(Of(NM_DBLCLK).empty());
}

TEST_F(ListViewTest, ColumnsWiderThanTheListScrollSideways) {
  const win::Point from = DividerPoint(*list_, 1);
  // Widening column 1 by 400 pixels gives 600, so the columns total 725 pixels across a 400-pixel
  // list.
  Drag(from, {from.x + 400, from.y});
  ASSERT_EQ(list_->GetColumnWidth(1), 600);
  EXPECT_EQ(list_->HorizontalOffset(), 0);
  // A press on the strip at the bottom right pages the columns to the
  // left; the status column comes into view, and clicks find it.
  const win::Rect client = win::GetClientRect(list_->Handle());
  // The press goes 20 pixels in from the right edge, on a bottom strip as tall as
  // kVerticalScrollWidth.
  Click(At(list_->Handle(), {client.right - 20, client.bottom - ListView::kVerticalScrollWidth / 2}));
  EXPECT_GT(list_->HorizontalOffset(), 0);
  const win::Rect status = list_->GetSubItemRect(2, 2);
  EXPECT_GE(status.left, 0);
  EXPECT_LE(status.right, client.right);
  dialog_.listNotes.clear();
  // The fixture's own CellPoint is hidden inside this namespace, so the listhand version is named
  // in full.
  Click(listhand::CellPoint(*list_, 2, 2));
  ASSERT_EQ(Of(NM_CLICK).size(), 1u);
  EXPECT_EQ(Of(NM_CLICK).front().item, 2);
  EXPECT_EQ(Of(NM_CLICK).front().subItem, 2);
  // Narrowed again, the columns fit and stand at the left edge once more.
  const win::Point divider = DividerPoint(*list_, 1);
  // Dragging back by 400 pixels returns the width to 200; the columns fit again and the offset
  // returns to 0, with column 1 at x 25.
  Drag(divider, {divider.x - 400, divider.y});
  EXPECT_EQ(list_->GetColumnWidth(1), 200);
  EXPECT_EQ(list_->HorizontalOffset(), 0);
  EXPECT_EQ(list_->GetSubItemRect(0, 1).left, 25);
}

TEST_F(ListViewTest, RestingOnACellWhoseTextIsCutShowsItsWholeTextInATip) {
  list_->SetExtendedStyle(list_->GetExtendedStyle() | LVS_EX_INFOTIP);
  list_->SetItemText(1, 1, kLongName);
  list_->SetItemText(2, 2, "Failed: the disk is full");
  const struct {
    int item;
    int subItem;
    std::string tip;
  } cases[] = {
      {0, 1, ""},  // "job 0" fits
      {1, 1, kLongName},
      {0, 2, ""},
      {2, 2, "Failed: the disk is full"},
      {1, 1, kLongName},
      {2, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.item) + " column " + std::to_string(c.subItem));
    EXPECT_EQ(RestAndReadTip(listhand::CellPoint(*list_, c.item, c.subItem)), c.tip);
  }
  // Wide enough, the name needs no tip; nor does a list without the style.
  list_->SetColumnWidth(1, list_->FittingColumnWidth(1));
  // After fitting column 1, column 2 is narrowed to 60 pixels so that the failure text is surely
  // cut; the last check then shows that only the style, not the width, stops the tip.
  list_->SetColumnWidth(2, 60);
  EXPECT_EQ(RestAndReadTip(listhand::CellPoint(*list_, 1, 1)), "");
  list_->SetExtendedStyle(list_->GetExtendedStyle() & ~LVS_EX_INFOTIP);
  EXPECT_EQ(RestAndReadTip(listhand::CellPoint(*list_, 2, 2)), "");
}

}  // namespace
