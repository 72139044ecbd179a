#pragma once

#include "ripper/go_to_list_dialog.h"

class CDvdMpcCore;

// "Play DVD Title:": one item per title of the disc, the playing title
// selected. Modal, UI thread.
class CTitleDlg : public CGoToListDlg {
 public:
  static constexpr int kComboId = 1021;
  // Without a core the list is empty.
  explicit CTitleDlg(const CDvdMpcCore* core);
};
