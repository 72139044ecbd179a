// The main dialog's answers to the navigation core's notifications: the
// title, state and rip progress texts, and the fast start's steps.
#include <algorithm>
#include <cstdio>

#include "ripper/rip_dialog_logic.h"
#include "ripper/rip_output_files.h"
#include "ripper/rip_time.h"

namespace {

std::string Hms(const char* format, int a) {
  char text[96];
  std::snprintf(text, sizeof text, format, a / 3600, a / 60 % 60, a % 60);
  return text;
}

}  // namespace

std::string RipDialogLogic::TitleText(int title, int titles, int chapter, int chapters) {
  char text[96];
  std::snprintf(text, sizeof text, "[Title: %02d/%02d]  [Chapter: %02d/%02d]", title, titles, chapter, chapters);
  return text;
}

void RipDialogLogic::UpdateTitleText() {
  ports_.controls.SetControlText(rip_ids::kTitleText, TitleText(title_, titleCount_, chapter_, chapterCount_));
}

void RipDialogLogic::OnStatusUpdate() {
  if (!core_) return;
  RipControlsPort& controls = ports_.controls;
  const bool ripping = engine_.ripping.load() != 0;
  if (ripping) {
    const int position = TimecodeSeconds(core_->CurrentTime());
    state_.ripPosition = position;
    const int start = state_.ripStart.load();
    const int end = state_.ripEnd.load();
    const int duration = state_.ripDuration.load();
    // An empty range never divides: it is all done once reached.
    double percent = duration > 0 ? (position - start) * 100.0 / duration : (position >= end ? 100.0 : 0.0);
    percent = std::clamp(percent, 0.0, 100.0);
    const int remaining = end - position;
    if (remaining > 0) {
      char text[96];
      std::snprintf(text, sizeof text, "%.2f %%  Remain: %s", std::max(percent, 0.1), FormatHms(remaining).c_str());
      progressText_ = text;
      if (position > 0) Post(kTaskProgress, static_cast<int>(percent));
    }
    const std::string& path = profile_.Settings().outputPath;
    const std::size_t slash = path.find_last_of('/');
    const std::string file = slash == std::string::npos ? currentTitleName_ : path.substr(slash + 1);
    // The folder the file really goes to: a disc without a label is named
    // after its folder there, not "unknow".
    controls.SetControlText(rip_ids::kSaveAsText, "Save as: " + file + ",    Subdirectory: " +
                                                      RipSubdirectory(outputSubdirectory_, dvdPath_) + "/");
    char range[96];
    std::snprintf(range, sizeof range, "[Start: %02d:%02d:%02d End: %02d:%02d:%02d]", start / 3600, start / 60 % 60,
                  start % 60, end / 3600, end / 60 % 60, end % 60);
    controls.SetControlText(rip_ids::kRangeText, range);
    if (position > 0) controls.SetControlText(rip_ids::kFinishedText, Hms("[Finished  %02d:%02d:%02d]", position - start));
  } else {
    controls.SetControlText(rip_ids::kRangeText, "");
    controls.SetControlText(rip_ids::kFinishedText, "");
  }
  ShowStatusTexts();
  RunFastStart();
}

void RipDialogLogic::ShowStatusTexts() {
  const bool ripping = engine_.ripping.load() != 0;
  const bool fastStart = modeFlags_ == DECODER_CONTROL::kModeFastStart;
  std::string text;
  switch (core_->State()) {
    case CDvdMpcCore::kStateNone:
      break;
    case CDvdMpcCore::kStatePlaying:
      text = ripping ? "[Converting]" : fastStart ? "[Go forward to Main Title]" : "[Play]";
      break;
    case CDvdMpcCore::kStateFrameStepping:
    case CDvdMpcCore::kStatePaused:
      text = ripping ? "[Converting]" : "[Pause]";
      break;
    case CDvdMpcCore::kStateScanning:
      text = fastStart ? "Go forward to Main Title" : "[Loading]";
      break;
    default:
      text = "[Stop]";
      break;
  }
  ports_.controls.SetControlText(rip_ids::kStateText, text);
}

void RipDialogLogic::ShowPlayOrPause() {
  const int state = core_ ? core_->State() : CDvdMpcCore::kStateNone;
  const bool running = state == CDvdMpcCore::kStatePlaying || state == CDvdMpcCore::kStateScanning;
  ports_.controls.ShowControl(rip_ids::kPlayButton, !running);
  ports_.controls.ShowControl(rip_ids::kPauseButton, running);
}

void RipDialogLogic::OnContextMenu() { ports_.controls.ShowDvdMenu(BuildStreamMenus()); }

void RipDialogLogic::OnDomainChange(int domain) {
  domain_ = domain;
  engine_.SetShownDomain(domain);
  if (firstPlayedTitle_ != 0 && domain != kDvdDomainTitle) firstPlayedTitleEnded_ = true;
  if (modeFlags_ == DECODER_CONTROL::kModeFastStart && engine_.fastForward.load() != 0 && (domain == 2 || domain == 3))
    ports_.controls.SetControlText(rip_ids::kTitleText, "-");
  // The disc stopped on its way to its main title: it ends there, or its
  // own commands led into a part that cannot be read. Nothing more comes
  // by itself, so the pending action is taken as without the fast start,
  // going to the chosen titles directly.
  if (core_ && domain == kDvdDomainStop && modeFlags_ == DECODER_CONTROL::kModeFastStart &&
      engine_.fastForward.load() != 0) {
    SetClockMode(DECODER_CONTROL::kModePlay);
    Post(kTaskDiscOpened, openSerial_);
  }
}

void RipDialogLogic::OnTitleChange(int title) {
  if (!core_) return;
  title_ = title;
  titleCount_ = core_->TitleCount();
  chapter_ = core_->CurrentChapter();
  chapterCount_ = core_->ChapterCount();
  engine_.SetShownTitle(title);
  if (firstPlayedTitle_ != 0 && title != firstPlayedTitle_) firstPlayedTitleEnded_ = true;
  UpdateTitleText();
  char name[32];
  std::snprintf(name, sizeof name, "Title%02d", title);
  currentTitleName_ = name;
  defaultStart_ = DVD_HMSF_TIMECODE{0, 0, 1, 0};
  defaultEnd_ = core_->TitleLength();
  defaultLength_ = core_->TitleLength();
}

void RipDialogLogic::OnChapterChange(int chapter) {
  chapter_ = chapter;
  UpdateTitleText();
}

void RipDialogLogic::OnButtonChange() {
  if (!core_ || modeFlags_ != DECODER_CONTROL::kModeFastStart || engine_.fastForward.load() == 0) return;
  IDvdInfo2* info = core_->DvdInfo();
  IDvdControl2* control = core_->DvdControl();
  if (!info || !control) return;
  ULONG available = 0, current = 0;
  if (SUCCEEDED(info->GetCurrentButton(&available, &current)) && available >= 1 && current >= 1)
    control->ActivateButton();
}

void RipDialogLogic::OnDvdError() {
  // The core has shown the error and stopped the graph: the title is lost.
  if (engine_.ripping.load() != 0) {
    engine_.FailTitle("The DVD reported an error and playback stopped.");
    return;
  }
  // A fast start the error stopped (a disc refused for its region, left so)
  // never reaches its main title; left pending it would keep Play and
  // Pause ignored. The disc rests in play mode, and Play opens it again.
  if (modeFlags_ == DECODER_CONTROL::kModeFastStart && core_ && core_->State() == CDvdMpcCore::kStateStopped)
    SetClockMode(DECODER_CONTROL::kModePlay);
}
