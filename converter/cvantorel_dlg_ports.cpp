// The queue's view of the window: the controls it switches, the messages it
// shows, and the media session's host.
#include "converter/cvantorel_dlg.h"
#include "converter/main_window_layout.h"
#include "companions/show_message_box.h"
#include "engine/conversion_flags.h"
#include "engine/device_profiles.h"
#include "engine/job_list.h"
#include "platform/app/message_box.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/windows/window_placement.h"

using namespace mainwindow;

// The end test is taken before the queue handles the message, on the job count and stop flag as
// they stand then. With 3 jobs, CJ_NEXT with argument 2 gives 2 + 1 >= 3, so the queue ends;
// CJ_START with argument 3 ends it too.
CvantorelDlg::LResult CvantorelDlg::OnConvertJob(WParam code, LParam argument) {
  // The queue ends on a start past the last job or on a next after the last
  // one or after a stop: the display may sleep again then.
  const bool ends = (code == CJ_START && argument >= JobList.Size()) ||
                    (code == CJ_NEXT && (UserStopFlag || argument + 1 >= JobList.Size()));
  const LResult result = queue_.OnConvertJobMessage(code, argument);
  // The display guard is dropped only if no job runs once the queue has handled the message;
  // otherwise it stays.
  if (ends && !IsJobRunning()) screen_saver_guard_.reset();
  return result;
}

// Start and Stop share one rectangle in the layout, so exactly one of them is shown.
void CvantorelDlg::ShowConverting(bool converting) {
  ShowControl(kStopId, converting);
  ShowControl(kStartId, !converting);
}

bool CvantorelDlg::IsShutDownChecked() const { return shut_down_box_.GetCheck() == app::BST_CHECKED; }

void CvantorelDlg::Repaint() { Invalidate(true); }


void CvantorelDlg::SetPickerButton(const std::string& text, const std::string& tooltip) {
  CxSkinButton& button = SkinButtonOf(kPickerButtonId);
  button.SetText(text);
  button.SetTooltipText(tooltip);
}

// The check is skipped when the button does not exist yet, so this may be called before the
// window's controls are made.
void CvantorelDlg::UncheckPickerButton() {
  CxSkinButton& button = SkinButtonOf(kPickerButtonId);
  if (button.IsCreated()) button.SetCheck(app::BST_UNCHECKED);
}

// Only the video size combo is refilled; the other three just get their selection. Bit rate combos
// list their values in reverse, so a stored choice of 1 selects row 3. The video bit rate shows no
// selection (-1) when the current job has no video codec.
void CvantorelDlg::UpdateQuickOptionCombos() {
  if (!video_size_.IsCreated()) return;
  const ProfileOptionListsRecord& lists = ProfileOptionLists;
  video_size_.ResetContent();
  for (const std::string& size : lists.ValuesOf(kOptionVideoSize)) video_size_.AddString(size);
  video_size_.SetCurSelAndRedraw(lists.SelectionOf(kOptionVideoSize));
  video_bit_rate_.SetCurSelAndRedraw(CurrentJob.videoCodec.empty() ? -1 : 4 - lists.SelectionOf(kOptionVideoBitRate));
  audio_bit_rate_.SetCurSelAndRedraw(4 - lists.SelectionOf(kOptionAudioBitRate));
  channels_.SetCurSelAndRedraw(lists.SelectionOf(kOptionAudioChannels));
}

// The main dialog owns the box only when asked; otherwise it has no owner (0).
int CvantorelDlg::ShowMessageBox(const std::string& caption, bool ownerIsMainDialog, const std::string& text,
                                 unsigned style) {
  return ::ShowMessageBox(caption, ownerIsMainDialog ? Handle() : 0, text, style);
}

void CvantorelDlg::ShowSystemMessageBox(const std::string& text, const std::string& caption) {
  // The icon depends on the exact caption "Warning"; any other caption gets the information icon.
  app::MessageBox(Handle(), text, caption, app::MB_OK | (caption == "Warning" ? app::MB_ICONWARNING : app::MB_ICONINFORMATION));
}

// Returns the companion's answer. Without a countdown it returns 0, the same value the program's
// countdown returns when it is cancelled.
int CvantorelDlg::RunShutDownDialog() {
  if (companions_.runShutDownDialog) return companions_.runShutDownDialog(*this);
  // No countdown to offer: the queue's end is told as usual.
  ShowMessageBox("Information", true, kFinishConversionText, 0);
  return 0;
}

// Without a power-off companion this does nothing.
void CvantorelDlg::PowerOffComputer() {
  if (companions_.powerOff) companions_.powerOff();
}

OAHWND CvantorelDlg::DialogWindow() const { return static_cast<OAHWND>(Handle()); }
OAHWND CvantorelDlg::PictureWindow() const { return static_cast<OAHWND>(preview_.Handle()); }
// The command id goes in wParam and is handled later from the message loop, not during this call.
void CvantorelDlg::PostCommand(int command) { Post(win::WM_COMMAND, static_cast<WParam>(command), 0); }
void CvantorelDlg::SetWindowTitle(const std::string& title) { SetText(title); }
