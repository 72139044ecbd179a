/*
 * Runs on the reading thread and turns what the navigation session reports into state_ and
 * DirectShow events. HandleNavPacket runs for each NAV packet: it extends the time line, records
 * the title time, refreshes the buttons and the prohibition mask, marks the pending command done,
 * and drives a backward scan. UpdateLocation and UpdateStreams collect their events into
 * Announcements, so that state_ holds the new place, streams and buttons before any event goes
 * out. HandleStill, HandleWait and HandleStop hold the thread until the still ends, the queues
 * empty or play stops. Every session call in this file holds navLock_, and state_ is touched under
 * stateLock_.
 */
#include <algorithm>
#include <chrono>

#include "platform/outside/tolmire/dvd_domain.h"
#include "platform/outside/tolmire/dvd_navigator.h"
#include "platform/outside/tolmire/dvd_pack.h"

// What the navigator's reading thread learns besides the streams: where
// the disc is (domain, title, chapter, time), its buttons and user
// operations, its stills and waits, and the events that say so.

namespace tolmire {
namespace {

// Room given to the first pictures after a still.
constexpr std::int64_t kLead = kUnitsPerSecond / 10;

// Maps libdvdnav's audio format code to the private stream 1 substream base. Adding the physical
// stream number gives the id, so format 0 with physical stream 1 gives 0x81. An unknown format
// gives -1, which leaves audioId at -1.
int SubstreamBase(int libdvdnavFormat) {
  switch (libdvdnavFormat) {
    case 0: return 0x80;      // AC-3
    case 2: case 3: return 0xC0;  // MPEG audio
    case 4: return 0xA0;      // LPCM
    case 6: return 0x88;      // DTS
    default: return -1;
  }
}

// Maps the disc's audio attribute format to the same substream bases.
int SubstreamBase(DVD_AUDIO_FORMAT format) {
  switch (format) {
    case DVD_AudioFormat_AC3: return 0x80;
    case DVD_AudioFormat_MPEG1: case DVD_AudioFormat_MPEG2: return 0xC0;
    case DVD_AudioFormat_LPCM: return 0xA0;
    case DVD_AudioFormat_DTS: return 0x88;
    default: return -1;
  }
}

}  // namespace

void CDvdNavigator::HandleNavPacket(const NavEvent& event) {
  std::int64_t floor = 0;
  // When the graph's stream time is known, the floor passed to OnVobu is that time plus kLead;
  // otherwise it is 0.
  if (std::optional<std::int64_t> now = StreamNow()) floor = *now + kLead;
  timeLine_.OnVobu(event.vobuStart, event.vobuEnd, floor);
  const std::int64_t titleTime = PtsToReferenceTime(event.titleTime);
  DVD_DOMAIN domain;
  int title;
  {
    std::lock_guard guard(stateLock_);
    state_.titleTime = titleTime;
    domain = state_.domain;
    title = state_.title;
  }
  // Only VOBUs that the time line can place in stream time are noted. Outside a title they are
  // noted with title 0.
  if (std::optional<std::int64_t> start = timeLine_.ToStream(event.vobuStart))
    shared_->titleTimes.Note(*start, domain == DVD_DOMAIN_Title ? title : 0, titleTime, timeLine_.Speed());
  {
    std::lock_guard guard(navLock_);
    // This packet carries the buttons of the current place, so UpdateButtons reads them again
    // after ForgetButtons cleared them.
    buttonsCurrent_ = true;
  }
  UpdateButtons();
  std::uint32_t prohibited;
  {
    std::lock_guard guard(navLock_);
    prohibited = session_->ProhibitedOperations();
  }
  bool changed;
  {
    std::lock_guard guard(stateLock_);
    changed = prohibited != state_.prohibited;
    state_.prohibited = prohibited;
  }
  // The event is posted only when the mask differs from the one already in state_.
  if (changed) Post(EC_DVD_VALID_UOPS_CHANGE, LONG_PTR(prohibited));
  // Only after the place, buttons and mask are in state_ is a blocking command released.
  MarkCommandDone();

  // A backward scan shows one VOBU and steps back over it and a little more.
  if (wantedBackwards_ && domain == DVD_DOMAIN_Title) {
    const double speed = std::max(1.0, wantedSpeed_.load());
    // The target is titleTime minus speed times half a second, minus another half second. At 4x
    // with a title time of 60 s, the target is 57.5 s. Speeds below 1 count as 1, giving a 1 s
    // step back.
    const std::int64_t target = titleTime - std::int64_t(speed * (kUnitsPerSecond / 2)) - kUnitsPerSecond / 2;
    bool searched;
    {
      std::lock_guard guard(navLock_);
      // A target at or below zero, or a refused search, sends the session to the title's start
      // instead.
      searched = target > 0 && session_->TimeSearch(std::uint64_t(ReferenceTimeToPts(target)));
      if (!searched) session_->TimeSearch(0);
    }
    if (!searched) {
      // At the title's start the scan ends: normal play from there.
      wantedSpeed_ = 1.0;
      wantedBackwards_ = false;
      timeLine_.SetSpeed(1.0);
      {
        std::lock_guard guard(stateLock_);
        state_.speed = 1.0;
        state_.backwards = false;
      }
      Post(EC_DVD_PLAYBACK_RATE_CHANGE, 10000);
    }
  }
}

void CDvdNavigator::UpdateLocation(bool announce) {
  int bits = 0, title = 0, chapter = 0;
  {
    std::lock_guard guard(navLock_);
    bits = session_->Domain();
    // If the session cannot give a title and part, both are taken as 0.
    if (!session_->TitleAndPart(title, chapter)) title = chapter = 0;
  }
  const DVD_DOMAIN domain = DomainFromNavigator(bits);
  if (domain != DVD_DOMAIN_Title) title = chapter = 0;
  DVD_DOMAIN oldDomain;
  int oldTitle, oldChapter;
  {
    std::lock_guard guard(stateLock_);
    oldDomain = state_.domain;
    oldTitle = state_.title;
    oldChapter = state_.chapter;
  }
  const bool domainChanged = domain != oldDomain;
  // A title change only counts in the Title domain. Entering from a menu counts even for the same
  // title, and every title change also counts as a chapter change, so a new title always announces
  // its chapter start.
  const bool titleChanged = domain == DVD_DOMAIN_Title && (domainChanged || title != oldTitle);
  const bool chapterChanged = domain == DVD_DOMAIN_Title && (titleChanged || chapter != oldChapter);
  // Only when leaving a title, and only when events are to be announced.
  if (announce && (domainChanged || titleChanged) && oldDomain == DVD_DOMAIN_Title) {
    // The pictures of the title that ends are still on their way: let
    // them through before the ripper hears that the title is over.
    DrainDecoders();
    WaitForQueuesToEmpty(generation_, 2000);
  }
  // The video attributes default to the manager menu's. Once the title set is known, the set's
  // title or menu attributes replace them. In menus the set is titleSetRead_.
  DVD_VideoAttributes video = disc_->ManagerMenuVideo();
  int titleSet = titleSetRead_;
  if (const DvdTitleInfo* info = disc_->Title(title); info && domain == DVD_DOMAIN_Title) titleSet = info->titleSet;
  if (const DvdTitleSetInfo* set = disc_->TitleSet(titleSet)) {
    if (domain == DVD_DOMAIN_Title) video = set->video;
    if (domain == DVD_DOMAIN_VideoTitleSetMenu) video = set->menuVideo;
  }
  {
    std::lock_guard guard(stateLock_);
    state_.domain = domain;
    state_.title = title;
    state_.chapter = chapter;
    state_.titleSet = titleSet;
    state_.video = video;
  }
  Announcements out;
  if (domainChanged) out.push_back({EC_DVD_DOMAIN_CHANGE, domain, 0});
  if (titleChanged) {
    out.push_back({EC_DVD_TITLE_CHANGE, title, 0});
    const DvdTitleInfo* info = disc_->Title(title);
    out.push_back({EC_DVD_ANGLES_AVAILABLE, info && info->angles > 1 ? TRUE : FALSE, 0});
  }
  if (chapterChanged) out.push_back({EC_DVD_CHAPTER_START, chapter, 0});
  // The new place's streams and buttons are in the state before any of
  // its events is out: a title's owner reads its streams on hearing of it.
  TakeStreams(out);
  // After a jump to another domain or title, the old buttons no longer apply. They stay at zero
  // until the next NAV packet.
  if (domainChanged || titleChanged) ForgetButtons(out);
  // With announce false, state_ is still updated, but nothing is posted.
  if (announce) PostAll(out);
}

void CDvdNavigator::UpdateStreams(bool announce) {
  Announcements out;
  TakeStreams(out);
  if (announce) PostAll(out);
}

void CDvdNavigator::PostAll(const Announcements& announcements) {
  for (const Announcement& a : announcements) Post(a.code, a.param1, a.param2);
}

void CDvdNavigator::TakeStreams(Announcements& out) {
  DvdNavigatorState state = State();
  int audioCount = 0, audio = 0, audioId = -1;
  int subCount = 0, sub = 0, subPhysical = -1;
  int chosenAudio, chosenSub;
  {
    std::lock_guard guard(stateLock_);
    chosenAudio = chosenAudio_;
    chosenSub = chosenSubpicture_;
  }
  // An aspect of 16 selects the wide subpicture table, in menus as well as in titles.
  const bool wide = state.video.ulAspectX == 16;
  const DvdTitleInfo* title = state.domain == DVD_DOMAIN_Title ? disc_->Title(state.title) : nullptr;
  const DvdTitleSetInfo* set = title ? disc_->TitleSet(title->titleSet) : nullptr;
  if (title && set) {
    for (int n = 0; n < 8; ++n)
      if (title->audioPhysical[n] >= 0) audioCount = n + 1;
    auto usable = [&](int n) { return n >= 0 && n < 8 && title->audioPhysical[n] >= 0 && n < int(set->audio.size()); };
    // The order of preference is the user's choice, then the disc program's logical stream, then
    // the lowest usable stream. If none is usable, audio is 0 and audioId stays -1.
    audio = usable(chosenAudio) ? chosenAudio : usable(vmAudioLogical_) ? vmAudioLogical_ : -1;
    if (audio < 0)
      for (int n = 0; n < 8 && audio < 0; ++n)
        if (usable(n)) audio = n;
    if (audio >= 0) {
      const int base = SubstreamBase(set->audio[audio].format);
      // For example, an AC-3 stream whose physical number is 2 gets id 0x82.
      if (base >= 0) audioId = base + title->audioPhysical[audio];
    } else {
      audio = 0;
    }
    const auto& physical = wide ? title->subpictureWide : title->subpictureNarrow;
    for (int n = 0; n < 32; ++n)
      if (physical[n] >= 0) subCount = n + 1;
    // The user's subpicture choice is kept if it exists in the table for the current aspect;
    // otherwise the first existing stream is used.
    sub = chosenSub >= 0 && chosenSub < 32 && physical[chosenSub] >= 0 ? chosenSub : -1;
    if (sub < 0)
      for (int n = 0; n < 32 && sub < 0; ++n)
        if (physical[n] >= 0) sub = n;
    if (sub >= 0) subPhysical = physical[sub];
    else sub = 0;
  } else {
    // Menus: the streams the disc's program chose.
    if (vmAudioLogical_ >= 0 && vmAudioPhysical_ >= 0) {
      int format;
      {
        std::lock_guard guard(navLock_);
        format = session_->AudioFormat(vmAudioLogical_);
      }
      const int base = SubstreamBase(format);
      if (base >= 0) audioId = base + vmAudioPhysical_;
      audioCount = 1;
    }
    // The wide value is used only when the picture is wide and that value is set; otherwise the
    // narrow value is used. The low five bits give a physical stream number from 0 to 31.
    subPhysical = wide ? vmSubpictureWide_ : vmSubpictureNarrow_;
    if (subPhysical < 0) subPhysical = vmSubpictureNarrow_;
    subPhysical &= 0x1F;
    // Menus offer the user no subpicture streams to choose from.
    subCount = 0;
  }
  if (subPhysical != subpictureId_) {
    // A different physical subpicture stream drops whatever was partly decoded for the old one.
    subpictures_.Reset();
    subpictureId_ = subPhysical;
  }
  // -1 means no audio substream was picked.
  audioId_ = audioId;
  bool audioChanged, subChanged;
  {
    std::lock_guard guard(stateLock_);
    audioChanged = audio != state_.audio || audioCount != state_.audioCount;
    subChanged = sub != state_.subpicture || subCount != state_.subpictureCount;
    state_.audioCount = audioCount;
    state_.audio = audio;
    state_.subpictureCount = subCount;
    state_.subpicture = sub;
  }
  if (audioChanged) out.push_back({EC_DVD_AUDIO_STREAM_CHANGE, audio, 0});
  if (subChanged) out.push_back({EC_DVD_SUBPICTURE_STREAM_CHANGE, sub, state.subpictureShown ? TRUE : FALSE});
}

void CDvdNavigator::UpdateButtons() {
  int buttons = 0, button = 0;
  NavButtonArea area;
  bool haveArea = false;
  {
    std::lock_guard guard(navLock_);
    // While buttonsCurrent_ is false, the count reads as 0, so nothing is selectable until the
    // next NAV packet.
    buttons = buttonsCurrent_ ? session_->ButtonCount() : 0;
    button = buttons > 0 ? session_->CurrentButton() : 0;
    // A current button beyond the count is treated as no selection.
    if (button > buttons) button = 0;
    // If the area cannot be read, the highlight is cleared below.
    haveArea = button > 0 && session_->ButtonArea(button, 0, area);
  }
  if (haveArea)
    shared_->overlay.SetHighlight(DvdHighlight{area.left, area.top, area.right, area.bottom, area.palette});
  else
    shared_->overlay.SetHighlight(std::nullopt);
  bool changed;
  {
    std::lock_guard guard(stateLock_);
    changed = buttons != state_.buttons || button != state_.button;
    state_.buttons = buttons;
    state_.button = button;
  }
  // The event carries the button count and the selected button number.
  if (changed) Post(EC_DVD_BUTTON_CHANGE, buttons, button);
}

void CDvdNavigator::ForgetButtons(Announcements& out) {
  {
    // libdvdnav keeps the last NAV packet's buttons until the next one.
    std::lock_guard guard(navLock_);
    buttonsCurrent_ = false;
  }
  shared_->overlay.SetHighlight(std::nullopt);
  bool changed;
  {
    std::lock_guard guard(stateLock_);
    // A change is reported only if some button was known before, so repeated jumps do not post
    // repeated clears.
    changed = state_.buttons != 0 || state_.button != 0;
    state_.buttons = state_.button = 0;
  }
  if (changed) out.push_back({EC_DVD_BUTTON_CHANGE, 0, 0});
}

void CDvdNavigator::HandleStill(const NavEvent& event, std::uint64_t generation) {
  // The still picture must come out of the decoder to be seen.
  DrainDecoders();
  const int seconds = event.stillSeconds;
  int buttons;
  {
    std::lock_guard guard(stateLock_);
    state_.still = true;
    buttons = state_.buttons;
  }
  stillReleased_ = false;
  // The first parameter is TRUE when the still has no buttons, and the second gives its length in
  // seconds.
  Post(EC_DVD_STILL_ON, buttons > 0 ? FALSE : TRUE, seconds);
  // A command that jumped to this still stops blocking here, before the still is waited out.
  MarkCommandDone();
  // A timed still lasts its seconds on the graph's clock (eight times as
  // fast in the fast start); an endless one until released or left.
  std::optional<std::int64_t> start = StreamNow();
  const auto wallStart = std::chrono::steady_clock::now();
  auto over = [&] {
    // Lengths of 255 and above never end by time.
    if (seconds >= 255) return false;
    const std::int64_t length = std::int64_t(seconds) * kUnitsPerSecond;
    // The graph's clock is used when both readings exist; otherwise the wall clock since entry is
    // used.
    if (std::optional<std::int64_t> now = StreamNow(); now && start) return *now - *start >= length;
    return std::chrono::steady_clock::now() - wallStart >= std::chrono::seconds(seconds);
  };
  {
    std::unique_lock guard(wakeLock_);
    while (!Interrupted(generation) && !stillReleased_ && !over()) {
      if (!start) start = StreamNow();
      // The loop polls every 20 ms because the graph clock advances without any notify. StillOff
      // and Jump set stillReleased_ and notify.
      wake_.wait_for(guard, std::chrono::milliseconds(20));
    }
  }
  // On quit the thread leaves without touching state_ or posting.
  if (quit_) return;
  // A newer generation means a command has already moved the session, so StillSkip is called only
  // when none has.
  if (generation_ == generation) {
    std::lock_guard guard(navLock_);
    session_->StillSkip();
  }
  {
    std::lock_guard guard(stateLock_);
    state_.still = false;
  }
  Post(EC_DVD_STILL_OFF, 0);
}

void CDvdNavigator::HandleWait(std::uint64_t generation) {
  WaitForQueuesToEmpty(generation, 1000);
  std::lock_guard guard(navLock_);
  // After the queues have drained or the limit has passed, the session is told to continue past
  // its wait.
  session_->WaitSkip();
}

void CDvdNavigator::HandleStop(std::uint64_t generation) {
  // The last pictures are let out before the stop is announced.
  DrainDecoders();
  WaitForQueuesToEmpty(generation, 2000);
  stopped_ = true;
  {
    std::lock_guard guard(stateLock_);
    state_.domain = DVD_DOMAIN_Stop;
    state_.title = state_.chapter = 0;
    state_.buttons = state_.button = 0;
  }
  // The domain change is posted before the stop, and the pending command is released last.
  Post(EC_DVD_DOMAIN_CHANGE, DVD_DOMAIN_Stop);
  Post(EC_DVD_PLAYBACK_STOPPED, 0);
  MarkCommandDone();
}

}  // namespace tolmire
