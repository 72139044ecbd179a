// The main dialog's disc: opening and reopening it, the fast start to the
// main title, and the title list built from it.
#include <algorithm>
#include <cstdio>

#include "engine/ascii_text.h"
#include "engine/path_utils.h"
#include "platform/app/message_box.h"
#include "ripper/disc_volume_label.h"
#include "ripper/rip_dialog_logic.h"
#include "ripper/rip_output_files.h"
#include "ripper/rip_time.h"
#include "ripper/ui_thread_wait.h"

namespace {

// The small preview beside the title list.
constexpr win::Rect kSmallPreview{585, 301, 585 + 180, 301 + 133};
// How long a title visited for the list may take to come up.
constexpr std::chrono::milliseconds kTitleWaitLimit{2000};

std::string FormatText(const char* format, int value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

void RipDialogLogic::ReleaseCore() {
  if (!core_) return;
  core_->Stop();
  engine_.SetDiscOpen(false);
  engine_.SetClock(nullptr);
  core_.reset();
}

bool RipDialogLogic::LoadDvdSource(const std::string& path) {
  ReleaseCore();
  // What was posted for an earlier open is no longer for this one.
  ++openSerial_;
  dvdPath_ = path;
  firstPlayedTitle_ = 0;
  firstPlayedTitleEnded_ = false;
  // What the last disc's core reported is no longer so.
  title_ = titleCount_ = chapter_ = chapterCount_ = domain_ = 0;

  core_ = std::make_unique<CDvdMpcCore>(this, ports_.controls.VideoHostWindow(), services_.core);
  core_->SetDvdPath(path);
  if (!core_->Init()) {
    core_.reset();
    ports_.prompts.ShowMessageBox("Note", true, "Tip:Don't find a valid DVD source when open DVD directory",
                                  app::MB_ICONINFORMATION);
    return false;
  }
  // The control block first: the clock mode below writes its mode flags.
  engine_.stopRequest = 1;
  engine_.ResetDecoderControl();
  if (settings_.needFast) {
    SetClockMode(DECODER_CONTROL::kModeFastStart);
    rootMenuShown_ = false;
  } else {
    SetClockMode(DECODER_CONTROL::kModePlay);
  }
  engine_.SetClock(ComPtr<CVirtualClock>(core_->Clock()));
  engine_.SetShownTitle(0);
  engine_.SetShownDomain(0);
  engine_.SetDiscOpen(true);
  // Kept until the dialog goes: tolmire holds the buffers and the control
  // block from any successful registration on, whatever the later discs do.
  if (services_.startDelivery &&
      services_.startDelivery(&RipEngine::VideoCallback, &RipEngine::AudioCallback, engine_.WorkBuffer1(),
                              engine_.WorkBuffer2(), &engine_.Control()) != 0)
    deliveryStarted_ = true;

  ports_.controls.ShowStartupPicture(false);
  ports_.controls.ShowControl(rip_ids::kVideoHost, true);
  core_->Play();
  ports_.controls.ShowControl(rip_ids::kPlayButton, true);
  ports_.controls.ShowControl(rip_ids::kPauseButton, false);

  const std::string label = services_.volumeLabel ? services_.volumeLabel(path) : ReadDiscVolumeLabel(path);
  outputSubdirectory_ = MakeSubdirectoryName(label);
  // Without the fast start no main title is waited for: the pending action
  // (the list, playing or ripping a row) is taken once this open has
  // returned and the disc runs.
  if (!settings_.needFast) Post(kTaskDiscOpened, openSerial_);
  return true;
}

void RipDialogLogic::ResetPlayStatuses() {
  for (int row = 0; row < ports_.titles.RowCount(); ++row)
    if (EqualsIgnoringCase(ports_.titles.StatusText(row), "Play")) ports_.titles.SetStatusText(row, "-");
}

void RipDialogLogic::ReloadDvdSource(int action) {
  if (engine_.ripping.load() != 0) return;
  // Between two titles of a running queue only the queue reopens the disc:
  // another action would take the place of its pending rip, and a new
  // list would pull the rows from under it.
  if (queueRunning_ && action != kReloadRipRow) return;
  if (action == kReloadBuildList) {
    // Each disc opened gets a list of its own. The old rows go at once, so
    // that no click on them turns the pending build into a play.
    listBuilt_ = false;
    rows_.clear();
    ports_.titles.RemoveAllRows();
    state_.currentRow = -1;
    state_.discReady = 0;
  }
  state_.pendingReloadAction = action;
  ResetPlayStatuses();
  const int row = state_.currentRow.load();
  if (row >= 0 && row < ports_.titles.RowCount()) ports_.titles.SetStatusText(row, "Loading...");
  ReleaseCore();
  // A queue whose disc cannot be opened again gives the row up rather than
  // waiting at "Loading..." for a fast start that never comes.
  if (!LoadDvdSource(dvdPath_) && action == kReloadRipRow && queueRunning_) {
    std::string reason = "The disc at \"";
    reason += dvdPath_;
    reason += "\" could not be opened again.";
    GiveUpRow(row, reason);
  }
}

bool RipDialogLogic::WaitForTitle(int title, std::chrono::milliseconds limit) {
  // The core learns of the new title from the graph's event, which comes as
  // a message: the loop runs until it has been handled. A handler may close
  // the disc meanwhile; that ends the wait too.
  RunLoopUntil([&] { return !core_ || core_->CurrentTitle() == title; }, limit);
  return core_ && core_->CurrentTitle() == title;
}

bool RipDialogLogic::FastStartReached(const DVD_HMSF_TIMECODE& length) {
  if (length.bHours > 0 || length.bMinutes >= 30) return true;
  // A disc of one title (a home-made disc without menus, say) has no other
  // title to go on to: the one playing is its main title, however short.
  // Waiting for a second title would wait for ever, as such a disc stops
  // once its title has played.
  if (DiscTitleCount() == 1) return true;
  // No main title yet. A disc may have none: once the first title that
  // played has ended and a title plays again, the list is built all the same.
  if (firstPlayedTitle_ == 0) {
    firstPlayedTitle_ = title_;
    return false;
  }
  return firstPlayedTitleEnded_;
}

void RipDialogLogic::RunFastStart() {
  if (!core_ || modeFlags_ != DECODER_CONTROL::kModeFastStart || engine_.fastForward.load() == 0 ||
      domain_ != kDvdDomainTitle)
    return;
  DVD_HMSF_TIMECODE length{};
  ULONG flags = 0;
  if (!core_->DvdInfo() || FAILED(core_->DvdInfo()->GetTotalTitleTime(&length, &flags))) return;
  if (!FastStartReached(length)) {
    if (!rootMenuShown_ && core_->ShowRootMenu()) rootMenuShown_ = true;
    Post(kTaskDiscReady, 0);
    return;
  }

  SetClockMode(DECODER_CONTROL::kModePlay);
  TakePendingAction(false);
}

void RipDialogLogic::RunPlayStart(int openSerial) {
  // Only for the disc this message was posted for, and only once.
  if (openSerial != openSerial_ || !core_ || modeFlags_ != DECODER_CONTROL::kModePlay ||
      engine_.fastForward.load() != 0 || engine_.ripping.load() != 0)
    return;
  ++openSerial_;
  TakePendingAction(true);
}

bool RipDialogLogic::GoToRowTitle(int title) {
  if (!core_ || title < 1) return false;
  if (core_->Domain() == kDvdDomainTitle && core_->CurrentTitle() == title) return true;
  if (!core_->PlayTitle(title, 1)) return false;
  // Both the domain and the title event have to be handled: playing and
  // ripping a row start only in the Title domain.
  RunLoopUntil([&] { return !core_ || (core_->Domain() == kDvdDomainTitle && core_->CurrentTitle() == title); },
               kTitleWaitLimit);
  return core_ && core_->Domain() == kDvdDomainTitle && core_->CurrentTitle() == title;
}

void RipDialogLogic::TakePendingAction(bool fromDiscStart) {
  Post(kTaskDiscReady, 1);
  core_->ShowSubpicture(true);
  const int action = state_.pendingReloadAction.load();
  const int row = state_.currentRow.load();
  const int rowTitle = row >= 0 && row < RowCount() ? Row(row).dvdTitle : 0;
  if (action == kReloadPlayRow) {
    // A disc that was not run to its main title rests at its start: the
    // row's title is sought first, or playing it would reopen the disc
    // again and again.
    if (fromDiscStart && !GoToRowTitle(rowTitle)) {
      if (row >= 0 && row < ports_.titles.RowCount()) ports_.titles.SetStatusText(row, "-");
      ShowPlayOrPause();
      return;
    }
    PlayTitleRow(rowTitle);
    return;
  }
  if (action == kReloadRipRow) {
    if (queueRunning_) {
      std::string reason;
      int result = kNotInTitle;
      if (fromDiscStart && !GoToRowTitle(rowTitle))
        reason = StartRefusalText(kNotInTitle, rowTitle);
      else
        result = StartTitleConversionFor(row, rowTitle, reason);
      if (result != kStarted && result != kAlreadyRipping) GiveUpRow(row, reason);
    } else if (row >= 0 && row < ports_.titles.RowCount()) {
      // The queue was stopped while the disc was reopened.
      ports_.titles.SetStatusText(row, "-");
    }
  }
  if (!core_) return;
  ports_.controls.ShowControl(rip_ids::kTitleList, true);
  ports_.controls.ShowStartupPicture(false);
  ports_.controls.MoveControl(rip_ids::kVideoHost, kSmallPreview);
  if (action == kReloadBuildList) FillTitleList();
}

void RipDialogLogic::FillTitleList() {
  if (!core_ || listBuilding_) return;
  listBuilding_ = true;
  if (listBuilt_) {
    listBuilding_ = false;
    return;
  }
  listBuilt_ = true;
  profile_.SetChoice(kOptionAll, 0);
  rows_.clear();
  ports_.titles.RemoveAllRows();

  const int count = DiscTitleCount();
  for (int i = 0; i < count && core_; ++i) {
    const int title = i + 1;
    // A title the disc cannot play (its title set is damaged) is not
    // visited: going there would only bring the disc's error.
    ULONG chapters = 0;
    if (IDvdInfo2* info = core_->DvdInfo(); info && FAILED(info->GetNumberOfChapters(title, &chapters))) continue;
    if (!(i == 0 && core_->CurrentTitle() == 1)) {
      if (!core_->PlayTitle(title, 1)) continue;
    }
    if (!WaitForTitle(title, kTitleWaitLimit)) continue;
    const DVD_HMSF_TIMECODE length = core_->TitleLength();
    if (TimecodeSeconds(length) < kListedSeconds) continue;

    TitleRowRecord record;
    record.dvdTitle = title;
    record.chapterCount = core_->ChapterCount();
    record.aspectX = core_->AspectX();
    record.aspectY = core_->AspectY();
    AUDIO_SUBTITLE& streams = record.streams;
    const int audioCount = std::min(core_->AudioStreamCount(), 8);
    for (int n = 0; n < audioCount; ++n) {
      std::string name;
      if (!core_->GetAudioLanguage(n, name) || name.size() <= 1) break;
      streams.audioNames.push_back(name);
    }
    if (streams.audioNames.empty()) {
      streams.audioNames.push_back(kNoAudioText);
      streams.audioIndex = 0;
    } else {
      streams.audioIndex = std::clamp(core_->CurrentAudioStream(), 0, static_cast<int>(streams.audioNames.size()) - 1);
    }
    streams.subtitleNames.push_back(kHideSubtitleText);
    const int subpictures = std::min(core_->SubpictureStreamCount(), 32);
    if (subpictures <= 0) {
      streams.subtitleNames.push_back(kNoSubtitleText);
    } else {
      for (int n = 0; n < subpictures; ++n) {
        std::string name;
        core_->GetSubpictureLanguage(n, name);
        streams.subtitleNames.push_back(name);
      }
    }
    streams.subtitleIndex =
        !core_->SubpictureOff() && subpictures > 0 ? std::clamp(core_->CurrentSubpictureStream() + 1, 1, subpictures) : 0;

    record.output.name = FormatText("Title%02d", title);
    record.output.start = DVD_HMSF_TIMECODE{0, 0, 1, 0};
    record.output.end = length;
    record.output.length = length;

    const TitleRowText row{FormatText("Title_%03d.mp4", title), core_->ChapterCount(), 0, TimecodeSeconds(length),
                           std::string(1, '-'), TimecodeSeconds(length) > kCheckedSeconds};
    ports_.titles.AddTitleRow(row);
    rows_.push_back(std::move(record));
  }
  if (!rows_.empty()) {
    SelectRow(0);
    FillStreamCombos(0);
    const OUTPUT_TITLE& first = rows_.front().output;
    ports_.controls.ShowRange(TimecodeSeconds(first.length), TimecodeSeconds(first.start),
                              TimecodeSeconds(first.end));
  }
  if (core_) core_->Stop();
  listBuilding_ = false;
  ShowListedStatus();
}

int RipDialogLogic::DiscTitleCount() const {
  // Read from the disc: the core learns the count only with the first title
  // that plays, and a disc opened without the fast start rests in its menu.
  ULONG volumes = 0, volume = 0, titles = 0;
  DVD_DISC_SIDE side = DVD_SIDE_A;
  IDvdInfo2* info = core_->DvdInfo();
  if (info && SUCCEEDED(info->GetDVDVolumeInfo(&volumes, &volume, &side, &titles))) return static_cast<int>(titles);
  return core_->TitleCount();
}

void RipDialogLogic::ShowListedStatus() {
  if (!core_) return;
  // The titles visited while listing are gone and the disc is stopped: the
  // texts say so now rather than at the next time event. The title line
  // names the current row's title, the one Play starts.
  const int row = state_.currentRow.load();
  if (row >= 0 && row < RowCount()) {
    const TitleRowRecord& record = Row(row);
    ports_.controls.SetControlText(rip_ids::kTitleText,
                                   TitleText(record.dvdTitle, core_->TitleCount(), 0, record.chapterCount));
  } else {
    ports_.controls.SetControlText(rip_ids::kTitleText, "-");
  }
  ShowStatusTexts();
}

void RipDialogLogic::FillStreamCombos(int row) {
  if (row < 0 || row >= RowCount()) return;
  const AUDIO_SUBTITLE& streams = Row(row).streams;
  ports_.controls.FillCombo(rip_ids::kAudioCombo, streams.audioNames, streams.audioIndex);
  ports_.controls.FillCombo(rip_ids::kSubtitleCombo, streams.subtitleNames, streams.subtitleIndex);
}

bool RipDialogLogic::RemoveRow(int row) {
  if (Ripping() || queueRunning_ || listBuilding_) return false;
  if (row < 0 || row >= RowCount()) return false;
  rows_.erase(rows_.begin() + row);
  return true;
}

bool RipDialogLogic::ClearRows() {
  if (Ripping() || queueRunning_ || listBuilding_) return false;
  rows_.clear();
  state_.currentRow = -1;
  return true;
}

bool RipDialogLogic::CloseDisc() {
  if (Ripping() || queueRunning_ || listBuilding_) return false;
  ReleaseCore();
  engine_.fastForward = 0;
  state_.discReady = 0;
  listBuilt_ = false;
  title_ = titleCount_ = chapter_ = chapterCount_ = domain_ = 0;
  return true;
}

StreamMenus RipDialogLogic::BuildStreamMenus() const {
  StreamMenus menus;
  if (!core_) return menus;
  const int audio = core_->AudioStreamCount();
  for (int n = 0; n < audio; ++n) {
    std::string name;
    core_->GetAudioLanguage(n, name);
    menus.audio.push_back({32901 + n, name, n == core_->CurrentAudioStream(), false});
  }
  if (menus.audio.empty()) menus.audio.push_back({32900, kNoAudioText, false, false});
  const bool off = core_->SubpictureOff();
  menus.subtitles.push_back({32789, kHideSubtitleText, off, false});
  menus.subtitles.push_back({0, "", false, true});
  const int subpictures = core_->SubpictureStreamCount();
  for (int n = 0; n < subpictures; ++n) {
    std::string name;
    core_->GetSubpictureLanguage(n, name);
    menus.subtitles.push_back({32801 + n, name, !off && n == core_->CurrentSubpictureStream(), false});
  }
  if (subpictures <= 0) menus.subtitles.push_back({32800, kNoSubtitleText, false, false});
  return menus;
}
