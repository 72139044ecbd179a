/*
 * Runs a popup panel that docks beside a host window and lists video and audio options as
 * drop-down rows in a tree. Each show or hide docks it beside the host and rebuilds the tree, and
 * a WM_SETTINGS_PANEL message refills rows or rebuilds them. rows_ maps option code c to slot c -
 * 1, pointing at rows the tree holds. A rebuild clears every slot before the tree drops its items.
 */
#include "companions/docked_option_panel.h"

#include <memory>

#include "companions/option_panel_rows.h"
#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_placement.h"
#include "skin/picture_background.h"

namespace {

app::DialogLayout PanelLayout(const DockedOptionPanel::Look& look) {
  app::DialogLayout layout;
  layout.rect = win::Rect::FromSize(0, 0, look.width, look.height);
  layout.style = win::WS_POPUP;  // hidden until the main window shows it
  layout.items = {{look.closeId, "Button", look.closeRect, win::WS_VISIBLE, ""}};
  return layout;
}

}  // namespace

DockedOptionPanel::DockedOptionPanel(const Look& look, int templateId, win::WindowHandle host)
    : skin::CMagDialog(PanelLayout(look), templateId, host), look_(look), host_window_(host) {
  BindControl(look_.closeId, close_);
}

void DockedOptionPanel::LoadSkin() {
  background_ = win::LoadBitmapResource(look_.backgroundBitmap);
  const win::Bitmap closeHot = win::LoadBitmapResource(look_.closeHotBitmap);
  // The hot picture serves two of the four states, each from its own clone.
  close_.SetSkin(win::LoadBitmapResource(look_.closeNormalBitmap), closeHot.Clone(), closeHot.Clone(),
                 win::LoadBitmapResource(look_.closeMaskBitmap));
}

bool DockedOptionPanel::OnCommand(int id, int code, win::WindowHandle control) {
  if (id == look_.closeId && code == app::BN_CLICKED) {
    OnCloseButton();
    return true;
  }
  return false;
}

bool DockedOptionPanel::PreTranslateMessage(const win::PostedMessage& message) {
  // Enter and Escape are swallowed and never reach the dialog's key handling.
  if (message.message == win::WM_KEYDOWN && (message.wParam == win::VK_RETURN || message.wParam == win::VK_ESCAPE)) {
    return true;
  }
  return skin::CMagDialog::PreTranslateMessage(message);
}

win::LResult DockedOptionPanel::OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  switch (message) {
    case WM_SETTINGS_PANEL:
      // wParam 0 refills the row whose code is in lParam, or every row when lParam is 0; wParam 1
      // rebuilds the tree. Any other wParam does nothing, and each case returns 1.
      if (wParam == 0) {
        ReloadOptionItem(static_cast<int>(lParam));
      } else if (wParam == 1) {
        BuildOptionTree();
      }
      return 1;
    case win::WM_SHOWWINDOW: {
      const win::LResult result = skin::CMagDialog::OnMessage(message, wParam, lParam);
      // Shown where it would not fit beside its host, the host makes room.
      if (wParam != 0 && host_window_ && win::IsWindow(host_window_))
        MakeRoomBeside(host_window_, kRight, {look_.width, look_.height});
      // Docking and the rebuild run on hiding as well as on showing.
      DockBesideHost();
      BuildOptionTree();
      return result;
    }
    case win::WM_ERASEBKGND:
      if (skin::EraseWithPicture(wParam, ClientRect(), background_)) return 1;
      break;
    case win::WM_LBUTTONDOWN:
      // The body drags the panel; the docking base keeps it on its side.
      win::SetFocus(Handle());
      // Sending a caption hit makes the system drag the window as if by its title bar.
      win::SendMessage(Handle(), win::WM_NCLBUTTONDOWN, static_cast<win::WParam>(win::HTCAPTION), lParam);
      return 0;
    default:
      break;
  }
  return skin::CMagDialog::OnMessage(message, wParam, lParam);
}

void DockedOptionPanel::FillRow(skin::COptionTreeItemComboBox& row, int code) {
  row.ResetContent();
  for (const std::string& value : OptionValues(code)) row.AddString(value);
  row.SetCurSel(ShownSelection(code));
}

void DockedOptionPanel::BuildOptionTree() {
  if (!tree_.IsCreated()) return;
  const win::Rect client = ClientRect();
  win::MoveWindow(tree_.Handle(), 10, 40, client.Width() - 20, client.Height() - 80);
  win::ShowWindow(tree_.Handle(), win::SW_HIDE);
  // Slots are emptied first so that none points at a row DeleteAllItems removes; a row skipped
  // below keeps a null slot.
  rows_.fill(nullptr);
  tree_.DeleteAllItems();

  auto insertRows = [&](app::OptionTreeItem* group, const auto& specs) {
    for (const OptionPanelRow& spec : specs) {
      if (spec.onlyWithValues && OptionValues(spec.code).empty()) continue;
      auto owned = std::make_unique<skin::COptionTreeItemComboBox>();
      owned->SetRowId(spec.rowId);
      owned->SetLabel(spec.label);
      owned->SetInfoText(spec.info);
      rows_[spec.code - 1] = static_cast<skin::COptionTreeItemComboBox*>(tree_.InsertItem(std::move(owned), group));
    }
  };
  // The video group appears only when there is a video codec to choose.
  if (!OptionValues(kOptionVideoCodec).empty()) {
    insertRows(tree_.InsertGroup("Video", "Video Options."), kOptionPanelVideoRows);
  }
  insertRows(tree_.InsertGroup("Audio", "Audio options."), kOptionPanelAudioRows);
  tree_.ExpandAll();
  // A row whose drop-down cannot be made stays empty; the others go on.
  for (int code = 1; code <= kOptionCount; ++code) {
    skin::COptionTreeItemComboBox* row = rows_[code - 1];
    if (row && row->CreateEditor()) FillRow(*row, code);
  }
  tree_.UpdateLayout();
  win::ShowWindow(tree_.Handle(), win::SW_SHOW);
}

// Code 0 refills every row. Rows not built or without a drop-down are skipped, and an optional row
// with no values keeps what it showed.
void DockedOptionPanel::ReloadOptionItem(int code) {
  for (int c = 1; c <= kOptionCount; ++c) {
    if (code != 0 && code != c) continue;
    skin::COptionTreeItemComboBox* row = rows_[c - 1];
    if (!row || !row->IsCreated()) continue;
    if (OptionPanelRowIsOptional(c) && OptionValues(c).empty()) continue;
    FillRow(*row, c);
  }
  if (tree_.IsCreated()) tree_.Invalidate(true);
}

skin::COptionTreeItemComboBox* DockedOptionPanel::RowOf(int code) const {
  // Null outside 1 to kOptionCount and for a code whose row was not built.
  if (code < 1 || code > kOptionCount) return nullptr;
  return rows_[code - 1];
}
