#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/job_list_view.h"
#include "converter/picker_button.h"
#include "converter/setting_dlg.h"
#include "companions/dlg_menu.h"
#include "skin/cx_skin_button.h"
#include "converter/source_choosers.h"
#include "converter/source_preview.h"
#include "engine/convert_dialog_ports.h"
#include "engine/convert_job_handler.h"
#include "engine/ffmpeg_front_end.h"
#include "engine/inprocess_encoder.h"
#include "engine/media_file_info.h"
#include "engine/ring_feed_pipeline.h"
#include "graph/graph_session.h"
#include "platform/app/image_button.h"
#include "platform/app/range_slider.h"
#include "platform/app/static_control.h"
#include "platform/outside/outside_libraries.h"
#include "skin/alpha_ctrl.h"
#include "skin/mag_dialog.h"
#include "skin/read_only_edit.h"
#include "skin/screen_saver_guard.h"
#include "skin/sk_combo_box.h"

// The converter's main window: an 800 x 530 caption-less skinned dialog cut
// to the outline of its background picture. It owns the job list and the
// trim slider, the queue's buttons, the output folder, the quick option
// combos and the shut-down box, and the companions: the profile picker
// above its button, the settings panel docked on its right, the source
// preview in its picture area. It wires the engine together: the
// media session, the sample rings' feed pipeline, the outside writers, the
// in-process encoder and the queue (ConvertJobHandler), which reaches the
// window's controls through the three ports this class implements.
//
// UI thread only; the feed threads and the fade threads only post to it.
// Construct it after the skin record is filled (its combo boxes copy their
// pictures then). Every way of closing it (Exit, Enter, the window
// manager's close) first stops a running job, so no job's graph or thread
// outlives the window. The window's commands are split by concern:
// cvantorel_dlg.cpp (building, painting, input),
// cvantorel_dlg_window_commands.cpp (Exit, Minimize, Help, About, the quick
// options), cvantorel_dlg_companions.cpp (picker, settings panel, preview),
// cvantorel_dlg_jobs.cpp (the list and the trim slider),
// cvantorel_dlg_commands.cpp (the queue's commands) and
// cvantorel_dlg_ports.cpp (the engine's ports).

class CvantorelDlg : public skin::CMagDialog,
                     public JobListPort,
                     public QueueControlsPort,
                     public PromptsPort,
                     public MediaSessionHost {
 public:
  using LResult = win::LResult;
  using LParam = win::LParam;
  using WParam = win::WParam;
  using MessageId = win::MessageId;
  using WindowHandle = win::WindowHandle;

  // What other windows of the program give this one; each may stay empty,
  // and then its command does nothing.
  struct Companions {
    std::function<void(CvantorelDlg&)> runAboutBox;
    // The power-off countdown; 1 when the computer is to go off. Without
    // one, the end of the queue shows its completion message instead.
    std::function<int(CvantorelDlg&)> runShutDownDialog;
    std::function<void()> powerOff;
    // Starts the update check beside the window.
    std::function<void(CvantorelDlg&)> startUpdateCheck;
  };

  // choosers: null for the framework's own.
  explicit CvantorelDlg(SourceChoosers* choosers = nullptr);
  ~CvantorelDlg() override;

  void SetCompanions(Companions companions) { companions_ = std::move(companions); }

  // The list and the trim range.
  void SetupJobListColumns();
  void ResetJobStatus(int first, int last);
  void UpdateTrimTexts(double start, double end);

  // The queue's commands.
  void OnAddFiles();
  void OnRemove();
  void OnClear();
  void OnStart();
  void OnStop();
  void OnBrowse();
  void OnOpenFolder();
  void OnShutDownBox();
  void RemoveJobs(bool all);
  std::string BrowseForFolder(const std::string& title);

  // Window commands.
  void HideProfilePicker();
  void OnExit();
  void OnMinimize();
  void OnHelp();
  void OnAbout();
  void OnSettingsPanel();
  void OnPickerButton();
  void OnQuickOption(int id);

  // The source preview's buttons.
  void OnPlayPreview();
  void OnPausePreview();
  void OnStopPreview();
  // While a preview plays, the times under the slider read its place in the
  // source and its length, and the slider's mark stands at that place; none
  // gives the trim times back and takes the mark away. The trim range
  // itself never moves with it.
  void ShowPreviewPosition(std::optional<double> position, double duration);

  void EndCurrentJob() { queue_.EndCurrentJob(); }
  bool IsJobRunning() const { return queue_.IsJobRunning(); }
  bool IsConverting() const { return queue_.IsConverting(); }
  bool IsAdding() const { return adding_; }
  bool HoldsScreenSaverGuard() const { return screen_saver_guard_ != nullptr; }
  int HighlightedRow() const { return highlighted_row_; }
  const std::string& StartText() const { return start_text_; }
  const std::string& EndText() const { return end_text_; }
  MEDIAFILEINFO& ProbeResult() { return probe_result_; }

  // The controls, for the program's other windows and for tests.
  CXListCtrl& JobListCtrl() { return job_list_; }
  app::RangeSlider& TrimSlider() { return trim_slider_; }
  app::ImageButton& ImageButtonOf(int id);
  CxSkinButton& SkinButtonOf(int id);
  skin::SkComboBox& QuickCombo(int id);
  skin::CReadOnlyEdit& OutputFolderField() { return output_folder_; }
  // Null until made (the picker when its profile file and pictures agree).
  CDlgMenu* ProfilePicker() const { return picker_.get(); }
  CSettingDlg* SettingsPanel() const { return settings_panel_.get(); }
  SourcePreview& Preview() { return preview_; }
  // Why the picker was not made; empty when it was, or is yet to be.
  const std::string& PickerError() const { return picker_error_; }

  // JobListPort
  int RowCount() const override;
  int ColumnCount() const override;
  bool IsRowChecked(int row) const override;
  void SetCellText(int row, int column, const std::string& text) override;
  void SetJobRowText(int row, const std::string& source, const std::string& output, int startSeconds,
                     int endSeconds, const std::string& status) override;
  void SelectJob(int index, int refresh) override;
  void RefreshJobList() override;
  void ShowJobStatusReset(int first, int last) override;
  void ShowRowProgress(int row) override;
  void SetRowProgress(int percent) override;
  void ClearCurrentRowProgress() override;

  // QueueControlsPort
  void ShowConverting(bool converting) override;
  bool IsShutDownChecked() const override;
  void Repaint() override;
  void RefreshSettingsPanel() override;
  bool IsSettingsPanelVisible() const override;
  void SendSettingsPanel(int wParam, int lParam) override;
  void SetPickerButton(const std::string& text, const std::string& tooltip) override;
  void UncheckPickerButton() override;
  void UpdateQuickOptionCombos() override;

  // PromptsPort
  int ShowMessageBox(const std::string& caption, bool ownerIsMainDialog, const std::string& text,
                     unsigned style) override;
  void ShowSystemMessageBox(const std::string& text, const std::string& caption) override;
  int RunShutDownDialog() override;
  void PowerOffComputer() override;

  // MediaSessionHost
  OAHWND DialogWindow() const override;
  OAHWND PictureWindow() const override;
  void PostCommand(int command) override;
  void SetWindowTitle(const std::string& title) override;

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
  void BuildControls();
  void PlaceWindow();
  void OpenHelpOnFirstRun();
  // Exit's path: ends a running job first, then closes the window.
  void CloseAfterStoppingJob();
  LResult OnConvertJob(WParam code, LParam argument);
  LResult OnTrimChanged(WParam part, LParam final);
  void LoadTrimSlider(int index);
  void ClearTrimSlider();
  void MarkListChanged();
  // Drops the rows whose status reads "Complete", or clears their status.
  void HandleCompletedRows();
  bool MakeOutputFolder(const std::string& folder);
  void ShowControl(int id, bool show);
  void MakeProfilePicker();
  void MakeSettingsPanel();
  void MakePreview();
  void PlaceProfilePicker();
  void SyncQuickCombo(int comboId, int index);

  // Engine.
  outside::OutsideLibraries writers_;
  GraphSession graph_;
  RingFeedPipeline feeds_;
  InProcessFrontEnd front_end_;
  CIpodEncoder encoder_;
  ConvertJobHandler queue_;
  MEDIAFILEINFO probe_result_;

  // Controls.
  CXListCtrl job_list_;
  skin::CAlphaCtrl list_fade_;
  skin::CAlphaCtrl preview_fade_;
  app::StaticControl title_;
  app::StaticControl trim_text_;
  SourcePreview preview_;
  skin::CReadOnlyEdit output_folder_;
  app::RangeSlider trim_slider_;
  std::vector<std::unique_ptr<app::ImageButton>> image_buttons_;
  std::vector<std::unique_ptr<CxSkinButton>> skin_buttons_;
  app::ImageButton shut_down_box_;
  skin::SkComboBox video_size_;
  skin::SkComboBox video_bit_rate_;
  skin::SkComboBox audio_bit_rate_;
  skin::SkComboBox channels_;

  win::Bitmap background_;
  std::shared_ptr<const win::Bitmap> icon_;
  win::Font bold_font_;
  win::Brush hollow_ = win::Brush::Hollow();

  std::unique_ptr<SourceChoosers> own_choosers_;
  SourceChoosers* choosers_;
  Companions companions_;
  std::unique_ptr<CDlgMenu> picker_;
  std::string picker_error_;
  std::unique_ptr<CSettingDlg> settings_panel_;
  std::unique_ptr<skin::CDisableScreenSave> screen_saver_guard_;

  int highlighted_row_ = -1;
  int slider_update_ = 0;
  std::string start_text_ = "00:00:00";
  std::string end_text_ = "00:00:00";
  bool adding_ = false;
  bool closing_ = false;
};

// The main window of the running program, for the windows that address it;
// null before it starts and after it is gone.
inline CvantorelDlg* MainDialogPointer = nullptr;

// "hh:mm:ss" of a time in seconds: whole hours (at least two digits),
// minutes and seconds, each truncated.
std::string SecondsToHmsText(double seconds);
