/*
 * Implements a drop-down list combo box. items_ and selected_ hold the list and the selection, the
 * window text mirrors the selected item, and a ComboListPopup shows the list while dropped. Clicks
 * toggle the popup, and keys either move the popup's hot item or change the selection directly.
 * Picks notify the parent with CBN_SELCHANGE and CBN_SELENDOK, and CB_ messages map onto the same
 * methods.
 */
#include "platform/app/combo_box.h"

#include <algorithm>
#include <cstring>

#include "platform/app/combo_list_popup.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_placement.h"

namespace app {

ComboBox::ComboBox() : popup_(std::make_unique<ComboListPopup>(*this)) {}

// Destroyed here so that any WM_DESTROY handling touching popup_ runs while it still exists.
ComboBox::~ComboBox() {
  popup_->Close();
  if (IsCreated()) win::DestroyWindow(Handle());
}

int ComboBox::AddString(const std::string& text) { return InsertString(-1, text); }

int ComboBox::InsertString(int index, const std::string& text) {
  // Any index outside 0..count, including -1, appends.
  if (index < 0 || index > GetCount()) index = GetCount();
  items_.insert(items_.begin() + index, Item{text, 0});
  // Keeps the same item selected: selection 2 with an insert at 1 becomes 3, and no selection (-1)
  // stays unaffected. The text is unchanged, so it is not refreshed.
  if (selected_ >= index) ++selected_;
  OnItemsChanged();
  return index;
}

int ComboBox::DeleteString(int index) {
  if (index < 0 || index >= GetCount()) return static_cast<int>(CB_ERR);
  items_.erase(items_.begin() + index);
  // Deleting the selected item leaves no selection and an empty text.
  if (selected_ == index) selected_ = -1;
  else if (selected_ > index) --selected_;
  UpdateText();
  OnItemsChanged();
  return GetCount();
}

void ComboBox::ResetContent() {
  items_.clear();
  selected_ = -1;
  UpdateText();
  OnItemsChanged();
}

void ComboBox::OnItemsChanged() { popup_->ItemsChanged(); }

std::string ComboBox::GetItemText(int index) const {
  return index >= 0 && index < GetCount() ? items_[static_cast<std::size_t>(index)].text : std::string();
}

int ComboBox::SetCurSel(int index) {
  // An out-of-range index, -1 included, clears the selection and answers CB_ERR.
  if (index < 0 || index >= GetCount()) {
    selected_ = -1;
    UpdateText();
    return static_cast<int>(CB_ERR);
  }
  selected_ = index;
  UpdateText();
  return index;
}

void ComboBox::UpdateText() {
  // Before creation only selected_ changes; WM_CREATE later copies it into the window text.
  if (!IsCreated()) return;
  // The window text mirrors the selection (what GetWindowText reads).
  Default(win::WM_SETTEXT, 0, reinterpret_cast<LParam>(GetItemText(selected_).c_str()));
  Redraw();
}

bool ComboBox::IsDropped() const { return popup_->IsOpen(); }

win::Rect ComboBox::GetDroppedControlRect() const {
  win::Rect r = IsCreated() ? win::GetWindowRect(Handle()) : win::Rect{};
  // Height is the face plus the list height remembered from WM_SIZE; before creation the rectangle
  // starts at the origin.
  r.bottom = r.top + face_height_ + dropped_height_;
  return r;
}

void ComboBox::ShowDropDown(bool show) {
  if (show == IsDropped()) return;
  if (show) {
    // The parent hears CBN_DROPDOWN before the list opens and CBN_CLOSEUP after it closes.
    NotifyParent(CBN_DROPDOWN);
    popup_->Open();
  } else {
    popup_->Close();
    NotifyParent(CBN_CLOSEUP);
  }
  Redraw();
}

void ComboBox::PickItem(int index) {
  if (index < 0 || index >= GetCount()) return;
  const bool changed = index != selected_;
  // The handle is kept because a CBN_SELCHANGE handler may destroy the combo box; CBN_SELENDOK
  // follows even when the same item is picked again.
  const WindowHandle self = Handle();
  SetCurSel(index);
  if (changed) NotifyParent(CBN_SELCHANGE);
  if (win::IsWindow(self)) NotifyParent(CBN_SELENDOK);
}

bool ComboBox::KeyDown(unsigned key) {
  // A set high bit in the key state means Alt is held.
  const bool alt = (win::GetKeyState(win::VK_MENU) & 0x8000) != 0;
  if (IsDropped()) {
    switch (key) {
      case win::VK_UP:
      case win::VK_DOWN:
        if (alt) {
          ShowDropDown(false);
          return true;
        }
        popup_->MoveHot(key == win::VK_UP ? -1 : 1);
        return true;
      case win::VK_RETURN: {
        const int hot = popup_->Hot();
        ShowDropDown(false);
        // The list closes first, then the pick happens; PickItem ignores an invalid hot index.
        PickItem(hot);
        return true;
      }
      case win::VK_ESCAPE:
      case win::VK_F1 + 3:
        ShowDropDown(false);
        return true;
      default:
        return false;
    }
  }
  if (key == win::VK_F1 + 3 || (alt && key == win::VK_DOWN)) {
    ShowDropDown(true);
    return true;
  }
  // With no selection, Up and Down both go to item 0, and End on an empty list gives -1, so
  // nothing changes. Navigation keys are consumed even at the ends of the list.
  int to = selected_;
  switch (key) {
    case win::VK_UP:
    case win::VK_LEFT: to = selected_ < 0 ? 0 : selected_ - 1; break;
    case win::VK_DOWN:
    case win::VK_RIGHT: to = selected_ + 1; break;
    case win::VK_HOME: to = 0; break;
    case win::VK_END: to = GetCount() - 1; break;
    default: return false;
  }
  if (to >= 0 && to < GetCount() && to != selected_) PickItem(to);
  return true;
}

LResult ComboBox::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  const WindowHandle self = Handle();
  switch (message) {
    case win::WM_SIZE: {
      // The given height is the face and its list.
      const int height = win::HighWord(static_cast<WParam>(lParam));
      // Example: face 21 and a requested height of 150 give a list height of 129 and a 21-pixel
      // window. The resize sends WM_SIZE again with 21, which is not greater, so it stops there.
      if (height > face_height_) {
        dropped_height_ = height - face_height_;
        win::SetWindowPos(self, 0, 0, 0, win::LowWord(static_cast<WParam>(lParam)), face_height_,
                          win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
      }
      return 0;
    }
    case win::WM_CREATE: {
      const LResult result = Control::OnMessage(message, wParam, lParam);
      // Items and a selection made before the window carry over into it.
      Default(win::WM_SETTEXT, 0, reinterpret_cast<LParam>(GetItemText(selected_).c_str()));
      return result;
    }
    case win::WM_DESTROY:
      popup_->Close();
      return Control::OnMessage(message, wParam, lParam);
    case WM_GETDLGCODE:
      // While dropped, the combo wants every key, so Return and Escape reach KeyDown instead of
      // the dialog.
      return IsDropped() ? DLGC_WANTALLKEYS | DLGC_WANTARROWS : DLGC_WANTARROWS | DLGC_WANTCHARS;
    case win::WM_SETTEXT:
      return 0;  // a drop-down list shows its selection only
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONDBLCLK:
      if (win::GetFocus() != self) win::SetFocus(self);
      // Taking focus can destroy the window, so it is checked before toggling.
      if (win::IsWindow(self)) ShowDropDown(!IsDropped());
      return 0;
    case win::WM_KEYDOWN:
      KeyDown(static_cast<unsigned>(wParam));
      return 0;
    case win::WM_SYSKEYDOWN:
      // Alt+Down opens the list and Alt+Up closes it; other Alt keys are
      // the window's (its system menu).
      if (wParam == win::VK_DOWN || wParam == win::VK_UP) {
        KeyDown(static_cast<unsigned>(wParam));
        return 0;
      }
      return Control::OnMessage(message, wParam, lParam);
    case win::WM_MOUSEWHEEL:
      if (!IsDropped() && win::GetFocus() == self) {
        // A positive wheel delta moves to the previous item, a negative one to the next.
        KeyDown(static_cast<std::int16_t>(win::HighWord(wParam)) > 0 ? win::VK_UP : win::VK_DOWN);
        return 0;
      }
      return Control::OnMessage(message, wParam, lParam);
    case win::WM_SETFOCUS:
      Redraw();
      NotifyParent(CBN_SETFOCUS);
      return 0;
    case win::WM_KILLFOCUS:
      // Focus passing to the popup keeps the list open; focus going anywhere else closes it.
      if (IsDropped() && static_cast<WindowHandle>(wParam) != popup_->Handle()) ShowDropDown(false);
      Redraw();
      NotifyParent(CBN_KILLFOCUS);
      return 0;
    case CB_ADDSTRING:
      return AddString(lParam ? reinterpret_cast<const char*>(lParam) : "");
    case CB_INSERTSTRING:
      // The cast goes through intptr_t so a WParam of -1 arrives as -1 and appends.
      return InsertString(static_cast<int>(static_cast<std::intptr_t>(wParam)),
                          lParam ? reinterpret_cast<const char*>(lParam) : "");
    case CB_DELETESTRING:
      return DeleteString(static_cast<int>(wParam));
    case CB_RESETCONTENT:
      ResetContent();
      return 0;
    case CB_GETCOUNT:
      return GetCount();
    case CB_GETCURSEL:
      return selected_;
    case CB_SETCURSEL:
      return SetCurSel(static_cast<int>(static_cast<std::intptr_t>(wParam)));
    case CB_GETLBTEXTLEN: {
      const int index = static_cast<int>(wParam);
      return index >= 0 && index < GetCount() ? static_cast<LResult>(items_[static_cast<std::size_t>(index)].text.size())
                                              : CB_ERR;
    }
    case CB_GETLBTEXT: {
      const int index = static_cast<int>(wParam);
      if (index < 0 || index >= GetCount() || !lParam) return CB_ERR;
      const std::string& text = items_[static_cast<std::size_t>(index)].text;
      // Copies the terminator too, so the caller's buffer needs CB_GETLBTEXTLEN + 1 bytes.
      std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
      return static_cast<LResult>(text.size());
    }
    case CB_GETITEMDATA: {
      const int index = static_cast<int>(wParam);
      return index >= 0 && index < GetCount() ? static_cast<LResult>(items_[static_cast<std::size_t>(index)].data)
                                              : CB_ERR;
    }
    case CB_SETITEMDATA: {
      const int index = static_cast<int>(wParam);
      if (index < 0 || index >= GetCount()) return CB_ERR;
      items_[static_cast<std::size_t>(index)].data = static_cast<std::uintptr_t>(lParam);
      return 1;
    }
    case CB_SHOWDROPDOWN:
      ShowDropDown(wParam != 0);
      return 1;
    case CB_GETDROPPEDSTATE:
      return IsDropped() ? 1 : 0;
    case CB_GETDROPPEDCONTROLRECT:
      if (lParam) *reinterpret_cast<win::Rect*>(lParam) = GetDroppedControlRect();
      return 1;
    default:
      return Control::OnMessage(message, wParam, lParam);
  }
}

void ComboBox::Paint(win::DeviceContext& dc) {
  PaintBackground(dc, WM_CTLCOLOREDIT, IsEnabled() ? colors::kWindow : colors::kFace);
  const win::Rect client = ClientRect();
  DrawEdge(dc, client, colors::kShadow, colors::kLight);
  // The arrow button is 17 pixels wide or half the width, whichever is smaller: a 100-pixel client
  // gives an arrow area from x 82 to 99.
  const int button = std::min(17, client.Width() / 2);
  const win::Rect arrow{client.right - 1 - button, 1, client.right - 1, client.bottom - 1};
  dc.FillRect(arrow, colors::kFace);
  DrawEdge(dc, arrow, colors::kLight, colors::kDarkShadow);
  const int cx = (arrow.left + arrow.right) / 2;
  const int cy = (arrow.top + arrow.bottom) / 2;
  // An 8-by-4 downward triangle centred in the arrow area.
  const win::Point tri[] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
  dc.SelectPen(win::Pen::Null());
  dc.SelectBrush(win::Brush::Solid(IsEnabled() ? colors::kWindowText : colors::kGrayText));
  dc.Polygon(tri);
  const win::Rect text{3, 2, arrow.left - 1, client.bottom - 2};
  // The face shows the focus highlight only while the list is closed.
  const bool focused = win::GetFocus() == Handle() && !IsDropped();
  if (focused) {
    dc.FillRect(text, colors::kHighlight);
    dc.SetTextColor(colors::kHighlightText);
  } else if (!IsEnabled()) {
    dc.SetTextColor(colors::kGrayText);
  }
  dc.DrawText(GetItemText(selected_), text.Offset(1, 0), win::DT_VCENTER | win::DT_SINGLELINE | win::DT_END_ELLIPSIS);
}

}  // namespace app
