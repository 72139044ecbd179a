// A value picked in the settings panel as a user picks it: the Setting
// button, a click on the row's value, a click on the drop-down's face and a
// click on an entry of its list. Afterwards the row's cell shows the value
// picked, drawn as the tree draws values.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/device_profiles.h"
#include "engine/profile_applier.h"
#include "platform/app/control.h"
#include "tests/converter/main_window_fixture.h"

namespace mainwintest {
namespace {

using namespace mainwindow;

class SettingPanelPickTest : public MainWindowTest {
 protected:
  // The cell as the panel's window shows it now.
  win::Bitmap ShownCell(skin::COptionTreeItemComboBox& row) {
    Pump();
    CSettingDlg& panel = *window_->SettingsPanel();
    const win::Rect value = row.ValueRect();
    const win::Point corner = win::ClientToScreen(panel.Tree().ListWindow(), {value.left, value.top});
    const win::Rect place = win::GetWindowRect(panel.Handle());
    const win::Bitmap shot = win::CaptureWindow(panel.Handle());
    win::Bitmap cell(value.Width(), value.Height());
    for (int y = 0; y < value.Height(); ++y)
      for (int x = 0; x < value.Width(); ++x)
        cell.SetPixel(x, y, shot.PixelColor(corner.x - place.left + x, corner.y - place.top + y));
    return cell;
  }
  // A value cell showing `text`: the list's white, the text in the tree's
  // font and the rows' black, one line centred on the cell's height.
  win::Bitmap CellShowing(const std::string& text, win::Size size) {
    win::Bitmap cell(size.cx, size.cy);
    cell.Fill(app::colors::kWindow);
    win::DeviceContext dc(cell);
    dc.SelectFont(window_->SettingsPanel()->Tree().NormalFont());
    dc.SetBkMode(win::BackgroundMode::kTransparent);
    dc.SetTextColor(win::RGB(0, 0, 0));
    dc.DrawText(text, win::Rect{0, 0, size.cx, size.cy}, win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX);
    return cell;
  }
  static int Differences(const win::Bitmap& a, const win::Bitmap& b) {
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x) n += a.PixelColor(x, y) != b.PixelColor(x, y);
    return n;
  }
  static void ClickIn(win::WindowHandle window, win::Point client) {
    ClickScreen(win::ClientToScreen(window, client));
    Pump();
  }
};

TEST_F(SettingPanelPickTest, ThePickedValueShowsInItsCell) {
  OpenWindow();
  Add({Clip("sized.avi")});
  Click(kSettingsId);
  CSettingDlg* panel = window_->SettingsPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(win::IsWindowVisible(panel->Handle()));

  // Rows whose drop-down lists at least two values, the video size first.
  for (int code : {kOptionVideoSize, kOptionVideoBitRate, kOptionAudioBitRate, kOptionSampleRate}) {
    SCOPED_TRACE("option " + std::to_string(code));
    skin::COptionTreeItemComboBox* row = panel->RowOf(code);
    ASSERT_NE(row, nullptr);
    const std::vector<std::string>& values = ProfileOptionLists.ValuesOf(code);
    if (values.size() < 2) continue;
    const int pick = (std::max(row->GetCurSel(), 0) + 1) % static_cast<int>(values.size());
    const win::Size size{row->ValueRect().Width(), row->ValueRect().Height()};
    const win::Bitmap before = ShownCell(*row);

    // The value's cell, the drop-down's face, the entry.
    const win::Rect value = row->ValueRect();
    ClickIn(panel->Tree().ListWindow(), {value.left + value.Width() / 2, (value.top + value.bottom) / 2});
    ASSERT_TRUE(win::IsWindowVisible(row->Handle())) << "the click lays the drop-down over the cell";
    ClickIn(row->Handle(), {5, 5});
    ASSERT_TRUE(row->IsDropped());
    const win::Rect entry = row->List().ItemRects().at(static_cast<std::size_t>(pick));
    ClickIn(row->List().Handle(), {entry.left + 4, (entry.top + entry.bottom) / 2});
    EXPECT_FALSE(row->IsDropped());
    EXPECT_EQ(row->GetCurSel(), pick);
    EXPECT_EQ(ProfileOptionIndexOfJob(GetJobAt(0), ProfileOptionLists, code), pick) << "the pick reached the job";

    // What the cell shows: the picked value, as the tree draws values, and
    // no longer what it showed before.
    const win::Bitmap after = ShownCell(*row);
    const int total = size.cx * size.cy;
    const int offPicked = Differences(after, CellShowing(values[pick], size));
    EXPECT_LE(offPicked, total / 50) << "the cell does not show \"" << values[pick] << "\"";
    EXPECT_GT(Differences(after, CellShowing("", size)), 0) << "the cell is blank";
    EXPECT_GT(Differences(after, before), 0);
  }
  Shoot("settings-panel-after-picks");
  const auto folder = win::ProgramFolder().parent_path() / "screenshots" / "converter";
  EXPECT_TRUE(win::CaptureWindow(panel->Handle()).SavePng(folder / "settings-panel-after-picks-panel.png"));
}

}  // namespace
}  // namespace mainwintest
