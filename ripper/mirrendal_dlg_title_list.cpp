// The title list's and the rip range's notifications, handed to the range
// logic (TitleRangeLogic), which keeps the rows and the core as they are
// while a title is ripped or the queue runs.
#include "platform/app/control_messages.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"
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
  if (writing_edits_) return;
  // The logic reads all six; a range it refuses is told in a message box.
  const WindowHandle edit = Item(id);
  const bool typedHere = edit && win::GetFocus() == edit;
  ranges_->OnTimeEditChange();
  // The box may leave the keys with nobody when it goes: they come back to
  // the field, so the user types on where the range is being fixed.
  if (typedHere && win::IsWindow(edit) && win::IsWindowVisible(edit) && win::GetFocus() == 0) win::SetFocus(edit);
}

CmirrendalDlg::LResult CmirrendalDlg::OnRangeChanged(WParam, LParam) { return ranges_->OnRangeChanged(); }

void CmirrendalDlg::OnRemoveTitle() { ranges_->OnRemove(); }

void CmirrendalDlg::OnClearTitles() { ranges_->OnClear(); }
