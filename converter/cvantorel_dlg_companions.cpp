// The main window's companions: the profile picker above its button, the
// settings panel docked on its right edge, and the source preview in its
// picture area. Each is made once and goes with the window.
#include "converter/cvantorel_dlg.h"
#include "converter/main_window_layout.h"
#include "converter/picker_setup.h"
#include "engine/device_profiles.h"
#include "engine/job_list.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

using namespace mainwindow;

// The picker.

void CvantorelDlg::MakeProfilePicker() {
  if (picker_) return;
  const PickerConfig config = ConverterPickerConfig(Handle());
  // A row must load the profile its picture names: a profile file that
  // disagrees with the rows or their pictures gets no picker at all, and
  // the user is told why.
  picker_error_ = CheckPickerWithFile(config, GetProfileFolder() + "format.xml", ConverterPickerCategories());
  if (!picker_error_.empty()) {
    ShowMessageBox("Error", true, "The profile picker cannot be used: " + picker_error_, 0x10);
    return;
  }
  const win::Rect button = win::GetWindowRect(Item(kPickerButtonId));
  auto picker = std::make_unique<CDlgMenu>(
      config, win::Rect::FromSize(button.left, button.top - kPicker.cy, kPicker.cx, kPicker.cy));
  if (!picker->CreateModeless(Handle()) || !picker->StartupError().empty()) {
    picker_error_ = picker->StartupError().empty() ? "its window cannot be made" : picker->StartupError();
    return;
  }
  picker_ = std::move(picker);
}

void CvantorelDlg::PlaceProfilePicker() {
  const win::Rect button = win::GetWindowRect(Item(kPickerButtonId));
  win::MoveWindow(picker_->Handle(), button.left, button.top - kPicker.cy, kPicker.cx, kPicker.cy);
}

void CvantorelDlg::HideProfilePicker() {
  if (picker_ && win::IsWindowVisible(picker_->Handle())) win::ShowWindow(picker_->Handle(), win::SW_HIDE);
  UncheckPickerButton();
}

void CvantorelDlg::OnPickerButton() {
  // A running job keeps its profile: the button only lets go.
  if (IsJobRunning() || !picker_) {
    UncheckPickerButton();
    return;
  }
  PlaceProfilePicker();
  if (win::IsWindowVisible(picker_->Handle())) {
    win::ShowWindow(picker_->Handle(), win::SW_HIDE);
    UncheckPickerButton();
    return;
  }
  win::ShowWindow(picker_->Handle(), win::SW_SHOW);
  // The picker takes the keys, so Escape closes it.
  win::SetFocus(picker_->Handle());
}

// The settings panel.

void CvantorelDlg::MakeSettingsPanel() {
  CSettingDlg::Ports ports;
  ports.isJobRunning = [this] { return IsJobRunning(); };
  ports.syncQuickCombo = [this](int comboId, int index) { SyncQuickCombo(comboId, index); };
  auto panel = std::make_unique<CSettingDlg>(Handle(), std::move(ports));
  if (!panel->CreateModeless(Handle())) return;
  AddCompanion(panel.get(), true, kRight);
  panel->SetHost(kAnySide, this);
  // A panel that cannot stand beside the window on a narrow screen still
  // leaves Minimize and Exit to be clicked.
  SetCaptionButtons(kMinimize.Bound(kExit));
  settings_panel_ = std::move(panel);
}

void CvantorelDlg::SyncQuickCombo(int comboId, int index) {
  skin::SkComboBox& combo = QuickCombo(comboId);
  if (combo.GetCurSel() != index) combo.SetCurSelAndRedraw(index);
}

void CvantorelDlg::OnSettingsPanel() {
  HideProfilePicker();
  if (!settings_panel_) return;
  if (IsSettingsPanelVisible()) {
    settings_panel_->Send(win::WM_CLOSE, 0, 0);
  } else {
    win::ShowWindow(settings_panel_->Handle(), win::SW_SHOW);
  }
}

bool CvantorelDlg::IsSettingsPanelVisible() const {
  return settings_panel_ && settings_panel_->IsCreated() && win::IsWindowVisible(settings_panel_->Handle());
}

void CvantorelDlg::SendSettingsPanel(int wParam, int lParam) {
  if (IsSettingsPanelVisible()) settings_panel_->Send(WM_SETTINGS_PANEL, wParam, lParam);
}

void CvantorelDlg::RefreshSettingsPanel() {
  // The panel, when it shows, is rebuilt for the current job; an index that
  // names no job shows the profile's choices and raises nothing.
  if (IsSettingsPanelVisible()) settings_panel_->BuildOptionTree();
}

// The preview.

void CvantorelDlg::MakePreview() {
  if (preview_.IsCreated()) return;
  preview_.Create(Handle(), kPreviewPicture);
}

void CvantorelDlg::ShowPreviewPosition(std::optional<double> position, double duration) {
  if (!trim_text_.IsCreated() || !trim_slider_.IsCreated()) return;
  trim_slider_.SetMark(position);
  const std::string text = position ? SecondsToHmsText(*position) + " / " + SecondsToHmsText(duration)
                                    : start_text_ + " / " + end_text_;
  if (trim_text_.Text() == text) return;
  trim_text_.SetText(text);
  // The text is see-through: what lay under the old one is drawn again.
  const win::Rect area = win::GetWindowRectInParent(trim_text_.Handle());
  win::InvalidateRect(Handle(), &area, true);
}

void CvantorelDlg::OnPlayPreview() { preview_.OnPlayPreview(); }
void CvantorelDlg::OnPausePreview() { preview_.OnPausePreview(); }
void CvantorelDlg::OnStopPreview() { preview_.OnStopPreview(); }
