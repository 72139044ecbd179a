#pragma once

#include <cstdint>

#include "platform/app/option_tree.h"
#include "skin/sk_combo_box.h"

// An option-tree row whose editor is the skinned combo box: the row shows
// the selected text in its value column and, once activated, lays the
// combo over that column. The tree kit calls the row operations; the
// settings panels fill and read the combo with the combo box's calls. A
// pick (CBN_SELCHANGE reflected back from the combo's parent) commits the
// row; so does the focus leaving for another window of the tree. The row
// counts as activated while its combo lies over the cell: a commit or a
// deselection hides the combo and the cell shows the value again. UI thread.

namespace skin {

class COptionTreeItemComboBox : public SkComboBox, public app::OptionTreeItem {
 public:
  static constexpr std::uint32_t kEditorStyle = 0x50200003;  // child, visible, scroll bar, drop-down list
  static constexpr int kDroppedHeight = 100;
  // Read-only rows and rows of a disabled tree.
  static constexpr win::COLORREF kGrayTextColor = 0x808080;

  COptionTreeItemComboBox() = default;

  // Only for a row of a tree whose combo does not exist yet.
  bool CreateEditor(std::uint32_t extraStyles = 0);
  bool Activated() const { return activated_; }

  // The kit's row operations, in its order.
  void DrawValue(win::DeviceContext& dc, const win::Rect& value) override;
  void Activate() override;
  void Refresh() override;
  void Move() override;
  void Commit() override;
  void Destroy() override;
  void Deselect() override;

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;
  bool OnReflected(MessageId message, WParam wParam, LParam lParam, LResult& result) override;

 private:
  void PlaceOverValue();

  bool activated_ = false;
};

}  // namespace skin
