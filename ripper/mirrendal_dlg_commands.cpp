// The window's commands beside playback: opening a disc (Open source, the
// start-up disc, the auto-load timer, a disc arriving in a drive), the
// output folder, the rip buttons, Help and About, the picker and settings
// panel buttons, and every way of closing the window.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/app/control_messages.h"
#include "platform/app/message_box.h"
#include "platform/devices/drive_matching.h"
#include "platform/devices/optical_drive_list.h"
#include "platform/win/settings/settings_store.h"
#include "platform/win/shell/desktop_shell.h"
#include "platform/win/windows/window_placement.h"
#include "ripper/dlg_about.h"
#include "ripper/mirrendal_dlg.h"
#include "ripper/mirrendal_dlg_layout.h"
#include "ripper/ripper_constants.h"
#include "ripper/ripper_settings.h"

using namespace ripwindow;

namespace {

constexpr int kIdYes = 6;
constexpr const char* kOpenSourceTitle = "Please Select a DVD Drive or DVD Folder";
constexpr const char* kCloseQuestion = "It is converting now, do you really want to close the program ? ";
constexpr const char* kNoDiscText = "Can't find dvd disc in this dvd-rom,Can't open it !";
constexpr const char* kBusyText = "A title is being ripped now; open another disc when the rip has ended.";

// Why a disc source cannot be opened (an errno), 0 when it can: a DVD folder
// must be listed, an image or a drive read. Non-blocking, so that a FIFO
// does not wait here for a writer.
int DiscSourceOpenError(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno;
  if (S_ISDIR(info.st_mode)) {
    DIR* listing = ::opendir(path.c_str());
    if (!listing) return errno;
    ::closedir(listing);
    return 0;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

}  // namespace

bool CmirrendalDlg::DiscBusy() const {
  return logic_->Ripping() || logic_->QueueRunning() || choosers_open_ > 0;
}

bool CmirrendalDlg::OpenDisc(const std::string& path) {
  // The queue reopens the disc between titles and the rip reads the core:
  // neither may lose it to another disc.
  if (path.empty() || DiscBusy()) return false;
  HideProfilePicker();
  // A source the user may not read is no disc without a DVD on it: the
  // system's reason is told, and the disc open now stays open.
  if (const int error = DiscSourceOpenError(path); error != 0) {
    ShowMessageBox("information", true,
                   "The DVD source \"" + path + "\" cannot be opened: " + std::generic_category().message(error) + ".",
                   app::MB_ICONINFORMATION);
    return false;
  }
  // Each disc gets a list of its own: the old rows and disc go first.
  title_list_.RemoveAllRows();
  if (!logic_->ClearRows() || !logic_->CloseDisc()) return false;
  // A reopen the user asked for lists the disc; no action left over from
  // an earlier queue may start a rip on it.
  logic_->State().pendingReloadAction = kReloadBuildList;
  ShowControl(kTitleListId, false);
  MoveControl(kVideoHostId, kVideoHost);
  dvd_path_ = path;
  return logic_->LoadDvdSource(path);
}

void CmirrendalDlg::OnOpenSource() {
  HideProfilePicker();
  if (DiscBusy()) {
    ShowMessageBox("information", true, kBusyText, app::MB_ICONINFORMATION);
    return;
  }
  // With drives but no disc in any, there is nothing to open.
  const devices::OpenSourceStart start = devices::ChooseOpenSourceStart(devices::ListOpticalDrives());
  if (start.refuse) {
    ShowMessageBox("information", true, kNoDiscText, app::MB_ICONINFORMATION);
    return;
  }
  const std::optional<std::string> chosen = choosers_->ChooseDiscSource(Handle(), kOpenSourceTitle, start.startFolder);
  if (!chosen || chosen->empty()) return;
  OpenDisc(chosen->substr(0, 259));
}

void CmirrendalDlg::OnMediaArrived(const std::string& deviceNode) {
  // Only the drive the disc path names is opened again, and never under a
  // rip: the disc in it waits until the user opens it.
  if (!devices::ShouldLoadOnArrival(deviceNode, dvd_path_, start_up_.autoLoad) || DiscBusy()) return;
  OpenDisc(deviceNode);
}

void CmirrendalDlg::OnTimer(std::uintptr_t id) {
  // Only the auto-load timer scans the drives; the window's other timers
  // (the controls' own) never do.
  drive_scan_.OnTimer(id, [this](const std::string& node) { return OpenDisc(node); });
}

void CmirrendalDlg::OnBrowseOutputFolder() {
  if (logic_->Ripping()) return;
  HideProfilePicker();
  const std::optional<std::string> chosen = choosers_->ChooseFolder(Handle(), "Select output folder", logic_->Settings().outPath);
  if (!chosen || chosen->empty()) return;
  std::string folder = *chosen;
  if (folder.back() != '/') folder += '/';
  output_folder_.SetText(folder);
  logic_->Settings().outPath = folder;
  win::WriteRegistryString(kRipperSettingsKey, folder, kRipOutPathValue);
}

void CmirrendalDlg::OnOpenOutputFolder() {
  HideProfilePicker();
  // The address goes to the desktop's opener as one argument.
  win::OpenWithDesktop(logic_->Settings().outPath);
}

void CmirrendalDlg::OnStartRip() {
  HideProfilePicker();
  logic_->OnStartRip();
}

void CmirrendalDlg::OnStopRip() {
  HideProfilePicker();
  logic_->OnStopRip();
}

void CmirrendalDlg::OnPauseRip() {
  DECODER_CONTROL& control = logic_->Engine().Control();
  if (control.value[DECODER_CONTROL::kModeIndex].load() == DECODER_CONTROL::kModeRipping) {
    logic_->SetRipPaused(true);
    ShowControl(kStartRipId, true);
    ShowControl(kStopRipId, false);
  }
  // The click toggled the check; it shows pressed only while the rip is
  // held, so without a rip it only comes back as it was.
  logic_->ShowRipPauseButton();
}

void CmirrendalDlg::OnHelp() {
  HideProfilePicker();
  if (!start_up_.helpPage.empty()) win::OpenWithDesktop(start_up_.helpPage);
}

void CmirrendalDlg::OnAbout() {
  HideProfilePicker();
  CDlgAbout about(start_up_.title);
  about.DoModal(Handle());
}

void CmirrendalDlg::HideProfilePicker() {
  app::Dialog* picker = picker_.get();
  if (picker && picker->IsCreated() && win::IsWindowVisible(picker->Handle()))
    win::ShowWindow(picker->Handle(), win::SW_HIDE);
  SkinButtonOf(kPickerButtonId).SetCheck(app::BST_UNCHECKED);
}

void CmirrendalDlg::OnFormatPicker() {
  CxSkinButton& button = SkinButtonOf(kPickerButtonId);
  app::Dialog* picker = picker_.get();
  // The profile of a running rip never changes.
  if (logic_->Ripping() || !picker || !picker->IsCreated()) {
    button.SetCheck(app::BST_UNCHECKED);
    return;
  }
  const win::Rect place = win::GetWindowRect(button.Handle());
  win::SetWindowPos(picker->Handle(), 0, place.left, place.top - kPicker.cy, kPicker.cx, kPicker.cy,
                    win::SWP_NOZORDER | win::SWP_NOACTIVATE);
  const bool show = !win::IsWindowVisible(picker->Handle());
  win::ShowWindow(picker->Handle(), show ? win::SW_SHOW : win::SW_HIDE);
  button.SetCheck(show ? app::BST_CHECKED : app::BST_UNCHECKED);
}

void CmirrendalDlg::OnSettingsPanel() {
  HideProfilePicker();
  if (settings_panel_) settings_panel_->Toggle();
}

void CmirrendalDlg::OnMinimize() { Post(win::WM_SYSCOMMAND, win::SC_MINIMIZE, 0); }

bool CmirrendalDlg::ConfirmCloseDuringRip() {
  if (!logic_->Ripping() && !logic_->QueueRunning()) return true;
  return ShowMessageBox("question", true, kCloseQuestion, app::MB_YESNO | app::MB_ICONQUESTION) == kIdYes;
}

void CmirrendalDlg::StopRipForClose() {
  // Waits for the title's end with the window still painted; the file is
  // closed before the window goes.
  logic_->StopQueueAndTitle();
  logic_->OnStatusUpdate();
}

void CmirrendalDlg::OnCloseButton() {
  if (closing_) return;
  if (!ConfirmCloseDuringRip()) return;
  closing_ = true;
  StopRipForClose();
  EndWindow();
}

void CmirrendalDlg::EndWindow() {
  HideProfilePicker();
  if (IsModal()) EndDialog(app::IDCANCEL);
  else DestroyWindow();
}
