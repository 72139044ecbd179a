/*
 * Fills the main window's companion callbacks and runs the window modally. The callbacks open the
 * About box and the power-off countdown over the window, power off, and start the update check
 * once. The update check captures this, so ProgramCompanions must outlive the window;
 * RunConverterMainDialog declares it first, so it is destroyed last.
 */
#include "converter/program_companions.h"

#include <cstdio>

#include "converter/converter_about_look.h"
#include "converter/converter_update_check.h"
#include "converter/cvantorel_app.h"
#include "converter/product_constants.h"
#include "companions/about_dlg.h"
#include "companions/power_off_computer.h"
#include "companions/show_message_box.h"
#include "companions/shut_down_dlg.h"
#include "platform/win/shell/desktop_shell.h"

ProgramCompanions::~ProgramCompanions() = default;

CvantorelDlg::Companions ProgramCompanions::Make() {
  CvantorelDlg::Companions companions;
  companions.runAboutBox = [](CvantorelDlg& window) {
    CAboutDlg about(ConverterAboutLook(), AppTitle);
    about.DoModal(window.Handle());
  };
  companions.runShutDownDialog = [](CvantorelDlg& window) {
    CShutDownDlg countdown;
    // Only OK returns 1. Any other result reports the cancellation and returns 0.
    if (countdown.DoModal(window.Handle()) == app::IDOK) return 1;
    // Cancelled: the queue has ended and the computer stays on; say both.
    ShowMessageBox("Information", window.Handle(), kPowerOffCancelledText, kMessageBoxIconInformation);
    return 0;
  };
  // A refusal or failure is told by PowerOffComputer itself.
  companions.powerOff = [] { ::PowerOffComputer(); };
  companions.startUpdateCheck = [this](CvantorelDlg&) {
    // After the first start, checker_ is set, so later calls return at once.
    if (checker_) return;  // once per start
    checker_ = StartConverterUpdateCheck([](const std::string& address) { win::OpenWithDesktop(address); });
  };
  return companions;
}

void RunConverterMainDialog(CvantorelApp& application) {
  ProgramCompanions companions;
  CvantorelDlg window;
  window.SetCompanions(companions.Make());
  // The application points at the window only while DoModal runs, and the pointer is cleared
  // before the window is destroyed.
  application.SetMainWindow(&window);
  const int result = window.DoModal();
  application.SetMainWindow(nullptr);
  // A negative DoModal result means the window was never made, so the program exits with code 1.
  if (result < 0) {
    std::fprintf(stderr, "Quorvix: the main window could not be made.\n");
    application.SetExitCode(1);
  }
}
