#include "platform/app/list_view.h"

#include <gtest/gtest.h>

#include "tests/support/app_fixture.h"

namespace {

using namespace app;

constexpr unsigned kChecked = IndexToStateImageMask(2);
constexpr unsigned kUnchecked = IndexToStateImageMask(1);

class ListViewTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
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
    dialog_.listNotes.clear();
  }
  win::Point CellPoint(int item, int sub) {
    const win::Rect r = list_->GetSubItemRect(item, sub);
    return At(list_->Handle(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  win::Point CheckPoint(int item) {
    const win::Rect r = list_->CheckBoxRect(item);
    return At(list_->Handle(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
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
  Click(CheckPoint(1));
  EXPECT_FALSE(list_->GetCheck(1));
  EXPECT_TRUE(list_->GetCheck(0));
  const auto changes = Of(LVN_ITEMCHANGED);
  ASSERT_FALSE(changes.empty());
  const ListViewNotify& check = changes.front();
  EXPECT_EQ(check.item, 1);
  EXPECT_EQ(check.changed, LVIF_STATE);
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
  EXPECT_EQ(Of(NM_CLICK).back().subItem, 2);
}

TEST_F(ListViewTest, SpaceTogglesTheSelectedRowsCheckAndArrowsMove) {
  Click(CellPoint(0, 1));
  Key(win::VK_DOWN);
  EXPECT_EQ(list_->GetNextSelected(), 1);
  Key(win::VK_SPACE);
  EXPECT_FALSE(list_->GetCheck(1));
  Key(win::VK_SPACE);
  EXPECT_TRUE(list_->GetCheck(1));
}

TEST_F(ListViewTest, HeaderClicksReportTheColumn) {
  const int headerY = list_->HeaderHeight() / 2;
  Click(At(list_->Handle(), {25 + 50, headerY}));
  const auto clicks = Of(LVN_COLUMNCLICK);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks.front().subItem, 1);
  EXPECT_EQ(list_->GetNextSelected(), -1);
}

TEST_F(ListViewTest, ProgrammaticChangesNotifyToo) {
  list_->SetCheck(0, false);
  list_->SetCheck(0, false);
  ASSERT_EQ(Of(LVN_ITEMCHANGED).size(), 1u) << "only a real change is reported";
  list_->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(list_->GetNextSelected(), 2);
}

TEST_F(ListViewTest, RowsAndCellsAreEditedAndOutOfRangeIsRefused) {
  EXPECT_EQ(list_->GetItemText(1, 1), "job 1");
  EXPECT_TRUE(list_->SetItemText(1, 2, "Complete"));
  EXPECT_EQ(list_->GetItemText(1, 2), "Complete");
  EXPECT_FALSE(list_->SetItemText(5, 1, "x"));
  EXPECT_FALSE(list_->SetItemText(1, 7, "x"));
  EXPECT_EQ(list_->GetItemText(9, 0), "");
  EXPECT_TRUE(list_->DeleteItem(0));
  EXPECT_EQ(list_->GetItemCount(), 2);
  EXPECT_EQ(list_->GetItemText(0, 1), "job 1");
  EXPECT_FALSE(list_->DeleteItem(2));
}

TEST_F(ListViewTest, ManyRowsScrollAndHitTestFollows) {
  for (int i = 3; i < 40; ++i) list_->SetItemText(list_->InsertItem(i, ""), 1, "job " + std::to_string(i));
  EXPECT_TRUE(list_->EnsureVisible(39));
  EXPECT_GT(list_->TopIndex(), 0);
  Click(CellPoint(39, 1));
  EXPECT_EQ(list_->GetNextSelected(), 39);
  Click(At(list_->Handle(), {100, 195}));
  EXPECT_NE(list_->GetNextSelected(), -1);
}

}  // namespace
