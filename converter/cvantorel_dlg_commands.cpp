// The commands that act on the job queue: add, remove and clear jobs, start
// and stop the queue, choose and open the output folder, the shut-down box.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "converter/cvantorel_dlg.h"
#include "converter/main_window_layout.h"
#include "converter/product_constants.h"
#include "companions/directory_path.h"
#include "companions/show_message_box.h"
#include "engine/ascii_text.h"
#include "engine/conversion_flags.h"
#include "engine/device_profiles.h"
#include "engine/job_list.h"
#include "engine/path_utils.h"
#include "engine/source_file_adder.h"
#include "platform/app/message_box.h"
#include "platform/win/settings/settings_store.h"
#include "platform/win/shell/desktop_shell.h"
#include "platform/win/windows/window_placement.h"

using namespace mainwindow;

namespace {

constexpr int kStatusColumn = 5;

// The extension of an output file for the current target.
std::string OutputExtension(const std::string& container) {
  if (EqualsIgnoringCase(container, "psp")) return "MP4";
  if (EqualsIgnoringCase(container, "asf")) return "wmv";
  return container;
}

}  // namespace

void CvantorelDlg::HandleCompletedRows() {
  bool anyComplete = false;
  for (int row = 0; row < job_list_.GetItemCount(); ++row)
    anyComplete = anyComplete || job_list_.GetItemText(row, kStatusColumn) == kCompleteText;
  if (!anyComplete) return;
  const int answer = ShowMessageBox("Information", false, "Remove the completed option", 0x44);
  if (answer == kMessageBoxResultYes) {
    for (int row = job_list_.GetItemCount() - 1; row >= 0; --row) {
      if (job_list_.GetItemText(row, kStatusColumn) != kCompleteText) continue;
      if (row < JobList.Size()) JobList.RemoveAt(row);
      if (row < SourceInfoList.Size()) SourceInfoList.RemoveAt(row);
      job_list_.DeleteItem(row);
    }
    // The rows moved: the current job is again one that exists, and the
    // highlight is made anew.
    highlighted_row_ = -1;
    if (JobList.IsEmpty()) {
      CurrentJobIndex = -1;
      ClearTrimSlider();
    } else {
      SelectJob(std::clamp(CurrentJobIndex, 0, JobList.Size() - 1), 1);
    }
  } else {
    for (int row = 0; row < job_list_.GetItemCount(); ++row)
      if (job_list_.GetItemText(row, kStatusColumn) == kCompleteText) ResetJobStatus(row, row);
  }
}

void CvantorelDlg::OnAddFiles() {
  HideProfilePicker();
  // Nothing nests in an add, and nothing changes the list under a queue.
  if (IsConverting() || IsJobRunning() || adding_ || graph_.MediaLoadState() == 1) return;
  adding_ = true;
  HandleCompletedRows();
  RefreshJobList();
  ShowControl(kJobListId, true);
  ShowControl(kListFadeId, false);

  const std::vector<std::string> files = choosers_->ChooseSourceFiles(Handle(), SourceFileFilters());
  for (const std::string& path : files) {
    if (closing_) break;
    const std::string output = GetPathPart(kPathFileName, path) + "." + OutputExtension(CurrentJob.container);
    CurrentJob.category = CurrentCategory;
    CurrentJob.conversionMode = CheckConversionSupport(path, output);
    if (CurrentJob.conversionMode == kConversionRefused) {
      ShowSystemMessageBox("Don't support  the file format convertion temporarily!", "Warning");
      break;
    }
    ::AddJobForFile(path, output, probe_result_, *this, *this);
    PumpMessages();
  }
  adding_ = false;
  if (closing_) return;
  // The slider and the highlight follow the last job added.
  if (!JobList.IsEmpty() && CurrentJobIndex >= 0 && CurrentJobIndex < JobList.Size()) {
    highlighted_row_ = -1;
    SelectJob(CurrentJobIndex, 1);
  } else if (JobList.IsEmpty()) {
    ShowControl(kJobListId, false);
    ShowControl(kListFadeId, true);
  }
}

void CvantorelDlg::OnRemove() {
  HideProfilePicker();
  if (!IsConverting() && !adding_) RemoveJobs(false);
}

void CvantorelDlg::OnClear() {
  HideProfilePicker();
  if (!IsConverting() && !adding_) RemoveJobs(true);
}

void CvantorelDlg::RemoveJobs(bool all) {
  if (IsJobRunning()) return;
  if (all) {
    JobList.RemoveAll();
    SourceInfoList.RemoveAll();
    RefreshJobList();
    CurrentJobIndex = -1;
    highlighted_row_ = -1;
    job_list_.DeleteAllItems();
    ShowControl(kJobListId, false);
    ShowControl(kListFadeId, true);
    ClearTrimSlider();
    return;
  }
  const int a = job_list_.GetSelectionMark();
  if (a < 0 || a >= JobList.Size()) return;
  JobList.RemoveAt(a);
  if (a < SourceInfoList.Size()) SourceInfoList.RemoveAt(a);
  job_list_.DeleteItem(a);
  RefreshJobList();
  // Rows below the removed one moved up: the old highlight means nothing.
  highlighted_row_ = -1;
  if (JobList.IsEmpty()) {
    CurrentJobIndex = -1;
    ShowControl(kJobListId, false);
    ShowControl(kListFadeId, true);
    ClearTrimSlider();
    return;
  }
  CurrentJobIndex = std::min(a, JobList.Size() - 1);
  SelectJob(CurrentJobIndex, 1);
}

bool CvantorelDlg::MakeOutputFolder(const std::string& folder) {
  std::string path = folder;
  std::string error;
  if (CreateDirectoryPath(path, &error)) return true;
  ShowMessageBox("Error", true, "Cannot create the output folder " + folder + ": " + error, 0x10);
  return false;
}

void CvantorelDlg::OnStart() {
  HideProfilePicker();
  if (JobList.IsEmpty() || IsConverting() || adding_) return;
  UserStopFlag = 0;
  // The queue has the source to itself: the preview goes.
  preview_.OnQueueStart();
  // A queue with nowhere to write does not start.
  if (!MakeOutputFolder(SavePathInUse)) return;
  // The display stays awake until the queue ends, is stopped or the
  // window goes.
  screen_saver_guard_ = std::make_unique<skin::CDisableScreenSave>();
  ResetJobStatus(0, JobList.Size() - 1);
  feeds_.ResetSampleRings();
  Send(WM_CONVERT_JOB, CJ_START, 0);
}

void CvantorelDlg::OnStop() {
  HideProfilePicker();
  UserStopFlag = 1;
  queue_.EndCurrentJob();
}

std::string CvantorelDlg::BrowseForFolder(const std::string& title) {
  const std::optional<std::string> folder = choosers_->ChooseFolder(Handle(), title);
  if (!folder || folder->empty()) return {};
  std::string path = *folder;
  if (path.back() != '/') path += '/';
  return path;
}

void CvantorelDlg::OnBrowse() {
  HideProfilePicker();
  const std::string folder = BrowseForFolder("Select the OutPut Path");
  if (folder.empty()) return;
  SavePathInUse = folder;
  output_folder_.SetText(folder);
  win::WriteRegistryString(SettingsKeyPath, folder, "SavePath");
  MakeOutputFolder(folder);
}

void CvantorelDlg::OnOpenFolder() {
  HideProfilePicker();
  win::OpenWithDesktop(SavePathInUse);
}

void CvantorelDlg::OnShutDownBox() {
  const bool checked = shut_down_box_.GetCheck() == app::BST_CHECKED;
  ShutDownInUse = checked ? "1" : "0";
  win::WriteRegistryString(SettingsKeyPath, ShutDownInUse, "ShutDown");
}
