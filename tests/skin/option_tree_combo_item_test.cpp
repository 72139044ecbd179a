/*
 * Tests the option tree's combo-box row: its editor is made once, hidden, over the row's value;
 * activating lays it over that value; read-only or disabled rows draw their value grey; picks
 * commit as notifications. The fixture builds the tree inside the shared skin dialog, with one
 * group of two combo rows that have no editor yet, so each test must call CreateEditor before the
 * row can show or commit. Commits are counted from the WM_NOTIFY messages the dialog has received,
 * after pumping, because the combo posts its picks rather than sending them.
 */
#include "skin/option_tree_combo_item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/app/control_messages.h"
#include "platform/win/windows/virtual_keys.h"
#include "tests/skin/skin_fixture.h"

namespace {

using namespace win;
using skin::COptionTreeItemComboBox;
using skintest::SkinTest;

class OptionTreeComboTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    MoveWindow(dialog_.Handle(), 100, 100, 300, 400);
    ASSERT_TRUE(tree_.CreateTree(Rect{10, 10, 290, 390}, dialog_.Handle(), 107));
    // The dialog is the notify target, so row notifications end up in dialog_.received, which
    // Commits counts.
    tree_.SetNotify(dialog_.Handle());
    app::OptionTreeItem* audio = tree_.InsertGroup("Audio", "Audio options.");
    bitrate_ = AddRow(audio, 110, {"128 kbps", "192 kbps", "256 kbps"});
    rate_ = AddRow(audio, 111, {"44100", "48000"});
    tree_.ExpandAll();
    // Pump, then clear, so that messages from building the tree are not counted as commits.
    Pump();
    dialog_.received.clear();
  }
  COptionTreeItemComboBox* AddRow(app::OptionTreeItem* group, int id, std::initializer_list<const char*> values) {
    auto row = std::make_unique<COptionTreeItemComboBox>();
    row->SetRowId(id);
    row->SetLabel("Row " + std::to_string(id));
    // The tree takes the row by unique_ptr; the returned pointer is cast back to the combo type
    // and kept for the test while the tree holds the row.
    auto* raw = static_cast<COptionTreeItemComboBox*>(tree_.InsertItem(std::move(row), group));
    for (const char* v : values) raw->AddString(v);
    // Every row starts on its first value, index 0.
    raw->SetCurSel(0);
    return raw;
  }
  int Commits() {
    Pump();  // the combo posts its picks
    int n = 0;
    for (const auto& r : dialog_.received) n += r.message == app::WM_NOTIFY ? 1 : 0;
    return n;
  }
  app::OptionTree tree_;
  COptionTreeItemComboBox* bitrate_ = nullptr;
  COptionTreeItemComboBox* rate_ = nullptr;
};

TEST_F(OptionTreeComboTest, TheEditorIsMadeOnceHiddenOverTheValue) {
  ASSERT_TRUE(bitrate_->CreateEditor());
  EXPECT_FALSE(IsWindowVisible(bitrate_->Handle()));
  EXPECT_EQ(GetDlgCtrlID(bitrate_->Handle()), 110);
  EXPECT_EQ(GetParent(bitrate_->Handle()), tree_.ListWindow());
  // The editor sits 4 px left of the value's rectangle even before it is shown.
  EXPECT_EQ(GetWindowRectInParent(bitrate_->Handle()).left, bitrate_->ValueRect().left - 4);
  // A second CreateEditor fails, and so does one for a row that belongs to no tree.
  EXPECT_FALSE(bitrate_->CreateEditor());
  COptionTreeItemComboBox orphan;
  EXPECT_FALSE(orphan.CreateEditor());
}

TEST_F(OptionTreeComboTest, ActivatingLaysTheComboOverTheValueWithItsListReach) {
  ASSERT_TRUE(bitrate_->CreateEditor());
  const Rect value = bitrate_->ValueRect();
  ASSERT_FALSE(value.IsEmpty());
  bitrate_->Activate();
  const Rect placed = GetWindowRectInParent(bitrate_->Handle());
  EXPECT_TRUE(IsWindowVisible(bitrate_->Handle()));
  EXPECT_EQ(placed.left, value.left - 4);
  EXPECT_EQ(placed.top, value.top);
  EXPECT_EQ(placed.Width(), value.Width() + 3);
  // The dropped rectangle reaches 100 px below the value, which gives the open list room.
  EXPECT_EQ(bitrate_->GetDroppedControlRect().Height(), value.Height() + 100);
  EXPECT_TRUE(bitrate_->Activated());
  EXPECT_EQ(GetFocus(), bitrate_->Handle());
}

TEST_F(OptionTreeComboTest, ReadOnlyRowsDrawTheirValueGrey) {
  ASSERT_TRUE(bitrate_->CreateEditor());
  struct Case {
    bool readOnly, treeEnabled;
    bool grey;
  };
  // Grey when the row is read-only, or when the tree is disabled, whatever the other flag says.
  for (const Case c : {Case{false, true, false}, Case{true, true, true}, Case{false, false, true}}) {
    bitrate_->SetReadOnly(c.readOnly);
    EnableWindow(tree_.Handle(), c.treeEnabled);
    Bitmap card(120, 16);
    card.Fill(RGB(255, 255, 255));
    {
      DeviceContext dc(card);
      dc.SetTextColor(RGB(1, 2, 3));
      bitrate_->DrawValue(dc, Rect{0, 0, 120, 16});
      // DrawValue must put back the caller's text colour after drawing grey or black.
      EXPECT_EQ(dc.TextColor(), RGB(1, 2, 3)) << "colours restored";
    }
    // The darkest pixel of the text: the row's black, or the grey.
    int darkest = 255;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 120; ++x) darkest = std::min<int>(darkest, GetGValue(card.PixelColor(x, y)));
    if (c.grey) {
      EXPECT_GE(darkest, GetGValue(COptionTreeItemComboBox::kGrayTextColor) - 8) << c.readOnly << c.treeEnabled;
      EXPECT_LT(darkest, 200);
    } else {
      EXPECT_LT(darkest, 60);
    }
  }
  // The last case leaves the tree disabled, so it is enabled again for the tests that follow.
  EnableWindow(tree_.Handle(), true);
}

TEST_F(OptionTreeComboTest, APickCommitsOnceAndLeavingForAnotherRowCommitsAgain) {
  ASSERT_TRUE(bitrate_->CreateEditor());
  ASSERT_TRUE(rate_->CreateEditor());
  bitrate_->Activate();
  RouteKey(VK_RETURN, true);  // open the list
  ASSERT_TRUE(bitrate_->IsDropped());
  // Once the list opens there is no hot item, so the first Down goes to item 0 and the second to
  // item 1, which Return then picks.
  RouteKey(VK_DOWN, true);
  RouteKey(VK_DOWN, true);
  RouteKey(VK_RETURN, true);
  EXPECT_EQ(bitrate_->GetCurSel(), 1);
  EXPECT_EQ(Commits(), 1);
  rate_->Activate();
  EXPECT_FALSE(bitrate_->Activated());
  // Activating another row deactivates this one, and that commits it a second time.
  EXPECT_EQ(Commits(), 2);
}

TEST_F(OptionTreeComboTest, RowOperationsWithoutAnEditorDoNothing) {
  bitrate_->Activate();
  bitrate_->Refresh();
  bitrate_->Move();
  bitrate_->Commit();
  bitrate_->Deselect();
  bitrate_->Destroy();
  // Qualified with SkComboBox:: so the base class's IsCreated is asked; Destroy is a no-op both
  // before an editor exists and after it has been destroyed.
  EXPECT_FALSE(bitrate_->SkComboBox::IsCreated());
  EXPECT_TRUE(bitrate_->CreateEditor());
  bitrate_->Destroy();
  EXPECT_FALSE(bitrate_->SkComboBox::IsCreated());
}

}  // namespace
