// A picture of a dialog with every standard control, written under the
// build folder for people to look at; checked only for drawn pixels.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/app/button.h"
#include "platform/app/combo_box.h"
#include "platform/app/list_box.h"
#include "platform/app/list_view.h"
#include "platform/app/progress_bar.h"
#include "platform/app/scroll_bar.h"
#include "platform/app/slider.h"
#include "platform/app/tab_control.h"
#include "platform/win/backend/screenshot.h"
#include "platform/win/drawing/skin_resources.h"
#include "tests/support/app_fixture.h"

namespace {

using namespace app;

TEST(ScreenshotTest, EveryStandardControlDrawsInsideItsRectangle) {
  // The headless backend lets windows be created and captured without a display. It is removed at
  // the end so later tests run without it.
  win::SetDisplayBackend(std::make_shared<win::HeadlessBackend>());
  const std::uint32_t v = win::WS_VISIBLE | win::WS_TABSTOP;
  // Each rectangle is used twice: to place the control and, below, as the area in which that
  // control must have drawn.
  const std::vector<DialogItem> items{
      {1, "Static", {10, 10, 150, 28}, win::WS_VISIBLE, "Static text"},
      {2, "Button", {10, 35, 100, 60}, v | BS_DEFPUSHBUTTON, "Default"},
      {3, "Button", {110, 35, 200, 60}, v, "Push"},
      {4, "Button", {10, 70, 150, 90}, v | BS_AUTOCHECKBOX, "Check box"},
      {5, "Button", {10, 95, 150, 115}, v | BS_AUTORADIOBUTTON | win::WS_GROUP, "Radio one"},
      {6, "Button", {10, 115, 150, 135}, win::WS_VISIBLE | BS_AUTORADIOBUTTON, "Radio two"},
      {7, "Button", {220, 10, 420, 140}, win::WS_VISIBLE | BS_GROUPBOX, "Group"},
      {8, "Edit", {230, 35, 410, 57}, v | win::WS_BORDER, "Edit text"},
      {9, "ComboBox", {230, 65, 410, 165}, v | CBS_DROPDOWNLIST, ""},
      {10, "msctls_progress32", {230, 100, 410, 114}, win::WS_VISIBLE, ""},
      {11, "msctls_trackbar32", {10, 150, 200, 174}, v, ""},
      {12, "ScrollBar", {430, 10, 446, 170}, win::WS_VISIBLE | SBS_VERT, ""},
      {13, "ListBox", {460, 10, 590, 90}, v | LBS_NOTIFY, ""},
      {14, "SysListView32", {10, 185, 420, 300}, v | LVS_REPORT | LVS_SHOWSELALWAYS, ""},
      {15, "SysTabControl32", {430, 185, 590, 300}, v, ""},
  };
  Dialog dialog(Layout({40, 40, 640, 360}, items));
  ASSERT_TRUE(dialog.CreateModeless());
  // Controls made from class names come back through Control(id) as the kit's wrapper types, which
  // the casts rely on.
  auto* combo = dynamic_cast<ComboBox*>(dialog.Control(9));
  combo->AddString("640x480");
  combo->SetCurSel(0);
  // The progress bar is set by sending the raw message; 60 is its position.
  win::SendMessage(dialog.Item(10), PBM_SETPOS, 60, 0);
  dynamic_cast<Slider*>(dialog.Control(11))->SetPos(30);
  dynamic_cast<ScrollBar*>(dialog.Control(12))->SetPage(20);
  auto* listBox = dynamic_cast<ListBox*>(dialog.Control(13));
  listBox->AddString("First");
  listBox->AddString("Second");
  listBox->SetCurSel(1);
  auto* list = dynamic_cast<ListView*>(dialog.Control(14));
  list->SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  list->InsertColumn(0, "", 25);
  list->InsertColumn(1, "Name", 200);
  list->InsertColumn(2, "Status", 120);
  // Three rows: the first reads Complete and the others Waiting, and the middle row is left
  // unchecked.
  for (int i = 0; i < 3; ++i) {
    list->InsertItem(i, "");
    list->SetItemText(i, 1, "clip" + std::to_string(i) + ".avi");
    list->SetItemText(i, 2, i == 0 ? "Complete" : "Waiting");
    list->SetCheck(i, i != 1);
  }
  list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  auto* tabs = dynamic_cast<TabControl*>(dialog.Control(15));
  tabs->InsertItem(0, "Video");
  tabs->InsertItem(1, "Audio");
  dynamic_cast<Button*>(dialog.Control(4))->SetCheck(BST_CHECKED);
  dynamic_cast<Button*>(dialog.Control(5))->SetCheck(BST_CHECKED);

  const win::Bitmap picture = win::CaptureWindow(dialog.Handle());
  ASSERT_FALSE(picture.IsEmpty());
  const std::filesystem::path folder = win::ProgramFolder().parent_path() / "screenshots";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(picture.SavePng(folder / "standard_controls.png"));

  // A control that drew nothing leaves its rectangle in a single colour, so each rectangle must
  // hold at least two distinct colours.
  for (const DialogItem& item : items) {
    std::set<win::COLORREF> colours;
    for (int y = item.rect.top; y < item.rect.bottom; ++y)
      for (int x = item.rect.left; x < item.rect.right; ++x) colours.insert(picture.PixelColor(x, y));
    EXPECT_GT(colours.size(), 1u) << "control " << item.id << " (" << item.className << ") drew nothing";
  }
  dialog.DestroyWindow();
  // The backend is reset even though the other tests in this file use the default one.
  win::SetDisplayBackend(nullptr);
}

}  // namespace
