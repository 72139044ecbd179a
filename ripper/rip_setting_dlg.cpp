#include "ripper/rip_setting_dlg.h"

#include <memory>

#include "converter/shared/option_panel_rows.h"
#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_placement.h"
#include "ripper/quality_combo.h"

namespace {

constexpr int kCloseNormalBitmap = 329;
constexpr int kCloseHotBitmap = 330;
constexpr int kCloseMaskBitmap = 338;

app::DialogLayout PanelLayout() {
  app::DialogLayout layout;
  layout.rect = win::Rect::FromSize(0, 0, CDlgSetting::kWidth, CDlgSetting::kHeight);
  layout.style = win::WS_POPUP;  // hidden until the main window shows it
  layout.items = {{CDlgSetting::kCloseId, "Button", win::Rect::FromSize(194, 2, 39, 14), win::WS_VISIBLE, ""}};
  return layout;
}

}  // namespace

CDlgSetting::CDlgSetting(win::WindowHandle host, COutputProfile& profile, Ports ports)
    : skin::CMagDialog(PanelLayout(), kTemplateId, host), profile_(profile), ports_(std::move(ports)),
      hostWindow_(host) {
  BindControl(kCloseId, close_);
}

CDlgSetting::~CDlgSetting() {
  rows_.fill(nullptr);
  DestroyWindow();
}

bool CDlgSetting::OnInitDialog() {
  background_ = win::LoadBitmapResource(kBackgroundBitmap);
  const win::Bitmap closeHot = win::LoadBitmapResource(kCloseHotBitmap);
  close_.SetSkin(win::LoadBitmapResource(kCloseNormalBitmap), closeHot.Clone(), closeHot.Clone(),
                 win::LoadBitmapResource(kCloseMaskBitmap));
  DockBesideHost();
  const win::Rect client = ClientRect();
  tree_.CreateTree({25, 40, client.Width() - 15, client.Height() - 15}, Handle(), kTreeId,
                   win::WS_VISIBLE | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN);
  tree_.SetNotify(Handle());
  FillOptionTree();
  return false;
}

void CDlgSetting::Toggle() {
  if (!IsCreated()) return;
  win::ShowWindow(Handle(), IsShown() ? win::SW_HIDE : win::SW_SHOW);
}

bool CDlgSetting::IsShown() const { return IsCreated() && win::IsWindowVisible(Handle()); }

void CDlgSetting::DockBesideHost() {
  const win::Rect here = win::GetWindowRect(Handle());
  win::SetWindowPos(Handle(), 0, here.left, here.top, kWidth, kHeight,
                    win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
  if (!hostWindow_ || !win::IsWindow(hostWindow_)) return;
  const win::Rect host = win::GetWindowRect(hostWindow_);
  win::MoveWindow(Handle(), host.right, host.top, kWidth, host.Height());
}

void CDlgSetting::FillRow(skin::COptionTreeItemComboBox& row, int code) {
  row.ResetContent();
  for (const std::string& value : profile_.Choices(code)) row.AddString(value);
  row.SetCurSel(profile_.Selected(code));
}

void CDlgSetting::FillOptionTree() {
  if (!tree_.IsCreated()) return;
  const win::Rect client = ClientRect();
  win::MoveWindow(tree_.Handle(), 10, 40, client.Width() - 20, client.Height() - 80);
  win::ShowWindow(tree_.Handle(), win::SW_HIDE);
  rows_.fill(nullptr);
  tree_.DeleteAllItems();

  auto insertRows = [&](app::OptionTreeItem* group, const auto& specs) {
    for (const OptionPanelRow& spec : specs) {
      if (spec.onlyWithValues && profile_.Choices(spec.code).empty()) continue;
      auto owned = std::make_unique<skin::COptionTreeItemComboBox>();
      owned->SetRowId(spec.rowId);
      owned->SetLabel(spec.label);
      owned->SetInfoText(spec.info);
      rows_[spec.code - 1] = static_cast<skin::COptionTreeItemComboBox*>(tree_.InsertItem(std::move(owned), group));
    }
  };
  if (!profile_.Choices(kOptionVideoCodec).empty()) {
    insertRows(tree_.InsertGroup("Video", "Video Options."), kOptionPanelVideoRows);
  }
  insertRows(tree_.InsertGroup("Audio", "Audio options."), kOptionPanelAudioRows);
  tree_.ExpandAll();
  // A row whose drop-down cannot be made stays empty; the others go on.
  for (int code = 1; code <= COutputProfile::kCodeCount; ++code) {
    skin::COptionTreeItemComboBox* row = rows_[code - 1];
    if (row && row->CreateEditor()) FillRow(*row, code);
  }
  tree_.UpdateLayout();
  win::ShowWindow(tree_.Handle(), win::SW_SHOW);
}

void CDlgSetting::ReloadOptionItem(int code) {
  for (int c = 1; c <= COutputProfile::kCodeCount; ++c) {
    if (code != 0 && code != c) continue;
    skin::COptionTreeItemComboBox* row = rows_[c - 1];
    if (!row || !row->IsCreated()) continue;
    if (OptionPanelRowIsOptional(c) && profile_.Choices(c).empty()) continue;
    FillRow(*row, c);
  }
  if (IsCreated()) Invalidate(true);
}

skin::COptionTreeItemComboBox* CDlgSetting::RowOf(int code) const {
  if (code < 1 || code > COutputProfile::kCodeCount) return nullptr;
  return rows_[code - 1];
}

void CDlgSetting::SyncQuickCombo(int rowId, int selection) {
  if (!ports_.syncQuickCombo) return;
  switch (rowId) {
    case 101:
      ports_.syncQuickCombo(kVideoSizeCombo, selection);
      break;
    case 103:
      ports_.syncQuickCombo(kVideoQualityCombo, QualitySelectionOf(selection));
      break;
    case 109:
      ports_.syncQuickCombo(kAudioQualityCombo, QualitySelectionOf(selection));
      break;
    case 110:
      ports_.syncQuickCombo(kChannelsCombo, selection);
      break;
    default:
      break;
  }
}

void CDlgSetting::ApplyOptionChange(int rowId) {
  const OptionPanelRow* spec = OptionPanelRowOf(rowId);
  if (!spec) return;
  skin::COptionTreeItemComboBox* row = rows_[spec->code - 1];
  if (!row) return;
  const int selection = row->GetCurSel();
  // The profile's working values only: a running title's writer holds its
  // own copy and is left as it started.
  profile_.SetChoice(spec->code, selection);
  SyncQuickCombo(rowId, selection);
}

bool CDlgSetting::OnNotify(const app::NotifyHeader& header, win::LResult& result) {
  if (header.id != kTreeId || header.code != app::OT_NOTIFY_ITEMCHANGED) return false;
  const auto& notify = reinterpret_cast<const app::OptionTreeNotify&>(header);
  if (!notify.item) {
    result = 1;
    return true;
  }
  result = 0;
  auto* row = dynamic_cast<skin::COptionTreeItemComboBox*>(notify.item);
  if (!row) return true;
  if (row->RowId() == kOptionPanelAspectRow) {
    if (const char* info = OptionPanelAspectInfoFor(profile_.Choices(kOptionAspect), row->GetCurSel())) row->SetInfoText(info);
  }
  ApplyOptionChange(row->RowId());
  return true;
}

bool CDlgSetting::OnCommand(int id, int code, win::WindowHandle control) {
  if (id == kCloseId && code == app::BN_CLICKED) {
    win::ShowWindow(Handle(), win::SW_HIDE);
    return true;
  }
  // The dialog's own cancel (Escape, WM_CLOSE) never hides the panel.
  if (id == app::IDCANCEL || id == app::IDOK) return true;
  return false;
}

bool CDlgSetting::PreTranslateMessage(const win::PostedMessage& message) {
  if (message.message == win::WM_KEYDOWN && (message.wParam == win::VK_RETURN || message.wParam == win::VK_ESCAPE)) {
    return true;
  }
  return skin::CMagDialog::PreTranslateMessage(message);
}

win::LResult CDlgSetting::OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  switch (message) {
    case WM_SETTINGS_PANEL:
      if (wParam == 0) {
        ReloadOptionItem(static_cast<int>(lParam));
      } else if (wParam == 1) {
        FillOptionTree();
      }
      return 1;
    case win::WM_CLOSE:
      return 0;
    case win::WM_SHOWWINDOW: {
      const win::LResult result = skin::CMagDialog::OnMessage(message, wParam, lParam);
      DockBesideHost();
      FillOptionTree();
      return result;
    }
    case win::WM_ERASEBKGND: {
      auto* dc = reinterpret_cast<win::DeviceContext*>(wParam);
      if (dc && background_) {
        dc->StretchBlt(ClientRect(), background_, win::Rect::FromSize(0, 0, background_.Width(), background_.Height()));
        return 1;
      }
      break;
    }
    case win::WM_LBUTTONDOWN:
      // The body drags the panel; the docking base keeps it on its side.
      win::SetFocus(Handle());
      win::SendMessage(Handle(), win::WM_NCLBUTTONDOWN, static_cast<win::WParam>(win::HTCAPTION), lParam);
      return 0;
    default:
      break;
  }
  return skin::CMagDialog::OnMessage(message, wParam, lParam);
}
