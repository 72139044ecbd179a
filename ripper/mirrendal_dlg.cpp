/*
 * Builds the ripper's main window and routes its input: a layout of every child control, control
 * objects bound to those items, skin pictures and companion windows made at init, a tiled
 * background paint, and raw messages, commands and notifications passed to the handlers. The
 * constructor makes and binds the control objects before creating RipDialogLogic and
 * TitleRangeLogic, which reach the controls back through this object's ports, and it maps the
 * task, range-slider, start-disc and device-change messages. OnInitDialog adds the About entry,
 * loads the skin, arms the auto-load timer, starts the arrival watcher, makes the picker and
 * settings panel and posts the start-disc open. The destructor stops the watcher and any rip, then
 * drops the companions and logic before the window.
 */
#include "ripper/mirrendal_dlg.h"

#include <cstdio>

#include "platform/app/control_messages.h"
#include "platform/app/list_view.h"
#include "platform/devices/device_change.h"
#include "platform/win/backend/display_backend.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/shell/desktop_shell.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/system_menu.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"
#include "ripper/plain_about_dlg.h"
#include "ripper/mirrendal_dlg_layout.h"
#include "ripper/ripper_constants.h"
#include "ripper/ripper_picker_setup.h"
#include "ripper/ripper_settings.h"

using namespace ripwindow;

namespace {

// Colour key handed with each image button's bitmaps as the colour drawn transparent.
constexpr win::COLORREF kPureGreen = win::RGB(0, 255, 0);
// Id of the About item added to the system menu; its low four bits are zero, so it still matches
// after WM_SYSCOMMAND's wParam is masked with 0xFFF0.
constexpr win::WParam kAboutSysCommand = 16;
constexpr const char* kAboutMenuText = "&About mirrendal...";

// Describes the window as a caption-less popup of the fixed kWindow size with a system menu and
// minimize box, and lists each child with its id, class, rect, style and initial text.
app::DialogLayout MainWindowLayout() {
  using win::WS_VISIBLE;
  app::DialogLayout layout;
  layout.rect = win::Rect::FromSize(0, 0, kWindow.cx, kWindow.cy);
  layout.style = win::WS_POPUP | win::WS_SYSMENU | win::WS_MINIMIZEBOX;
  // A zero style leaves out WS_VISIBLE, so the items given it start hidden until something shows
  // them.
  const std::uint32_t hidden = 0;
  const std::uint32_t combo = WS_VISIBLE | win::WS_TABSTOP | app::CBS_DROPDOWNLIST;
  // A drop-down list's rect must include its open list; reach keeps the placed left, top and right
  // and moves the bottom to kComboReach below the top, so a combo placed at top 40 gets a rect
  // down to 40 + kComboReach.
  const auto reach = [](win::Rect r) { return win::Rect{r.left, r.top, r.right, r.top + kComboReach}; };
  layout.items = {
      {kCaptionId, "Static", kCaption, WS_VISIBLE, ""},
      {kStartupFadeId, "Static", kStartupFade, WS_VISIBLE, ""},
      {kVideoHostId, "Static", kVideoHost, hidden, ""},
      {kTitleListId, app::kListViewClass, kTitleList,
       hidden | win::WS_TABSTOP | app::LVS_REPORT | app::LVS_SINGLESEL | app::LVS_SHOWSELALWAYS, ""},
      {kPreviewFadeId, "Static", kPreviewFade, WS_VISIBLE, ""},
      {kAudioComboId, "ComboBox", reach(kAudioCombo), combo, ""},
      {kSubtitleComboId, "ComboBox", reach(kSubtitleCombo), combo, ""},
      {kVideoSizeId, "ComboBox", reach(kVideoSize), combo, ""},
      {kVideoQualityId, "ComboBox", reach(kVideoQuality), combo, ""},
      {kAudioQualityId, "ComboBox", reach(kAudioQuality), combo, ""},
      {kChannelsId, "ComboBox", reach(kChannels), combo, ""},
      {kRangeSliderId, app::kRangeSliderClass, kRangeSlider, WS_VISIBLE, ""},
      {kOutputFolderId, "Edit", kOutputFolder, WS_VISIBLE | win::WS_DISABLED | app::ES_AUTOHSCROLL, ""},
      {kSaveAsTextId, "Static", kSaveAsText, WS_VISIBLE, ""},
      {kPositionTextId, "Static", kPositionText, WS_VISIBLE, ""},
      {kStateTextId, "Static", kStateText, WS_VISIBLE, ""},
      {kRangeTextId, "Static", kRangeText, WS_VISIBLE, ""},
      {kFinishedTextId, "Static", kFinishedText, WS_VISIBLE, ""},
  };
  // The time edits share one row and one size and differ only in x; each accepts digits only, is
  // centred and starts as "00".
  for (const TimeEditPlace& e : kTimeEdits)
    layout.items.push_back({e.id, "Edit", win::Rect::FromSize(e.x, kTimeEditTop, kTimeEdit.cx, kTimeEdit.cy),
                            WS_VISIBLE | win::WS_TABSTOP | app::ES_NUMBER | app::ES_CENTER, "00"});
  // Pause starts hidden and every other image button visible.
  for (const ImageButtonPlace& b : kImageButtons)
    layout.items.push_back({b.id, "Button", b.rect, b.id == kPauseId ? hidden : WS_VISIBLE, ""});
  for (const SkinButtonPlace& b : kSkinButtons) {
    const std::uint32_t kind = b.checkStyle ? app::BS_AUTOCHECKBOX : app::BS_PUSHBUTTON;
    layout.items.push_back({b.id, "Button", b.rect, (b.id == kStopRipId ? hidden : WS_VISIBLE) | kind, b.caption});
  }
  return layout;
}

// BindControls binds status_texts_[i] to kStatusIds[i], so this order decides which member holds
// which text.
constexpr int kStatusIds[5] = {kSaveAsTextId, kPositionTextId, kStateTextId, kRangeTextId, kFinishedTextId};

}  // namespace

CmirrendalDlg::CmirrendalDlg(RipDialogServices services, StartUp startUp, RipChoosers* choosers)
    : CMagDialog(MainWindowLayout(), 102),
      start_up_(std::move(startUp)),
      choosers_(choosers),
      drive_scan_(Handle(), kAutoLoadTimer),
      media_watcher_(Handle()) {
  // Without choosers from the caller the window owns SystemRipChoosers, so choosers_ is never null
  // after construction.
  if (!choosers_) {
    own_choosers_ = std::make_unique<SystemRipChoosers>();
    choosers_ = own_choosers_.get();
  }
  // Button objects are made in the order of their place tables, so image_buttons_[i] belongs to
  // kImageButtons[i] and skin_buttons_[i] to kSkinButtons[i]; binding, styling and the lookups by
  // id all depend on this.
  for (size_t i = 0; i < std::size(kImageButtons); ++i) image_buttons_.push_back(std::make_unique<app::ImageButton>());
  for (size_t i = 0; i < std::size(kSkinButtons); ++i) skin_buttons_.push_back(std::make_unique<CxSkinButton>());
  // Binding comes before the logic objects are made, as they take references to title_list_ and to
  // this object's ports.
  BindControls();
  // logic_ exists before ranges_, which takes it by reference; the destructor resets them in the
  // reverse order.
  logic_ = std::make_unique<RipDialogLogic>(Handle(), RipDialogPorts{title_list_, *this, *this}, std::move(services),
                                            start_up_.rip);
  ranges_ = std::make_unique<TitleRangeLogic>(*logic_, title_list_, *this, *this, *this);
  // The handler checks logic_, so a task message arriving after the destructor has reset it
  // returns 0 instead of reaching a null pointer.
  MapMessage(RipDialogLogic::TaskMessage(),
             [this](WParam code, LParam argument) { return logic_ ? logic_->OnTaskMessage(code, argument) : 0; });
  MapMessage(app::RangeSlider::ChangedMessage(),
             [this](WParam part, LParam final) { return OnRangeChanged(part, final); });
  // Posted from OnInitDialog when a disc path was given, so the open runs only after
  // initialisation has returned.
  MapMessage(kOpenStartDiscMessage, [this](WParam, LParam) {
    OpenDisc(start_up_.discPath);
    return 0;
  });
  // Events from which ArrivedDeviceNode yields no node are ignored; every WM_DEVICECHANGE is
  // answered with 1.
  MapMessage(devices::WM_DEVICECHANGE, [this](WParam event, LParam unit) {
    const std::string node = devices::ArrivedDeviceNode(event, unit);
    if (!node.empty()) OnMediaArrived(node);
    return 1;
  });
}

CmirrendalDlg::~CmirrendalDlg() {
  // No arrival is posted to a window that goes.
  media_watcher_.Stop();
  // A rip still running when the window goes is stopped while everything
  // it uses is still here.
  if (logic_ && logic_->Ripping()) logic_->StopEncoding();
  // The panel and the picker are the window's companions: they go first.
  settings_panel_.reset();
  // The picker goes after the panel and before the logic objects it posts to.
  picker_.reset();
  ranges_.reset();
  logic_.reset();
  // The global is cleared only while it still points here, so a different main window registered
  // since is left alone.
  if (RipperMainDialog == this) RipperMainDialog = nullptr;
  // The window is destroyed last, once nothing that reads or posts to it remains.
  if (IsCreated()) DestroyWindow();
}

// Each loop pairs slot i of a member array with entry i of its table, so each array and its table
// must match in length and order.
void CmirrendalDlg::BindControls() {
  BindControl(kTitleListId, title_list_);
  BindControl(kStartupFadeId, startup_fade_);
  BindControl(kPreviewFadeId, preview_fade_);
  BindControl(kVideoHostId, video_host_);
  BindControl(kCaptionId, caption_);
  BindControl(kAudioComboId, audio_combo_);
  BindControl(kSubtitleComboId, subtitle_combo_);
  BindControl(kVideoSizeId, video_size_);
  BindControl(kVideoQualityId, video_quality_);
  BindControl(kAudioQualityId, audio_quality_);
  BindControl(kChannelsId, channels_);
  BindControl(kRangeSliderId, range_slider_);
  BindControl(kOutputFolderId, output_folder_);
  for (size_t i = 0; i < std::size(kTimeEdits); ++i) BindControl(kTimeEdits[i].id, time_edits_[i]);
  for (size_t i = 0; i < std::size(kStatusIds); ++i) BindControl(kStatusIds[i], status_texts_[i]);
  for (size_t i = 0; i < std::size(kImageButtons); ++i) BindControl(kImageButtons[i].id, *image_buttons_[i]);
  for (size_t i = 0; i < std::size(kSkinButtons); ++i) BindControl(kSkinButtons[i].id, *skin_buttons_[i]);
}

// Linear search of the place table; the matching index picks the button object. An id missing from
// the table throws std::out_of_range, as in SkinButtonOf, Combo and TimeEdit.
app::ImageButton& CmirrendalDlg::ImageButtonOf(int id) {
  for (size_t i = 0; i < std::size(kImageButtons); ++i)
    if (kImageButtons[i].id == id) return *image_buttons_[i];
  throw std::out_of_range("no image button " + std::to_string(id));
}

CxSkinButton& CmirrendalDlg::SkinButtonOf(int id) {
  for (size_t i = 0; i < std::size(kSkinButtons); ++i)
    if (kSkinButtons[i].id == id) return *skin_buttons_[i];
  throw std::out_of_range("no skin button " + std::to_string(id));
}

skin::SkComboBox& CmirrendalDlg::Combo(int id) {
  switch (id) {
    case kAudioComboId: return audio_combo_;
    case kSubtitleComboId: return subtitle_combo_;
    case kVideoSizeId: return video_size_;
    case kVideoQualityId: return video_quality_;
    case kAudioQualityId: return audio_quality_;
    case kChannelsId: return channels_;
    default: throw std::out_of_range("no combo " + std::to_string(id));
  }
}

skin::CReadOnlyEdit& CmirrendalDlg::TimeEdit(int id) {
  for (size_t i = 0; i < std::size(kTimeEdits); ++i)
    if (kTimeEdits[i].id == id) return time_edits_[i];
  throw std::out_of_range("no time edit " + std::to_string(id));
}

// Gives an empty string when no child has the id rather than failing.
std::string CmirrendalDlg::ControlText(int id) const {
  const WindowHandle item = Item(id);
  return item ? win::GetWindowText(item) : std::string();
}

// False both for a missing child and for a hidden one.
bool CmirrendalDlg::ControlShown(int id) const {
  const WindowHandle item = Item(id);
  return item && win::IsWindowVisible(item);
}

bool CmirrendalDlg::OnInitDialog() {
  // With no system menu available the About item is simply not added.
  if (win::Menu* system = win::GetSystemMenu(Handle()); system) {
    system->AppendSeparator();
    system->Append(static_cast<int>(kAboutSysCommand), kAboutMenuText);
  }
  // Registered here rather than in the constructor, so the global is set only once the window
  // exists.
  RipperMainDialog = this;
  // The icon is held in a shared pointer because it is given to the window and is also drawn by
  // the erase handler while the window is minimized.
  icon_ = std::make_shared<const win::Bitmap>(win::LoadIconResource(kAppIcon));
  if (!icon_->IsEmpty()) win::SetWindowIcon(Handle(), icon_);
  if (companions_.startUpdateCheck) companions_.startUpdateCheck(*this);
  OpenHelpOnFirstRun();
  LoadSkinBitmaps();
  CreateSkinControls();
  // The one-shot timer fires kAutoLoadDelayMs after arming and starts the drive scan through
  // OnTimer.
  if (start_up_.autoLoad) drive_scan_.Arm(kAutoLoadDelayMs);
  // A machine without udev's monitor simply hears of no arrivals.
  media_watcher_.Start();
  // Without SWP_NOMOVE this also moves the window to 0,0 while setting the kWindow size.
  win::SetWindowPos(Handle(), 0, 0, 0, kWindow.cx, kWindow.cy, win::SWP_NOZORDER | win::SWP_NOACTIVATE);
  SetText(kRipperProductName);
  // Companions come after the resize, because the picker's place is taken from its button's screen
  // rect.
  CreateCompanionWindows();
  // A disc named when the program started opens once the window is up.
  if (!start_up_.discPath.empty()) Post(kOpenStartDiscMessage, 0, 0);
  return true;
}

void CmirrendalDlg::OpenHelpOnFirstRun() {
  // Help opens only on a first run reported by TakeFirstRun, and only when a help page is set.
  if (!TakeFirstRun()) return;
  if (!start_up_.helpPage.empty()) win::OpenWithDesktop(start_up_.helpPage);
}

void CmirrendalDlg::LoadSkinBitmaps() {
  // The order fixes the indexes PaintBackground reads: 0 top left, 1 top right, 2 top edge, 3
  // frame, 4 body.
  const int numbers[5] = {kTopLeftBitmap, kTopRightBitmap, kTopEdgeBitmap, kFrameBitmap, kBodyBitmap};
  for (int i = 0; i < 5; ++i) pieces_[i] = win::LoadBitmapResource(numbers[i]);
}

void CmirrendalDlg::CreateSkinControls() {
  // The caption paints over the skin: transparent extended style here plus the hollow brush and
  // transparent mode from OnCtlColor.
  caption_font_ = win::Font{"Verdana", 10, win::FW_BOLD};
  caption_.SetFont(caption_font_);
  caption_.SetText(start_up_.title);
  const win::COLORREF white = win::RGB(255, 255, 255);
  caption_.SetTextColors(white, white, white);
  win::SetWindowExStyle(caption_.Handle(), win::GetWindowExStyle(caption_.Handle()) | win::WS_EX_TRANSPARENT);

  for (size_t i = 0; i < std::size(kImageButtons); ++i) {
    const ImageButtonPlace& place = kImageButtons[i];
    app::ImageButton& button = *image_buttons_[i];
    button.SetBitmaps(win::LoadBitmapResource(place.hoverBitmap), kPureGreen,
                      win::LoadBitmapResource(place.normalBitmap), kPureGreen);
    button.DrawTransparent(true);
    button.SetFlat(true);
    // An empty tip string leaves the button without a tooltip.
    if (*place.tip) button.SetTooltipText(place.tip);
  }
  for (size_t i = 0; i < std::size(kSkinButtons); ++i) {
    const SkinButtonPlace& place = kSkinButtons[i];
    CxSkinButton& button = *skin_buttons_[i];
    button.SetSkin(win::LoadBitmapResource(place.normalBitmap), win::LoadBitmapResource(place.pressedBitmap),
                   win::LoadBitmapResource(place.hoverBitmap));
    // Every check-style button starts up: the rip buttons look pressed only
    // while a rip runs, the pause-rip button only while one is held, the
    // picker's only while the picker shows.
    if (place.checkStyle) button.SetCheckBoxMode(true);
    if (*place.tip) button.SetTooltipText(place.tip);
  }

  startup_fade_.SetBitmap(kStartupPictureBitmap, kFadeStepMs);
  preview_fade_.SetBitmap(kPreviewPictureBitmap, kFadeStepMs);

  title_list_.SetExtendedStyle(app::LVS_EX_FULLROWSELECT | app::LVS_EX_CHECKBOXES | app::LVS_EX_INFOTIP);
  title_list_.InitTitleListColumns();

  // Both quality combos receive the same item list.
  for (skin::SkComboBox* combo : {&video_quality_, &audio_quality_})
    for (const char* name : TitleRangeLogic::kQualityItems) combo->AddString(name);
  for (const char* name : TitleRangeLogic::kChannelItems) channels_.AddString(name);
  RefreshQuickOptionCombos();

  // A minimal range for the slider until other limits are set.
  range_slider_.SetMinMax(0, 1);
  for (skin::CReadOnlyEdit& edit : time_edits_) {
    edit.SetBackColor(kTimeEditBack);
    edit.SetTextColor(win::RGB(255, 255, 255));
    edit.SetLimitText(2);
    // A click into a full two-digit field selects it, so the digits typed
    // next replace it.
    edit.SetSelectAllOnClick(true);
  }
  for (skin::SkStatic& text : status_texts_) text.SetBoldStyle(false);

  // The disabled folder edit shows the settings' output path; the picker button gets the profile
  // name as both caption and tooltip.
  output_folder_.SetText(logic_->Settings().outPath);
  SetPickerButton(logic_->Profile().ProfileName(), logic_->Profile().ProfileName());
}

void CmirrendalDlg::CreateCompanionWindows() {
  // The picker, hidden, opens above its button.
  const win::Rect button = win::GetWindowRect(SkinButtonOf(kPickerButtonId).Handle());
  // The picker lines up with its button's left edge and ends at its top; with a button top of 500
  // and kPicker.cy of 200 it spans 300 to 500.
  picker_ = std::make_unique<CDlgMenu>(RipperPickerConfig(Handle(), RipDialogLogic::TaskMessage()),
                                       win::Rect{button.left, button.top - kPicker.cy, button.left + kPicker.cx, button.top});
  // When creation fails the picker is dropped, so ProfilePicker() returns null and callers must
  // allow for that.
  if (!picker_->CreateModeless(Handle())) picker_.reset();
  else win::ShowWindow(picker_->Handle(), win::SW_HIDE);

  // The settings panel, docked on the right, hidden until its button.
  CDlgSetting::Ports ports;
  // The panel changes a quick combo through Combo, which throws for any id outside the six combos.
  ports.syncQuickCombo = [this](int comboId, int index) { Combo(comboId).SetCurSelAndRedraw(index); };
  settings_panel_ = std::make_unique<CDlgSetting>(Handle(), logic_->Profile(), std::move(ports));
  // Without a panel there is no docking and no caption-button area.
  if (!settings_panel_->CreateModeless(Handle())) {
    settings_panel_.reset();
    return;
  }
  AddCompanion(settings_panel_.get(), true, CMagDialog::kRight);
  // A panel that cannot stand beside the window on a narrow screen still
  // leaves Minimize and Close to be clicked.
  win::Rect captionButtons;
  // Minimize and Close are merged into one bounding rect.
  for (const ImageButtonPlace& b : kImageButtons)
    if (b.id == kMinimizeId || b.id == kCloseId) captionButtons = captionButtons.Bound(b.rect);
  SetCaptionButtons(captionButtons);
  // The panel is toggled hidden if it came up shown.
  if (settings_panel_->IsShown()) settings_panel_->Toggle();
}

// Painting and the window's own input.

void CmirrendalDlg::PaintBackground(win::DeviceContext& dc) {
  // Body fills the middle, top edge runs between the corners, the frame runs down both sides and
  // along the bottom, and the bottom corners are copies of the frame at natural size. With W = 780
  // and a frame 10 wide, the body spans x 10 to 770.
  const win::Rect client = ClientRect();
  const int W = client.Width(), H = client.Height();
  const win::Bitmap& topLeft = pieces_[0];
  const win::Bitmap& topRight = pieces_[1];
  const win::Bitmap& top = pieces_[2];
  const win::Bitmap& frame = pieces_[3];
  const win::Bitmap& body = pieces_[4];
  const auto whole = [](const win::Bitmap& b) { return win::Rect{0, 0, b.Width(), b.Height()}; };
  const auto copy = [&](const win::Bitmap& b, int x, int y) {
    if (!b.IsEmpty()) dc.BitBlt(win::Rect::FromSize(x, y, b.Width(), b.Height()), b, {0, 0});
  };
  // Stretch skips empty bitmaps and empty or inverted targets, so a window smaller than its edges
  // paints nothing there.
  const auto stretch = [&](const win::Bitmap& b, const win::Rect& to) {
    if (!b.IsEmpty() && to.Width() > 0 && to.Height() > 0) dc.StretchBlt(to, b, whole(b));
  };
  // Centre first, so the edges and corners lie over it.
  stretch(body, win::Rect{frame.Width(), top.Height(), W - frame.Width(), H - frame.Height()});
  stretch(top, win::Rect{topLeft.Width(), 0, W - topRight.Width(), top.Height()});
  stretch(frame, win::Rect{0, topLeft.Height(), frame.Width(), H - frame.Height()});
  stretch(frame, win::Rect{W - frame.Width(), topRight.Height(), W, H - frame.Height()});
  stretch(frame, win::Rect{frame.Width(), H - frame.Height(), W - frame.Width(), H});
  copy(frame, 0, H - frame.Height());
  copy(frame, W - frame.Width(), H - frame.Height());
  copy(topLeft, 0, 0);
  copy(topRight, W - topRight.Width(), 0);
}

CmirrendalDlg::LResult CmirrendalDlg::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  switch (message) {
    case win::WM_ERASEBKGND: {
      // wParam carries the device context; without one the erase is still reported done.
      auto* dc = reinterpret_cast<win::DeviceContext*>(wParam);
      if (!dc) return 1;
      // Minimized, the icon is drawn centred instead of the skin; a 780-wide client and 32-wide
      // icon put it at x 374.
      if (win::IsIconic(Handle()) && icon_ && !icon_->IsEmpty()) {
        const win::Rect client = ClientRect();
        dc->DrawIcon({(client.Width() - icon_->Width()) / 2, (client.Height() - icon_->Height()) / 2}, *icon_);
        return 1;
      }
      PaintBackground(*dc);
      return 1;
    }
    case win::WM_NCHITTEST: {
      const win::Point screen = win::PointFromParam(lParam);
      const win::Rect window = win::GetWindowRect(Handle());
      // The top kDragBand pixels answer HTCAPTION, so the caption-less window is dragged there.
      if (screen.y - window.top >= 0 && screen.y - window.top < kDragBand) return win::HTCAPTION;
      return CMagDialog::OnMessage(message, wParam, lParam);
    }
    case win::WM_NCLBUTTONDOWN:
      // The dialog takes focus on clicks so a focused edit or combo gives it up.
      win::SetFocus(Handle());
      return CMagDialog::OnMessage(message, wParam, lParam);
    case win::WM_LBUTTONDOWN:
      // A click on the window body also closes the profile picker.
      HideProfilePicker();
      win::SetFocus(Handle());
      return CMagDialog::OnMessage(message, wParam, lParam);
    case win::WM_SYSCOMMAND:
      // The system uses wParam's low four bits, so they are masked off before comparing.
      if ((wParam & 0xFFF0) == kAboutSysCommand) {
        // The system menu's About is the plain box, not the skinned one.
        CPlainAboutDlg about;
        about.DoModal(Handle());
        return 0;
      }
      return CMagDialog::OnMessage(message, wParam, lParam);
    case win::kTimerMessage:
      OnTimer(static_cast<std::uintptr_t>(wParam));
      return 0;
    case win::WM_CLOSE:
      // The window manager's close takes the close button's way.
      OnCloseButton();
      return 0;
    default:
      return CMagDialog::OnMessage(message, wParam, lParam);
  }
}

// The caption gets a hollow brush and transparent mode so the skin shows behind its white text;
// every other control gets null and keeps its own or the default colours.
const win::Brush* CmirrendalDlg::OnCtlColor(win::DeviceContext& dc, WindowHandle control, MessageId kind) {
  if (control == caption_.Handle()) {
    dc.SetBkMode(win::BackgroundMode::kTransparent);
    dc.SetTextColor(win::RGB(255, 255, 255));
    return &hollow_;
  }
  for (skin::CReadOnlyEdit& edit : time_edits_)
    if (control == edit.Handle()) return nullptr;  // the edit's own colours
  return nullptr;
}

bool CmirrendalDlg::PreTranslateMessage(const win::PostedMessage& message) {
  // Clicks on the title list wait until the disc is ready and no title is
  // being ripped: a row must not change under the running rip.
  if ((message.message == win::WM_LBUTTONDOWN || message.message == win::WM_LBUTTONDBLCLK) &&
      (message.window == title_list_.Handle() || win::IsChild(title_list_.Handle(), message.window)) &&
      (logic_->Ripping() || logic_->State().discReady.load() == 0))
    return true;
  return CMagDialog::PreTranslateMessage(message);
}

// Enter and Escape do nothing in this window.
void CmirrendalDlg::OnOK() {}
void CmirrendalDlg::OnCancel() {}

bool CmirrendalDlg::OnCommand(int id, int code, WindowHandle control) {
  // Ids from kVideoSizeId to kChannelsId are taken as a range, so those four combo ids must be
  // consecutive with no other id between.
  if (code == app::CBN_SELCHANGE) {
    if (id == kAudioComboId || id == kSubtitleComboId) OnStreamChoice(id);
    else if (id >= kVideoSizeId && id <= kChannelsId) OnQuickOption(id);
    else return false;
    return true;
  }
  if (code == app::EN_CHANGE) {
    // Only the time edits' changes are handled; the output folder edit's fall through as
    // unhandled.
    for (const TimeEditPlace& e : kTimeEdits)
      if (e.id == id) {
        OnTimeEditChange(id);
        return true;
      }
    return false;
  }
  // Menu commands arrive with code 0, as button clicks do.
  if (code != app::BN_CLICKED) return false;
  // Ids from 32000 up are items of the DVD popup menu; they are checked before the button ids.
  if (id >= 32000) {
    OnDvdMenuCommand(id);
    return true;
  }
  switch (id) {
    case kPlayId: OnPlay(); return true;
    case kPauseId: OnPause(); return true;
    case kStopId: OnStop(); return true;
    case kFastForwardId: OnFastForward(); return true;
    case kFastBackwardId: OnFastBackward(); return true;
    case kFrameStepId: OnFrameStep(); return true;
    case kPrevChapterId: OnPrevChapter(); return true;
    case kNextChapterId: OnNextChapter(); return true;
    case kOpenSourceId: OnOpenSource(); return true;
    case kBrowseId: OnBrowseOutputFolder(); return true;
    case kOpenFolderId: OnOpenOutputFolder(); return true;
    case kStartRipId: OnStartRip(); return true;
    case kStopRipId: OnStopRip(); return true;
    case kPauseRipId: OnPauseRip(); return true;
    case kRemoveId: OnRemoveTitle(); return true;
    case kClearId: OnClearTitles(); return true;
    case kHelpId: OnHelp(); return true;
    case kAboutId: OnAbout(); return true;
    case kPickerButtonId: OnFormatPicker(); return true;
    case kSettingsId: OnSettingsPanel(); return true;
    case kMinimizeId: OnMinimize(); return true;
    case kCloseId: OnCloseButton(); return true;
    // Unknown ids return false and are left to the base dialog.
    default: return false;
  }
}

bool CmirrendalDlg::OnNotify(const app::NotifyHeader& header, LResult& result) {
  // Only the title list's notifications are taken, with result 0; others return false for the base
  // to handle.
  if (header.id != kTitleListId) return false;
  result = 0;
  OnTitleListNotify(header);
  return true;
}
