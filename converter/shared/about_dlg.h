#pragma once

#include <string>

#include "platform/app/dialog.h"
#include "converter/shared/cx_skin_button.h"
#include "platform/app/static_control.h"
#include "platform/win/drawing/bitmap.h"

// The About box: the application title over the program's picture, an OK
// and a close button, shaped by the picture's outline (magenta outside) and
// dragged by its body. Modal from the main window; the result means
// nothing. The title and the picture are the program's own (the ripper
// passes its own). UI thread; lives on the caller's stack.

class CAboutDlg : public app::Dialog {
 public:
  static constexpr int kTemplateId = 100;
  static constexpr int kBackgroundBitmap = 240;
  static constexpr int kTitleId = 1125;
  static constexpr int kCloseId = 1044;
  static constexpr int kWidth = 430;
  static constexpr int kHeight = 300;

  explicit CAboutDlg(std::string appTitle, int backgroundBitmap = kBackgroundBitmap);

  std::string TitleText() const;

 protected:
  bool OnInitDialog() override;
  win::LResult OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) override;
  bool OnCommand(int id, int code, win::WindowHandle control) override;
  const win::Brush* OnCtlColor(win::DeviceContext& dc, win::WindowHandle control, win::MessageId kind) override;

 private:
  std::string appTitle_;
  int backgroundBitmap_;
  win::Bitmap background_;
  app::StaticControl title_;
  CxSkinButton ok_;
  CxSkinButton close_;
  win::Brush hollow_ = win::Brush::Hollow();
};
