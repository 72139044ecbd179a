#pragma once

#include <string>

#include "platform/app/dialog.h"
#include "platform/app/image_button.h"
#include "platform/app/static_control.h"
#include "platform/win/drawing/bitmap.h"

// The power-off countdown shown when the queue has ended with "ShutDown"
// on: a caption-less skinned box that counts from 9 down to 0, one step a
// second on the UI thread's timer clock (so tests move time themselves).
// It ends with IDOK when the count reaches 0 or OK is pressed (power off),
// and with IDCANCEL on Cancel, Escape or closing (stay on). It never
// switches anything off itself. UI thread; lives on the caller's stack.

class CShutDownDlg : public app::Dialog {
 public:
  static constexpr int kTemplateId = 234;
  static constexpr int kBackgroundBitmap = 235;
  static constexpr int kCountId = 1056;
  static constexpr int kTimerId = 0;
  static constexpr unsigned kTickMs = 1000;
  static constexpr int kStartSeconds = 9;
  static constexpr int kWidth = 350;
  static constexpr int kHeight = 178;

  CShutDownDlg();

  int SecondsLeft() const { return secondsLeft_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  win::LResult OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) override;
  const win::Brush* OnCtlColor(win::DeviceContext& dc, win::WindowHandle control, win::MessageId kind) override;

 private:
  void Tick();
  void ShowCount();

  int secondsLeft_ = kStartSeconds;
  win::Bitmap background_;
  app::ImageButton ok_;
  app::ImageButton cancel_;
  app::StaticControl count_;
  win::Brush hollow_ = win::Brush::Hollow();
};

// The countdown, then the power-off it leads to. The answer says whether
// the computer was asked to switch off and, when not, why (Cancel, or the
// system's refusal, which has also been shown to the user).
struct ShutDownOutcome {
  bool poweredOff = false;
  std::string message;
};
ShutDownOutcome RunShutDownCountdown(win::WindowHandle owner = 0);
