#pragma once

#include <string>
#include <vector>

#include "platform/app/control.h"

// Class "SysTabControl32": a row of tabs across the top. A click on a tab
// (or Left/Right with the focus) asks the parent with TCN_SELCHANGING (a
// nonzero answer keeps the current tab), selects, then sends
// TCN_SELCHANGE. SetCurSel sends nothing. The pages are the parent's
// windows, shown and hidden on TCN_SELCHANGE. Stable API.

namespace app {

inline constexpr const char* kTabClass = "SysTabControl32";
inline constexpr MessageId TCM_GETITEMCOUNT = 0x1304;
inline constexpr MessageId TCM_GETCURSEL = 0x130B;
inline constexpr MessageId TCM_SETCURSEL = 0x130C;

class TabControl : public Control {
 public:
  int InsertItem(int index, const std::string& text);
  bool DeleteItem(int index);
  int GetItemCount() const { return static_cast<int>(tabs_.size()); }
  std::string GetItemText(int index) const;
  int GetCurSel() const { return selected_; }
  int SetCurSel(int index);  // the previous selection, -1 when out of range
  win::Rect TabRect(int index) const;
  // Where the pages go: the client area below the tabs.
  win::Rect DisplayRect() const;

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;
  void Paint(win::DeviceContext& dc) override;

 private:
  void UserSelect(int index);
  int TabHeight() const;
  std::vector<std::string> tabs_;
  int selected_ = -1;
};

}  // namespace app
