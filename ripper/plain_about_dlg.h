#pragma once

#include <string>

#include "platform/app/dialog.h"
#include "skin/sk_icon.h"
#include "skin/sk_static.h"

// The plain About box of the main window's system menu: the program's icon,
// "mirrendal Version 1.0" and OK. It has no behaviour of its own.
// Modal, UI thread. Named apart from the About box both programs link
// (companions/about_dlg.h), which the ripper runs as CDlgAbout.

class CPlainAboutDlg : public app::Dialog {
 public:
  static constexpr int kIconId = 1000;
  static constexpr int kTextId = 1001;

  CPlainAboutDlg();

  std::string VersionText() const;

 protected:
  bool OnInitDialog() override;
  win::LResult OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) override;

 private:
  skin::SkIcon icon_;
  skin::SkStatic text_;
};
