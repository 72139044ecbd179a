#pragma once

#include <string>

#include "companions/about_dlg.h"

// The ripper's skinned About box: the shared About box with the ripper's
// picture (430x300, centred on the main window), the program title in white
// across the top, OK and a small close button that both end it with IDOK.
// Modal, UI thread.

class CDlgAbout : public CAboutDlg {
 public:
  static constexpr int kTitleId = 1236;
  static constexpr int kCloseId = 1161;

  // `title`: product name and version, as the main window's caption.
  explicit CDlgAbout(std::string title);
};

AboutLook RipperAboutLook();
