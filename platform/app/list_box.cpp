/*
 * An owner-drawn single-selection list box whose state is items_, selected_ (-1 for none) and top_
 * (the first row shown). The LB_* messages in OnMessage forward to the public methods. Those
 * methods keep selected_ on the same string across inserts and deletes, and keep top_ inside the
 * scrollable range. User input goes through UserSelect, the only place that sends LBN_SELCHANGE;
 * SetCurSel called from code does not notify. The row height comes from the control's font, and
 * Visible gives the number of whole rows that fit, which scrolling, hit testing and painting all
 * use.
 */
#include "platform/app/list_box.h"

#include <algorithm>
#include <cstring>

#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/virtual_keys.h"

namespace app {

// -1 appends, through InsertString's range rule.
int ListBox::AddString(const std::string& text) { return InsertString(-1, text); }

int ListBox::InsertString(int index, const std::string& text) {
  // Any index outside 0..count, -1 included, appends. For example, with 3 items, index 7 becomes
  // 3.
  if (index < 0 || index > GetCount()) index = GetCount();
  items_.insert(items_.begin() + index, text);
  // A selection at or after the insert point moves down one so it stays on the same string.
  if (selected_ >= index) ++selected_;
  Redraw();
  return index;
}

int ListBox::DeleteString(int index) {
  // Returns LB_ERR for a bad index, and otherwise the number of items left.
  if (index < 0 || index >= GetCount()) return static_cast<int>(LB_ERR);
  items_.erase(items_.begin() + index);
  if (selected_ == index) selected_ = -1;
  else if (selected_ > index) --selected_;
  // top_ is kept so that the last page stays full. For example, with 10 items and 4 visible, top_
  // is at most 6.
  top_ = std::clamp(top_, 0, std::max(0, GetCount() - Visible()));
  Redraw();
  return GetCount();
}

void ListBox::ResetContent() {
  items_.clear();
  selected_ = -1;
  top_ = 0;
  Redraw();
}

std::string ListBox::GetText(int index) const {
  return index >= 0 && index < GetCount() ? items_[static_cast<std::size_t>(index)] : std::string();
}

// The measure uses a separate device context holding the control's font, and adds two pixels to
// the font height.
int ListBox::ItemHeight() const {
  win::DeviceContext measure;
  measure.SelectFont(font_);
  return measure.GetTextMetrics().height + 2;
}

// The 2 matches the one-pixel inset at top and bottom that Paint and the click hit test use. The
// result is at least 1. For example, a height of 62 with 15-pixel items gives 4.
int ListBox::Visible() const { return std::max(1, (ClientRect().Height() - 2) / ItemHeight()); }

int ListBox::SetCurSel(int index) {
  // An index out of range clears the selection.
  selected_ = index >= 0 && index < GetCount() ? index : -1;
  if (selected_ >= 0) {
    // The list scrolls only as far as needed to bring the selection into view.
    if (selected_ < top_) top_ = selected_;
    if (selected_ >= top_ + Visible()) top_ = selected_ - Visible() + 1;
  }
  Redraw();
  // -1 clears the selection and is not an error. Any other invalid index also clears it but
  // returns LB_ERR.
  return selected_ < 0 && index != -1 ? static_cast<int>(LB_ERR) : selected_;
}

void ListBox::UserSelect(int index) {
  // Ignoring the row that is already selected means LBN_SELCHANGE fires only on a real change.
  if (index < 0 || index >= GetCount() || index == selected_) return;
  SetCurSel(index);
  if (Style() & LBS_NOTIFY) NotifyParent(LBN_SELCHANGE);
}

LResult ListBox::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  const WindowHandle self = Handle();
  switch (message) {
    case WM_GETDLGCODE:
      // Asking for arrows and characters keeps the dialog from taking Up/Down for its own
      // navigation.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONDBLCLK: {
      // Setting the focus runs other windows' handlers, which may destroy this one.
      if (win::GetFocus() != self) win::SetFocus(self);
      if (!win::IsWindow(self)) return 0;
      // y-1 undoes the top inset. For example, y=40 with 15-pixel items and top_ 2 gives row 4.
      // Clicks below the last item select nothing.
      const int index = top_ + (win::PointFromParam(lParam).y - 1) / ItemHeight();
      if (index < GetCount()) {
        UserSelect(index);
        // The first click of a double click has already selected the row. IsWindow is rechecked
        // because the LBN_SELCHANGE handler may have destroyed the list.
        if (message == win::WM_LBUTTONDBLCLK && (Style() & LBS_NOTIFY) && win::IsWindow(self)) NotifyParent(LBN_DBLCLK);
      }
      return 0;
    }
    case win::WM_KEYDOWN:
      switch (wParam) {
        // With no selection, both Up and Down select row 0. In an empty list they pass -1 or 0,
        // which UserSelect ignores.
        case win::VK_UP: UserSelect(std::max(0, selected_ - 1)); break;
        case win::VK_DOWN: UserSelect(std::min(GetCount() - 1, selected_ + 1)); break;
        case win::VK_HOME: UserSelect(0); break;
        case win::VK_END: UserSelect(GetCount() - 1); break;
        default: break;
      }
      return 0;
    case win::WM_MOUSEWHEEL:
      // The signed high word divided by WHEEL_DELTA counts notches, and each notch scrolls 3 rows;
      // rolling forward moves towards the top. A delta smaller than one notch does not scroll.
      top_ = std::clamp(top_ - static_cast<std::int16_t>(win::HighWord(wParam)) / win::WHEEL_DELTA * 3, 0,
                        std::max(0, GetCount() - Visible()));
      Redraw();
      return 0;
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS:
      Redraw();
      return 0;
    case LB_ADDSTRING:
      return AddString(lParam ? reinterpret_cast<const char*>(lParam) : "");
    case LB_INSERTSTRING:
      return InsertString(static_cast<int>(static_cast<std::intptr_t>(wParam)), lParam ? reinterpret_cast<const char*>(lParam) : "");
    case LB_DELETESTRING:
      return DeleteString(static_cast<int>(wParam));
    case LB_RESETCONTENT:
      ResetContent();
      return 0;
    case LB_GETCOUNT:
      return GetCount();
    case LB_GETCURSEL:
      return selected_;
    case LB_SETCURSEL:
      return SetCurSel(static_cast<int>(static_cast<std::intptr_t>(wParam)));
    case LB_GETTEXTLEN:
      // The length excludes the terminating zero.
      return static_cast<int>(wParam) < GetCount() ? static_cast<LResult>(GetText(static_cast<int>(wParam)).size()) : LB_ERR;
    case LB_GETTEXT: {
      const int index = static_cast<int>(wParam);
      if (index < 0 || index >= GetCount() || !lParam) return LB_ERR;
      // The terminator is copied too, so the caller's buffer must hold the length from
      // LB_GETTEXTLEN plus one.
      std::memcpy(reinterpret_cast<char*>(lParam), items_[static_cast<std::size_t>(index)].c_str(),
                  items_[static_cast<std::size_t>(index)].size() + 1);
      return static_cast<LResult>(items_[static_cast<std::size_t>(index)].size());
    }
    case LB_GETTOPINDEX:
      return top_;
    case LB_SETTOPINDEX:
      // Unlike the wheel, this allows any row up to the last one to be at the top.
      top_ = std::clamp(static_cast<int>(wParam), 0, std::max(0, GetCount() - 1));
      Redraw();
      return 0;
    default:
      return Control::OnMessage(message, wParam, lParam);
  }
}

void ListBox::Paint(win::DeviceContext& dc) {
  PaintBackground(dc, WM_CTLCOLORLISTBOX, colors::kWindow);
  const win::Rect client = ClientRect();
  const int h = ItemHeight();
  const bool focused = win::GetFocus() == Handle();
  // One row beyond Visible is drawn so that a partly shown row at the bottom appears.
  for (int i = top_; i < std::min(GetCount(), top_ + Visible() + 1); ++i) {
    const win::Rect r = win::Rect::FromSize(1, 1 + (i - top_) * h, client.Width() - 2, h);
    const bool selected = i == selected_;
    // The selection is filled grey without focus; the WM_SETFOCUS and WM_KILLFOCUS redraws switch
    // the colour.
    if (selected) dc.FillRect(r, focused ? colors::kHighlight : colors::kShadow);
    dc.SetTextColor(selected ? colors::kHighlightText : colors::kWindowText);
    dc.DrawText(items_[static_cast<std::size_t>(i)], r.Inflate(-2, 0),
                win::DT_VCENTER | win::DT_SINGLELINE | win::DT_END_ELLIPSIS | win::DT_NOPREFIX);
  }
  DrawEdge(dc, client, colors::kShadow, colors::kLight);
}

}  // namespace app
