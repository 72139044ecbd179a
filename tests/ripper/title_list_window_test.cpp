// The title list view in a headless window, written by the dialog logic on
// the fake disc and clicked the way a user clicks it, its notifications
// handed to the range logic as the main window hands them.
#include <gtest/gtest.h>

#include "platform/app/dialog.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/window_placement.h"
#include "ripper/title_list_view.h"
#include "tests/ripper/title_range_fixture.h"

namespace {

class TitleListDialog : public app::Dialog {
 public:
  TitleListView view;
  TitleRangeLogic* ranges = nullptr;

 protected:
  bool OnNotify(const app::NotifyHeader& header, win::LResult& result) override {
    if (header.id != rip_ids::kTitleList || !ranges) return false;
    result = 0;
    ranges->OnListNotify(header.code, reinterpret_cast<const app::ListViewNotify&>(header));
    return true;
  }
};

class TitleListWindowTest : public TitleRangeTest {
 protected:
  void TearDown() override {
    ranges.reset();
    logic.reset();
    dialog.DestroyWindow();
    TitleRangeTest::TearDown();
  }
  void OpenWithView() {
    app::DialogLayout layout;
    // Clear of the video host window the fake controls keep at the origin.
    layout.rect = {400, 320, 400 + 780, 320 + 580};
    layout.style = win::WS_POPUP | win::WS_VISIBLE;
    layout.items = {{rip_ids::kTitleList, app::kListViewClass, {14, 75, 14 + 550, 75 + 325},
                     win::WS_VISIBLE | app::LVS_REPORT | app::LVS_SINGLESEL, ""}};
    dialog.SetLayout(layout);
    dialog.BindControl(rip_ids::kTitleList, dialog.view);
    ASSERT_TRUE(dialog.CreateModeless());
    dialog.view.SetExtendedStyle(app::LVS_EX_FULLROWSELECT | app::LVS_EX_CHECKBOXES);
    dialog.view.InitTitleListColumns();

    disc = std::make_unique<FakeDisc>(source.state, FixtureLikeTitles(), 1);
    logic = std::make_unique<RipDialogLogic>(window.Handle(), RipDialogPorts{dialog.view, controls, prompts},
                                             Services(), settings);
    window.Attach(logic.get());
    ranges = std::make_unique<TitleRangeLogic>(*logic, dialog.view, controls, range, prompts);
    dialog.ranges = ranges.get();
    ASSERT_TRUE(logic->LoadDvdSource("/discs/MY_MOVIE"));
    ReachMainTitle();
    ASSERT_TRUE(PumpUntil([&] { return logic->ListBuilt() && logic->State().discReady.load() == 1; }));
  }
  void ClickRow(int row, int x = 200) {
    const win::Rect r = dialog.view.GetItemRect(row);
    const win::Point screen = win::ClientToScreen(dialog.view.Handle(), {x, (r.top + r.bottom) / 2});
    win::RouteMouseMove(screen);
    win::RouteMouseButton(screen, win::MouseButton::kLeft, true);
    win::RouteMouseButton(screen, win::MouseButton::kLeft, false);
    Pump();
  }

  TitleListDialog dialog;
};

TEST_F(TitleListWindowTest, TheListIsBuiltIntoTheViewAndAClickedRowBecomesCurrent) {
  OpenWithView();
  TitleListView& view = dialog.view;
  ASSERT_EQ(view.RowCount(), 2);
  EXPECT_EQ(view.GetItemText(0, 1), "Title_001.mp4");
  EXPECT_EQ(view.GetItemText(0, 4), "00:30:00");
  EXPECT_TRUE(view.IsRowChecked(0)) << "30 minutes";
  EXPECT_FALSE(view.IsRowChecked(1)) << "3:10";
  EXPECT_EQ(view.GetSelectionMark(), 0);
  EXPECT_EQ(view.GetItemState(0, app::LVIS_SELECTED | app::LVIS_FOCUSED), app::LVIS_SELECTED | app::LVIS_FOCUSED);

  ClickRow(1);
  EXPECT_EQ(logic->State().currentRow.load(), 1);
  EXPECT_EQ(view.GetSelectionMark(), 1);
  EXPECT_EQ(range.maximum, 190);
  EXPECT_EQ(controls.combos[rip_ids::kAudioCombo].first, (std::vector<std::string>{"English", "French"}));

  // A typed range lands in the clicked row's cells.
  Type("00", "00", "03", "00", "00", "05");
  EXPECT_EQ(view.GetItemText(1, 3), "00:00:03");
  EXPECT_EQ(view.GetItemText(1, 4), "00:00:05");
  EXPECT_EQ(view.GetItemText(0, 3), "00:00:01") << "row 0 shows its own record since it was selected";
  EXPECT_EQ(view.GetItemText(0, 4), "00:30:00");

  // Its check box: toggled, and still the current row.
  ClickRow(1, view.CheckBoxRect(1).left + 2);
  EXPECT_TRUE(view.IsRowChecked(1));
  EXPECT_EQ(logic->State().currentRow.load(), 1);

  // Removing the last row leaves row 0 current and selected.
  ranges->OnRemove();
  ASSERT_EQ(view.RowCount(), 1);
  EXPECT_EQ(logic->State().currentRow.load(), 0);
  EXPECT_EQ(view.GetNextSelected(), 0);
  ranges->OnClear();
  EXPECT_EQ(view.RowCount(), 0);
  EXPECT_EQ(logic->Core(), nullptr);
}

}  // namespace
