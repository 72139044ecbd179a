/*
 * The converter's main window. Its layout comes from the mainwindow tables, and each table entry
 * gets a button object at the same index, which BindControls, BuildControls and the lookups rely
 * on. The constructor ties the conversion queue to the graph, feeds, writers and encoder, with
 * this dialog as its three ports. OnInitDialog then runs a fixed start-up order: system menu,
 * first-run help, title, profile message, controls, placement, settings panel, icon and update
 * check. Later messages and commands go to their handlers, and the destructor stops a running job
 * before anything it uses goes away.
 */
#include "converter/cvantorel_dlg.h"

#include <algorithm>

#include "converter/main_window_layout.h"
#include "converter/product_constants.h"
#include "companions/maker_site.h"
#include "engine/conversion_flags.h"
#include "engine/device_profiles.h"
#include "engine/job_list.h"
#include "engine/profile_applier.h"
#include "engine/sample_rings.h"
#include "platform/app/control_messages.h"
#include "platform/dshow/filter_kit.h"
#include "platform/win/backend/display_backend.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/settings/settings_store.h"
#include "platform/win/shell/desktop_shell.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/system_menu.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"
#include "skin/picture_background.h"

using namespace mainwindow;

namespace {

// The colour passed with both pictures of every image button in BuildControls.
constexpr win::COLORREF kPureGreen = win::RGB(0, 255, 0);
// Windows may set the low four bits of a system command's wParam, so the whole range from 16 to 31
// opens About, even though only 16 is put on the menu.
constexpr win::MessageId kFirstAboutCommand = 16;
constexpr win::MessageId kLastAboutCommand = 31;
constexpr const char* kAboutMenuText = "&About Quorvix...";
// Both bit-rate combos get these names in this order, so a selected index means the same position
// in each.
constexpr const char* kBitRateNames[] = {"Highest", "Higher", "Normal", "Lower", "Lowest"};
constexpr const char* kChannelNames[] = {"1(Mono)", "2(Stereo)"};

// Builds the dialog template in code: a fixed list of controls, then one button for each
// image-button and skin-button table entry, each at the place its table gives.
app::DialogLayout MainWindowLayout() {
  using win::WS_VISIBLE;
  app::DialogLayout layout;
  layout.rect = win::Rect::FromSize(0, 0, kWindow.cx, kWindow.cy);
  layout.style = win::WS_POPUP | win::WS_SYSMENU | win::WS_MINIMIZEBOX;
  // A style without WS_VISIBLE makes the item start hidden; the job list and the Stop button use
  // it.
  const std::uint32_t hidden = 0;
  const std::uint32_t combo = WS_VISIBLE | win::WS_TABSTOP | app::CBS_DROPDOWNLIST;
  layout.items = {
      {kJobListId, app::kListViewClass, kJobList,
       hidden | win::WS_TABSTOP | app::LVS_REPORT | app::LVS_SINGLESEL | app::LVS_SHOWSELALWAYS, ""},
      {kListFadeId, "Static", kListFade, WS_VISIBLE, ""},
      {kTitleId, "Static", kTitle, WS_VISIBLE, ""},
      {kOutputFolderId, "Edit", kOutputFolder, WS_VISIBLE | app::ES_AUTOHSCROLL | app::ES_READONLY, ""},
      {kPreviewFadeId, "Static", kPreviewFade, WS_VISIBLE, ""},
      {kTrimSliderId, app::kRangeSliderClass, kTrimSlider, WS_VISIBLE, ""},
      {kTrimTextId, "Static", kTrimText, WS_VISIBLE | win::SS_CENTER, "00:00:00 / 00:00:00"},
      {kVideoSizeId, "ComboBox", kVideoSize, combo, ""},
      {kVideoBitRateId, "ComboBox", kVideoBitRate, combo, ""},
      {kAudioBitRateId, "ComboBox", kAudioBitRate, combo, ""},
      {kChannelsId, "ComboBox", kChannels, combo, ""},
      {kShutDownId, "Button", kShutDown, WS_VISIBLE | app::BS_AUTOCHECKBOX, ""},
  };
  for (const ImageButtonPlace& b : kImageButtons) {
    const std::uint32_t visible = b.id == kStopId ? hidden : WS_VISIBLE;
    layout.items.push_back({b.id, "Button", b.rect, visible, ""});
  }
  for (const SkinButtonPlace& b : kSkinButtons) {
    // The picker entry becomes an auto check box so that it can stay pressed; every other skin
    // entry is a push button.
    const std::uint32_t kind = b.id == kPickerButtonId ? app::BS_AUTOCHECKBOX : app::BS_PUSHBUTTON;
    layout.items.push_back({b.id, "Button", b.rect, WS_VISIBLE | kind, b.caption});
  }
  return layout;
}

// Strips spaces, tabs, CR and LF from both ends. For example, " 0\r\n" gives "0", and an all-blank
// text gives an empty string.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

// The preview reports running jobs, shows or hides its fade picture and shows its position through
// the lambdas in its ports.
CvantorelDlg::CvantorelDlg(SourceChoosers* choosers)
    : CMagDialog(MainWindowLayout(), 102),
      graph_(*this),
      feeds_(Handle(), writers_),
      queue_(*this, ConvertDialogPorts{*this, *this, *this}, ConversionBackends{graph_, feeds_, writers_, encoder_}),
      preview_(SourcePreview::Ports{
          [this] { return IsJobRunning(); }, nullptr, [this](bool shown) { ShowControl(kPreviewFadeId, shown); },
          [this](std::optional<double> position, double duration) { ShowPreviewPosition(position, duration); }}),
      choosers_(choosers) {
  // With no choosers given, the dialog makes and owns system ones; choosers that are passed in
  // stay owned by the caller.
  if (!choosers_) {
    own_choosers_ = std::make_unique<SystemChoosers>();
    choosers_ = own_choosers_.get();
  }
  RegisterMediaGraphClasses();
  encoder_.SetFrontEnd(&front_end_);
  AllocSampleRings();
  // One button object per table entry, index for index, so kImageButtons[i] always matches
  // image_buttons_[i].
  for (size_t i = 0; i < std::size(kImageButtons); ++i) image_buttons_.push_back(std::make_unique<app::ImageButton>());
  for (const SkinButtonPlace& b : kSkinButtons)
    skin_buttons_.push_back(b.id == kPickerButtonId ? std::make_unique<PickerButton>() : std::make_unique<CxSkinButton>());
  // Controls are bound to their ids before any message handler is mapped.
  BindControls();
  // OnInitDialog sends CJ_PROFILE through this mapping before the controls are built.
  MapMessage(WM_CONVERT_JOB, [this](WParam code, LParam argument) { return OnConvertJob(code, argument); });
  MapMessage(app::RangeSlider::ChangedMessage(),
             [this](WParam part, LParam final) { return OnTrimChanged(part, final); });
}

// Teardown order: running job, screen-saver guard, preview graph, picker, settings panel, the
// global pointer, and finally the window.
CvantorelDlg::~CvantorelDlg() {
  // A job still running when the window goes (a dialog destroyed without
  // closing) is stopped while everything it uses is still here.
  if (IsJobRunning()) {
    // The stop flag is raised before the queue ends the job, so the job sees the stop.
    UserStopFlag = 1;
    queue_.EndCurrentJob();
  }
  screen_saver_guard_.reset();
  // The preview's graph goes before the window and the layers beneath it.
  preview_.ClosePreview();
  picker_.reset();
  settings_panel_.reset();
  // The global is cleared only while it still names this dialog; another dialog that replaced it
  // is left alone.
  if (MainDialogPointer == this) MainDialogPointer = nullptr;
  if (IsCreated()) DestroyWindow();
}

void CvantorelDlg::BindControls() {
  BindControl(kJobListId, job_list_);
  BindControl(kListFadeId, list_fade_);
  BindControl(kPreviewFadeId, preview_fade_);
  BindControl(kTitleId, title_);
  BindControl(kTrimTextId, trim_text_);
  BindControl(kOutputFolderId, output_folder_);
  BindControl(kTrimSliderId, trim_slider_);
  BindControl(kShutDownId, shut_down_box_);
  BindControl(kVideoSizeId, video_size_);
  BindControl(kVideoBitRateId, video_bit_rate_);
  BindControl(kAudioBitRateId, audio_bit_rate_);
  BindControl(kChannelsId, channels_);
  for (size_t i = 0; i < std::size(kImageButtons); ++i) BindControl(kImageButtons[i].id, *image_buttons_[i]);
  for (size_t i = 0; i < std::size(kSkinButtons); ++i) BindControl(kSkinButtons[i].id, *skin_buttons_[i]);
}

// Also answers for the shut-down box, which is an image button outside the table; any other id
// throws out_of_range.
app::ImageButton& CvantorelDlg::ImageButtonOf(int id) {
  for (size_t i = 0; i < std::size(kImageButtons); ++i)
    if (kImageButtons[i].id == id) return *image_buttons_[i];
  if (id == kShutDownId) return shut_down_box_;
  throw std::out_of_range("no image button " + std::to_string(id));
}

CxSkinButton& CvantorelDlg::SkinButtonOf(int id) {
  for (size_t i = 0; i < std::size(kSkinButtons); ++i)
    if (kSkinButtons[i].id == id) return *skin_buttons_[i];
  throw std::out_of_range("no skin button " + std::to_string(id));
}

// Only the four quick-option combos are known here; any other id throws.
skin::SkComboBox& CvantorelDlg::QuickCombo(int id) {
  switch (id) {
    case kVideoSizeId: return video_size_;
    case kVideoBitRateId: return video_bit_rate_;
    case kAudioBitRateId: return audio_bit_rate_;
    case kChannelsId: return channels_;
    default: throw std::out_of_range("no quick option combo " + std::to_string(id));
  }
}

// An id with no window is ignored without error.
void CvantorelDlg::ShowControl(int id, bool show) {
  if (WindowHandle item = Item(id)) win::ShowWindow(item, show ? win::SW_SHOW : win::SW_HIDE);
}

bool CvantorelDlg::OnInitDialog() {
  if (win::Menu* system = win::GetSystemMenu(Handle()); system) {
    system->AppendSeparator();
    system->Append(static_cast<int>(kFirstAboutCommand), kAboutMenuText);
  }
  // Set before the first-run help and the rest of start-up, so later code can find the dialog
  // through the global.
  MainDialogPointer = this;
  OpenHelpOnFirstRun();
  AppTitle = std::string(ProductName) + " Version " + (VersionInUse.empty() ? ProductVersion : VersionInUse);
  title_.SetText(AppTitle);
  Send(WM_CONVERT_JOB, CJ_PROFILE, 0);
  BuildControls();
  PlaceWindow();
  MakeSettingsPanel();
  // icon_ keeps the picture alive and shares it with the window; an empty picture sets no icon.
  icon_ = std::make_shared<const win::Bitmap>(win::LoadIconResource(kAppIcon));
  if (!icon_->IsEmpty()) win::SetWindowIcon(Handle(), icon_);
  SetText(ProductName);
  // The update check starts only when a starter has been supplied, and it starts last, once the
  // window is fully set up.
  if (companions_.startUpdateCheck) companions_.startUpdateCheck(*this);
  return true;
}

// Runs only when the stored value, once trimmed, is exactly "0" (for example " 0 "). A missing
// value does nothing, and "1" is written before any page opens, so the help opens at most once.
void CvantorelDlg::OpenHelpOnFirstRun() {
  std::string value;
  if (!win::ReadRegistryString(SettingsKeyPath, "IfFirstRun", value)) return;
  if (Trimmed(value) != "0") return;
  win::WriteRegistryString(SettingsKeyPath, "1", "IfFirstRun");
  // Only a web page is handed to the browser; no site, no page.
  if (IsWebAddress(HelpPageInUse)) win::OpenWithDesktop(HelpPageInUse);
}

// Fills the skinned controls with their pictures, texts and states; the picker is made last.
void CvantorelDlg::BuildControls() {
  // The list, hidden until files are added; the fading picture in its place.
  job_list_.SetExtendedStyle(app::LVS_EX_FULLROWSELECT | app::LVS_EX_CHECKBOXES | app::LVS_EX_INFOTIP);
  app::ListLook look;
  look.header = win::LoadBitmapResource(kListHeaderBitmap);
  look.checks = win::LoadBitmapResource(kListChecksBitmap);
  look.barFillPicture = win::LoadBitmapResource(kListProgressBitmap);
  look.headerDivider = win::RGB(211, 217, 225);
  look.barTrack = win::RGB(233, 236, 240);
  look.barText = win::RGB(30, 34, 40);
  job_list_.SetLook(std::move(look));
  SetupJobListColumns();
  list_fade_.SetBitmap(kListPlaceholderBitmap, kFadeStepMs);

  for (size_t i = 0; i < std::size(kImageButtons); ++i) {
    const ImageButtonPlace& place = kImageButtons[i];
    app::ImageButton& button = *image_buttons_[i];
    button.SetBitmaps(win::LoadBitmapResource(place.hoverBitmap), kPureGreen, win::LoadBitmapResource(place.normalBitmap),
                      kPureGreen);
    button.DrawTransparent(true);
    button.SetFlat(true);
    // An empty tip text gives no tooltip; the text itself must not be null.
    if (*place.tip) button.SetTooltipText(place.tip);
  }
  for (size_t i = 0; i < std::size(kSkinButtons); ++i) {
    const SkinButtonPlace& place = kSkinButtons[i];
    CxSkinButton& button = *skin_buttons_[i];
    button.SetSkin(win::LoadBitmapResource(place.normalBitmap), win::LoadBitmapResource(place.pressedBitmap),
                   win::LoadBitmapResource(place.hoverBitmap),
                   place.maskBitmap ? win::LoadBitmapResource(place.maskBitmap) : win::Bitmap());
    if (*place.tip) button.SetTooltipText(place.tip);
  }
  // Works together with the BS_AUTOCHECKBOX style from the layout, so the picker button keeps its
  // pressed state.
  SkinButtonOf(kPickerButtonId).SetCheckBoxMode(true);
  ShowControl(kStopId, false);

  preview_fade_.SetBitmap(kPreviewPlaceholderBitmap, kFadeStepMs);
  MakePreview();
  ShowControl(kPreviewFadeId, true);

  trim_slider_.SetPictures(win::LoadBitmapResource(kTrimTrackBitmap), win::LoadBitmapResource(kTrimLeftHandleBitmap),
                           win::LoadBitmapResource(kTrimRightHandleBitmap), win::LoadBitmapResource(kTrimSpanBitmap));

  for (skin::SkComboBox* combo : {&video_bit_rate_, &audio_bit_rate_}) {
    for (const char* name : kBitRateNames) combo->AddString(name);
  }
  for (const char* name : kChannelNames) channels_.AddString(name);
  // Called only after every combo holds its names, so a selection index has an item to land on.
  UpdateQuickOptionCombos();

  output_folder_.SetBackColor(win::RGB(255, 255, 255));
  output_folder_.SetTextColor(win::RGB(0, 0, 0));
  output_folder_.SetText(SavePathInUse);

  bold_font_ = win::Font{"MS Sans Serif", 10, win::FW_BOLD};
  trim_text_.SetFont(bold_font_);
  title_.SetFont(bold_font_);
  // Together with the hollow brush from OnCtlColor, this lets the window picture show behind both
  // labels.
  for (WindowHandle see_through : {trim_text_.Handle(), title_.Handle()})
    win::SetWindowExStyle(see_through, win::GetWindowExStyle(see_through) | win::WS_EX_TRANSPARENT);

  shut_down_box_.SetBitmaps(win::LoadIconResource(kShutDownCheckedIcon, 16), std::nullopt,
                            win::LoadIconResource(kShutDownUncheckedIcon, 16), std::nullopt);
  shut_down_box_.DrawTransparent(true);
  shut_down_box_.SetCheckBoxMode(true);
  shut_down_box_.SetTooltipText(kShutDownTip);
  // Empty text, or text that atol reads as 0, leaves the box unchecked; "1" checks it, and "abc"
  // reads as 0 and leaves it unchecked.
  shut_down_box_.SetCheck(ShutDownInUse.empty() || std::atol(ShutDownInUse.c_str()) == 0 ? app::BST_UNCHECKED
                                                                                           : app::BST_CHECKED);
  MakeProfilePicker();
}

// Centres the window on the screen rectangle. For example, with screen left 0 and width 1920, a
// window 600 wide gets x = 0 + (1920 - 600) / 2 = 660.
void CvantorelDlg::PlaceWindow() {
  background_ = win::LoadBitmapResource(kBackgroundBitmap);
  const win::Rect screen = win::Display().ScreenRect();
  const int x = screen.left + (screen.Width() - kWindow.cx) / 2;
  const int y = screen.top + (screen.Height() - kWindow.cy) / 2;
  win::SetWindowPos(Handle(), 0, x, y, kWindow.cx, kWindow.cy, win::SWP_NOZORDER | win::SWP_NOACTIVATE);
  // A picture that cannot be had leaves the window rectangular.
  if (!background_.IsEmpty()) win::SetWindowRgn(Handle(), win::BitmapToRegion(background_));
}

// Painting and the window's own input.

CvantorelDlg::LResult CvantorelDlg::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  switch (message) {
    // Returning 1 tells Windows the background is erased, so nothing paints over the picture.
    case win::WM_ERASEBKGND:
      // Without its picture the body stays as it is rather than turn white.
      skin::EraseWithPicture(wParam, ClientRect(), background_);
      return 1;
    // The picker closes and focus comes back to the window before the drag begins.
    case win::WM_LBUTTONDOWN: {
      HideProfilePicker();
      win::SetFocus(Handle());
      // Anywhere on the body drags the window, as a caption would.
      win::SendMessage(Handle(), win::WM_NCLBUTTONDOWN, static_cast<WParam>(win::HTCAPTION), lParam);
      return 0;
    }
    // Non-client messages carry screen coordinates, so the client point in lParam is converted
    // before it is sent.
    case win::WM_RBUTTONUP:
      // And a right-click there opens the system menu, as on a caption.
      win::SendMessage(Handle(), win::WM_NCRBUTTONUP, static_cast<WParam>(win::HTCAPTION),
                       win::MakePointParam(win::ClientToScreen(Handle(), win::PointFromParam(lParam))));
      return 0;
    case win::WM_SYSCOMMAND:
      if (wParam >= kFirstAboutCommand && wParam <= kLastAboutCommand) {
        OnAbout();
        return 0;
      }
      return CMagDialog::OnMessage(message, wParam, lParam);
    default:
      return CMagDialog::OnMessage(message, wParam, lParam);
  }
}

// The title and trim labels are drawn transparently, the trim text in white and the title in
// black; any other control gets null, which leaves its colouring to the default.
const win::Brush* CvantorelDlg::OnCtlColor(win::DeviceContext& dc, WindowHandle control, MessageId kind) {
  if (control == trim_text_.Handle() || control == title_.Handle()) {
    dc.SetBkMode(win::BackgroundMode::kTransparent);
    dc.SetTextColor(control == trim_text_.Handle() ? win::RGB(255, 255, 255) : win::RGB(0, 0, 0));
    return &hollow_;
  }
  return nullptr;
}

bool CvantorelDlg::PreTranslateMessage(const win::PostedMessage& message) {
  if (message.message == win::WM_KEYDOWN && message.wParam == win::VK_ESCAPE) {
    // Escape hides the window, never closes it.
    Post(win::WM_SYSCOMMAND, win::SC_MINIMIZE, 0);
    return true;
  }
  return CMagDialog::PreTranslateMessage(message);
}

// Combo changes come only from the four quick-option combos, and other combos return false. A
// focused output folder closes the picker. Apart from these, only button clicks are handled.
bool CvantorelDlg::OnCommand(int id, int code, WindowHandle control) {
  if (code == app::CBN_SELCHANGE) {
    if (id == kVideoSizeId || id == kVideoBitRateId || id == kAudioBitRateId || id == kChannelsId) {
      OnQuickOption(id);
      return true;
    }
    return false;
  }
  if (code == app::EN_SETFOCUS && id == kOutputFolderId) {
    HideProfilePicker();
    return true;
  }
  if (code != app::BN_CLICKED) return false;
  switch (id) {
    case kAddId: OnAddFiles(); return true;
    case kRemoveId: OnRemove(); return true;
    case kClearId: OnClear(); return true;
    case kStartId: OnStart(); return true;
    case kStopId: OnStop(); return true;
    case kBrowseId: OnBrowse(); return true;
    case kOpenFolderId: OnOpenFolder(); return true;
    case kShutDownId: OnShutDownBox(); return true;
    case kExitId: OnExit(); return true;
    case kMinimizeId: OnMinimize(); return true;
    case kHelpId: OnHelp(); return true;
    case kAboutId: OnAbout(); return true;
    case kSettingsId: OnSettingsPanel(); return true;
    case kPickerButtonId: OnPickerButton(); return true;
    // A click reported under this id only closes the picker.
    case kMediaOpenedId: HideProfilePicker(); return true;
    case kPlayId: OnPlayPreview(); return true;
    case kPauseId: OnPausePreview(); return true;
    case kStopPreviewId: OnStopPreview(); return true;
    default:
      return false;
  }
}
