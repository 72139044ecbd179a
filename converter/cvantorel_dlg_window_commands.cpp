// The window's own commands: Exit and every other way of closing it,
// Minimize, Help, About, and the quick option combos.
#include "converter/cvantorel_dlg.h"
#include "converter/main_window_layout.h"
#include "converter/product_constants.h"
#include "companions/maker_site.h"
#include "engine/conversion_flags.h"
#include "engine/device_profiles.h"
#include "engine/job_list.h"
#include "engine/profile_applier.h"
#include "platform/win/shell/desktop_shell.h"

using namespace mainwindow;

void CvantorelDlg::OnExit() {
  HideProfilePicker();
  CloseAfterStoppingJob();
}

// Enter (the default OK) and the window manager's close (cancel) take
// Exit's path: a job's graph and feed thread must not outlive the window.
void CvantorelDlg::OnOK() { CloseAfterStoppingJob(); }
void CvantorelDlg::OnCancel() { CloseAfterStoppingJob(); }

void CvantorelDlg::CloseAfterStoppingJob() {
  closing_ = true;
  if (IsJobRunning()) {
    UserStopFlag = 1;
    queue_.EndCurrentJob();
  }
  screen_saver_guard_.reset();
  preview_.ClosePreview();
  if (IsModal()) EndDialog(app::IDCANCEL);
  else DestroyWindow();
}

void CvantorelDlg::OnMinimize() {
  HideProfilePicker();
  Post(win::WM_SYSCOMMAND, win::SC_MINIMIZE, 0);
}

void CvantorelDlg::OnHelp() {
  HideProfilePicker();
  if (IsWebAddress(HelpPageInUse)) win::OpenWithDesktop(HelpPageInUse);
}

void CvantorelDlg::OnAbout() {
  HideProfilePicker();
  if (companions_.runAboutBox) companions_.runAboutBox(*this);
}

void CvantorelDlg::OnQuickOption(int id) {
  ProfileOptionListsRecord& lists = ProfileOptionLists;
  int code = 0;
  switch (id) {
    case kVideoSizeId:
      code = kOptionVideoSize;
      lists.SelectionOf(code) = video_size_.GetCurSel();
      break;
    case kVideoBitRateId:
      code = kOptionVideoBitRate;
      lists.SelectionOf(code) = 4 - video_bit_rate_.GetCurSel();
      break;
    case kAudioBitRateId:
      code = kOptionAudioBitRate;
      lists.SelectionOf(code) = 4 - audio_bit_rate_.GetCurSel();
      break;
    case kChannelsId:
      code = kOptionAudioChannels;
      lists.SelectionOf(code) = channels_.GetCurSel();
      break;
    default:
      return;
  }
  // A choice made here reaches the current job as one made in the settings
  // panel does; the running job keeps what it started with.
  if (!IsJobRunning()) {
    const bool haveJob = CurrentJobIndex >= 0 && CurrentJobIndex < JobList.Size();
    if (haveJob) CurrentJob = GetJobAt(CurrentJobIndex);
    ApplyProfileOptions(CurrentJob, lists, code);
    if (haveJob) SetJobAt(CurrentJob);
  }
  if (IsSettingsPanelVisible()) SendSettingsPanel(0, code);
}
