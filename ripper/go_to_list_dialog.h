#pragma once

#include <string>

#include "ripper/go_to_dialog.h"
#include "skin/sk_combo_box.h"

// A "Go to" chooser over a numbered list: a label and a skinned drop-down
// of "PREFIX_01" .. "PREFIX_nn", the current number selected. The choice is
// 1-based and never 0: where there is no current number in the list (a menu
// domain has none) the first item is selected, and OK on an empty list ends
// the dialog as Cancel.
//
// Modal, UI thread. Construct it after the skin record is filled.

class CGoToListDlg : public CGoToDialog {
 public:
  static constexpr int kLabelId = 1164;

  // `count` items "prefix_%02d"; `current` is 1-based (0: none).
  CGoToListDlg(std::string heading, std::string label, int comboId, std::string prefix, int count, int current);

  // The chosen number, 1-based; 0 until OK ended the dialog.
  int Chosen() const { return chosen_; }
  skin::SkComboBox& Combo() { return combo_; }
  int ComboId() const { return combo_id_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  skin::SkComboBox combo_;
  skin::SkStatic label_;
  int combo_id_;
  std::string prefix_;
  int count_;
  int current_;
  int chosen_ = 0;
};
