/*
 * Keeps the tab strings in a vector with one selected index. Tab geometry is measured again from
 * the control's font on every paint and hit test, so nothing is cached and nothing goes stale.
 * Program calls (InsertItem, DeleteItem, SetCurSel and the TCM_ messages) change the state
 * silently and redraw. Mouse and arrow-key input goes through UserSelect, which lets the parent
 * veto the change. Painting draws the body frame below the tab row, then each tab, with the
 * selected one enlarged so that it joins the body.
 */
#include "platform/app/tab_control.h"

#include <algorithm>

#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/virtual_keys.h"

namespace app {

int TabControl::InsertItem(int index, const std::string& text) {
  // Any index outside 0..count appends: with 3 tabs, an index of -1 or 7 inserts at 3.
  if (index < 0 || index > GetItemCount()) index = GetItemCount();
  tabs_.insert(tabs_.begin() + index, text);
  // The first tab added to an empty control becomes selected. A later insert at or before the
  // selected tab shifts the index so the same tab stays selected: selected 1, insert at 0,
  // selected becomes 2.
  if (selected_ < 0) selected_ = 0;
  else if (selected_ >= index && GetItemCount() > 1) ++selected_;
  Redraw();
  return index;
}

bool TabControl::DeleteItem(int index) {
  if (index < 0 || index >= GetItemCount()) return false;
  tabs_.erase(tabs_.begin() + index);
  // Removing the last remaining tab leaves selected_ at -1 (count 0, minus 1).
  if (selected_ >= GetItemCount()) selected_ = GetItemCount() - 1;
  Redraw();
  return true;
}

std::string TabControl::GetItemText(int index) const {
  return index >= 0 && index < GetItemCount() ? tabs_[static_cast<std::size_t>(index)] : std::string();
}

int TabControl::SetCurSel(int index) {
  if (index < 0 || index >= GetItemCount()) return -1;
  const int previous = selected_;
  selected_ = index;
  Redraw();
  return previous;
}

int TabControl::TabHeight() const {
  win::DeviceContext measure;
  measure.SelectFont(font_);
  // 8 pixels of padding above the font's height; DisplayRect and Paint both derive their layout
  // from this value.
  return measure.GetTextMetrics().height + 8;
}

win::Rect TabControl::TabRect(int index) const {
  win::DeviceContext measure;
  measure.SelectFont(font_);
  int left = 2;
  // Tabs start 2 pixels from the left, and each is its text width plus 16. With texts 30 and 40
  // wide, tab 2 starts at 2 + 46 + 56 = 104.
  for (int i = 0; i < index; ++i) left += measure.GetTextExtent(tabs_[static_cast<std::size_t>(i)]).cx + 16;
  const int width = index >= 0 && index < GetItemCount() ? measure.GetTextExtent(tabs_[static_cast<std::size_t>(index)]).cx + 16 : 0;
  return win::Rect::FromSize(left, 2, width, TabHeight() - 2);
}

win::Rect TabControl::DisplayRect() const {
  const win::Rect client = ClientRect();
  return win::Rect{client.left + 4, TabHeight() + 4, client.right - 4, client.bottom - 4};
}

void TabControl::UserSelect(int index) {
  // Left on the first tab asks for -1 and Right on the last asks for count, so the arrow keys stop
  // at both ends; re-selecting the current tab sends nothing.
  if (index < 0 || index >= GetItemCount() || index == selected_) return;
  NotifyHeader header;
  if (SendNotify(header, TCN_SELCHANGING) != 0) return;
  SetCurSel(index);
  NotifyHeader changed;
  SendNotify(changed, TCN_SELCHANGE);
}

LResult TabControl::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  const WindowHandle self = Handle();
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case win::WM_LBUTTONDOWN: {
      const win::Point p = win::PointFromParam(lParam);
      for (int i = 0; i < GetItemCount(); ++i)
        if (TabRect(i).Contains(p)) {
          if (win::GetFocus() != self) win::SetFocus(self);
          // Taking the focus can run other windows' handlers, so the control is checked to still
          // exist before it notifies its parent.
          if (win::IsWindow(self)) UserSelect(i);
          break;
        }
      return 0;
    }
    case win::WM_KEYDOWN:
      if (wParam == win::VK_LEFT) UserSelect(selected_ - 1);
      if (wParam == win::VK_RIGHT) UserSelect(selected_ + 1);
      return 0;
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS:
      Redraw();
      return 0;
    case TCM_GETITEMCOUNT:
      return GetItemCount();
    case TCM_GETCURSEL:
      return selected_;
    case TCM_SETCURSEL:
      return SetCurSel(static_cast<int>(wParam));
    default:
      return Control::OnMessage(message, wParam, lParam);
  }
}

void TabControl::Paint(win::DeviceContext& dc) {
  PaintBackground(dc, WM_CTLCOLORSTATIC, colors::kFace);
  const win::Rect client = ClientRect();
  const int tabHeight = TabHeight();
  const win::Rect body{0, tabHeight, client.right, client.bottom};
  DrawEdge(dc, body, colors::kLight, colors::kDarkShadow);
  for (int i = 0; i < GetItemCount(); ++i) {
    win::Rect r = TabRect(i);
    // The selected tab grows by 2 pixels on each side and extends to one pixel below the tab row,
    // so that it overlaps the body's top edge.
    if (i == selected_) r = win::Rect{r.left - 2, r.top - 2, r.right + 2, tabHeight + 1};
    dc.FillRect(r, i == selected_ ? colors::kWindow : colors::kFace);
    DrawEdge(dc, win::Rect{r.left, r.top, r.right, r.bottom + 1}, colors::kLight, colors::kDarkShadow);
    // Painting over the body's top edge beneath the selected tab makes it look joined to the page.
    if (i == selected_) dc.FillRect(win::Rect{r.left + 1, tabHeight - 1, r.right - 1, tabHeight + 1}, colors::kWindow);
    dc.SetTextColor(colors::kWindowText);
    dc.DrawText(tabs_[static_cast<std::size_t>(i)], r, win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE);
    if (i == selected_ && win::GetFocus() == Handle()) DrawFocusFrame(dc, r.Inflate(-3, -3));
  }
}

}  // namespace app
