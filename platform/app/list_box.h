#pragma once

#include <string>
#include <vector>

#include "platform/app/control.h"

// Class "ListBox": single selection, LB_* item messages, a click or
// Up/Down/Home/End selects (LBN_SELCHANGE with LBS_NOTIFY), a double click
// sends LBN_DBLCLK; the wheel scrolls. Stable API.

namespace app {

inline constexpr const char* kListBoxClass = "ListBox";

class ListBox : public Control {
 public:
  int AddString(const std::string& text);
  int InsertString(int index, const std::string& text);
  int DeleteString(int index);
  void ResetContent();
  int GetCount() const { return static_cast<int>(items_.size()); }
  std::string GetText(int index) const;
  int GetCurSel() const { return selected_; }
  int SetCurSel(int index);
  int TopIndex() const { return top_; }
  int ItemHeight() const;

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;
  void Paint(win::DeviceContext& dc) override;

 private:
  void UserSelect(int index);
  int Visible() const;
  std::vector<std::string> items_;
  int selected_ = -1;
  int top_ = 0;
};

}  // namespace app
