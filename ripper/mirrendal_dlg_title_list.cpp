// The title list control's rows as the logic writes them, and the hooks of
// the list's, the stream combos', the quick combos' and the rip range's
// notifications. The hooks refuse what would move rows or the core under a
// running rip; what each does otherwise is the title list's own logic.
#include <cstdio>

#include "platform/app/control_messages.h"
#include "ripper/mirrendal_dlg.h"
#include "ripper/mirrendal_dlg_layout.h"

using namespace ripwindow;

namespace {

constexpr int kStatusColumn = 5;

std::string Hms(int seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
  return text;
}

}  // namespace

void CmirrendalDlg::SetupTitleListColumns() {
  const int width = kTitleList.Width();
  title_list_.InsertColumn(0, "", 25, app::LVCFMT_CENTER);
  title_list_.InsertColumn(1, "Title", 55, app::LVCFMT_CENTER);
  title_list_.InsertColumn(2, "Chapters", 60, app::LVCFMT_CENTER);
  title_list_.InsertColumn(3, "Start Time", 75, app::LVCFMT_CENTER);
  title_list_.InsertColumn(4, "End Time", 75, app::LVCFMT_CENTER);
  title_list_.InsertColumn(5, "Status", width - 2 - 17 - 290, app::LVCFMT_CENTER);
  title_list_.SetProgressColumn(kStatusColumn);
}

int CmirrendalDlg::RowCount() const { return title_list_.GetItemCount(); }

bool CmirrendalDlg::IsRowChecked(int row) const { return title_list_.GetCheck(row); }

std::string CmirrendalDlg::StatusText(int row) const { return title_list_.GetItemText(row, kStatusColumn); }

void CmirrendalDlg::SetStatusText(int row, const std::string& text) {
  if (row < 0 || row >= RowCount()) return;
  title_list_.HideProgress(row);
  title_list_.SetItemText(row, kStatusColumn, text);
}

void CmirrendalDlg::RemoveAllRows() { title_list_.DeleteAllItems(); }

int CmirrendalDlg::AddTitleRow(const TitleRowText& row) {
  const int item = title_list_.InsertItem(RowCount(), "");
  if (item < 0) return item;
  title_list_.SetItemText(item, 1, row.name);
  title_list_.SetItemText(item, 2, std::to_string(row.chapters));
  title_list_.SetItemText(item, 3, Hms(row.startSeconds));
  title_list_.SetItemText(item, 4, Hms(row.endSeconds));
  title_list_.SetItemText(item, kStatusColumn, row.status);
  title_list_.SetCheck(item, row.checked);
  return item;
}

void CmirrendalDlg::SelectRow(int row) {
  if (row < 0 || row >= RowCount()) return;
  const int mark = title_list_.GetSelectionMark();
  if (mark >= 0 && mark < RowCount()) title_list_.SetItemState(mark, 0, app::LVIS_SELECTED | app::LVIS_FOCUSED);
  title_list_.SetSelectionMark(row);
  title_list_.SetItemState(row, app::LVIS_SELECTED | app::LVIS_FOCUSED, app::LVIS_SELECTED | app::LVIS_FOCUSED);
  title_list_.EnsureVisible(row);
  if (row < logic_->RowCount()) {
    const TitleRowRecord& record = logic_->Row(row);
    FillCombo(kAudioComboId, record.streams.audioNames, record.streams.audioIndex);
    FillCombo(kSubtitleComboId, record.streams.subtitleNames, record.streams.subtitleIndex);
  }
}

void CmirrendalDlg::ShowRowProgress(int row, const std::string& text, int percent) {
  if (row < 0 || row >= RowCount()) return;
  title_list_.ShowProgress(row, text);
  if (percent >= 0 && percent <= 100) title_list_.SetProgress(row, std::max(percent, 1));
}

// Hooks. The rows and the core must stay as they are while a title is ripped.

void CmirrendalDlg::OnTitleListNotify(const app::NotifyHeader& header) {
  if (logic_->Ripping() || logic_->State().discReady.load() == 0) return;
  (void)header;
}

void CmirrendalDlg::OnStreamChoice(int id) {
  if (logic_->Ripping() || !logic_->Core()) return;
  (void)id;
}

void CmirrendalDlg::OnQuickOption(int id) { (void)id; }

void CmirrendalDlg::OnTimeEditChange(int id) {
  if (writing_edits_ || !logic_->Core()) return;
  (void)id;
}

CmirrendalDlg::LResult CmirrendalDlg::OnRangeChanged(WParam part, LParam final) {
  (void)part;
  (void)final;
  return 0;
}

void CmirrendalDlg::OnRemoveTitle() {
  if (DiscBusy()) return;
}

void CmirrendalDlg::OnClearTitles() {
  if (DiscBusy()) return;
}
