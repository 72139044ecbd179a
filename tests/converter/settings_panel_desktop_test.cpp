// Quorvix on X desktops of two sizes under openbox and metacity: the
// settings panel, opened from its button, stands on the screen, docked
// flush against the main window where both fit side by side, and never over
// the window's caption buttons, so its close button still closes the
// program.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "converter/main_window_layout.h"
#include "converter/setting_dlg.h"
#include "tests/support/case_names.h"
#include "tests/support/desktop_start.h"
#include "tests/support/docked_panel_desktop.h"

namespace {

using desktop_panel::Area;
using desktop_panel::Desktop;

Area AreaOf(const win::Rect& r) { return {r.left, r.top, r.Width(), r.Height()}; }

std::string DesktopName(const testing::TestParamInfo<Desktop>& info) {
  return testsupport::CaseName(std::string(info.param.manager) + " " + std::to_string(info.param.width) + "x" +
                               std::to_string(info.param.height));
}

class QuorvixPanelOnADesktop : public ::testing::TestWithParam<Desktop> {};

TEST_P(QuorvixPanelOnADesktop, TheOpenPanelLeavesTheCloseButtonToCloseTheProgram) {
  desktop_panel::Program quorvix;
  quorvix.binary = ProgramBesideTests("Quorvix");
  quorvix.windowName = "Velk Video Converter";
  quorvix.settingsFile = "velk/Software/Velk Video Converter/General.conf";
  quorvix.settingsText = "IfFirstRun=1\n";
  quorvix.windowWidth = mainwindow::kWindow.cx;
  quorvix.windowHeight = mainwindow::kWindow.cy;
  quorvix.settingsButton = AreaOf(mainwindow::kSettings);
  quorvix.closeButton = AreaOf(mainwindow::kExit);
  quorvix.minimizeButton = AreaOf(mainwindow::kMinimize);
  quorvix.panelWidth = CSettingDlg::kWidth;
  desktop_panel::OpenThePanelThenClose(quorvix, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Desktops, QuorvixPanelOnADesktop,
                         ::testing::Values(Desktop{"openbox", 1280, 800}, Desktop{"metacity", 1280, 800},
                                           Desktop{"openbox", 1024, 768}, Desktop{"metacity", 1024, 768}),
                         DesktopName);

}  // namespace
