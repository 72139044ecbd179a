#include "skin/option_tree_combo_item.h"

#include "platform/win/windows/input_routing.h"
#include "platform/win/drawing/text_layout.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

namespace skin {

bool COptionTreeItemComboBox::CreateEditor(std::uint32_t extraStyles) {
  if (!Tree() || SkComboBox::IsCreated()) return false;
  if (!CreateEx(app::kComboBoxClass, "", kEditorStyle | extraStyles, 0, ValueRect(), Tree()->ListWindow(), RowId()))
    return false;
  SetFont(Tree()->NormalFont(), false);
  PlaceOverValue();
  win::ShowWindow(Handle(), win::SW_HIDE);
  return true;
}

void COptionTreeItemComboBox::PlaceOverValue() {
  if (!SkComboBox::IsCreated()) return;
  const win::Rect value = ValueRect();
  win::SetWindowPos(Handle(), 0, value.left - 4, value.top, value.Width() + 3, value.Height(),
                    win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}

void COptionTreeItemComboBox::DrawValue(win::DeviceContext& dc, const win::Rect& value) {
  if (activated_ || !Tree() || !SkComboBox::IsCreated()) return;
  PlaceOverValue();
  const auto saved = dc.Save();
  dc.SelectFont(Tree()->NormalFont());
  dc.SetBkMode(win::BackgroundMode::kTransparent);
  dc.SetBkColor(BackColor());
  dc.SetTextColor(IsReadOnly() || !Tree()->IsEnabled() ? kGrayTextColor : TextColor());
  dc.DrawText(GetItemText(GetCurSel()), value, win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX);
  dc.Restore(saved);
}

void COptionTreeItemComboBox::Activate() {
  if (!SkComboBox::IsCreated()) return;
  const win::Rect value = ValueRect();
  win::ShowWindow(Handle(), win::SW_SHOW);
  // The height given to a combo box is its list's reach.
  win::SetWindowPos(Handle(), 0, value.left - 4, value.top, value.Width() + 3, value.Height() + kDroppedHeight,
                    win::SWP_NOZORDER | win::SWP_NOACTIVATE);
  // Laid over the cell again: the combo draws the value now, even when it
  // kept the focus while hidden (no new focus message comes then).
  activated_ = true;
  win::SetFocus(Handle());
}

void COptionTreeItemComboBox::Refresh() {
  if (!SkComboBox::IsCreated()) return;
  PlaceOverValue();
  if (!activated_) win::ShowWindow(Handle(), win::SW_HIDE);
}

void COptionTreeItemComboBox::Move() { PlaceOverValue(); }

// A hidden combo no longer covers the cell: the row draws its value again,
// the new one after a pick. The focus may stay in the hidden combo, so
// waiting for it to leave would leave the cell blank.
void COptionTreeItemComboBox::Commit() {
  if (!SkComboBox::IsCreated()) return;
  activated_ = false;
  win::ShowWindow(Handle(), win::SW_HIDE);
}

void COptionTreeItemComboBox::Destroy() {
  if (SkComboBox::IsCreated()) win::DestroyWindow(Handle());
}

void COptionTreeItemComboBox::Deselect() {
  if (!SkComboBox::IsCreated()) return;
  activated_ = false;
  win::ShowWindow(Handle(), win::SW_HIDE);
}

LResult COptionTreeItemComboBox::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  switch (message) {
    case win::WM_SETFOCUS:
      activated_ = true;
      break;
    case win::WM_KILLFOCUS: {
      const auto gaining = static_cast<WindowHandle>(wParam);
      if (Tree() && gaining && win::IsChild(Tree()->Handle(), gaining)) {
        activated_ = false;
        CommitChanges();
      }
      break;
    }
    default:
      break;
  }
  return SkComboBox::OnMessage(message, wParam, lParam);
}

bool COptionTreeItemComboBox::OnReflected(MessageId message, WParam wParam, LParam lParam, LResult& result) {
  if (message == win::WM_COMMAND && static_cast<std::int16_t>(win::HighWord(wParam)) == app::CBN_SELCHANGE) {
    CommitChanges();
    result = 0;
    return true;
  }
  return SkComboBox::OnReflected(message, wParam, lParam, result);
}

}  // namespace skin
