// The title list control on the headless backend: its columns, rows,
// status and progress cells, and the selection it shows.
#include "ripper/title_list_view.h"

#include <gtest/gtest.h>

#include "platform/app/dialog.h"
#include "platform/win/backend/headless_backend.h"
#include "platform/win/windows/input_routing.h"

namespace {

// Makes the protected ColumnFormat public so that the column test can check each column's
// alignment.
class ShownTitleList : public TitleListView {
 public:
  using TitleListView::ColumnFormat;
};

// Uses the headless display backend, so the 780 by 580 dialog and its 550 by 325 report list are
// made without a screen; the window is destroyed before the backend is removed.
class TitleListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::SetDisplayBackend(std::make_shared<win::HeadlessBackend>());
    app::DialogLayout layout;
    layout.rect = {0, 0, 780, 580};
    layout.style = win::WS_POPUP | win::WS_VISIBLE;
    layout.items = {
        {rip_ids::kTitleList, app::kListViewClass, {14, 75, 14 + 550, 75 + 325}, win::WS_VISIBLE | app::LVS_REPORT, ""}};
    dialog_.SetLayout(layout);
    dialog_.BindControl(rip_ids::kTitleList, list_);
    ASSERT_TRUE(dialog_.CreateModeless());
    list_.SetExtendedStyle(app::LVS_EX_FULLROWSELECT | app::LVS_EX_CHECKBOXES | app::LVS_EX_INFOTIP);
    list_.InitTitleListColumns();
  }
  void TearDown() override {
    dialog_.DestroyWindow();
    win::SetDisplayBackend(nullptr);
  }
  // Row i is named Title_<i+1>.mp4, with i + 1 chapters, a range from 0 to 600 + i seconds, and a
  // check on even rows.
  void AddRows(int count) {
    for (int i = 0; i < count; ++i)
      list_.AddTitleRow({"Title_" + std::to_string(i + 1) + ".mp4", i + 1, 0, 600 + i, "-", i % 2 == 0});
  }
  static constexpr unsigned kSelectedFocused = app::LVIS_SELECTED | app::LVIS_FOCUSED;

  app::Dialog dialog_;
  ShownTitleList list_;
};

TEST_F(TitleListViewTest, SixCentredColumnsTheStatusOneTakingWhatTheWindowLeaves) {
  // The status width is what the other five columns leave: 25 + 55 + 60 + 75 + 75 = 290, taken
  // from the width of 550 less 2 and less the vertical scroll bar.
  const struct {
    const char* header;
    int width;
  } columns[] = {{"", 25},         {"Title", 55},    {"Chapters", 60},
                 {"Start Time", 75}, {"End Time", 75}, {"Status", 550 - 2 - app::ListView::kVerticalScrollWidth - 290}};
  list_.InitTitleListColumns();  // a second call adds nothing
  ASSERT_EQ(list_.GetColumnCount(), 6);
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(list_.GetColumnText(c), columns[c].header) << c;
    EXPECT_EQ(list_.GetColumnWidth(c), columns[c].width) << c;
    EXPECT_EQ(list_.ColumnFormat(c), app::LVCFMT_CENTER) << c;
  }
  EXPECT_EQ(list_.ProgressColumn(), TitleListView::kStatusColumn);
}

TEST_F(TitleListViewTest, ARowShowsItsTitleChaptersRangeStatusAndCheckBox) {
  EXPECT_EQ(list_.AddTitleRow({"Title_001.mp4", 12, 0, 5425, "-", true}), 0);
  EXPECT_EQ(list_.AddTitleRow({"Title_002.mp4", 3, 61, 190, "-", false}), 1);
  ASSERT_EQ(list_.RowCount(), 2);
  // Times are given in seconds and shown as hh:mm:ss: 5425 is 1:30:25, and 61 in the next row is
  // 00:01:01.
  const char* first[] = {"", "Title_001.mp4", "12", "00:00:00", "01:30:25", "-"};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(list_.GetItemText(0, c), first[c]) << c;
  EXPECT_EQ(list_.GetItemText(1, 3), "00:01:01");
  EXPECT_TRUE(list_.IsRowChecked(0));
  EXPECT_FALSE(list_.IsRowChecked(1));

  // SetRangeTexts writes the start and end seconds of a row into columns 3 and 4.
  list_.SetRangeTexts(1, 3, 5);
  EXPECT_EQ(list_.GetItemText(1, 3), "00:00:03");
  EXPECT_EQ(list_.GetItemText(1, 4), "00:00:05");
  list_.SetRangeTexts(2, 3, 5);  // no such row
  // Removing row 0 moves the remaining row up to index 0.
  list_.RemoveRow(0);
  ASSERT_EQ(list_.RowCount(), 1);
  EXPECT_EQ(list_.GetItemText(0, 1), "Title_002.mp4");
  list_.RemoveAllRows();
  EXPECT_EQ(list_.RowCount(), 0);
}

TEST_F(TitleListViewTest, ProgressShowsItsCaptionAndAtLeastOnePercentUntilAStatusReplacesIt) {
  AddRows(2);
  const struct {
    int percent;
    const char* text;
    int shown;
  } steps[] = {
      {0, "0.10 %  Remain: 00:10:00", 1},  // a started title never looks untouched
      {42, "42.00 %  Remain: 00:05:48", 42},
      {100, "100.00 %  Remain: 00:00:01", 100},
      {150, "later text", 100},  // out of range: the caption only
      {-3, "still later", 100},
  };
  // A percent of 0 is drawn as 1; a percent outside 0 to 100 replaces only the caption and leaves
  // the bar at its last value of 100.
  for (const auto& step : steps) {
    list_.ShowRowProgress(1, step.text, step.percent);
    const auto cell = list_.RowProgress(1);
    ASSERT_TRUE(cell.has_value());
    EXPECT_TRUE(cell->progressOn) << step.percent;
    EXPECT_TRUE(cell->captionOn) << step.percent;
    EXPECT_EQ(cell->caption, step.text);
    EXPECT_EQ(cell->percent, step.shown) << step.percent;
  }
  EXPECT_FALSE(list_.RowProgress(0)->progressOn);
  // A status text turns the row's bar off and replaces it in the status cell.
  list_.SetStatusText(1, "Complete");
  EXPECT_FALSE(list_.RowProgress(1)->progressOn);
  EXPECT_EQ(list_.StatusText(1), "Complete");
  list_.ShowRowProgress(5, "no row", 10);  // left alone
}

TEST_F(TitleListViewTest, SelectingARowMovesSelectedAndFocusedScrollsItIntoViewAndFocusesTheList) {
  AddRows(40);
  list_.SelectRow(2);
  EXPECT_EQ(list_.GetItemState(2, kSelectedFocused), kSelectedFocused);
  EXPECT_EQ(list_.GetSelectionMark(), 2);
  // Selecting a row also gives the keyboard focus to the list.
  EXPECT_EQ(win::GetFocus(), list_.Handle());

  list_.SelectRow(39);
  EXPECT_EQ(list_.GetItemState(2, kSelectedFocused), 0u) << "the row it left";
  EXPECT_EQ(list_.GetItemState(39, kSelectedFocused), kSelectedFocused);
  EXPECT_EQ(list_.GetSelectionMark(), 39);
  EXPECT_GT(list_.TopIndex(), 0) << "scrolled to the last row";
  EXPECT_TRUE(list_.GetItemState(39, app::LVIS_STATEIMAGEMASK) != 0) << "its check box is kept";

  list_.SelectRow(40);  // no such row: nothing changes
  EXPECT_EQ(list_.GetSelectionMark(), 39);
  list_.SelectRow(0);
  EXPECT_EQ(list_.TopIndex(), 0);
  // Each selection clears the previous one, so exactly one row is selected.
  EXPECT_EQ(list_.GetSelectedCount(), 1);
}

TEST_F(TitleListViewTest, ARowCannotBeAddedBeforeTheColumnsExist) {
  TitleListView bare;
  // The list window was never created, so it has no columns and the row is refused with -1.
  EXPECT_EQ(bare.AddTitleRow({"Title_001.mp4", 1, 0, 600, "-", true}), -1);
}

}  // namespace
