/*
 * Implements the docked settings panel on top of DockedOptionPanel, which is given a fixed look.
 * On init it loads the skin, docks beside the host, creates the option tree and fills it, reading
 * each row's choices and selection from the profile. A change to a tree item comes back through
 * OnNotify to ApplyOptionChange, which stores the selection in the profile and mirrors it to the
 * main window's quick combos through the port. Escape, Enter and WM_CLOSE are swallowed; only the
 * close button and Toggle hide the panel.
 */
#include "ripper/rip_setting_dlg.h"

#include <memory>

#include "companions/option_panel_rows.h"
#include "companions/quick_combo_mirror.h"
#include "platform/win/windows/window_placement.h"
#include "ripper/quality_combo.h"

namespace {

constexpr int kCloseNormalBitmap = 329;
constexpr int kCloseHotBitmap = 330;
constexpr int kCloseMaskBitmap = 338;

// The close button spans x 194 to 233, so its right edge falls just inside the 234-wide panel.
constexpr DockedOptionPanel::Look kLook{.width = CDlgSetting::kWidth,
                                        .height = CDlgSetting::kHeight,
                                        .closeId = CDlgSetting::kCloseId,
                                        .closeRect = win::Rect::FromSize(194, 2, 39, 14),
                                        .backgroundBitmap = CDlgSetting::kBackgroundBitmap,
                                        .closeNormalBitmap = kCloseNormalBitmap,
                                        .closeHotBitmap = kCloseHotBitmap,
                                        .closeMaskBitmap = kCloseMaskBitmap};

// The main window's quick combos kept in step with the rows; the quality
// combos count the bit rates from the top.
constexpr QuickComboMirror kQuickCombos[] = {{101, CDlgSetting::kVideoSizeCombo, nullptr},
                                             {103, CDlgSetting::kVideoQualityCombo, &QualitySelectionOf},
                                             {109, CDlgSetting::kAudioQualityCombo, &QualitySelectionOf},
                                             {110, CDlgSetting::kChannelsCombo, nullptr}};

}  // namespace

CDlgSetting::CDlgSetting(win::WindowHandle host, COutputProfile& profile, Ports ports)
    : DockedOptionPanel(kLook, kTemplateId, host), profile_(profile), ports_(std::move(ports)) {}

CDlgSetting::~CDlgSetting() {
  // Row pointers are dropped first, so ApplyOptionChange finds no row and returns for anything
  // that arrives during teardown.
  rows_.fill(nullptr);
  DestroyWindow();
}

bool CDlgSetting::OnInitDialog() {
  LoadSkin();
  DockBesideHost();
  const win::Rect client = ClientRect();
  tree_.CreateTree({25, 40, client.Width() - 15, client.Height() - 15}, Handle(), kTreeId,
                   win::WS_VISIBLE | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN);
  tree_.SetNotify(Handle());
  BuildOptionTree();
  return false;
}

void CDlgSetting::Toggle() {
  // Does nothing before the window exists.
  if (!IsCreated()) return;
  win::ShowWindow(Handle(), IsShown() ? win::SW_HIDE : win::SW_SHOW);
}

bool CDlgSetting::IsShown() const { return IsCreated() && win::IsWindowVisible(Handle()); }

void CDlgSetting::DockBesideHost() {
  const win::Rect here = win::GetWindowRect(Handle());
  // SWP_NOMOVE only forces the fixed size; the position comes from StandRightOf, and only while
  // the host is a live window.
  win::SetWindowPos(Handle(), 0, here.left, here.top, kWidth, kHeight,
                    win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
  if (!HostWindow() || !win::IsWindow(HostWindow())) return;
  StandRightOf(HostWindow(), kWidth);
}

const std::vector<std::string>& CDlgSetting::OptionValues(int code) const { return profile_.Choices(code); }

int CDlgSetting::ShownSelection(int code) const { return profile_.Selected(code); }

void CDlgSetting::ApplyOptionChange(int rowId) {
  const OptionPanelRow* spec = OptionPanelRowOf(rowId);
  if (!spec) return;
  // rows_ is indexed by choice code minus 1, so codes start at 1.
  skin::COptionTreeItemComboBox* row = rows_[spec->code - 1];
  if (!row) return;
  const int selection = row->GetCurSel();
  // The profile's working values only: a running title's writer holds its
  // own copy and is left as it started.
  profile_.SetChoice(spec->code, selection);
  MirrorToQuickCombo(kQuickCombos, rowId, selection, ports_.syncQuickCombo);
}

bool CDlgSetting::OnNotify(const app::NotifyHeader& header, win::LResult& result) {
  if (header.id != kTreeId || header.code != app::OT_NOTIFY_ITEMCHANGED) return false;
  const auto& notify = reinterpret_cast<const app::OptionTreeNotify&>(header);
  // An item-changed notice without an item is answered 1 and treated as handled.
  if (!notify.item) {
    result = 1;
    return true;
  }
  result = 0;
  // Items that are not drop-down rows are ignored.
  auto* row = dynamic_cast<skin::COptionTreeItemComboBox*>(notify.item);
  if (!row) return true;
  if (row->RowId() == kOptionPanelAspectRow) {
    // The aspect row's info text is updated from the newly chosen entry before the change is
    // applied.
    if (const char* info = OptionPanelAspectInfoFor(profile_.Choices(kOptionAspect), row->GetCurSel())) row->SetInfoText(info);
  }
  ApplyOptionChange(row->RowId());
  return true;
}

void CDlgSetting::OnCloseButton() { win::ShowWindow(Handle(), win::SW_HIDE); }

bool CDlgSetting::OnCommand(int id, int code, win::WindowHandle control) {
  // The dialog's own cancel (Escape, WM_CLOSE) never hides the panel.
  if (id == app::IDCANCEL || id == app::IDOK) return true;
  return DockedOptionPanel::OnCommand(id, code, control);
}

win::LResult CDlgSetting::OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  if (message == win::WM_CLOSE) return 0;
  return DockedOptionPanel::OnMessage(message, wParam, lParam);
}
