#pragma once

#include "ripper/go_to_list_dialog.h"

class CDvdMpcCore;

// "Play at chapter:": one item per chapter of the current title, the
// playing chapter selected. Modal, UI thread.
class CChapterDlg : public CGoToListDlg {
 public:
  static constexpr int kComboId = 1048;
  // Without a core the list is empty.
  explicit CChapterDlg(const CDvdMpcCore* core);
};
