/*
 * Builds the skinned power-off countdown from a layout made in code: OK, Cancel and a red digit
 * drawn over a background bitmap. A one-second timer lowers the count from 9 and ends the dialog
 * with IDOK at 0. RunShutDownCountdown runs it modally and asks for the power-off only on IDOK,
 * showing and returning any refusal.
 */
#include "companions/shut_down_dlg.h"

#include <string>

#include "companions/power_off_computer.h"
#include "companions/show_message_box.h"
#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/windows/window_placement.h"
#include "skin/picture_background.h"

namespace {

app::DialogLayout CountdownLayout() {
  app::DialogLayout layout;
  layout.rect = win::Rect::FromSize(0, 0, CShutDownDlg::kWidth, CShutDownDlg::kHeight);
  layout.style = win::WS_POPUP;
  // The buttons' words are part of the background picture.
  layout.items = {
      {app::IDOK, "Button", win::Rect::FromSize(87, 131, 83, 23), win::WS_VISIBLE | win::WS_TABSTOP, ""},
      {app::IDCANCEL, "Button", win::Rect::FromSize(195, 131, 83, 23), win::WS_VISIBLE | win::WS_TABSTOP, ""},
      // Room for the bold red digit at its place in the sentence.
      {CShutDownDlg::kCountId, "Static", win::Rect::FromSize(230, 80, 18, 20), win::WS_VISIBLE | win::SS_CENTER,
       ""},
  };
  return layout;
}

}  // namespace

CShutDownDlg::CShutDownDlg() : app::Dialog(CountdownLayout()) {
  BindControl(app::IDOK, ok_);
  BindControl(app::IDCANCEL, cancel_);
  BindControl(kCountId, count_);
}

bool CShutDownDlg::OnInitDialog() {
  background_ = win::LoadBitmapResource(kBackgroundBitmap);
  for (app::ImageButton* button : {&ok_, &cancel_}) {
    button->DrawTransparent(true);
    button->SetFlat(true);
  }
  win::Font font;
  font.face = "MS Sans Serif";
  font.height = 18;
  font.weight = win::FW_BOLD;
  count_.SetFont(font, false);
  // The count is reset and shown before the timer starts, so the first digit appears at once.
  secondsLeft_ = kStartSeconds;
  ShowCount();
  win::SetTimer(Handle(), kTimerId, kTickMs);
  const win::Rect screen = win::GetScreenRect();
  // Centres the box on the screen: a 1920x1080 screen at 0,0 puts it at (785, 451).
  win::MoveWindow(Handle(), screen.left + (screen.Width() - kWidth) / 2, screen.top + (screen.Height() - kHeight) / 2,
                  kWidth, kHeight);
  return true;
}

void CShutDownDlg::ShowCount() {
  count_.SetText(std::to_string(secondsLeft_));
  // The digit is drawn with a hollow brush and a transparent background, so erasing repaints the
  // picture and clears the old digit.
  Invalidate(true);
}

void CShutDownDlg::Tick() {
  // A tick that arrives after 0 changes nothing, so OnOK cannot run a second time.
  if (secondsLeft_ <= 0) return;
  --secondsLeft_;
  ShowCount();
  // After nine ticks, "0" is shown and then the dialog ends as if OK were pressed.
  if (secondsLeft_ == 0) {
    win::KillTimer(Handle(), kTimerId);
    OnOK();
  }
}

void CShutDownDlg::OnOK() {
  // Stops the ticks before the dialog ends, whether OK was pressed or the count ran out.
  win::KillTimer(Handle(), kTimerId);
  EndDialog(app::IDOK);
}

void CShutDownDlg::OnCancel() {
  win::KillTimer(Handle(), kTimerId);
  EndDialog(app::IDCANCEL);
}

win::LResult CShutDownDlg::OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  if (message == win::kTimerMessage && wParam == static_cast<win::WParam>(kTimerId)) {
    Tick();
    return 0;
  }
  // Returns 1 when the picture painted the background, which stops the default erase; otherwise
  // the dialog's own handling runs.
  if (message == win::WM_ERASEBKGND && skin::EraseWithPicture(wParam, ClientRect(), background_)) return 1;
  return app::Dialog::OnMessage(message, wParam, lParam);
}

const win::Brush* CShutDownDlg::OnCtlColor(win::DeviceContext& dc, win::WindowHandle control, win::MessageId kind) {
  // Static and button text is red on a transparent background, and the hollow brush leaves the
  // picture showing; other kinds get the default.
  if (kind == app::WM_CTLCOLORSTATIC || kind == app::WM_CTLCOLORBTN) {
    dc.SetTextColor(win::RGB(255, 0, 0));
    dc.SetBkMode(win::BackgroundMode::kTransparent);
    return &hollow_;
  }
  return nullptr;
}

ShutDownOutcome RunShutDownCountdown(win::WindowHandle owner) {
  CShutDownDlg countdown;
  // Any result but IDOK (Cancel, Escape, closing) counts as cancelled, and nothing is switched
  // off.
  if (countdown.DoModal(owner) != app::IDOK) return {false, kPowerOffCancelledText};
  const PowerOffResult result = RequestPowerOff();
  if (result.requested) return {true, {}};
  const std::string message = kPowerOffFailedText + result.message;
  // The refusal is shown over the owner and also returned to the caller.
  ShowMessageBox("", owner, message, kMessageBoxIconWarning);
  return {false, message};
}
