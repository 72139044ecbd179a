/*
 * Drives the job queue on the UI thread through WM_CONVERT_JOB messages. CJ_START and CJ_NEXT walk
 * the list row by row, skipping unticked rows, empty ranges and jobs already run, and call
 * EndQueue once the index passes the list's end. A job is copied into CurrentJob and started in
 * one of two modes. In graph mode the media graph decodes the range and a feed thread carries
 * samples to an outside writer; in-process, the encoder runs inside the call. Both end in
 * EndCurrentJob, which judges the outcome, updates the row and sends CJ_NEXT; IsJobRunning_ keeps
 * a job from being started or ended twice.
 */
#include "engine/convert_job_handler.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/ascii_text.h"
#include "engine/conversion_flags.h"
#include "engine/device_profiles.h"
#include "engine/product_values.h"
#include "engine/profile_applier.h"
#include "engine/encoder_arguments.h"
#include "engine/ffmpeg_front_end.h"
#include "engine/feed_threads.h"
#include "engine/ffmpeg_progress.h"
#include "engine/inprocess_encoder.h"
#include "engine/job_list.h"
#include "engine/path_utils.h"
#include "engine/range_shortfall.h"
#include "engine/writer_records.h"
#include "platform/com/reference_time.h"
#include "platform/outside/outside_encoders.h"
#include "platform/win/settings/settings_store.h"

namespace {

// Columns of the job list: 4 holds the output name, 5 the status text.
constexpr int kOutputColumn = 4;
constexpr int kStatusColumn = 5;
// The message box style of a job's failure: an error icon and OK.
constexpr unsigned kErrorBoxStyle = 0x10;

// Sources that the graph cannot take either: a failed in-process run of
// these is not retried.
bool IsNeverRetried(const std::string& sourcePath) {
  // The extension is compared with its dot and without regard to case, so "clip.MOV" is never
  // retried.
  std::string ext = GetPathPart(kPathExtension, sourcePath);
  return EqualsIgnoringCase(ext, ".mov") || EqualsIgnoringCase(ext, ".swf");
}

}  // namespace

ConvertJobHandler::ConvertJobHandler(win::Window& dialog, ConvertDialogPorts ports, ConversionBackends backends)
    : dialog_(dialog), ports_(ports), backends_(backends) {}

win::LResult ConvertJobHandler::OnConvertJobMessage(win::WParam code, win::LParam argument) {
  // Unknown codes are ignored, and every message returns 0.
  switch (static_cast<int>(code)) {
    case CJ_START:
      OnStart(static_cast<int>(argument));
      break;
    case CJ_NEXT:
      // A user stop ends the walk here without EndQueue, so neither the finish message nor the
      // shut-down dialog follows a stop.
      if (UserStopFlag) {
        IsConverting_ = 0;
        ports_.controls.ShowConverting(false);
        break;
      }
      OnStart(static_cast<int>(argument) + 1);
      break;
    case CJ_PROGRESS:
      // Progress that arrives while no job runs is dropped.
      if (IsJobRunning_) UpdateJobProgressCell(static_cast<int>(argument));
      break;
    case CJ_FINISH:
      EndCurrentJob();
      break;
    case CJ_PROFILE:
      OnProfileChanged();
      break;
    case CJ_UNCHECK:
      ports_.controls.UncheckPickerButton();
      break;
    default:
      break;
  }
  return 0;
}

void ConvertJobHandler::OnStart(int index) {
  // Also reached at once with index 0 on an empty list.
  if (index >= JobList.Size()) {
    EndQueue();
    return;
  }
  CONVERT_PARAM& job = GetJobAt(index);
  // The tick is read from the control when the queue reaches the row, so ticking a later row
  // during a run still takes effect.
  job.rowTicked = ports_.jobList.IsRowChecked(index) ? 1 : 0;
  if (!job.rowTicked) {
    // Posted rather than handled here, so a long run of unticked rows is walked one message at a
    // time instead of in nested calls.
    dialog_.Post(WM_CONVERT_JOB, CJ_NEXT, index);
    return;
  }
  CurrentJobIndex = index;
  // A zero-length range has nothing to convert; the row is skipped, but CurrentJobIndex has
  // already moved to it.
  if (job.trimEnd == job.trimStart) {
    dialog_.Post(WM_CONVERT_JOB, CJ_NEXT, index);
    return;
  }
  if (!IsConverting_) {
    IsConverting_ = 1;
    ports_.controls.ShowConverting(true);
  }
  // Clears the feed thread's stall-check memory so its first check of this job is not compared
  // with the previous job's position.
  StallCheckPosition = -1.0;
  StallCheckSecond = -1;
  ports_.controls.RefreshSettingsPanel();
  StartConversionJob(index, job.category);
  ports_.controls.Repaint();
}

void ConvertJobHandler::EndQueue() {
  if (IsConverting_) {
    IsConverting_ = 0;
    ports_.controls.ShowConverting(false);
  }
  // The shut-down countdown runs only when its box is ticked and the queue has set a job index
  // (not -1); otherwise the finish message is shown.
  if (ports_.controls.IsShutDownChecked() && CurrentJobIndex != -1) {
    if (ports_.prompts.RunShutDownDialog() == 1) ports_.prompts.PowerOffComputer();
  } else {
    ports_.prompts.ShowMessageBox("Information", true, kFinishConversionText, 0);
  }
  ports_.controls.Repaint();
}

void ConvertJobHandler::StartConversionJob(int index, int category) {
  CurrentJobIndex = index;
  ports_.jobList.SelectJob(index, 1);
  UserStopFlag = 0;
  // CurrentJob is a copy of the list entry: later writes to the entry, such as status, do not
  // reach it. With an empty list it keeps its previous contents.
  if (!JobList.IsEmpty()) CurrentJob = GetJobAt(index);
  // A job run by an earlier pass is skipped; Send starts the next row before this call returns.
  if (CurrentJob.status != 0) {
    dialog_.Send(WM_CONVERT_JOB, CJ_NEXT, index);
    return;
  }
  ports_.controls.ShowConverting(true);
  // Any other mode, such as kConversionRefused, starts nothing here.
  if (CurrentJob.conversionMode == kConversionGraph) {
    StartGraphJob();
  } else if (CurrentJob.conversionMode == kConversionInProcess) {
    StartInProcessJob();
  }
}

void ConvertJobHandler::StartGraphJob() {
  ConversionGraph& graph = backends_.graph;
  const int index = CurrentJobIndex;
  // Closes whatever the previous job left open before this source is opened.
  graph.CloseMedia();
  std::string error;
  if (!graph.OpenMedia(CurrentJob.sourcePath, error)) {
    GiveUpJob(index, error);
    return;
  }
  // When the media did not load, a job already runs, or no graph was built, this returns without
  // marking the job or moving on.
  if (graph.MediaLoadState() != kMediaLoaded || IsJobRunning_ || !graph.HasGraph()) return;

  IsJobRunning_ = 1;
  feedStarted_ = false;
  writerStarted_ = false;
  // This also makes UpdateJobProgressCell ignore progress until the feed thread is started.
  FeedDoneFlag = 1;  // nothing to wait for until a feed thread runs
  if (graph.GetGraphState() == 0) graph.ClearPlaybackValue();
  // Reset before the callbacks are attached, so the renderers never write into rings holding the
  // previous job's samples; the reset also clears the FeedStopFlag that the last EndGraphJob set.
  backends_.feeds.ResetSampleRings();
  graph.AttachSampleCallbacks(true);
  // Re-arms the renderers that the previous EndGraphJob released.
  graph.SetStopWaiting(false);
  SourceVideoFormat = graph.GetVideoFormat();
  SourceAudioFormat = graph.GetAudioFormat();
  if (graph.IsFileSource() && graph.MediaLoadState() == kMediaLoaded) {
    // Example: duration 125 and trimEnd 125 give kRunToSourceEnd, so a source really 125.4 s long
    // is converted to its end; trimEnd 100 gives a stop of 1,000,000,000 in 100 ns units.
    const REFERENCE_TIME stop =
        CurrentJob.RangeEndsAtSourceEnd() ? kRunToSourceEnd : SecondsToReferenceTime(CurrentJob.trimEnd);
    graph.RunRange(SecondsToReferenceTime(CurrentJob.trimStart), stop);
  }
  // Set before the argument check so that EndCurrentJob, called on failure below, takes the graph
  // path and stops the running graph.
  ActiveConversionMode = kConversionGraph;
  if (!BuildSarvexArguments(ports_.prompts, backends_.inProcessEncoder, error)) {
    // The graph is running but no writer can take the job: end it here.
    ports_.prompts.ShowMessageBox("Error", true, error, kErrorBoxStyle);
    ports_.jobList.SetCellText(index, kStatusColumn, kFailedText);
    // IsJobRunning_ is set, so this stops the graph; with no feed thread and no writer started,
    // EndGraphJob leaves the "Failed" cell as it is, and FinishEndedJob releases the name and
    // moves on.
    EndCurrentJob();
    return;
  }

  activeWriter_ = ChooseJobWriter(CurrentJob);
  // Only the general writer is started and checked in this method.
  if (activeWriter_ == JobWriter::kGeneral &&
      backends_.writers.fnStartSarvex(EncoderArguments.Argc(), EncoderArguments.Argv(), 4, 3, 0) != 0) {
    // No output to feed (an unwritable folder, a full disk): the job ends
    // here with the library's own words rather than on its first picture.
    failedStartText_ = OutsideLibraryError(backends_.writers, "The sarvex writer could not open the output.");
    // EndGraphJob picks up failedStartText_, marks the row and reports it; writerStarted_ is still
    // false, so no close is sent to a writer that never opened.
    EndCurrentJob();
    return;
  }
  writerStarted_ = true;
  // Cleared before the thread exists so that ending the job waits for it
  // even when it has not begun to run yet.
  FeedDoneFlag = 0;
  backends_.feeds.StartFeedThread(activeWriter_);
  feedStarted_ = true;
}

void ConvertJobHandler::StartInProcessJob() {
  // Both guards return before IsJobRunning_ is set, so nothing is left to undo.
  if (IsJobRunning_ || JobList.IsEmpty()) return;
  const int index = CurrentJobIndex;
  IsJobRunning_ = 1;
  std::string error;
  if (!BuildSarvexArguments(ports_.prompts, backends_.inProcessEncoder, error)) {
    IsJobRunning_ = 0;
    GiveUpJob(index, error);
    return;
  }
  ActiveConversionMode = kConversionInProcess;
  // The progress callback gets the dialog as its context before the run starts.
  FfmpegProgressCallback = {OnFfmpegProgress, &dialog_};
  CIpodEncoder& encoder = backends_.inProcessEncoder;
  encoder.BuildArguments();
  lastRunShortfall_.clear();
  // Encode returns only when the run is over; everything after it judges a finished run.
  lastRunResult_ = encoder.Encode();
  // The run knows the source only as the container tells it; the job's
  // range is what the user was promised.
  const double reached = encoder.LastReachedSeconds();
  const double length = CurrentJob.trimEnd - CurrentJob.trimStart;
  // Only a run that returned 0, was not stopped and reported a reached time is checked; how far
  // short counts as failure is FallsWellShort's call.
  if (lastRunResult_ == 0 && !UserStopFlag && reached >= 0 && FallsWellShort(reached, length)) {
    lastRunShortfall_ = CurrentJob.sourcePath + ": " + ShortfallText(reached, length);
  }

  GetJobAt(CurrentJobIndex).status = 1;
  ports_.jobList.RefreshJobList();
  EndCurrentJob();
}

void ConvertJobHandler::EndCurrentJob() {
  // Makes a second CJ_FINISH, or a call after the job was finished, do nothing.
  if (!IsJobRunning_) return;
  const int index = CurrentJobIndex;
  CONVERT_PARAM& job = GetJobAt(index);

  // Chosen by the mode of the job started last, not by CurrentJob.conversionMode.
  if (ActiveConversionMode == kConversionGraph) {
    EndGraphJob();
  } else if (ActiveConversionMode == kConversionInProcess) {
    backends_.inProcessEncoder.Stop();
    // A retry returns before FinishEndedJob: no CJ_NEXT is sent for this row, because the CJ_START
    // sent by the retry has taken it over.
    if (RetryInGraphMode(index)) return;
    ports_.jobList.ClearCurrentRowProgress();
    const std::string outcome = InProcessOutcomeText(job);
    ports_.jobList.SetCellText(index, kStatusColumn, outcome);
    if (outcome == kFailedText) {
      // The shortfall text comes first, then the encoder's own failure text, then a generic
      // sentence naming the source.
      std::string reason =
          lastRunShortfall_.empty() ? backends_.inProcessEncoder.LastFailure() : lastRunShortfall_;
      if (reason.empty()) reason = "The conversion of \"" + job.sourcePath + "\" failed.";
      ReportFailedJob(index, reason);
    }
  }
  FinishEndedJob(index);
}

void ConvertJobHandler::ReportFailedJob(int index, const std::string& reason) {
  const CONVERT_PARAM& job = GetJobAt(index);
  // The namers reserved the name for this job by creating it, so whatever
  // lies there now is this job's unfinished output.
  if (!job.outputPath.empty()) {
    // A failed removal is ignored: the failure is still reported.
    std::error_code ignored;
    std::filesystem::remove(job.outputPath, ignored);
  }
  // Written to stderr as well as shown in the box.
  std::fprintf(stderr, "%s\n", reason.c_str());
  ports_.prompts.ShowMessageBox("Error", true, reason, kErrorBoxStyle);
}

void ConvertJobHandler::EndGraphJob() {
  ConversionGraph& graph = backends_.graph;
  // The renderers and the feed thread are released before the graph is stopped, so neither stays
  // blocked on a full ring; the callbacks are detached before the media is closed.
  graph.SetStopWaiting(true);
  FeedStopFlag = 1;
  graph.Stop();
  graph.AttachSampleCallbacks(false);
  graph.CloseMedia();
  // Waiting here means the feed thread no longer writes when the writer is closed below.
  if (feedStarted_) FeedDoneFlag.WaitUntilSet();
  const int index = CurrentJobIndex;
  // Taken and cleared so a start failure does not carry over to the next job.
  std::string failure = failedStartText_;
  failedStartText_.clear();
  // A start failure returns before any feed thread starts, so the two failure sources never both
  // apply.
  if (feedStarted_ && (FeedJobOutcome == kFeedFailed || FeedJobOutcome == kFeedNoSamples)) {
    failure = FeedFailureText();
    if (failure.empty()) failure = "The conversion of \"" + GetJobAt(index).sourcePath + "\" failed.";
  }
  // The writer finishes the file before anything is judged or removed.
  if (writerStarted_ && !StopJobWriter() && failure.empty()) {
    failure = OutsideLibraryError(backends_.writers, "The writer could not finish the output.");
  }
  writerStarted_ = false;
  if (feedStarted_) {
    // The feed thread cannot touch the window: its outcome is shown here.
    MarkFeedOutcomeRow(ports_.jobList, index);
    if (!failure.empty()) {
      ports_.jobList.SetCellText(index, kStatusColumn, kFailedText);
    } else if (UserStopFlag && FeedJobOutcome == kFeedComplete) {
      ports_.jobList.SetCellText(index, kStatusColumn, kStoppedText);
    }
    // The feed thread's final progress is copied into the list record for display.
    GetJobAt(index).position = FeedJobPosition.load();
    GetJobAt(index).remaining = FeedJobRemaining.load();
  } else if (!failure.empty()) {
    ports_.jobList.SetCellText(index, kStatusColumn, kFailedText);
  }
  feedStarted_ = false;
  if (!failure.empty()) ReportFailedJob(index, failure);
}

bool ConvertJobHandler::StopJobWriter() {
  outside::OutsideEncoders& writers = backends_.writers;
  switch (activeWriter_) {
    case JobWriter::kRealMedia:
      // Each writer reports success as 0.
      return writers.morvane_cmd(outside::kWriterClose, &MorvaneRecord) == 0;
    case JobWriter::kAsf:
      return writers.QUENDLECMD(outside::kWriterClose, &QuendleRecord) == 0;
    case JobWriter::kGeneral:
      return writers.fnStopSarvex() == 0;
  }
  // Reached only for a value outside the enum.
  return true;
}

bool ConvertJobHandler::RetryInGraphMode(int index) {
  CONVERT_PARAM& job = GetJobAt(index);
  // Example: a ".avi" whose run wrote 0 KB without a user stop is retried in graph mode; a ".mov",
  // or any run that wrote output, is not.
  if (job.outputKilobytes != 0 || UserStopFlag || IsNeverRetried(job.sourcePath)) return false;
  // The graph run names the job again: the name the failed run reserved
  // and left empty is free for it.
  ReleaseUnusedOutputName(job.outputPath);
  ResetJobRunStatus(index, index);
  ports_.jobList.ShowJobStatusReset(index, index);
  // StartConversionJob copies the entry into CurrentJob, so the new mode sends the retry to
  // StartGraphJob.
  job.conversionMode = kConversionGraph;
  // Cleared before the Send: StartGraphJob returns early while a job is marked running.
  IsJobRunning_ = 0;
  dialog_.Send(WM_CONVERT_JOB, CJ_START, index);
  return true;
}

// A stopped run, or one that wrote nothing or failed, is not called complete.
std::string ConvertJobHandler::InProcessOutcomeText(const CONVERT_PARAM& job) const {
  // A user stop wins over every other outcome.
  if (UserStopFlag) return kStoppedText;
  // Example: result 255 (stopped) with 2048 KB written and no shortfall reads "Complete"; result
  // 1, or 0 KB written, reads "Failed".
  if (job.outputKilobytes == 0 || (lastRunResult_ != 0 && lastRunResult_ != kRunStopped)) return kFailedText;
  if (!lastRunShortfall_.empty()) return kFailedText;
  return kCompleteText;
}

void ConvertJobHandler::FinishEndedJob(int index) {
  CONVERT_PARAM& job = GetJobAt(index);
  // A job stopped or failed before its writer wrote anything leaves no
  // empty file under its name.
  ReleaseUnusedOutputName(job.outputPath);
  // Marks the job done so a later pass of the queue skips it.
  job.status = 1;
  ports_.jobList.RefreshJobList();
  IsJobRunning_ = 0;
  // The row and column are checked before the output file name, with its extension, is written.
  if (index < ports_.jobList.RowCount() && ports_.jobList.ColumnCount() > kOutputColumn) {
    ports_.jobList.SetCellText(index, kOutputColumn, GetPathPart(kPathFileNameExtension, job.outputPath));
  }
  // Sent, so the next job starts before this call returns.
  dialog_.Send(WM_CONVERT_JOB, CJ_NEXT, index);
}

void ConvertJobHandler::GiveUpJob(int index, const std::string& reason) {
  ReleaseUnusedOutputName(GetJobAt(index).outputPath);
  ports_.prompts.ShowMessageBox("Error", true, reason, kErrorBoxStyle);
  GetJobAt(index).status = 1;
  ports_.jobList.SetCellText(index, kStatusColumn, kFailedText);
  // Posted, so the next row is handled only after the current message returns.
  dialog_.Post(WM_CONVERT_JOB, CJ_NEXT, index);
}

void ConvertJobHandler::UpdateJobProgressCell(int percent) {
  const int mode = ActiveConversionMode;
  // Example: in graph mode with FeedDoneFlag set (before the feed thread starts or after it
  // finished) progress is ignored, as it is when no known mode is active.
  if ((mode == kConversionGraph && FeedDoneFlag) || (mode != kConversionGraph && mode != kConversionInProcess)) return;
  ports_.jobList.ShowRowProgress(CurrentJobIndex);
  // Values outside 0..100 show the bar without moving it; 0 is shown as 1.
  if (percent >= 0 && percent <= 100) ports_.jobList.SetRowProgress(std::max(percent, 1));
}

void ConvertJobHandler::OnProfileChanged() {
  const bool haveJobs = !JobList.IsEmpty();
  // The profile is applied to CurrentJob, a copy; the list entry changes only through SetJobAt.
  if (haveJobs) CurrentJob = GetJobAt(CurrentJobIndex);
  LoadDeviceProfiles(ProfileOptionLists, CurrentJob, CurrentProfileIndex);
  ApplyProfileOptions(CurrentJob, ProfileOptionLists, 0);
  // The running job's record is read by its feed thread: it keeps the
  // settings it started with.
  if (haveJobs && !IsJobRunning_) SetJobAt(CurrentJob);

  std::string name;
  if (CurrentProfileIndex >= 0 && CurrentProfileIndex < static_cast<int>(ProfileNameList.size())) {
    name = ProfileNameList[static_cast<size_t>(CurrentProfileIndex)];
  }
  // Example: a 70-character name shows as its first 55 characters plus "...", 58 in all; the full
  // name becomes the tooltip.
  std::string text = name.size() > kPickerTextLimit ? name.substr(0, kPickerTextLimit - 3) + "..." : name;
  ports_.controls.SetPickerButton(text, name);

  if (ports_.jobList.RowCount() > 0) {
    // While converting, this returns before the combos, the settings panel and the saved settings
    // are updated too.
    if (IsConverting_) return;
    std::string extension = CurrentJob.container;
    // Example: base "clip" with container "psp" becomes "clip.MP4"; "asf" becomes "wmv".
    if (EqualsIgnoringCase(extension, "psp")) {
      extension = "MP4";
    } else if (EqualsIgnoringCase(extension, "asf")) {
      extension = "wmv";
    }
    // Only rows that have both a control row and a list entry are renamed.
    const int rows = std::min(ports_.jobList.RowCount(), JobList.Size());
    for (int row = 0; row < rows; ++row) {
      CONVERT_PARAM& job = GetJobAt(row);
      job.outputPath = job.outputBaseName + "." + extension;
      ports_.jobList.SetCellText(row, kOutputColumn, job.outputPath);
    }
  }
  ports_.controls.UpdateQuickOptionCombos();
  if (ports_.controls.IsSettingsPanelVisible()) ports_.controls.SendSettingsPanel(1, 0);
  // Category and profile index are saved as decimal text under the product's settings key.
  win::WriteRegistryString(RunningProduct().settingsKeyPath, std::to_string(CurrentCategory), "CurrentFormat");
  win::WriteRegistryString(RunningProduct().settingsKeyPath, std::to_string(CurrentProfileIndex), "CurrentProfile");
}
