#include "ripper/region_dlg.h"

#include "companions/show_message_box.h"
#include "engine/product_values.h"
#include "platform/app/control_messages.h"
#include "platform/win/drawing/device_context.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"
#include "ripper/ripper_skin.h"
#include "skin/button_caption.h"

namespace {

using devices::DriveRegionState;
using devices::kAllRegions;
using devices::RegionSetting;

constexpr win::COLORREF kWarningColor = win::RGB(160, 24, 24);
constexpr win::COLORREF kHoverCaptionColor = win::RGB(0, 51, 153);

// Label column and value column of the rows that describe the drive.
constexpr int kLabelX = 20;
constexpr int kLabelWidth = 125;
constexpr int kValueX = 150;
constexpr int kValueWidth = 190;
constexpr int kRowHeight = 15;

app::DialogLayout RegionLayout() {
  std::vector<app::DialogItem> items = {{CRegionDlg::kHeadingId, "Static", win::Rect::FromSize(5, 5, 250, kRowHeight),
                                         win::WS_VISIBLE, "Change DVD Region:"}};
  struct Row {
    int labelId;
    int valueId;
    const char* label;
  };
  const Row rows[] = {
      {CRegionDlg::kDriveLabelId, CRegionDlg::kDriveId, "Drive:"},
      {CRegionDlg::kRegionLabelId, CRegionDlg::kRegionId, "Drive region:"},
      {CRegionDlg::kChangesLabelId, CRegionDlg::kChangesId, "Changes left:"},
      {CRegionDlg::kVendorLabelId, CRegionDlg::kVendorId, "Vendor resets left:"},
      {CRegionDlg::kDiscLabelId, CRegionDlg::kDiscId, "This disc plays in:"},
  };
  int y = 32;
  for (const Row& row : rows) {
    items.push_back(
        {row.labelId, "Static", win::Rect::FromSize(kLabelX, y, kLabelWidth, kRowHeight), win::WS_VISIBLE, row.label});
    items.push_back({row.valueId, "Static", win::Rect::FromSize(kValueX, y, kValueWidth, kRowHeight), win::WS_VISIBLE, ""});
    y += 18;
  }
  items.push_back({CRegionDlg::kNewRegionLabelId, "Static", win::Rect::FromSize(kLabelX, 131, kLabelWidth, kRowHeight),
                   win::WS_VISIBLE, "New region:"});
  // The height is the dropped list's reach: all eight regions.
  items.push_back({CRegionDlg::kNewRegionId, "ComboBox", win::Rect::FromSize(kValueX, 128, 150, 170),
                   win::WS_VISIBLE | win::WS_TABSTOP | app::CBS_DROPDOWNLIST, ""});
  items.push_back({CRegionDlg::kWarningId, "Static", win::Rect::FromSize(kLabelX, 157, 325, 40), win::WS_VISIBLE, ""});
  return CSkinnedSmallDialog::CentredLayout("Change DVD Region", CRegionDlg::kWidth, CRegionDlg::kHeight,
                                            std::move(items), {76, 202}, {192, 202});
}

std::string RegionName(int region) { return "Region " + std::to_string(region); }

std::string DriveRegionText(const DriveRegionState& state) {
  if (state.setting == RegionSetting::kNotSet) return "not set yet";
  if (state.region != 0) return std::to_string(state.region);
  return CRegionDlg::RegionsText(state.playable);
}

std::string WarningText(const DriveRegionState& state) {
  if (state.userChangesLeft <= 0)
    return "The drive has no region changes left: only its\nmaker can reset it.";
  if (state.userChangesLeft == 1 || state.setting == RegionSetting::kLastChance)
    return "Warning: this is the drive's last region change.\nAfter it the drive keeps the new region for good.";
  return "Warning: a drive allows only a few region changes.\nEach change uses one; after the last, the region\nstays for good.";
}

}  // namespace

std::string CRegionDlg::RegionsText(unsigned regions) {
  regions &= kAllRegions;
  if (regions == 0) return "none";
  if (regions == kAllRegions) return "every region";
  std::string text;
  for (int region = 1; region <= devices::kRegionCount; ++region) {
    if ((regions & (1u << (region - 1))) == 0) continue;
    if (!text.empty()) text += ", ";
    text += std::to_string(region);
  }
  return text;
}

int CRegionDlg::FirstOffer(const DriveRegionState& state, std::optional<unsigned> discRegions) {
  if (discRegions) {
    for (int region = 1; region <= devices::kRegionCount; ++region) {
      const unsigned bit = 1u << (region - 1);
      if ((*discRegions & bit) != 0 && (state.playable & bit) == 0) return region;
    }
  }
  return state.region != 0 ? state.region : 1;
}

CRegionDlg::CRegionDlg(devices::DriveRegion& drive, const DriveRegionState& state,
                       std::optional<unsigned> discRegions, Message message)
    : CSkinnedSmallDialog(RegionLayout()), drive_(drive), state_(state), disc_regions_(discRegions), message_(std::move(message)) {
  BindControl(kHeadingId, heading_);
  const int labelIds[] = {kDriveLabelId, kRegionLabelId, kChangesLabelId, kVendorLabelId, kDiscLabelId,
                          kNewRegionLabelId};
  for (std::size_t i = 0; i < std::size(labelIds); ++i) BindControl(labelIds[i], labels_[i]);
  BindControl(kDriveId, drive_text_);
  BindControl(kRegionId, region_text_);
  BindControl(kChangesId, changes_text_);
  BindControl(kVendorId, vendor_text_);
  BindControl(kDiscId, disc_text_);
  BindControl(kWarningId, warning_);
  BindControl(kNewRegionId, new_region_);
  // Captions turn blue under the mouse; the other states keep the kit's.
  for (skin::CaptionedButton* button : {&OkButton(), &CancelButton()})
    button->SetColor(app::ImageButton::kForeIn, kHoverCaptionColor, false);
  warning_.SetTextColors(kWarningColor, kWarningColor, kWarningColor);
  if (!message_) {
    message_ = [](CRegionDlg& dialog, const std::string& text) {
      ShowMessageBox(AppTitle, dialog.Handle(), text, kMessageBoxOk | kMessageBoxIconWarning);
    };
  }
}

std::string CRegionDlg::ItemText(int id) const {
  const win::WindowHandle item = Item(id);
  return item ? win::GetWindowText(item) : std::string();
}

bool CRegionDlg::OnInitDialog() {
  for (int region = 1; region <= devices::kRegionCount; ++region) new_region_.AddString(RegionName(region));
  new_region_.SetCurSelAndRedraw(FirstOffer(state_, disc_regions_) - 1);
  drive_text_.SetText(drive_.Node());
  disc_text_.SetText(disc_regions_ ? RegionsText(*disc_regions_) : "unknown");
  ShowState();
  return true;
}

void CRegionDlg::ShowState() {
  region_text_.SetText(DriveRegionText(state_));
  changes_text_.SetText(std::to_string(state_.userChangesLeft));
  vendor_text_.SetText(std::to_string(state_.vendorResetsLeft));
  warning_.SetText(WarningText(state_));
  const bool canChange = state_.userChangesLeft > 0;
  // Nothing to pick: the picker goes, OK greys.
  for (win::WindowHandle item : {labels_[5].Handle(), new_region_.Handle()}) {
    win::EnableWindow(item, canChange);
    win::ShowWindow(item, canChange ? win::SW_SHOW : win::SW_HIDE);
  }
  win::EnableWindow(OkButton().Handle(), canChange);
  if (!canChange && IsCreated()) win::SetFocus(CancelButton().Handle());
}

void CRegionDlg::OnOK() {
  // Enter reaches here even while OK is greyed.
  if (state_.userChangesLeft <= 0) return;
  const int selected = new_region_.GetCurSel();
  if (selected < 0 || selected >= devices::kRegionCount) return;
  const int region = selected + 1;
  // The drive plays that region already: no change is spent on it.
  if (region == state_.region) {
    EndDialog(app::IDCANCEL);
    return;
  }
  std::string error;
  if (drive_.SetRegion(region, error)) {
    chosen_ = region;
    EndDialog(app::IDOK);
    return;
  }
  const win::WindowHandle self = Handle();
  message_(*this, "The drive's region could not be changed to " + std::to_string(region) + ":\n" + error + ".");
  if (!win::IsWindow(self)) return;
  // A refusal may still have cost a change: show what the drive says now.
  devices::DriveRegionState now;
  std::string unused;
  if (drive_.Read(now, unused)) state_ = now;
  ShowState();
}

bool CRegionDlg::RegionList::PreTranslateMessage(const win::PostedMessage& message) {
  if (message.message == win::WM_KEYDOWN && message.window == Handle() && message.wParam == win::VK_ESCAPE &&
      !IsDropped())
    return false;
  return SkComboBox::PreTranslateMessage(message);
}
