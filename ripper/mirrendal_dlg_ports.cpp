// The logic's ports on the real controls: what RipDialogLogic shows and asks
// goes through here.
#include <algorithm>
#include <cstdio>

#include "companions/show_message_box.h"
#include "companions/shut_down_dlg.h"
#include "engine/device_profiles.h"
#include "platform/app/control_messages.h"
#include "platform/app/message_box.h"
#include "platform/win/windows/window_placement.h"

#include "ripper/mirrendal_dlg.h"
#include "ripper/mirrendal_dlg_layout.h"

using namespace ripwindow;

// An id with no window is skipped, so nothing is shown or hidden for it.
void CmirrendalDlg::ShowControl(int id, bool shown) {
  if (WindowHandle item = Item(id)) win::ShowWindow(item, shown ? win::SW_SHOW : win::SW_HIDE);
}

void CmirrendalDlg::SetChecked(int id, bool checked) {
  // Only a button takes the check; for any other kind of control the cast yields null and nothing
  // changes.
  if (auto* button = dynamic_cast<app::Button*>(app::Wnd::FromHandle(Item(id))))
    button->SetCheck(checked ? app::BST_CHECKED : app::BST_UNCHECKED);
}

void CmirrendalDlg::SetControlText(int id, const std::string& text) {
  if (WindowHandle item = Item(id)) win::SetWindowText(item, text);
}

void CmirrendalDlg::FillCombo(int id, const std::vector<std::string>& items, int selected) {
  skin::SkComboBox& combo = Combo(id);
  // The old items go first, so the combo then holds exactly `items` in order, and `selected`
  // indexes into them.
  combo.ResetContent();
  for (const std::string& item : items) combo.AddString(item);
  combo.SetCurSelAndRedraw(selected);
}

void CmirrendalDlg::MoveControl(int id, const win::Rect& rect) {
  // Only place and size change, with width and height taken from the rectangle; z-order and
  // activation stay as they are.
  if (WindowHandle item = Item(id))
    win::SetWindowPos(item, 0, rect.left, rect.top, rect.Width(), rect.Height(), win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}

void CmirrendalDlg::ShowRange(int lengthSeconds, int startSeconds, int endSeconds) {
  // The range text is built by the range logic, not here.
  ranges_->ShowCurrentRowRange(lengthSeconds, startSeconds, endSeconds);
}

void CmirrendalDlg::SetSliderLimits(double minimum, double maximum) { range_slider_.SetMinMax(minimum, maximum); }
void CmirrendalDlg::SetSliderSelection(double left, double right) {
  // The slider keeps its handles within its limits (a typed start of 0 on a
  // scale from 1 shows at the left end); the row keeps what was typed.
  const double low = range_slider_.Min();
  // Raising the top to at least the minimum keeps std::clamp's rule that low is not above high:
  // with a minimum of 1 and a maximum of 0, both handles sit at 1.
  const double high = std::max(low, range_slider_.Max());
  range_slider_.SetRange(std::clamp(left, low, high), std::clamp(right, low, high));
}
double CmirrendalDlg::SliderLeft() const { return range_slider_.Left(); }
double CmirrendalDlg::SliderRight() const { return range_slider_.Right(); }

std::string CmirrendalDlg::EditText(int id) const { return ControlText(id); }

void CmirrendalDlg::SetEditText(int id, const std::string& text) {
  // The edits' change handler must not take the program's writes for the user's.
  writing_edits_ = true;
  SetControlText(id, text);
  writing_edits_ = false;
}

void CmirrendalDlg::SetWindowTitle(const std::string& text) { SetText(text); }

void CmirrendalDlg::ShowStartupPicture(bool shown) {
  // The big picture goes when a disc opens; the small one only once the
  // list takes the big area and the video moves into its box.
  ShowControl(kStartupFadeId, shown);
  // Hiding the small picture waits until the title list is shown, because until then the video has
  // not moved into its box.
  if (shown || ControlShown(kTitleListId)) ShowControl(kPreviewFadeId, shown);
}

win::WindowHandle CmirrendalDlg::VideoHostWindow() { return video_host_.Handle(); }

void CmirrendalDlg::SetPickerButton(const std::string& caption, const std::string& tooltip) {
  CxSkinButton& button = SkinButtonOf(kPickerButtonId);
  button.SetText(caption);
  button.SetTooltipText(tooltip);
}

void CmirrendalDlg::RefreshQuickOptionCombos() {
  // Until the window has built its combos there is nothing to fill.
  if (!video_size_.IsCreated()) return;
  // The profile gives the list of video sizes and the index chosen in each of the four combos.
  // Only the size combo is refilled; the quality and channel combos keep their items and only get
  // a new selection.
  const QuickOptionCombos quick = TitleRangeLogic::QuickCombosFor(logic_->Profile());
  video_size_.ResetContent();
  for (const std::string& size : quick.videoSizes) video_size_.AddString(size);
  video_size_.SetCurSelAndRedraw(quick.videoSize);
  video_quality_.SetCurSelAndRedraw(quick.videoQuality);
  audio_quality_.SetCurSelAndRedraw(quick.audioQuality);
  channels_.SetCurSelAndRedraw(quick.audioChannels);
}

// False when no panel exists.
bool CmirrendalDlg::IsSettingsPanelVisible() const { return settings_panel_ && settings_panel_->IsShown(); }

void CmirrendalDlg::SendSettingsPanel(int wParam, int lParam) {
  // Only a panel on screen gets the message, and SendMessage returns once the panel has handled
  // it.
  if (IsSettingsPanelVisible())
    win::SendMessage(settings_panel_->Handle(), WM_SETTINGS_PANEL, static_cast<WParam>(wParam),
                     static_cast<LParam>(lParam));
}

int CmirrendalDlg::ShowMessageBox(const std::string& caption, bool ownerIsMainDialog, const std::string& text,
                                  unsigned style) {
  // Owner 0 leaves the box without the main window as its owner.
  return ::ShowMessageBox(caption, ownerIsMainDialog ? Handle() : 0, text, style);
}

void CmirrendalDlg::ShowSystemMessageBox(const std::string& text, const std::string& caption) {
  app::MessageBox(Handle(), text, caption, app::MB_OK | app::MB_ICONINFORMATION);
}

int CmirrendalDlg::RunShutDownDialog() {
  CShutDownDlg countdown;
  // OK gives 1; any other way of closing the countdown gives 0.
  return countdown.DoModal(Handle()) == app::IDOK ? 1 : 0;
}

void CmirrendalDlg::PowerOffComputer() {
  // With no power-off companion set, nothing happens.
  if (companions_.powerOff) companions_.powerOff();
}
