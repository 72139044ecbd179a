#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/convert_dialog_ports.h"
#include "engine/param_container.h"
#include "platform/outside/tolmire/tolmire.h"
#include "platform/win/windows/window.h"
#include "ripper/dvd_mpc_core.h"
#include "ripper/output_profile.h"
#include "ripper/rip_dialog_ports.h"
#include "ripper/rip_engine.h"
#include "ripper/rip_state.h"
#include "ripper/title_records.h"
#include "skin/screen_saver_guard.h"

// The ripper main dialog's logic (CmirrendalDlg's handlers without the
// window): opening and reopening the disc, the fast start to the main
// title, the title list, the status texts that follow the navigation
// core's notifications, the rip queue driven by WM_TASK, and the start and
// stop of each title through the rip engine. The window implements the
// ports and hands its buttons and WM_TASK here.
//
// UI thread only, but for what the rip engine does on its own threads.
// Files: rip_dialog_logic.cpp (life, clock modes, StopEncoding),
// rip_disc_session.cpp (the disc, the fast start, the title list),
// rip_status_display.cpp (the core's notifications), rip_task_protocol.cpp
// (buttons, WM_TASK, starting a title).

// The run-time settings the logic reads (the program fills them from its
// settings store).
struct RipSettings {
  std::string outPath;      // root of the output folders
  int shutDown = 0;         // 1: power off after a long rip
  bool needFast = true;     // the fast start to the main title
  bool noScreenSaver = true;
  int format = 0;           // "CurrentFormat"
  int profile = 0;          // "CurrentProfile"
};

// What a ripped (or given-up) title came to, for whoever reports a queue.
struct RipTitleResult {
  int row = -1;
  int dvdTitle = 0;
  std::string outputPath;
  RipOutcome outcome = RipOutcome::kNone;
  std::string reason;  // why it failed
};

// Registers (or stops) tolmire's frame delivery: fnStartSendVideoAudioData.
using StartDeliveryFunction = int (*)(TolmireVideoCallback video, TolmireAudioCallback audio, char* work1,
                                      char* work2, DECODER_CONTROL* control);

// What the logic is built on; everything must outlive it.
struct RipDialogServices {
  DvdCoreServices core;                 // graphs, message boxes and clocks of the navigation core
  StartDeliveryFunction startDelivery = nullptr;
  outside::OutsideEncoders* writers = nullptr;
  std::function<std::string()> writerError;          // the libraries' last complaint
  std::function<std::string(const std::string&)> volumeLabel;  // of the disc at a path
  RipWaits waits = RipWaits::System();
  std::string programFolder;
  // The feeder's waits (RipFeedJob); tests shorten them.
  int firstWaitPasses = 1500;
  std::chrono::milliseconds stallLimit{15000};
};

struct RipDialogPorts {
  TitleListPort& titles;
  RipControlsPort& controls;
  PromptsPort& prompts;
};

class RipDialogLogic : public IDvdMpcCallback {
 public:
  // Codes of WM_TASK (wParam).
  enum TaskCode : int {
    kTaskNextRow = 0,
    kTaskQueueDone = 1,
    kTaskProgress = 2,
    kTaskTitleEnded = 3,
    kTaskReloadProfile = 4,
    kTaskUncheckPicker = 5,
    kTaskDiscReady = 7,
    // This program's own: a disc opened without the fast start (argument:
    // which opening) takes its pending action.
    kTaskDiscOpened = 8,
    // This program's own: a callback near the rip's end waits for the UI
    // thread to have handled what was posted before (argument: its ticket).
    kTaskUiTurn = 9,
  };
  // StartTitleConversion's answers; 5 (the output could not be prepared) is
  // this program's own.
  enum StartResult : int {
    kStarted = 0,
    kAlreadyRipping = 1,
    kFastStartRunning = 2,
    kCoreStopped = 3,
    kNotInTitle = 4,
    kOutputRefused = 5,
  };
  static constexpr int kStatusColumn = 5;
  // Titles at least this long are listed; longer than kCheckedSeconds, checked.
  static constexpr int kListedSeconds = 180;
  static constexpr int kCheckedSeconds = 1199;

  // `dialog` receives WM_TASK; its window procedure hands it to OnTaskMessage.
  RipDialogLogic(win::WindowHandle dialog, RipDialogPorts ports, RipDialogServices services, RipSettings settings);
  ~RipDialogLogic() override;
  RipDialogLogic(const RipDialogLogic&) = delete;
  RipDialogLogic& operator=(const RipDialogLogic&) = delete;

  // The registered "WM_TASK".
  static win::MessageId TaskMessage();

  // Buttons (rip_task_protocol.cpp).
  void OnStartRip();
  void OnStopRip();
  win::LResult OnTaskMessage(win::WParam code, win::LParam argument);
  int StartTitleConversion(int title);
  void PrepareRipRange();
  void PlayTitleRow(int title);
  void StopEncoding();
  bool SetClockMode(int flags);
  // The pause-rip button (1223): holds or releases the running rip.
  void SetRipPaused(bool paused);
  // 1223 drawn pressed exactly while the running rip is held.
  void ShowRipPauseButton();
  // The user's stop (the stop button's Yes, closing the window): the queue
  // ends here and the running title is asked to stop; its feeder's end is
  // awaited with the thread's messages handled, so the window keeps
  // painting, and the title is then closed as StopEncoding closes it.
  void StopQueueAndTitle();

  // The disc (rip_disc_session.cpp).
  bool LoadDvdSource(const std::string& path);
  void ReloadDvdSource(int action);
  void FillTitleList();
  // Rows whose status reads "Play" (any case) read "-" again.
  void ResetPlayStatuses();
  StreamMenus BuildStreamMenus() const;

  // The navigation core's notifications (rip_status_display.cpp).
  void OnStatusUpdate() override;
  void OnContextMenu() override;
  void OnDomainChange(int domain) override;
  void OnTitleChange(int title) override;
  void OnChapterChange(int chapter) override;
  void OnButtonChange() override;
  void OnDvdError() override;
  // Play (1026) or Pause (1002) in their shared place, by what the disc
  // does now: Pause while it plays or scans, Play otherwise.
  void ShowPlayOrPause();

  // Row selection and the row values the title list edits.
  void SelectRow(int row);
  int RowCount() const { return static_cast<int>(rows_.size()); }
  const TitleRowRecord& Row(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
  // False when the row or the value does not exist.
  bool SetRowRange(int row, DVD_HMSF_TIMECODE start, DVD_HMSF_TIMECODE end);
  bool SetRowAudio(int row, int audioIndex);
  bool SetRowSubtitle(int row, int subtitleIndex);
  // Combos 1213 and 1214 from the row's streams, with its chosen ones
  // selected; nothing for a row that does not exist.
  void FillStreamCombos(int row);
  // The row's records go; the rows below move up. The title list is the
  // caller's to keep in step. Refused (false) for a row that does not exist
  // and while a title is ripped or the queue runs: the queue walks the rows
  // by index.
  bool RemoveRow(int row);
  bool ClearRows();
  // Stops and releases the navigation core (no disc open afterwards); the
  // next disc opened gets a new list. Refused (false) while a title is
  // ripped or the queue runs: the feeder and the queue use the core.
  bool CloseDisc();
  bool ListBuilding() const { return listBuilding_; }

  COutputProfile& Profile() { return profile_; }
  RIP_STATE& State() { return state_; }
  RipEngine& Engine() { return engine_; }
  CDvdMpcCore* Core() const { return core_.get(); }
  RipSettings& Settings() { return settings_; }
  const std::string& OutputSubdirectory() const { return outputSubdirectory_; }
  const std::string& ProgressText() const { return progressText_; }
  bool QueueRunning() const { return queueRunning_; }
  bool Ripping() const { return engine_.ripping.load() != 0; }
  bool ScreenSaverHeld() const { return screenSaverGuard_.has_value(); }
  bool ListBuilt() const { return listBuilt_; }
  int ModeFlags() const { return modeFlags_; }
  // Every title the running (or last) queue ended, in order.
  const std::vector<RipTitleResult>& Results() const { return results_; }

 private:
  void Post(int code, int argument);
  void ShowRipping(bool ripping);
  void EndQueue();
  // A title that could not start or be ripped: the row fails, the queue goes on.
  void GiveUpRow(int row, const std::string& reason);
  void RecordTitleEnd(RipOutcome outcome, const std::string& reason, const std::string& outputPath);
  void MarkLastFinishedRow();
  // Runs the thread's loop until the core reports `title`, at most `limit`;
  // false when it did not or the disc was closed meanwhile.
  bool WaitForTitle(int title, std::chrono::milliseconds limit);
  void RunFastStart();
  // WM_TASK 8: the start of a disc opened without the fast start.
  void RunPlayStart(int openSerial);
  // What the fast start (or the start without it) does once the disc is
  // ready: list the titles, play or rip the current row. `fromDiscStart`:
  // the disc rests where it started, not in the row's title.
  void TakePendingAction(bool fromDiscStart);
  // Plays the title and runs the loop until the core reports it in the
  // Title domain; false when it does not come up or the disc was closed.
  bool GoToRowTitle(int title);
  bool FastStartReached(const DVD_HMSF_TIMECODE& length);
  static std::string TitleText(int title, int titles, int chapter, int chapters);
  void UpdateTitleText();
  void ShowStatusTexts();
  // How many titles the open disc has.
  int DiscTitleCount() const;
  // After the list is built: the title and state texts of the stopped disc.
  void ShowListedStatus();
  std::string StartRefusalText(int code, int title) const;
  int StartTitleConversionFor(int row, int title, std::string& reason);
  void ReadStoredProfile(int& format, int& profile) const;
  void ReleaseCore();

  win::WindowHandle dialog_;
  RipDialogPorts ports_;
  RipDialogServices services_;
  RipSettings settings_;
  RIP_STATE state_;
  RipEngine engine_;
  COutputProfile profile_;
  CParamContainer args_;
  std::unique_ptr<CDvdMpcCore> core_;
  bool deliveryStarted_ = false;

  std::vector<TitleRowRecord> rows_;
  std::string dvdPath_;
  std::string outputSubdirectory_ = "unknow";
  std::string currentTitleName_;
  DVD_HMSF_TIMECODE defaultStart_{0, 0, 1, 0};
  DVD_HMSF_TIMECODE defaultEnd_{};
  DVD_HMSF_TIMECODE defaultLength_{};
  std::string progressText_;

  // The dialog's copies of what the core last reported.
  int title_ = 0, titleCount_ = 0, chapter_ = 0, chapterCount_ = 0, domain_ = 0;
  int modeFlags_ = 0;
  bool rootMenuShown_ = false;
  bool listBuilding_ = false;
  bool listBuilt_ = false;
  bool queueRunning_ = false;
  // A user's stop waits for the feeder to end.
  bool stopWaiting_ = false;
  // Counts the openings, so that a start posted for one is not taken by another.
  int openSerial_ = 0;
  // The fast start gives up on a disc with no main title once the first
  // title that played has ended and another one plays.
  int firstPlayedTitle_ = 0;
  bool firstPlayedTitleEnded_ = false;

  // The running queue.
  std::optional<skin::CDisableScreenSave> screenSaverGuard_;
  bool powerOffPending_ = false;
  RipOutcome lastOutcome_ = RipOutcome::kNone;
  std::vector<RipTitleResult> results_;
  RipWriterKind runningWriter_ = RipWriterKind::kSarvex;
  std::string runningOutputPath_;
};
