/*
 * Tests an option tree of labelled groups whose combo-box rows edit values in child editor
 * windows. The fixture builds a Video group with codec and size rows and an Audio group with a
 * channel row, expands them all, and records which item each item-changed notification names. The
 * tests click value cells, whose centres are found from each row's value rectangle in the tree's
 * list window. They check when an editor shows and where it sits, when values commit, how
 * collapsing a group moves the rows below it, and how read-only rows and clearing the tree behave.
 */
#include "platform/app/option_tree.h"

#include <gtest/gtest.h>

#include "platform/app/option_tree_combo_item.h"
#include "tests/support/app_fixture.h"

namespace {

using namespace app;

class OptionTreeTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // The dialog has no controls of its own; the tree is created afterwards as its child with id
    // 107.
    dialog_.SetLayout(Layout({100, 100, 368, 660}, {}));
    ASSERT_TRUE(dialog_.CreateModeless());
    ASSERT_TRUE(tree_.CreateTree({10, 40, 258, 520}, dialog_.Handle(), 107));
    video_ = tree_.InsertGroup("Video", "Video Options.");
    codec_ = AddRow(video_, 100, "Video Codec", {"mpeg4", "h264"});
    size_ = AddRow(video_, 101, "Video Size", {"320x240", "640x480"});
    audio_ = tree_.InsertGroup("Audio", "Audio options.");
    channels_ = AddRow(audio_, 110, "Channel", {"1(Mono)", "2(Stereo)"});
    tree_.ExpandAll();
    Pump();
    // The handler is mapped only after the rows are built and pumped, so setting their first
    // values does not count as a commit.
    dialog_.MapNotify(107, OT_NOTIFY_ITEMCHANGED, [this](const NotifyHeader& header) -> LResult {
      committed_.push_back(reinterpret_cast<const OptionTreeNotify&>(header).item);
      return 0;
    });
  }
  OptionTreeComboItem* AddRow(OptionTreeItem* group, int id, const std::string& label,
                              const std::vector<std::string>& values) {
    auto row = std::make_unique<OptionTreeComboItem>();
    row->SetRowId(id);
    row->SetLabel(label);
    // The tree takes ownership of the row; the raw pointer kept here stays usable only while the
    // tree holds that row.
    auto* raw = static_cast<OptionTreeComboItem*>(tree_.InsertItem(std::move(row), group));
    // The editor window must exist before AddString and SetCurSel can fill it and pick its first
    // value.
    EXPECT_TRUE(raw->CreateEditor());
    for (const auto& v : values) raw->AddString(v);
    raw->SetCurSel(0);
    return raw;
  }
  win::Point ValuePoint(const OptionTreeItem* row) {
    const win::Rect v = row->ValueRect();
    return At(tree_.ListWindow(), {(v.left + v.right) / 2, (v.top + v.bottom) / 2});
  }
  int Commits() const { return static_cast<int>(committed_.size()); }

  RecordingDialog dialog_;
  std::vector<OptionTreeItem*> committed_;
  // Declared after dialog_, so it is destroyed first; members are destroyed in reverse order,
  // which takes the tree down before the window that parents it.
  OptionTree tree_;
  OptionTreeItem* video_ = nullptr;
  OptionTreeItem* audio_ = nullptr;
  OptionTreeComboItem* codec_ = nullptr;
  OptionTreeComboItem* size_ = nullptr;
  OptionTreeComboItem* channels_ = nullptr;
};

TEST_F(OptionTreeTest, EditorsStayHiddenUntilTheirRowIsActivated) {
  EXPECT_FALSE(win::IsWindowVisible(codec_->Handle()));
  Click(ValuePoint(codec_));
  EXPECT_TRUE(codec_->IsActivated());
  EXPECT_TRUE(win::IsWindowVisible(codec_->Handle()));
  EXPECT_EQ(win::GetFocus(), codec_->Handle());
  const win::Rect value = codec_->ValueRect();
  const win::Rect placed = win::GetWindowRectInParent(codec_->Handle());
  EXPECT_EQ(placed.left, value.left - 4);
  EXPECT_EQ(placed.top, value.top);
  // The editor sits 4 pixels left of the value cell and is 3 pixels wider than the cell, with the
  // same top edge.
  EXPECT_EQ(placed.Width(), value.Width() + 3);
  EXPECT_EQ(tree_.Selected(), codec_);
}

TEST_F(OptionTreeTest, PickingAValueCommitsOnceAndMovingOnCommitsAgain) {
  Click(ValuePoint(size_));
  ClickWindow(size_->Handle());  // opens the list
  ASSERT_TRUE(size_->IsDropped());
  Key(win::VK_DOWN);
  Key(win::VK_RETURN);
  EXPECT_EQ(size_->GetCurSel(), 1);
  EXPECT_EQ(Commits(), 1);
  EXPECT_EQ(committed_.back(), size_);
  // Clicking the same row again does not commit; moving on to the channel row commits size once
  // more.
  Click(ValuePoint(size_));
  Click(ValuePoint(channels_));
  EXPECT_EQ(Commits(), 2) << "the focus left the row for another row of the tree";
  EXPECT_EQ(committed_.back(), size_);
}

TEST_F(OptionTreeTest, CollapsingAGroupHidesItsRows) {
  // Five rows show: two groups and three value rows.
  EXPECT_EQ(tree_.ShownRows().size(), 5u);
  const win::Rect group = tree_.RowRect(video_);
  Click(At(tree_.ListWindow(), {10, (group.top + group.bottom) / 2}));
  EXPECT_FALSE(video_->IsExpanded());
  EXPECT_EQ(tree_.ShownRows().size(), 3u);
  EXPECT_TRUE(codec_->ValueRect().IsEmpty());
  // With Video collapsed, only the Video group, the Audio group and the channel row show, so the
  // channel row is the third row from the top.
  EXPECT_EQ(tree_.RowRect(channels_).top, 2 * tree_.RowHeight());
}

TEST_F(OptionTreeTest, ReadOnlyRowsDoNotActivate) {
  size_->SetReadOnly(true);
  Click(ValuePoint(size_));
  EXPECT_FALSE(size_->IsActivated());
  EXPECT_FALSE(win::IsWindowVisible(size_->Handle()));
}

TEST_F(OptionTreeTest, DeletingAllRowsDestroysTheEditors) {
  const win::WindowHandle editor = codec_->Handle();
  tree_.DeleteAllItems();
  // Clearing the tree must destroy each editor window, not only drop the row objects.
  EXPECT_FALSE(win::IsWindow(editor));
  EXPECT_TRUE(tree_.ShownRows().empty());
}

}  // namespace
