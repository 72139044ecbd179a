#pragma once

#include <string>

#include "converter/shared/cx_skin_button.h"
#include "platform/app/dialog.h"
#include "platform/win/drawing/bitmap.h"
#include "skin/sk_static.h"

// The ripper's skinned About box: its background picture (430x300, centred
// on the screen), the program title in white across the top, OK and a small
// close button that both end it. Modal, UI thread.

class CDlgAbout : public app::Dialog {
 public:
  static constexpr int kWidth = 430;
  static constexpr int kHeight = 300;
  static constexpr int kTitleId = 1236;
  static constexpr int kCloseId = 1161;

  // `title`: product name and version, as the main window's caption.
  explicit CDlgAbout(std::string title);

  std::string TitleText() const;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, win::WindowHandle control) override;
  win::LResult OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) override;

 private:
  std::string title_text_;
  win::Bitmap background_;
  skin::SkStatic title_;
  CxSkinButton ok_;
  CxSkinButton close_;
};
