// The navigation core's handling of the graph's DVD events.

#include "platform/app/control_messages.h"
#include "platform/app/message_box.h"
#include "ripper/dvd_event_texts.h"
#include "ripper/dvd_mpc_core.h"

// Takes queued events without waiting (timeout 0) until the queue is empty. Each event's
// parameters are freed through the local interface pointer, so the free still works when the
// handler reports the core deleted. The loop ends as soon as the shared alive flag turns false.
void CDvdMpcCore::HandleGraphEvents() {
  // Held here: the owner may delete the core while an event is handled,
  // and the event's parameters are still to be freed then.
  ComPtr<IMediaEventEx> events = graph_.events;
  if (!events) return;
  // A copy of the shared flag outlives the core, so reading it after a deletion is still valid.
  const std::shared_ptr<bool> alive = alive_;
  LONG code = 0;
  LONG_PTR param1 = 0, param2 = 0;
  while (*alive && events->GetEvent(&code, &param1, &param2, 0) == S_OK) {
    const bool stillHere = HandleGraphEvent(code, param1, param2);
    events->FreeEventParams(code, param1, param2);
    if (!stillHere) return;
  }
}

// Needs graph_.dvdInfo set and currentTitle_ already updated, because the chapter count is asked
// for that title. Title length and chapter count fall back to zero when unread, while the title
// count and the video attributes keep their old values.
void CDvdMpcCore::ReadTitleState() {
  IDvdInfo2& info = *graph_.dvdInfo.Get();
  ULONG volumes = 0, volume = 0, titles = 0;
  DVD_DISC_SIDE side = DVD_SIDE_A;
  if (SUCCEEDED(info.GetDVDVolumeInfo(&volumes, &volume, &side, &titles))) titleCount_ = static_cast<int>(titles);
  // What belongs to the title before is no longer true when it cannot be read.
  DVD_HMSF_TIMECODE length{};
  ULONG flags = 0;
  titleLength_ = SUCCEEDED(info.GetTotalTitleTime(&length, &flags)) ? length : DVD_HMSF_TIMECODE{};
  ULONG chapters = 0;
  chapterCount_ = SUCCEEDED(info.GetNumberOfChapters(static_cast<ULONG>(currentTitle_), &chapters))
                      ? static_cast<int>(chapters)
                      : 0;
  ReadAudioState();
  ReadSubpictureState();
  DVD_VideoAttributes video{};
  if (SUCCEEDED(info.GetCurrentVideoAttributes(&video))) {
    aspectX_ = static_cast<int>(video.ulAspectX);
    aspectY_ = static_cast<int>(video.ulAspectY);
    frameRate_ = static_cast<int>(video.ulFrameRate);
  }
}

// Returns whether the core still exists after the event. Every owner callback and message box may
// delete it, so after each one the copied flag decides. With any of the three graph interfaces
// missing, the event is ignored.
bool CDvdMpcCore::HandleGraphEvent(LONG code, LONG_PTR param1, LONG_PTR param2) {
  const std::shared_ptr<bool> alive = alive_;
  if (!graph_.dvdControl || !graph_.dvdInfo || !graph_.control) return true;
  switch (code) {
    case EC_STEP_COMPLETE:
      stepComplete_ = true;
      break;
    case EC_DVD_DOMAIN_CHANGE:
      domain_ = static_cast<int>(param1);
      // Only a known domain value updates inMenu_; any other value is still stored and passed on.
      if (domain_ >= DVD_DOMAIN_FirstPlay && domain_ <= DVD_DOMAIN_Stop)
        inMenu_ = domain_ == DVD_DOMAIN_VideoManagerMenu || domain_ == DVD_DOMAIN_VideoTitleSetMenu;
      owner_->OnDomainChange(domain_);
      break;
    case EC_DVD_TITLE_CHANGE:
      currentTitle_ = static_cast<int>(param1);
      ReadTitleState();
      owner_->OnTitleChange(currentTitle_);
      break;
    case EC_DVD_CHAPTER_START:
      currentChapter_ = static_cast<int>(param1);
      owner_->OnChapterChange(currentChapter_);
      break;
    case EC_DVD_AUDIO_STREAM_CHANGE:
      currentAudioStream_ = static_cast<int>(param1);
      owner_->OnAudioChange();
      break;
    case EC_DVD_SUBPICTURE_STREAM_CHANGE:
      currentSubpictureStream_ = static_cast<int>(param1);
      owner_->OnSubpictureChange();
      break;
    case EC_DVD_ANGLE_CHANGE:
      owner_->OnAngleChange();
      break;
    case EC_DVD_BUTTON_CHANGE:
      owner_->OnButtonChange();
      break;
    case EC_DVD_VALID_UOPS_CHANGE:
      owner_->OnValidOperationsChange();
      break;
    case EC_DVD_STILL_ON:
      if (param1 == 1) stillOn_ = true;  // no buttons: StillOff releases it
      break;
    case EC_DVD_STILL_OFF:
      stillOn_ = false;
      break;
    case EC_DVD_ERROR:
      // On the first region error the user gets a box, playback stops, and the region chooser
      // opens with regionRefused_ already set, so region errors handled while the flag is set only
      // stop playback. The flag is cleared only when the change succeeds and the core survives it;
      // a cancelled chooser leaves later region errors silent.
      if (param1 == DVD_ERROR_InvalidDiscRegion && regionRefused_) {
        // Brought by a start made before the user was told: told once.
        if (SUCCEEDED(graph_.control->Stop())) state_ = kStateStopped;
        break;
      }
      ShowMessage(DvdErrorText(param1), kDvdErrorCaption, app::MB_ICONINFORMATION);
      if (!*alive) return false;
      if (SUCCEEDED(graph_.control->Stop())) state_ = kStateStopped;
      // A disc of another region: the user may give the drive its region.
      if (param1 == DVD_ERROR_InvalidDiscRegion) {
        regionRefused_ = true;
        if (ChangeDvdRegion() && *alive) regionRefused_ = false;
        if (!*alive) return false;
      }
      owner_->OnDvdError();
      break;
    case EC_DVD_WARNING:
      // A warning with no text shows no box but still reaches the owner.
      if (const char* text = DvdWarningText(param1)) {
        ShowMessage(text, kDvdWarningCaption, app::MB_ICONINFORMATION);
        if (!*alive) return false;
      }
      owner_->OnDvdWarning();
      break;
    case EC_DVD_NO_FP_PGC:
      // A disc with no first-play chain is started at title 1, and the result is not checked.
      graph_.dvdControl->PlayTitle(1, DVD_CMD_FLAG_None);
      break;
    case EC_DVD_PLAYBACK_RATE_CHANGE:
      owner_->OnPlaybackRateChange(static_cast<int>(param1));
      break;
    case EC_DVD_PARENTAL_LEVEL_CHANGE: {
      const int answer = ShowMessage(ParentalLevelQuestion(param1), kParentalLevelCaption, app::MB_YESNO);
      if (!*alive) return false;
      // Any answer other than Yes refuses the new level. If the core went away during the box, no
      // answer is given.
      graph_.dvdControl->AcceptParentalLevelChange(answer == app::IDYES ? TRUE : FALSE);
      break;
    }
    case EC_DVD_ANGLES_AVAILABLE:
      owner_->OnAnglesAvailable();
      break;
    case EC_DVD_CURRENT_HMSF_TIME: {
      currentTime_ = UnpackHmsfTimecode(param1);
      DVD_HMSF_TIMECODE length{};
      ULONG flags = 0;
      // Unlike ReadTitleState, a failed read keeps the previous length.
      if (SUCCEEDED(graph_.dvdInfo->GetTotalTitleTime(&length, &flags))) titleLength_ = length;
      owner_->OnStatusUpdate();
      break;
    }
    default:
      break;
  }
  return *alive;
}
