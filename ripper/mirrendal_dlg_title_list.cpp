// The title list's and the rip range's notifications, handed to the range
// logic (TitleRangeLogic), which keeps the rows and the core as they are
// while a title is ripped or the queue runs.
#include "platform/app/control_messages.h"
#include "ripper/mirrendal_dlg.h"
#include "ripper/mirrendal_dlg_layout.h"

using namespace ripwindow;

void CmirrendalDlg::OnTitleListNotify(const app::NotifyHeader& header) {
  ranges_->OnListNotify(header.code, reinterpret_cast<const app::ListViewNotify&>(header));
}

void CmirrendalDlg::OnStreamChoice(int id) {
  const int selection = Combo(id).GetCurSel();
  if (id == kAudioComboId) ranges_->OnAudioChoice(selection);
  else ranges_->OnSubtitleChoice(selection);
}

void CmirrendalDlg::OnQuickOption(int id) { ranges_->OnQuickCombo(id, Combo(id).GetCurSel()); }

void CmirrendalDlg::OnTimeEditChange(int id) {
  (void)id;  // the logic reads all six
  if (!writing_edits_) ranges_->OnTimeEditChange();
}

CmirrendalDlg::LResult CmirrendalDlg::OnRangeChanged(WParam, LParam) { return ranges_->OnRangeChanged(); }

void CmirrendalDlg::OnRemoveTitle() { ranges_->OnRemove(); }

void CmirrendalDlg::OnClearTitles() { ranges_->OnClear(); }
