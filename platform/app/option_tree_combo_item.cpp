/*
 * Places a combo box over an option-tree row's value column and links its focus and selection to
 * the row. The tree calls the row virtuals, and they move, show or hide the combo window.
 * CreateEditor must run first, since every other method returns early while the combo is not
 * created. activated_ is shared state: Activate, WM_SETFOCUS, Deselect and a focus move within the
 * tree set or clear it, and while it is set DrawValue paints nothing because the open combo covers
 * the cell. Picking a list item, or moving focus to another window of the tree, calls
 * CommitChanges.
 */
#include "platform/app/option_tree_combo_item.h"

#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/window_placement.h"

namespace app {

// Fails when the row has no tree yet or the combo already exists. The combo becomes a child of the
// list window, with the row id as its control id. It is hidden after placement, so only Activate
// shows it.
bool OptionTreeComboItem::CreateEditor(std::uint32_t extraStyles) {
  if (!Tree() || ComboBox::IsCreated()) return false;
  const win::Rect value = ValueRect();
  if (!CreateEx(kComboBoxClass, "", kComboStyle | extraStyles, 0, value, Tree()->ListWindow(), RowId())) return false;
  SetFont(Tree()->NormalFont(), false);
  PlaceOverValue();
  win::ShowWindow(Handle(), win::SW_HIDE);
  return true;
}

void OptionTreeComboItem::PlaceOverValue() {
  if (!ComboBox::IsCreated()) return;
  const win::Rect value = ValueRect();
  // The window sits 4 px left of the value column and is 3 px wider. Its closed height is capped
  // at FaceHeight(), so it never exceeds the row.
  win::SetWindowPos(Handle(), 0, value.left - 4, value.top, value.Width() + 3, std::min(value.Height(), FaceHeight()),
                    win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}

void OptionTreeComboItem::DrawValue(win::DeviceContext& dc, const win::Rect& value) {
  if (activated_ || !Tree() || !ComboBox::IsCreated()) return;
  PlaceOverValue();
  dc.SelectFont(Tree()->NormalFont());
  dc.SetBkMode(win::BackgroundMode::kTransparent);
  // Text is drawn gray when the row is read-only or the whole tree is disabled.
  dc.SetTextColor(IsReadOnly() || !Tree()->IsEnabled() ? colors::kGrayText : TextColor());
  dc.DrawText(GetItemText(GetCurSel()), value, win::DT_SINGLELINE | win::DT_VCENTER);
}

void OptionTreeComboItem::Activate() {
  if (!ComboBox::IsCreated()) return;
  activated_ = true;
  const win::Rect value = ValueRect();
  // The height adds dropped_ (100 unless SetDroppedHeight changed it), which leaves room for the
  // drop-down list below the row.
  win::SetWindowPos(Handle(), 0, value.left - 4, value.top, value.Width() + 3, value.Height() + dropped_,
                    win::SWP_NOZORDER | win::SWP_SHOWWINDOW);
  win::SetFocus(Handle());
}

void OptionTreeComboItem::Refresh() {
  if (!ComboBox::IsCreated()) return;
  PlaceOverValue();
  // An active combo keeps showing after a relayout, and an inactive one stays hidden.
  if (!activated_) win::ShowWindow(Handle(), win::SW_HIDE);
}

void OptionTreeComboItem::Move() { PlaceOverValue(); }

void OptionTreeComboItem::Commit() {
  if (ComboBox::IsCreated()) win::ShowWindow(Handle(), win::SW_HIDE);
}

void OptionTreeComboItem::Destroy() {
  if (ComboBox::IsCreated()) win::DestroyWindow(Handle());
}

void OptionTreeComboItem::Deselect() {
  activated_ = false;
  if (ComboBox::IsCreated()) win::ShowWindow(Handle(), win::SW_HIDE);
}

LResult OptionTreeComboItem::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  switch (message) {
    case win::WM_SETFOCUS:
      activated_ = true;
      return ComboBox::OnMessage(message, wParam, lParam);
    case win::WM_KILLFOCUS: {
      const auto to = static_cast<WindowHandle>(wParam);
      // Commits only when focus moves to a window inside the tree. If focus leaves the tree or
      // goes nowhere, activated_ stays set and nothing is committed.
      if (Tree() && to && win::IsChild(Tree()->Handle(), to)) {
        activated_ = false;
        CommitChanges();
      }
      return ComboBox::OnMessage(message, wParam, lParam);
    }
    default:
      return ComboBox::OnMessage(message, wParam, lParam);
  }
}

bool OptionTreeComboItem::OnReflected(MessageId message, WParam wParam, LParam lParam, LResult& result) {
  // The notification code is in the high word of wParam, read as signed 16-bit before it is
  // compared.
  if (message == win::WM_COMMAND && static_cast<std::int16_t>(win::HighWord(wParam)) == CBN_SELCHANGE) {
    CommitChanges();
    result = 0;
    return true;
  }
  return ComboBox::OnReflected(message, wParam, lParam, result);
}

}  // namespace app
