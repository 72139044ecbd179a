#pragma once

#include "platform/app/control.h"

// Class "Button": push (BS_PUSHBUTTON, BS_DEFPUSHBUTTON), check boxes
// (BS_CHECKBOX, BS_AUTOCHECKBOX, BS_3STATE, BS_AUTO3STATE), radio buttons
// (BS_RADIOBUTTON, BS_AUTORADIOBUTTON: an automatic one unchecks the other
// automatic radio buttons of its WS_GROUP run), group box (BS_GROUPBOX,
// transparent to the mouse) and owner draw (BS_OWNERDRAW: WM_DRAWITEM goes
// to the parent, which reflects it first to DrawItem here).
//
// A click (mouse released over the button, Space released, BM_CLICK)
// toggles automatic check boxes and radios and sends BN_CLICKED. Stable API.

namespace app {

inline constexpr const char* kButtonClass = "Button";

class Button : public Control {
 public:
  int GetCheck() const { return check_; }
  void SetCheck(int state);
  bool IsPushed() const { return pushed_; }
  std::uint32_t Kind() const { return Style() & BS_TYPEMASK; }
  void Click();

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;
  bool OnReflected(MessageId message, WParam wParam, LParam lParam, LResult& result) override;
  void Paint(win::DeviceContext& dc) override;
  // Owner-drawn buttons: true when drawn here.
  virtual bool DrawItem(const DrawItemInfo& info) { return false; }
  bool HasFocus() const;

 private:
  void SetPushed(bool pushed);
  void UncheckGroupSiblings();
  void PaintPush(win::DeviceContext& dc);
  void PaintCheck(win::DeviceContext& dc, bool radio);
  void PaintGroup(win::DeviceContext& dc);

  int check_ = BST_UNCHECKED;
  bool pushed_ = false;
  bool tracking_ = false;
  bool space_down_ = false;
};

}  // namespace app
