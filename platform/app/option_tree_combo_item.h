#pragma once

#include "platform/app/combo_box.h"
#include "platform/app/option_tree.h"

// The option tree's drop-down row: a ComboBox laid over the row's value
// column while the row is active; otherwise the row draws the selected
// text itself. Picking an item (CBN_SELCHANGE reflected back to the combo)
// commits the row; so does the focus moving to another window of the tree.
// Stable API.

namespace app {

class OptionTreeComboItem : public ComboBox, public OptionTreeItem {
 public:
  static constexpr std::uint32_t kComboStyle = 0x50200003;  // child, visible, vertical scroll, drop-down list

  // Creates the combo in the tree's list window with the row's id, hidden.
  bool CreateEditor(std::uint32_t extraStyles = 0);
  bool IsActivated() const { return activated_; }
  void SetDroppedHeight(int height) { dropped_ = height; }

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
  int dropped_ = 100;
};

}  // namespace app
