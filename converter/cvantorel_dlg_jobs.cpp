// The job list and the trim slider: the rows in step with the job lists,
// the list's clicks, and the slider that cuts the current job's range.
#include <cmath>
#include <cstdio>

#include "converter/cvantorel_dlg.h"
#include "converter/main_window_layout.h"
#include "engine/job_list.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/window_placement.h"

using namespace mainwindow;

namespace {

constexpr int kCheckColumn = 0;
constexpr int kSourceColumn = 1;
constexpr int kStartColumn = 2;
constexpr int kEndColumn = 3;
constexpr int kOutputColumn = 4;
constexpr int kStatusColumn = 5;
// The five fixed columns' widths: 25 + 125 + 65 + 65 + 90.
constexpr int kFixedColumnsWidth = 372;

}  // namespace

// Negative and non-finite times read as zero. For example, 3725.9 seconds gives 1 hour, a
// remainder of 125.9, 2 minutes and 5 seconds, so "01:02:05". The "%.2lld" pads the hours to two
// digits but lets them grow past 99.
std::string SecondsToHmsText(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  const long long hours = static_cast<long long>(seconds / 3600);
  const double rest = std::fmod(seconds, 3600.0);
  const int minutes = static_cast<int>(rest / 60);
  const int secs = static_cast<int>(std::fmod(rest, 60.0));
  char text[48];
  std::snprintf(text, sizeof text, "%.2lld:%.2d:%.2d", hours, minutes, secs);
  return text;
}

// The status column takes whatever width the five fixed columns and the vertical scroll bar leave,
// so the list never needs to scroll sideways. It also draws the running row's progress bar. Column
// 0 holds the check boxes, with one in its header.
void CvantorelDlg::SetupJobListColumns() {
  job_list_.InsertColumn(kCheckColumn, "", 25, app::LVCFMT_CENTER);
  job_list_.InsertColumn(kSourceColumn, "Video File", 125, app::LVCFMT_LEFT);
  job_list_.InsertColumn(kStartColumn, "Start Time", 65, app::LVCFMT_CENTER);
  job_list_.InsertColumn(kEndColumn, "End Time", 65, app::LVCFMT_CENTER);
  job_list_.InsertColumn(kOutputColumn, "Output", 90, app::LVCFMT_LEFT);
  const int width = win::GetClientRect(job_list_.Handle()).Width();
  job_list_.InsertColumn(kStatusColumn, "Status", width - app::ListView::kVerticalScrollWidth - kFixedColumnsWidth,
                         app::LVCFMT_CENTER);
  job_list_.SetProgressColumn(kStatusColumn);
  job_list_.SetHeaderCheckBox(kCheckColumn, true);
}

void CvantorelDlg::SetJobRowText(int row, const std::string& source, const std::string& output, int startSeconds,
                                 int endSeconds, const std::string& status) {
  // The row is the current job's, which the caller has just appended.
  row = CurrentJobIndex;
  if (row < 0) return;
  // A row that cannot be inserted gets no texts and no check mark.
  const int inserted = job_list_.InsertItem(row, "");
  if (inserted < 0) return;
  // The trim times arrive in whole seconds. Only columns the list really has are filled, and every
  // new row starts checked.
  const std::string texts[] = {"", source, SecondsToHmsText(startSeconds), SecondsToHmsText(endSeconds), output, status};
  for (int column = 0; column < 6; ++column)
    if (job_list_.GetColumnCount() > column) job_list_.SetItemText(inserted, column, texts[column]);
  job_list_.SetCheck(inserted, true);
}

void CvantorelDlg::RefreshJobList() {
  const int mark = job_list_.GetSelectionMark();
  job_list_.RedrawItems(mark, mark);
}

// Resets both the job's stored run status and its "-" status cell. Indices outside the job list
// are skipped, and an empty job list ends the loop. ShowJobStatusReset below only rewrites the
// cells.
void CvantorelDlg::ResetJobStatus(int first, int last) {
  for (int i = first; i <= last; ++i) {
    if (JobList.IsEmpty()) return;
    if (i < 0 || i >= JobList.Size()) continue;
    ResetJobRunStatus(i, i);
    if (i < job_list_.GetItemCount() && job_list_.GetColumnCount() > kStatusColumn)
      job_list_.SetItemText(i, kStatusColumn, "-");
  }
}

void CvantorelDlg::ShowJobStatusReset(int first, int last) {
  for (int i = first; i <= last; ++i)
    if (i >= 0 && i < job_list_.GetItemCount() && job_list_.GetColumnCount() > kStatusColumn)
      job_list_.SetItemText(i, kStatusColumn, "-");
}

// CurrentJobIndex is set even when the row is already highlighted, but then nothing else happens.
// Callers that need the slider and panel reloaded set highlighted_row_ to -1 first.
void CvantorelDlg::SelectJob(int index, int refresh) {
  CurrentJobIndex = index;
  if (index == highlighted_row_) return;
  if (highlighted_row_ >= 0 && highlighted_row_ < job_list_.GetItemCount())
    job_list_.SetItemState(highlighted_row_, 0, app::LVIS_SELECTED | app::LVIS_FOCUSED);
  highlighted_row_ = index;
  // Another job is current: its preview, if any, starts from nothing.
  if (preview_.Graph()) preview_.CloseAndHide();
  if (index >= 0 && index < job_list_.GetItemCount()) {
    job_list_.SetItemState(index, app::LVIS_SELECTED | app::LVIS_FOCUSED, app::LVIS_SELECTED | app::LVIS_FOCUSED);
    // The highlighted row is the one Remove takes.
    job_list_.SetSelectionMark(index);
    // Focus is taken only once the window shows.
    if (win::IsWindowVisible(Handle())) win::SetFocus(job_list_.Handle());
    job_list_.EnsureVisible(index);
  }
  LoadTrimSlider(index);
  if (refresh) RefreshSettingsPanel();
}

void CvantorelDlg::LoadTrimSlider(int index) {
  const CONVERT_PARAM& job = GetJobAt(index);  // a bad index is the invalid-argument error
  // OnTrimChanged ignores notifications while slider_update_ is 1. Without this, setting the
  // bounds and range here could write them back into the job as a user drag.
  slider_update_ = 1;
  trim_slider_.SetMinMax(0, job.duration);
  trim_slider_.SetRange(job.trimStart, job.trimEnd);
  slider_update_ = 0;
  // The times under the slider belong to the job it shows.
  UpdateTrimTexts(job.trimStart, job.trimEnd);
}

// Leaves an empty 0 to 0 slider, and both times under it read "00:00:00".
void CvantorelDlg::ClearTrimSlider() {
  slider_update_ = 1;
  trim_slider_.SetMinMax(0, 0);
  trim_slider_.SetRange(0, 0);
  slider_update_ = 0;
  start_text_ = end_text_ = SecondsToHmsText(0);
  trim_text_.SetText(start_text_ + " / " + end_text_);
}

// The current row's Start and End cells and the text under the slider always show the same two
// times.
void CvantorelDlg::UpdateTrimTexts(double start, double end) {
  start_text_ = SecondsToHmsText(start);
  end_text_ = SecondsToHmsText(end);
  const int row = CurrentJobIndex;
  if (row >= 0 && row < job_list_.GetItemCount()) {
    if (job_list_.GetColumnCount() > kStartColumn) job_list_.SetItemText(row, kStartColumn, start_text_);
    if (job_list_.GetColumnCount() > kEndColumn) job_list_.SetItemText(row, kEndColumn, end_text_);
  }
  trim_text_.SetText(start_text_ + " / " + end_text_);
  // The text is see-through: what lay under the old one is drawn again.
  const win::Rect area = win::GetWindowRectInParent(trim_text_.Handle());
  win::InvalidateRect(Handle(), &area, true);
}

// Adds " *" to the title only once. For example, "Conv" becomes "Conv *", and a later change
// leaves it as it is.
void CvantorelDlg::MarkListChanged() {
  std::string title = Text();
  if (title.size() < 2 || title.compare(title.size() - 2, 2, " *") != 0) SetText(title + " *");
}

// Only the job list's notifications are handled here. While a job runs they are all swallowed with
// result 0, so neither the current job nor its slider can change under it.
bool CvantorelDlg::OnNotify(const app::NotifyHeader& header, LResult& result) {
  if (header.id != kJobListId) return false;
  result = 0;
  if (IsJobRunning()) return true;
  const auto& note = reinterpret_cast<const app::ListViewNotify&>(header);
  switch (header.code) {
    case app::LVN_ITEMCHANGED:
    case app::LVN_COLUMNCLICK:
      MarkListChanged();
      return true;
    case app::NM_CLICK:
    case app::NM_DBLCLK:
      // Clicks on no row, or on a row past the job list's end, change nothing.
      if (note.item < 0 || note.subItem < 0 || note.item >= JobList.Size()) return true;
      CurrentJobIndex = note.item;
      // The picture area shows the current row's source, never another's.
      if (preview_.Graph() && preview_.PreviewJobIndex() != note.item) preview_.CloseAndHide();
      job_list_.SetSelectionMark(note.item);
      highlighted_row_ = note.item;
      // The slider always shows the current job, so a drag changes no
      // other job's range.
      LoadTrimSlider(note.item);
      // Only a single click rebuilds the settings panel; a double click leaves it as it is.
      if (header.code == app::NM_CLICK) RefreshSettingsPanel();
      return true;
    default:
      return false;
  }
}

// Only the final notification of a drag is applied. The job is copied into CurrentJob, only the
// moved handle's end is changed, and the job is stored back with SetJobAt. For example, dragging
// the left handle to 12.5 sets trimStart to 12.5, leaves trimEnd unchanged and shows "00:00:12" as
// the start. Unknown parts change nothing.
CvantorelDlg::LResult CvantorelDlg::OnTrimChanged(WParam part, LParam final) {
  if (IsJobRunning() || CurrentJobIndex < 0 || CurrentJobIndex >= JobList.Size() || slider_update_ == 1 || final == 0)
    return 0;
  CurrentJob = GetJobAt(CurrentJobIndex);
  const double left = trim_slider_.Left();
  const double right = trim_slider_.Right();
  switch (static_cast<int>(part)) {
    case app::RangeSlider::kLeftHandle: CurrentJob.trimStart = left; break;
    case app::RangeSlider::kRightHandle: CurrentJob.trimEnd = right; break;
    case app::RangeSlider::kSpan:
      CurrentJob.trimStart = left;
      CurrentJob.trimEnd = right;
      break;
    default: return 0;
  }
  UpdateTrimTexts(CurrentJob.trimStart, CurrentJob.trimEnd);
  SetJobAt(CurrentJob);
  RefreshJobList();
  return 0;
}

// The job list port.

int CvantorelDlg::RowCount() const { return job_list_.GetItemCount(); }
int CvantorelDlg::ColumnCount() const { return job_list_.GetColumnCount(); }
bool CvantorelDlg::IsRowChecked(int row) const { return job_list_.GetCheck(row); }

void CvantorelDlg::SetCellText(int row, int column, const std::string& text) {
  if (row < 0 || row >= job_list_.GetItemCount() || column >= job_list_.GetColumnCount()) return;
  job_list_.SetItemText(row, column, text);
}

void CvantorelDlg::ShowRowProgress(int row) { job_list_.ShowRowProgress(row); }
// The percentage always goes to the current job's row, whichever row ShowRowProgress named.
void CvantorelDlg::SetRowProgress(int percent) { job_list_.SetRowProgress(CurrentJobIndex, percent); }
void CvantorelDlg::ClearCurrentRowProgress() { job_list_.ClearCurrentRowProgress(); }
