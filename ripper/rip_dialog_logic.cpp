#include "ripper/rip_dialog_logic.h"

#include <cstdio>
#include <thread>

#include "engine/product_values.h"
#include "platform/app/message_box.h"
#include "platform/win/settings/settings_store.h"
#include "ripper/ui_thread_wait.h"

RipDialogLogic::RipDialogLogic(win::WindowHandle dialog, RipDialogPorts ports, RipDialogServices services,
                               RipSettings settings)
    : dialog_(dialog),
      ports_(ports),
      services_(std::move(services)),
      settings_(std::move(settings)),
      engine_(state_, services_.waits) {
  if (!engine_.AllocFrameRings()) {
    ports_.prompts.ShowMessageBox("Error", true,
                                  "There is not enough memory for the rip buffers (122 MiB); no title can be ripped.",
                                  app::MB_ICONERROR);
  }
  // The UI thread cannot wait for its own turn; the delivery's threads post.
  const std::thread::id uiThread = std::this_thread::get_id();
  engine_.SetUiTurnRequest([dialog, uiThread](std::uint64_t ticket) {
    return std::this_thread::get_id() != uiThread &&
           win::PostMessage(dialog, TaskMessage(), static_cast<win::WParam>(kTaskUiTurn),
                            static_cast<win::LParam>(ticket));
  });
  engine_.InstallForCallbacks();
  profile_.LoadProfile(settings_.format, settings_.profile);
  profile_.ApplyChoice(0);
}

RipDialogLogic::~RipDialogLogic() {
  // Release any callback held in a wait before delivery is stopped: the
  // stop waits until no callback runs.
  engine_.stopRequest = 1;
  if (deliveryStarted_ && services_.startDelivery) services_.startDelivery(nullptr, nullptr, nullptr, nullptr, nullptr);
  deliveryStarted_ = false;
  engine_.StopFeeder();
  // A rip cut off by the end of the program still leaves a closed file;
  // one that had failed leaves none.
  if (std::unique_ptr<RipWriter> writer = engine_.TakeWriter()) {
    std::string kept, error;
    writer->Finish(engine_.Outcome() != RipOutcome::kFailed, kept, error);
  }
  engine_.SetDiscOpen(false);
  engine_.SetClock(nullptr);
  core_.reset();
  screenSaverGuard_.reset();
  engine_.UninstallForCallbacks();
}

win::MessageId RipDialogLogic::TaskMessage() {
  static const win::MessageId message = win::RegisterWindowMessage("WM_TASK");
  return message;
}

void RipDialogLogic::Post(int code, int argument) {
  win::PostMessage(dialog_, TaskMessage(), static_cast<win::WParam>(code), static_cast<win::LParam>(argument));
}

bool RipDialogLogic::SetClockMode(int flags) {
  if (!core_) return false;
  modeFlags_ = flags;
  engine_.Control().value[DECODER_CONTROL::kModeIndex] = flags;
  CVirtualClock* clock = core_->Clock();
  if (flags & DECODER_CONTROL::kModeFastStart) {
    if (clock) clock->SetMode(CVirtualClock::kRealTimeTimes8);
    engine_.fastForward = 1;
  } else if (flags & DECODER_CONTROL::kModePlay) {
    if (clock) clock->SetMode(CVirtualClock::kRealTime);
    engine_.fastForward = 0;
  } else if (flags & DECODER_CONTROL::kModeRipping) {
    if (clock) clock->SetMode(CVirtualClock::kVirtual);
    engine_.fastForward = 0;
  }
  return true;
}

void RipDialogLogic::SetRipPaused(bool paused) {
  engine_.SetPaused(paused);
  ShowRipPauseButton();
}

void RipDialogLogic::ShowRipPauseButton() {
  // Drawn pressed only while a rip is held: pressed beside an idle Rip
  // button it would tell of a pause that is not there.
  const DECODER_CONTROL& control = engine_.Control();
  ports_.controls.SetChecked(rip_ids::kPauseRipButton,
                             control.value[DECODER_CONTROL::kModeIndex].load() == DECODER_CONTROL::kModeRipping &&
                                 control.value[DECODER_CONTROL::kPauseIndex].load() != 0);
}

void RipDialogLogic::StopQueueAndTitle() {
  // The queue ends first, so that a title ending on its own meanwhile does
  // not start the next one.
  queueRunning_ = false;
  powerOffPending_ = false;
  screenSaverGuard_.reset();
  if (engine_.ripping.load() == 0 || stopWaiting_) return;
  // The feeder sees the request at its next item; its end is awaited with
  // the window's messages handled, as in a modal loop.
  stopWaiting_ = true;
  engine_.stopRequest = 1;
  RunLoopUntilSet(engine_.feederDone);
  stopWaiting_ = false;
  StopEncoding();
}

void RipDialogLogic::ShowRipping(bool ripping) {
  ports_.controls.ShowControl(rip_ids::kStartRipButton, !ripping);
  ports_.controls.ShowControl(rip_ids::kStopRipButton, ripping);
}

void RipDialogLogic::StopEncoding() {
  if (engine_.ripping.load() == 0) return;
  engine_.StopFeeder();
  SetClockMode(DECODER_CONTROL::kModePlay);
  ShowRipping(false);

  // The writer that was started for this title, closed once: its file is
  // kept under the title's name unless the title failed.
  RipOutcome outcome = engine_.Outcome();
  std::string reason = engine_.FailureText();
  std::unique_ptr<RipWriter> writer = engine_.TakeWriter();
  std::string keptPath = runningOutputPath_, finishError;
  const bool kept = !writer || writer->Finish(outcome != RipOutcome::kFailed, keptPath, finishError);
  writer.reset();
  engine_.ripping = 0;
  SetRipPaused(false);
  // The disc plays on in real time: the state line and the Play and Pause
  // place say so now, not "[Converting]" until a time event that a disc
  // resting in a menu never sends.
  OnStatusUpdate();
  ShowPlayOrPause();

  if (!kept && outcome != RipOutcome::kFailed) {
    outcome = RipOutcome::kFailed;
    reason = finishError;
  }
  RecordTitleEnd(outcome, reason, outcome == RipOutcome::kFailed ? std::string() : keptPath);
  if (outcome != RipOutcome::kComplete) return;
  // A long rip may end the session, but only once the whole queue is done.
  if (state_.ripDuration.load() > 1800 && settings_.shutDown == 1) powerOffPending_ = true;
  if (runningWriter_ != RipWriterKind::kSarvex)
    ports_.prompts.ShowMessageBox("information", true, "Finish 100% converting !", app::MB_ICONINFORMATION);
}

void RipDialogLogic::RecordTitleEnd(RipOutcome outcome, const std::string& reason, const std::string& outputPath) {
  lastOutcome_ = outcome;
  RipTitleResult result;
  result.row = state_.lastFinishedRow.load();
  if (result.row >= 0 && result.row < RowCount()) result.dvdTitle = Row(result.row).dvdTitle;
  result.outputPath = outputPath;
  result.outcome = outcome;
  result.reason = reason;
  results_.push_back(result);
}

void RipDialogLogic::MarkLastFinishedRow() {
  const int row = state_.lastFinishedRow.load();
  if (row < 0 || row >= ports_.titles.RowCount()) return;
  switch (lastOutcome_) {
    case RipOutcome::kComplete:
      ports_.titles.SetStatusText(row, "Complete");
      break;
    case RipOutcome::kFailed:
      ports_.titles.SetStatusText(row, "Failed");
      break;
    case RipOutcome::kStopped:
      ports_.titles.SetStatusText(row, "Stopped");
      break;
    default:
      break;
  }
}

void RipDialogLogic::SelectRow(int row) {
  if (row < 0 || row >= RowCount()) return;
  state_.currentRow = row;
  ports_.titles.SelectRow(row);
}

bool RipDialogLogic::SetRowRange(int row, DVD_HMSF_TIMECODE start, DVD_HMSF_TIMECODE end) {
  if (row < 0 || row >= RowCount()) return false;
  rows_[static_cast<std::size_t>(row)].output.start = start;
  rows_[static_cast<std::size_t>(row)].output.end = end;
  return true;
}

bool RipDialogLogic::SetRowAudio(int row, int audioIndex) {
  if (row < 0 || row >= RowCount()) return false;
  AUDIO_SUBTITLE& streams = rows_[static_cast<std::size_t>(row)].streams;
  if (audioIndex < 0 || audioIndex >= static_cast<int>(streams.audioNames.size())) return false;
  streams.audioIndex = audioIndex;
  return true;
}

bool RipDialogLogic::SetRowSubtitle(int row, int subtitleIndex) {
  if (row < 0 || row >= RowCount()) return false;
  AUDIO_SUBTITLE& streams = rows_[static_cast<std::size_t>(row)].streams;
  if (subtitleIndex < 0 || subtitleIndex >= static_cast<int>(streams.subtitleNames.size())) return false;
  streams.subtitleIndex = subtitleIndex;
  return true;
}

void RipDialogLogic::ReadStoredProfile(int& format, int& profile) const {
  std::string text;
  format = profile_.FormatIndex();
  profile = profile_.ProfileIndex();
  if (win::ReadRegistryString(RunningProduct().settingsKeyPath, "CurrentFormat", text)) format = std::atoi(text.c_str());
  if (win::ReadRegistryString(RunningProduct().settingsKeyPath, "CurrentProfile", text))
    profile = std::atoi(text.c_str());
}
