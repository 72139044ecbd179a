// Zennard, the DVD ripper.
//
//   Zennard [DISC]
//
// DISC, when given, is a DVD folder (the one holding VIDEO_TS), an ISO
// image or an optical drive's device node, opened as soon as the window is
// up, as the Open source command would open it.
//
// SIGTERM and SIGINT end the program in order: a rip that runs is stopped
// as the Stop button stops it, its file closed and kept; the exit status is
// then 128 plus the signal's number.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "companions/power_off_computer.h"
#include "companions/update_check.h"
#include "companions/web_world.h"
#include "engine/device_profiles.h"
#include "platform/app/dialog.h"
#include "platform/outside/outside_libraries.h"
#include "platform/win/backend/display_backend.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/shell/desktop_shell.h"
#include "platform/win/windows/window_tree.h"
#include "ripper/dvd_message_port.h"
#include "ripper/mirrendal_app.h"
#include "ripper/mirrendal_dlg.h"
#include "ripper/ripper_constants.h"
#include "ripper/ripper_picker_setup.h"
#include "ripper/termination_signals.h"
#include "ripper/tolmire_rip_services.h"

namespace {

std::string StartDisc;

// The window told when a termination signal came; 0 while there is none.
std::atomic<win::WindowHandle> SignalWindow{0};
std::atomic<int> SignalReceived{0};

win::MessageId SignalMessage() {
  static const win::MessageId message = win::RegisterWindowMessage("Zennard.TerminationSignal");
  return message;
}

// Called on the signal watcher's thread: only posts.
void OnTerminationSignal(int number) {
  SignalReceived.store(number);
  if (const win::WindowHandle window = SignalWindow.load()) win::PostMessage(window, SignalMessage(), 0, 0);
}

// Ends the main window in order once a termination signal came: the rip
// that runs is stopped and its writer closed (its file kept, as a Stop
// keeps it), every box the program waits on is answered Cancel, and the
// main window's modal loop ends. Repeated on a short timer until the window
// is gone, for a rip or a box that a handler still running starts after.
class SignalShutdown final : public win::Window {
 public:
  explicit SignalShutdown(CmirrendalDlg& window) : window_(window) {
    SignalWindow.store(Handle());
    // A signal that came before this window was there.
    if (SignalReceived.load() != 0) Post(SignalMessage(), 0, 0);
  }
  ~SignalShutdown() override { SignalWindow.store(0); }

  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) override {
    if (message == SignalMessage() || (message == win::kTimerMessage && wParam == kTimer)) {
      if (message == SignalMessage()) win::SetTimer(Handle(), kTimer, 100);
      EndInOrder();
      return 0;
    }
    return win::Window::WindowProc(message, wParam, lParam);
  }

 private:
  static constexpr std::uintptr_t kTimer = 1;

  void EndInOrder() {
    RipDialogLogic& logic = window_.Logic();
    // As the window's own close: the queue ends first, so no next title
    // starts, and the feeder's end is awaited with messages handled.
    logic.StopQueueAndTitle();
    for (win::WindowHandle top : win::GetTopLevelWindows()) {
      auto* dialog = dynamic_cast<app::Dialog*>(app::Wnd::FromHandle(top));
      if (dialog && dialog != &window_ && dialog->IsModal()) dialog->EndDialog(app::IDCANCEL);
    }
    if (window_.IsModal()) window_.EndDialog(app::IDCANCEL);
  }

  CmirrendalDlg& window_;
};

// The main window, run modally; the program ends when it closes.
void RunMainDialog(CmirrendalApp& application) {
  const RipperSettings& settings = application.Settings();
  // A picker whose rows would load other profiles than their pictures name
  // is refused before anything is shown.
  const std::string profiles = GetProfileFolder();
  const std::filesystem::path folder = profiles.empty() ? win::ProgramFolder() : std::filesystem::path(profiles);
  const std::string pickerProblem =
      CheckPickerWithFile(RipperPickerConfig(0, RipDialogLogic::TaskMessage()), (folder / "format.xml").string(),
                          RipperPickerCategories());
  if (!pickerProblem.empty()) {
    std::fprintf(stderr, "Zennard: %s\n", pickerProblem.c_str());
    application.SetExitCode(1);
    return;
  }
  outside::OutsideLibraries writers;
  CmirrendalDlg::StartUp startUp;
  startUp.rip.outPath = settings.outPath;
  startUp.rip.shutDown = settings.shutDown ? 1 : 0;
  startUp.rip.needFast = settings.needFast;
  startUp.rip.noScreenSaver = settings.noScreenSaver;
  startUp.rip.format = settings.currentFormat;
  startUp.rip.profile = settings.currentProfile;
  startUp.autoLoad = settings.autoLoad;
  startUp.helpPage = settings.help;
  startUp.title = application.ProgramTitle();
  startUp.discPath = StartDisc;

  CmirrendalDlg window(TolmireRipServices(writers, SystemMessageBoxPort()), startUp);
  std::unique_ptr<UpdateChecker> updateCheck;
  CmirrendalDlg::Companions companions;
  companions.startUpdateCheck = [&](CmirrendalDlg&) {
    UpdateCheckRequest request;
    request.productName = kRipperProductName;
    request.versionInUse = settings.version;
    request.site = application.Site();
    request.limits = CWebWorld::DefaultLimits();
    updateCheck = std::make_unique<UpdateChecker>(std::move(request),
                                                  [](const std::string& page) { win::OpenWithDesktop(page); });
    if (!updateCheck->Start()) updateCheck.reset();
  };
  companions.powerOff = [] { PowerOffComputer(); };
  window.SetCompanions(std::move(companions));
  SignalShutdown signalShutdown(window);

  application.SetMainWindow(&window);
  const int result = window.DoModal();
  application.SetMainWindow(nullptr);
  // The check's offer must not outlive the window it was carried to.
  updateCheck.reset();
  if (result < 0) {
    std::fprintf(stderr, "Zennard: the main window could not be made.\n");
    application.SetExitCode(1);
  }
}

// A real display unless VELK_DISPLAY=headless asks for none: without one
// the program has nothing to show, and says so.
bool OpenDisplay() {
  const char* asked = std::getenv("VELK_DISPLAY");
  const win::DisplayKind kind =
      asked && std::strcmp(asked, "headless") == 0 ? win::DisplayKind::kHeadless : win::DisplayKind::kSdl;
  std::string error;
  if (win::InitDisplay(kind, error)) return true;
  std::fprintf(stderr, "Zennard: cannot show its window: %s.\n", error.c_str());
  return false;
}

}  // namespace

// The application object, built before main as the program's one instance.
CmirrendalApp theApp(RunMainDialog);

int main(int argc, char** argv) {
  // First: before SDL puts in handlers of its own.
  TerminationSignals signals(OnTerminationSignal);
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::fprintf(stderr, "usage: Zennard [DVD folder, ISO image or drive]\n");
    return 2;
  }
  if (argc == 2) {
    std::error_code error;
    const std::filesystem::path disc = std::filesystem::absolute(argv[1], error);
    if (error || !std::filesystem::exists(disc, error)) {
      std::fprintf(stderr, "Zennard: %s does not exist.\n", argv[1]);
      return 2;
    }
    StartDisc = disc.string();
  }
  if (!OpenDisplay()) return 1;
  const int status = theApp.Run();
  if (const int number = SignalReceived.load()) return ExitStatusForSignal(number);
  return status;
}
