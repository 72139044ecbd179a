#pragma once

#include "platform/app/wnd.h"

// The list of an open ComboBox: a top-level popup owned by the combo's
// top-level window, holding the mouse capture while open so that a click
// anywhere else closes it. Scrolls with the wheel, the keys and clicks in
// its scroll strip.

namespace app {

class ComboBox;

class ComboListPopup : public Wnd {
 public:
  explicit ComboListPopup(ComboBox& owner) : owner_(owner) {}
  ~ComboListPopup() override;

  void Open();
  void Close();
  bool IsOpen() const { return IsCreated(); }
  int Hot() const { return hot_; }
  void MoveHot(int delta);
  void ItemsChanged();
  // Client rectangle of item i as shown now (may lie outside).
  win::Rect ItemRect(int index) const;
  int ItemAt(win::Point client) const;

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;

 private:
  void Paint();
  void EnsureVisible(int index);
  int Visible() const;
  bool HasScroll() const;

  ComboBox& owner_;
  int hot_ = -1;
  int top_ = 0;
  int item_height_ = 16;
};

}  // namespace app
