// The rip queue: the start and stop buttons, WM_TASK, and the start of one
// title (its streams, range, output and writer).
#include <chrono>
#include <cstdio>

#include "engine/ascii_text.h"
#include "engine/path_utils.h"
#include "engine/product_values.h"
#include "platform/app/message_box.h"
#include "platform/win/settings/settings_store.h"
#include "ripper/rip_dialog_logic.h"
#include "ripper/rip_output_files.h"
#include "ripper/rip_time.h"

namespace {

// How long the title to be ripped may take to come up.
constexpr std::chrono::milliseconds kTitleNavigationLimit{4000};
// The bit of the flags that ShutDownWindows reads; EndQueue passes it to power the computer off.
constexpr int kShutDownFlag = 1;
// The answer ShowMessageBox gives for Yes to its MB_YESNO question.
constexpr int kIdYes = 6;
// Picker captions of this many characters or more are cut.
constexpr std::size_t kPickerCutFrom = 59;
// The number of characters a cut caption keeps before "..." is added. A 60-character profile name
// shows as its first 55 characters plus "...", 58 in all, while a 58-character name is shown
// whole.
constexpr std::size_t kPickerKeep = 55;

// Writes the value as decimal text under the running product's settings key, so a "CurrentFormat"
// of 3 is stored as "3".
void StoreSetting(const char* name, int value) {
  win::WriteRegistryString(RunningProduct().settingsKeyPath, std::to_string(value), name);
}

// Asks the system to end the session the way the flags say (1: power off),
// through the same seam as the converter's shut-down.
void ShutDownWindows(PromptsPort& prompts, int flags) {
  // Bits other than kShutDownFlag are ignored.
  if (flags & kShutDownFlag) prompts.PowerOffComputer();
}

}  // namespace

// Handles the start button. It either resumes a paused rip or starts the queue from row 0 through
// WM_TASK; it never rips directly.
void RipDialogLogic::OnStartRip() {
  RipControlsPort& controls = ports_.controls;
  // Nothing starts while the list is built, before the disc is ready, or
  // while a stop waits for its title to end.
  if (listBuilding_ || state_.discReady.load() == 0 || stopWaiting_) {
    controls.SetChecked(rip_ids::kStartRipButton, false);
    return;
  }
  const bool empty = ports_.titles.RowCount() == 0;
  // The click pressed it; with nothing to rip it must not stay so.
  controls.SetChecked(rip_ids::kStopRipButton, false);
  controls.SetChecked(rip_ids::kStartRipButton, false);
  ShowRipPauseButton();
  DECODER_CONTROL& control = engine_.Control();
  // A rip paused in ripping mode is resumed instead of started anew, and the queue and its results
  // are kept.
  if (control.value[DECODER_CONTROL::kModeIndex].load() == DECODER_CONTROL::kModeRipping &&
      control.value[DECODER_CONTROL::kPauseIndex].load() == 1) {
    SetRipPaused(false);
    ShowRipping(true);
    return;
  }
  // A fast start, a missing core or a rip already running leaves the click without effect, with
  // both buttons already unchecked.
  if (engine_.fastForward.load() != 0 || !core_ || engine_.ripping.load() != 0) return;
  // The play statuses are reset even when the list is empty, because the empty check comes after.
  ResetPlayStatuses();
  if (empty) return;
  // One guard for the whole queue, released when the queue ends or stops.
  if (settings_.noScreenSaver && !screenSaverGuard_) screenSaverGuard_.emplace();
  queueRunning_ = true;
  powerOffPending_ = false;
  // The last queue's results are dropped, so EndQueue counts only this queue's titles.
  results_.clear();
  lastOutcome_ = RipOutcome::kNone;
  ShowRipping(true);
  // Cleared to -1 before the first kTaskNextRow runs MarkLastFinishedRow.
  state_.lastFinishedRow = -1;
  // The queue walks the rows through posted messages, so each step runs after the dialog's pending
  // messages.
  Post(kTaskNextRow, 0);
}

// Handles the stop button. It asks first, and only a Yes answer stops the queue and the running
// title.
void RipDialogLogic::OnStopRip() {
  RipControlsPort& controls = ports_.controls;
  if (state_.discReady.load() == 0) {
    controls.SetChecked(rip_ids::kStopRipButton, false);
    return;
  }
  const int answer = ports_.prompts.ShowMessageBox("question", true,
                                                   "It is convering now, do you really want to stop ripping ?",
                                                   app::MB_YESNO | app::MB_ICONQUESTION);
  if (answer == kIdYes) {
    StopQueueAndTitle();
    ShowRipping(false);
    // Shows the status texts for the state the stop left.
    OnStatusUpdate();
    if (ports_.titles.RowCount() > 0) {
      controls.SetChecked(rip_ids::kStopRipButton, false);
      controls.SetChecked(rip_ids::kStartRipButton, false);
      ShowRipPauseButton();
    }
  } else {
    controls.SetChecked(rip_ids::kStopRipButton, false);
  }
  // Runs on Yes and No alike.
  MarkLastFinishedRow();
}

// Dispatches the posted WM_TASK codes. The argument is cut to int for every code except
// kTaskUiTurn, which takes it whole.
win::LResult RipDialogLogic::OnTaskMessage(win::WParam code, win::LParam argument) {
  const int value = static_cast<int>(argument);
  switch (static_cast<int>(code)) {
    // Rows are visited one message at a time. With three rows of which only row 1 is checked, a
    // post of 0 posts 1, row 1 is selected and the disc reopened for it, and a later post of 3
    // posts kTaskQueueDone.
    case kTaskNextRow: {
      MarkLastFinishedRow();
      // A title that ended just as the user stopped the queue still posts
      // this; the stopped queue does not go on.
      if (!queueRunning_) break;
      if (value >= ports_.titles.RowCount()) {
        Post(kTaskQueueDone, 0);
      } else if (value >= 0 && ports_.titles.IsRowChecked(value)) {
        SelectRow(value);
        ReloadDvdSource(kReloadRipRow);
      } else {
        Post(kTaskNextRow, value + 1);
      }
      break;
    }
    case kTaskQueueDone:
      EndQueue();
      break;
    case kTaskProgress: {
      // A progress message that comes after the feeder ended belongs to a
      // title already marked Complete or Failed: it must not bring the bar back.
      if (engine_.feederDone.load() != 0) break;
      const int row = state_.currentRow.load();
      // Values outside 0..100 and rows no longer in the list are dropped.
      if (value >= 0 && value <= 100 && row >= 0 && row < ports_.titles.RowCount())
        ports_.titles.ShowRowProgress(row, progressText_, value);
      break;
    }
    case kTaskTitleEnded:
      StopEncoding();
      break;
    case kTaskReloadProfile: {
      int format = 0, profile = 0;
      ReadStoredProfile(format, profile);
      profile_.LoadProfile(format, profile);
      // Only a value of 1 renews the picker caption; the choice reset and the stored indexes
      // happen either way.
      if (value == 1) {
        const std::string name = profile_.ProfileName();
        const std::string caption = name.size() >= kPickerCutFrom ? name.substr(0, kPickerKeep) + "..." : name;
        ports_.controls.SetPickerButton(caption, name);
      }
      profile_.SetChoice(kOptionAll, 0);
      ports_.controls.RefreshQuickOptionCombos();
      if (ports_.controls.IsSettingsPanelVisible()) ports_.controls.SendSettingsPanel(1, 0);
      StoreSetting("CurrentFormat", profile_.FormatIndex());
      StoreSetting("CurrentProfile", profile_.ProfileIndex());
      break;
    }
    case kTaskUncheckPicker:
      ports_.controls.SetChecked(rip_ids::kPickerButton, false);
      break;
    case kTaskDiscReady:
      state_.discReady = value;
      break;
    case kTaskDiscOpened:
      RunPlayStart(value);
      break;
    case kTaskUiTurn:
      // Uses the whole 64-bit argument, not the int cut above.
      engine_.UiTurnTaken(static_cast<std::uint64_t>(argument));
      break;
    default:
      break;
  }
  return 0;
}

// Runs when the queue completes or stops. The buttons and the screen saver guard are reset every
// time, but the summary message or power-off follows only a queue that was running.
void RipDialogLogic::EndQueue() {
  ShowRipping(false);
  ShowRipPauseButton();
  const bool wasRunning = queueRunning_;
  queueRunning_ = false;
  screenSaverGuard_.reset();
  if (!wasRunning) return;
  // Every output is closed by now (WM_TASK 3 came before this).
  if (powerOffPending_) {
    powerOffPending_ = false;
    ShutDownWindows(ports_.prompts, kShutDownFlag);
    return;
  }
  // For example, three results of which Title04 failed show "Ripping finished, but 1 of 3 titles
  // failed:" followed by a line with "Title04: " and its reason.
  int failed = 0;
  std::string reasons;
  for (const RipTitleResult& result : results_) {
    if (result.outcome != RipOutcome::kFailed) continue;
    ++failed;
    char title[32];
    std::snprintf(title, sizeof title, "Title%02d", result.dvdTitle);
    reasons += std::string("\n") + title + ": " + result.reason;
  }
  if (failed == 0) {
    ports_.prompts.ShowMessageBox("information", true, "Finish 100% converting !", app::MB_ICONINFORMATION);
  } else {
    ports_.prompts.ShowMessageBox("warning", true,
                                  "Ripping finished, but " + std::to_string(failed) + " of " +
                                      std::to_string(results_.size()) + " titles failed:" + reasons,
                                  app::MB_ICONWARNING);
  }
}

// Records the row as failed and posts the next row, so the queue goes on past a title that could
// not start.
void RipDialogLogic::GiveUpRow(int row, const std::string& reason) {
  state_.lastFinishedRow = row;
  RecordTitleEnd(RipOutcome::kFailed, reason, std::string());
  if (row >= 0 && row < ports_.titles.RowCount()) ports_.titles.SetStatusText(row, "Failed");
  Post(kTaskNextRow, row + 1);
}

// Turns a refusal code into its reason text. Title 3 refused for kCoreStopped reads "Title 3 was
// not started: the disc is not playing."
std::string RipDialogLogic::StartRefusalText(int code, int title) const {
  const std::string which = "Title " + std::to_string(title);
  switch (code) {
    case kAlreadyRipping:
      return which + " was not started: another title is being ripped.";
    case kFastStartRunning:
      return which + " was not started: the disc is still going forward to its main title.";
    case kCoreStopped:
      return which + " was not started: the disc is not playing.";
    case kNotInTitle:
      return which + " could not be reached on the disc.";
    default:
      return which + " was not started.";
  }
}

int RipDialogLogic::StartTitleConversion(int title) {
  std::string reason;
  // The refusal reason is dropped; only the code is returned.
  return StartTitleConversionFor(state_.currentRow.load(), title, reason);
}

// Checks run in this order: a rip running, a fast start, a stopped core, then the title domain and
// a valid row. Each refusal fills reason and returns its code. Only kStarted leaves the feeder
// running with ripping set.
int RipDialogLogic::StartTitleConversionFor(int row, int title, std::string& reason) {
  TitleListPort& titles = ports_.titles;
  RipControlsPort& controls = ports_.controls;
  // The row must exist both in rows_ and in the list control.
  const bool rowValid = row >= 0 && row < RowCount() && row < titles.RowCount();
  if (engine_.ripping.load() != 0) {
    reason = StartRefusalText(kAlreadyRipping, title);
    return kAlreadyRipping;
  }
  if (rowValid) titles.SetStatusText(row, "Loading...");
  if (engine_.fastForward.load() != 0) {
    ports_.prompts.ShowMessageBox("warning", true,
                                  "It is fast forwarding to main movie , so you could not start conversion now!",
                                  app::MB_ICONINFORMATION);
    reason = StartRefusalText(kFastStartRunning, title);
    return kFastStartRunning;
  }
  const int coreState = core_ ? core_->State() : CDvdMpcCore::kStateNone;
  if (!core_ || coreState == 1 || coreState == CDvdMpcCore::kStateStopped || coreState == 3 ||
      coreState == CDvdMpcCore::kStateNone) {
    reason = StartRefusalText(kCoreStopped, title);
    return kCoreStopped;
  }
  if (core_->Domain() != kDvdDomainTitle || !rowValid) {
    reason = StartRefusalText(kNotInTitle, title);
    return kNotInTitle;
  }
  // PumpMessages lets the dialog handle its queued messages, and core_ is checked again after each
  // call.
  PumpMessages();
  if (!core_) {
    reason = StartRefusalText(kCoreStopped, title);
    return kCoreStopped;
  }
  state_.rippedTitle = core_->CurrentTitle();
  state_.rippedDomain = core_->Domain();
  // A paused, frame-stepping or scanning disc is set playing first.
  if (coreState == CDvdMpcCore::kStateFrameStepping || coreState == CDvdMpcCore::kStatePaused ||
      coreState == CDvdMpcCore::kStateScanning) {
    core_->Play();
    SetClockMode(DECODER_CONTROL::kModePlay);
  }
  if (title != core_->CurrentTitle()) {
    core_->PlayTitle(title, 1);
    // The navigation gets kTitleNavigationLimit to bring the title up; once it is up, the ripped
    // title and domain are read again.
    if (!WaitForTitle(title, kTitleNavigationLimit)) {
      reason = StartRefusalText(kNotInTitle, title);
      return kNotInTitle;
    }
    state_.rippedTitle = core_->CurrentTitle();
    state_.rippedDomain = core_->Domain();
  }

  TitleRowRecord& record = rows_[static_cast<std::size_t>(row)];
  const AUDIO_SUBTITLE& streams = record.streams;
  controls.FillCombo(rip_ids::kAudioCombo, streams.audioNames, streams.audioIndex);
  controls.FillCombo(rip_ids::kSubtitleCombo, streams.subtitleNames, streams.subtitleIndex);
  core_->SelectAudio(streams.audioIndex);
  // A subtitle index of 0 turns subpictures off. An index n above 0 selects subpicture stream n -
  // 1, so an index of 2 selects stream 1.
  if (streams.subtitleIndex == 0) {
    core_->ShowSubpicture(false);
  } else {
    core_->ShowSubpicture(true);
    core_->SelectSubpicture(streams.subtitleIndex - 1);
  }
  controls.ShowRange(TimecodeSeconds(record.output.length), TimecodeSeconds(record.output.start),
                     TimecodeSeconds(record.output.end));
  PumpMessages();
  if (!core_) {
    reason = StartRefusalText(kCoreStopped, title);
    return kCoreStopped;
  }
  StoreSetting("CurrentFormat", profile_.FormatIndex());

  RipOutputPlace place{settings_.outPath, RipSubdirectory(outputSubdirectory_, dvdPath_), record.output.name};
  if (!MakeRipOutputFolder(place, reason)) return kOutputRefused;
  // What a killed rip left there is no one's any more.
  RemoveStaleRipTemporaries(RipOutputFolder(place));
  ShowRipping(true);
  PrepareRipRange();
  // An empty range is refused before any writer exists. For example, a start and an end both at
  // 00:10:00 give a duration of 0.
  if (state_.ripDuration.load() <= 0) {
    reason = "The rip range of " + record.output.name + " is empty (" + FormatHms(state_.ripStart.load()) + " to " +
             FormatHms(state_.ripEnd.load()) + ").";
    ShowRipping(false);
    return kOutputRefused;
  }
  const int aspectX = core_->AspectX();
  const int aspectY = core_->AspectY();
  if (!PrepareOutput(profile_, place, aspectX, aspectY, args_, reason)) {
    ShowRipping(false);
    return kOutputRefused;
  }

  RipWriterSetup setup;
  setup.settings = profile_.Settings();
  // Written under a temporary name, named as the title once closed.
  setup.finalPath = setup.settings.outputPath;
  // outputPath now names the temporary, and finalPath keeps the name the file gets once Finish
  // keeps it.
  setup.settings.outputPath = RipTemporaryPath(setup.finalPath);
  setup.dvdFrameRate = core_->FrameRate();
  setup.titleName = record.output.name;
  setup.programFolder = services_.programFolder;
  runningWriter_ = ChooseRipWriter(profile_.FormatIndex(), setup.settings);
  runningOutputPath_ = setup.finalPath;
  std::unique_ptr<RipWriter> writer =
      RipWriter::Make(runningWriter_, {services_.writers, services_.writerError}, std::move(setup));
  engine_.ResetFrameRings();
  SetClockMode(DECODER_CONTROL::kModeRipping);
  // If Start fails, play mode is restored, stopRequest is raised, and the writer dropped on return
  // deletes its temporary.
  if (!writer->Start(args_, aspectX, aspectY, state_.ripDuration.load(), reason)) {
    engine_.stopRequest = 1;
    SetClockMode(DECODER_CONTROL::kModePlay);
    ShowRipping(false);
    return kOutputRefused;
  }
  RipFeedJob job;
  job.writer = std::move(writer);
  job.row = row;
  const win::WindowHandle dialog = dialog_;
  // The feeder reports by posting WM_TASK to a copied window handle.
  job.post = [dialog](int code, int argument) {
    win::PostMessage(dialog, TaskMessage(), static_cast<win::WParam>(code), static_cast<win::LParam>(argument));
  };
  job.firstWaitPasses = services_.firstWaitPasses;
  job.stallLimit = services_.stallLimit;
  // Set before the feeder runs, so the first sound block is already taken.
  engine_.ripping = 1;
  engine_.StartFeeder(std::move(job));
  return kStarted;
}

// A start past the title's length becomes 00:00:01 frame 20. An end of 00:00:00 means the whole
// length, and an end past the length takes the length read again after PumpMessages. The method
// then seeks to the start and stores the range in seconds.
void RipDialogLogic::PrepareRipRange() {
  const int row = state_.currentRow.load();
  if (!core_ || row < 0 || row >= RowCount()) return;
  OUTPUT_TITLE title = rows_[static_cast<std::size_t>(row)].output;
  const DVD_HMSF_TIMECODE length = core_->TitleLength();
  if (CompareTimecodes(title.start, length) > 0) title.start = DVD_HMSF_TIMECODE{0, 0, 1, 20};
  if (title.end.bHours == 0 && title.end.bMinutes == 0 && title.end.bSeconds == 0) {
    title.end = length;
  } else if (CompareTimecodes(title.end, length) > 0) {
    PumpMessages();
    if (!core_) return;
    title.end = core_->TitleLength();
  }
  core_->PlayAtTime(title.start);
  const int start = TimecodeSeconds(title.start);
  // An end on frame 0 loses one second, and an end above 1200 seconds loses ten more. An end of
  // 01:30:00 frame 0 gives 5399, then 5389; with a start of 1 second, the duration is 5388.
  int end = TimecodeSeconds(title.end) - (title.end.bFrames == 0 ? 1 : 0);
  if (end > 1200) end -= 10;
  state_.ripStart = start;
  state_.ripEnd = end;
  state_.ripDuration = end - start;
  // The last rip's position would hold the callbacks back until the first
  // time event of this one.
  state_.ripPosition = start;
  PumpMessages();
  // The corrected start and end go back into the row, unless the rows shrank while messages were
  // pumped.
  if (row < RowCount()) {
    rows_[static_cast<std::size_t>(row)].output.start = title.start;
    rows_[static_cast<std::size_t>(row)].output.end = title.end;
  }
}

// Plays a row's title without ripping. Outside the title domain, the disc is reopened for the row
// instead.
void RipDialogLogic::PlayTitleRow(int title) {
  if (engine_.ripping.load() != 0 || !core_) return;
  const int coreState = core_->State();
  if (coreState == 1 || coreState == CDvdMpcCore::kStateStopped || coreState == 3) return;
  if (core_->Domain() != kDvdDomainTitle) {
    ReloadDvdSource(kReloadPlayRow);
    return;
  }
  state_.rippedTitle = core_->CurrentTitle();
  state_.rippedDomain = core_->Domain();
  if (coreState == CDvdMpcCore::kStateFrameStepping || coreState == CDvdMpcCore::kStatePaused ||
      coreState == CDvdMpcCore::kStateScanning) {
    core_->Play();
    SetClockMode(DECODER_CONTROL::kModePlay);
  }
  if (title != core_->CurrentTitle()) {
    core_->PlayTitle(title, 1);
    SetClockMode(DECODER_CONTROL::kModePlay);
  }
  const int row = state_.currentRow.load();
  if (row >= 0 && row < ports_.titles.RowCount()) ports_.titles.SetStatusText(row, "Play");
  // The disc was reopened with Play in the shared place; the row now plays.
  ShowPlayOrPause();
}
