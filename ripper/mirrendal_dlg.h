#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "skin/cx_skin_button.h"
#include "companions/dlg_menu.h"
#include "engine/convert_dialog_ports.h"
#include "platform/app/image_button.h"
#include "platform/app/popup_menu.h"
#include "platform/app/range_slider.h"
#include "platform/app/static_control.h"
#include "platform/devices/drive_scan_timer.h"
#include "platform/devices/media_arrival_watcher.h"
#include "platform/win/drawing/bitmap.h"
#include "ripper/dvd_message_port.h"
#include "ripper/mirrendal_dlg_choosers.h"
#include "ripper/rip_dialog_logic.h"
#include "ripper/rip_dialog_ports.h"
#include "ripper/rip_setting_dlg.h"
#include "ripper/title_list_view.h"
#include "ripper/title_range_logic.h"
#include "skin/alpha_ctrl.h"
#include "skin/mag_dialog.h"
#include "skin/read_only_edit.h"
#include "skin/sk_combo_box.h"
#include "skin/sk_edit.h"
#include "skin/sk_static.h"

// The ripper's main window: a 780 x 580 caption-less skinned dialog, tiled
// from nine pictures and dragged by its top band. It holds the video area
// (the navigation core's host), the title list, the stream and quick option
// combos, the rip range slider and edits, the playback and rip buttons, the
// output folder and the status texts, and it hands the disc, the task
// message and the rip buttons to RipDialogLogic, which reaches the controls
// back through the ports this class implements; the title list view and
// the range logic (TitleRangeLogic) answer the list's and the range
// controls' notifications. Optical drives come from platform/devices: the
// start-up scan on the auto-load timer, discs arriving by WM_DEVICECHANGE.
//
// UI thread only; tolmire's and the feeder's threads only post to it.
// Construct it after the skin record is filled. Every way of closing it
// asks before ending a running rip and stops the rip before the window
// goes. Files: mirrendal_dlg.cpp (building, painting, input),
// mirrendal_dlg_playback.cpp (the playback buttons, the DVD popup menu, the
// go-to choosers), mirrendal_dlg_commands.cpp (disc, folders, rip buttons,
// drives, closing), mirrendal_dlg_ports.cpp (the logic's ports) and
// mirrendal_dlg_title_list.cpp (the title list's and range's handlers).

class CmirrendalDlg : public skin::CMagDialog,
                      public RipControlsPort,
                      public RipRangePort,
                      public PromptsPort {
 public:
  using LResult = win::LResult;
  using LParam = win::LParam;
  using WParam = win::WParam;
  using MessageId = win::MessageId;
  using WindowHandle = win::WindowHandle;

  // Opens the disc the program was started with.
  static constexpr MessageId kOpenStartDiscMessage = win::kUserMessage + 0x211;
  // The one-shot auto-load timer.
  static constexpr std::uintptr_t kAutoLoadTimer = 100;
  static constexpr unsigned kAutoLoadDelayMs = 300;

  // What other parts of the program give this window; each may stay empty.
  struct Companions {
    // Starts the update check beside the window.
    std::function<void(CmirrendalDlg&)> startUpdateCheck;
    std::function<void()> powerOff;
  };

  // The window's start-up values (from the settings store).
  struct StartUp {
    RipSettings rip;
    bool autoLoad = false;
    std::string helpPage;   // empty: Help does nothing
    std::string title;      // product name and version, shown in the caption
    // Opened once the window is up (the program's argument); empty: none.
    std::string discPath;
  };

  // services: what the logic rips with; choosers: null for the framework's own.
  CmirrendalDlg(RipDialogServices services, StartUp startUp, RipChoosers* choosers = nullptr);
  ~CmirrendalDlg() override;

  void SetCompanions(Companions companions) { companions_ = std::move(companions); }
  RipDialogLogic& Logic() { return *logic_; }

  // Playback (mirrendal_dlg_playback.cpp).
  void OnPlay();
  void OnPause();
  void OnStop();
  void OnFastForward();
  void OnFastBackward();
  void OnFrameStep();
  void OnPrevChapter();
  void OnNextChapter();
  void OnDvdMenuCommand(int id);
  void OnGoToTitle();
  void OnGoToChapter();
  void OnGoToTime();
  // The popup menu as last shown (tests read it).
  const app::Menu& DvdMenu() const { return dvd_menu_; }

  // Commands (mirrendal_dlg_commands.cpp).
  void OnOpenSource();
  void OnBrowseOutputFolder();
  void OnOpenOutputFolder();
  void OnStartRip();
  void OnStopRip();
  void OnPauseRip();
  void OnHelp();
  void OnAbout();
  void OnFormatPicker();
  void OnSettingsPanel();
  void OnMinimize();
  void OnCloseButton();
  void HideProfilePicker();
  // Opens the disc at `path` and lists its titles; false when refused
  // (a rip runs) or when no DVD is there.
  bool OpenDisc(const std::string& path);
  // A disc arrived in the drive at `deviceNode` (WM_DEVICECHANGE).
  void OnMediaArrived(const std::string& deviceNode);
  const std::string& DvdPath() const { return dvd_path_; }

  // The docked settings panel and the profile picker; null before the
  // window is built.
  CDlgSetting* SettingsPanel() { return settings_panel_.get(); }
  CDlgMenu* ProfilePicker() { return picker_.get(); }

  // The controls, for the program's other windows, tests and drivers.
  TitleListView& TitleList() { return title_list_; }
  TitleRangeLogic& Ranges() { return *ranges_; }
  app::RangeSlider& RangeSlider() { return range_slider_; }
  app::ImageButton& ImageButtonOf(int id);
  CxSkinButton& SkinButtonOf(int id);
  skin::SkComboBox& Combo(int id);
  skin::CReadOnlyEdit& TimeEdit(int id);
  std::string ControlText(int id) const;
  bool ControlShown(int id) const;

  // RipControlsPort
  void ShowControl(int id, bool shown) override;
  void SetChecked(int id, bool checked) override;
  void SetControlText(int id, const std::string& text) override;
  void FillCombo(int id, const std::vector<std::string>& items, int selected) override;
  void MoveControl(int id, const win::Rect& rect) override;
  void ShowRange(int lengthSeconds, int startSeconds, int endSeconds) override;
  void ShowStartupPicture(bool shown) override;
  win::WindowHandle VideoHostWindow() override;
  void ShowDvdMenu(const StreamMenus& menus) override;
  void SetPickerButton(const std::string& caption, const std::string& tooltip) override;
  void RefreshQuickOptionCombos() override;
  bool IsSettingsPanelVisible() const override;
  void SendSettingsPanel(int wParam, int lParam) override;

  // RipRangePort
  void SetSliderLimits(double minimum, double maximum) override;
  void SetSliderSelection(double left, double right) override;
  double SliderLeft() const override;
  double SliderRight() const override;
  std::string EditText(int id) const override;
  void SetEditText(int id, const std::string& text) override;
  void SetWindowTitle(const std::string& text) override;

  // PromptsPort
  int ShowMessageBox(const std::string& caption, bool ownerIsMainDialog, const std::string& text,
                     unsigned style) override;
  void ShowSystemMessageBox(const std::string& text, const std::string& caption) override;
  int RunShutDownDialog() override;
  void PowerOffComputer() override;

  // Picks an item of the popup menu (tests and the driver); null: the user does.
  using MenuPick = std::function<int(const app::Menu&)>;
  void SetMenuPick(MenuPick pick) { menu_pick_ = std::move(pick); }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool PreTranslateMessage(const win::PostedMessage& message) override;
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;
  bool OnCommand(int id, int code, WindowHandle control) override;
  bool OnNotify(const app::NotifyHeader& header, LResult& result) override;
  const win::Brush* OnCtlColor(win::DeviceContext& dc, WindowHandle control, MessageId kind) override;

 private:
  void BindControls();
  void CreateSkinControls();
  void CreateCompanionWindows();
  void LoadSkinBitmaps();
  void PaintBackground(win::DeviceContext& dc);
  void OpenHelpOnFirstRun();
  bool PlaybackIgnored(bool evenWhenFast) const;
  // After a playback command: the status texts and the Play and Pause place.
  void RefreshPlayback();
  // The close question while ripping; true when the window may close.
  bool ConfirmCloseDuringRip();
  void StopRipForClose();
  void EndWindow();
  // A disc opening now would pull the core from under the rip or the queue.
  bool DiscBusy() const;
  void OnTimer(std::uintptr_t id);
  // The title list's and the rip range's notifications, handed to the range logic.
  void OnTitleListNotify(const app::NotifyHeader& header);
  void OnStreamChoice(int id);
  void OnQuickOption(int id);
  void OnTimeEditChange(int id);
  LResult OnRangeChanged(WParam part, LParam final);
  void OnRemoveTitle();
  void OnClearTitles();

  std::unique_ptr<RipDialogLogic> logic_;
  std::unique_ptr<TitleRangeLogic> ranges_;
  StartUp start_up_;
  std::unique_ptr<RipChoosers> own_choosers_;
  RipChoosers* choosers_;
  Companions companions_;
  MenuPick menu_pick_;

  // Controls.
  TitleListView title_list_;
  skin::CAlphaCtrl startup_fade_;
  skin::CAlphaCtrl preview_fade_;
  app::StaticControl video_host_;
  skin::SkStatic caption_;
  skin::SkComboBox audio_combo_;
  skin::SkComboBox subtitle_combo_;
  skin::SkComboBox video_size_;
  skin::SkComboBox video_quality_;
  skin::SkComboBox audio_quality_;
  skin::SkComboBox channels_;
  app::RangeSlider range_slider_;
  skin::CReadOnlyEdit time_edits_[6];
  skin::SkEdit output_folder_;
  skin::SkStatic status_texts_[5];
  std::vector<std::unique_ptr<app::ImageButton>> image_buttons_;
  std::vector<std::unique_ptr<CxSkinButton>> skin_buttons_;

  // Made by OnInitDialog, gone before the window.
  std::unique_ptr<CDlgSetting> settings_panel_;
  std::unique_ptr<CDlgMenu> picker_;

  // The optical drives: the start-up scan and the discs that arrive.
  devices::DriveScanTimer drive_scan_;
  devices::MediaArrivalWatcher media_watcher_;

  app::Menu dvd_menu_;
  win::Bitmap pieces_[5];  // 425, 424, 421, 419, 423
  std::shared_ptr<const win::Bitmap> icon_;
  win::Font caption_font_;
  win::Brush hollow_ = win::Brush::Hollow();

  std::string dvd_path_;
  bool writing_edits_ = false;
  int choosers_open_ = 0;
  bool closing_ = false;
};

// The main window of the running program, for the windows that address it;
// null before it starts and after it is gone.
inline CmirrendalDlg* RipperMainDialog = nullptr;
