// Zennard on X desktops of two sizes under openbox and metacity: the
// settings panel, opened from its button once the window was dragged away
// from the screen's corner, stands on the screen, docked
// flush against the main window where both fit side by side, and never over
// the window's caption buttons, so its close button still closes the
// program (no rip runs, so it asks nothing).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/win/drawing/color.h"  // the layout names colours
#include "ripper/mirrendal_dlg_layout.h"
#include "ripper/rip_setting_dlg.h"
#include "tests/support/case_names.h"
#include "tests/support/desktop_start.h"
#include "tests/support/docked_panel_desktop.h"

namespace {

using desktop_panel::Area;
using desktop_panel::Desktop;

Area AreaOf(const win::Rect& r) { return {r.left, r.top, r.Width(), r.Height()}; }

Area ButtonArea(int id) {
  for (const auto& button : ripwindow::kImageButtons)
    if (button.id == id) return AreaOf(button.rect);
  for (const auto& button : ripwindow::kSkinButtons)
    if (button.id == id) return AreaOf(button.rect);
  ADD_FAILURE() << "no button " << id << " in the layout";
  return {};
}

std::string DesktopName(const testing::TestParamInfo<Desktop>& info) {
  return testsupport::CaseName(std::string(info.param.manager) + " " + std::to_string(info.param.width) + "x" +
                               std::to_string(info.param.height));
}

class ZennardPanelOnADesktop : public ::testing::TestWithParam<Desktop> {};

TEST_P(ZennardPanelOnADesktop, TheOpenPanelLeavesTheCloseButtonToCloseTheProgram) {
  desktop_panel::Program zennard;
  zennard.binary = ProgramBesideTests("Zennard");
  zennard.windowName = "Velk DVD Ripper";
  zennard.settingsFile = "velk/Software/Velk DVD Ripper.conf";
  zennard.settingsText = "IfFirstRun=1\n";
  zennard.windowWidth = ripwindow::kWindow.cx;
  zennard.windowHeight = ripwindow::kWindow.cy;
  zennard.settingsButton = ButtonArea(ripwindow::kSettingsId);
  zennard.closeButton = ButtonArea(ripwindow::kCloseId);
  zennard.minimizeButton = ButtonArea(ripwindow::kMinimizeId);
  zennard.panelWidth = CDlgSetting::kWidth;
  // It opens in the screen's corner, where the panel fits beside it; the
  // user moves it towards the other edge first, by its top band.
  zennard.dragArea = {ripwindow::kWindow.cx / 2 - 50, 5, 100, ripwindow::kDragBand - 10};
  desktop_panel::OpenThePanelThenClose(zennard, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Desktops, ZennardPanelOnADesktop,
                         ::testing::Values(Desktop{"openbox", 1280, 800}, Desktop{"metacity", 1280, 800},
                                           Desktop{"openbox", 1024, 768}, Desktop{"metacity", 1024, 768}),
                         DesktopName);

}  // namespace
