#pragma once

#include <string>
#include <vector>

#include "ripper/skinned_small_dialog.h"
#include "skin/sk_static.h"

// The shared look of the ripper's "Go to" choosers: the small choosers'
// skinned 326x127 box (CSkinnedSmallDialog) with a heading (1151), OK (1)
// at (65, 80) and Cancel (2) at (185, 80), opened centred on its owner (on
// the screen without one), as the program's other dialogs open. Each
// chooser adds its own controls to the layout and calls this set-up from
// its own.
//
// Modal, UI thread; made by the command that runs it and gone when that
// command returns.

class CGoToDialog : public CSkinnedSmallDialog {
 public:
  static constexpr int kWidth = 326;
  static constexpr int kHeight = 127;
  static constexpr int kHeadingId = 1151;

  CGoToDialog(std::string heading, std::vector<app::DialogItem> items);

  std::string HeadingText() const;

 protected:
  bool OnInitDialog() override;

 private:
  skin::SkStatic heading_;
};
