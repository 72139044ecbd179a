/*
 * A Go to chooser that lists numbered items in a drop-down and reports the picked number, 1-based.
 */
#include "ripper/go_to_list_dialog.h"

#include <algorithm>
#include <cstdio>

#include "platform/app/control_messages.h"

namespace {

std::vector<app::DialogItem> ListItems(const std::string& label, int comboId) {
  return {
      {CGoToListDlg::kLabelId, "Static", win::Rect::FromSize(45, 46, 60, 15), win::WS_VISIBLE, label},
      // The height is the dropped list's reach.
      {comboId, "ComboBox", win::Rect::FromSize(105, 43, 180, 160),
       win::WS_VISIBLE | win::WS_TABSTOP | app::CBS_DROPDOWNLIST, ""},
  };
}

}  // namespace

CGoToListDlg::CGoToListDlg(std::string heading, std::string label, int comboId, std::string prefix, int count,
                           int current)
    : CGoToDialog(std::move(heading), ListItems(label, comboId)),
      combo_id_(comboId),
      prefix_(std::move(prefix)),
      count_(std::max(count, 0)),
      current_(current) {
  BindControl(kLabelId, label_);
  BindControl(comboId, combo_);
}

bool CGoToListDlg::OnInitDialog() {
  CGoToDialog::OnInitDialog();
  for (int n = 1; n <= count_; ++n) {
    char item[64];
    // Prefix "Title" with count 3 gives Title_01, Title_02 and Title_03; from 100 on, the number
    // takes three digits.
    std::snprintf(item, sizeof item, "%s_%02d", prefix_.c_str(), n);
    combo_.AddString(item);
  }
  // A current number outside 1..count selects the first item; an empty list selects nothing.
  if (count_ > 0) combo_.SetCurSelAndRedraw(current_ >= 1 && current_ <= count_ ? current_ - 1 : 0);
  return true;
}

void CGoToListDlg::OnOK() {
  const int selected = combo_.GetCurSel();
  // With no selection (-1) or an empty list, the dialog ends as Cancel and chosen_ stays 0.
  if (selected < 0 || selected >= count_) {
    EndDialog(app::IDCANCEL);
    return;
  }
  chosen_ = selected + 1;
  EndDialog(app::IDOK);
}
