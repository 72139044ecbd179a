/*
 * Turns the player's commands into moves of the navigation session or into changes of the shared
 * state, after checking the domain, the arguments and the disc's prohibition mask. Commands that
 * move the disc go through Jump. Jump calls the session under navLock_, raises generation_, ends
 * any still and wakes the reading thread; with the block flag, the caller then waits until
 * doneGeneration_ catches up or until kBlockTimeout runs out. Audio and subpicture choices are
 * written into state_ under stateLock_ and flagged with streamsChanged_ for the reading thread.
 * Button selection acts on the session directly and then refreshes the highlight.
 */
#include <chrono>

#include "platform/outside/tolmire/dvd_domain.h"
#include "platform/outside/tolmire/dvd_navigator.h"
#include "platform/outside/tolmire/dvd_pack.h"

// The navigator's commands, called on the UI thread.

namespace tolmire {
namespace {

// The disc's user operations, in the order of its prohibition mask.
constexpr std::uint32_t kUopTitleOrTimePlay = 1u << 0;
constexpr std::uint32_t kUopChapterPlay = 1u << 1;
constexpr std::uint32_t kUopTitlePlay = 1u << 2;
constexpr std::uint32_t kUopTimeOrChapterSearch = 1u << 5;
constexpr std::uint32_t kUopPrevChapter = 1u << 6;
constexpr std::uint32_t kUopNextChapter = 1u << 7;
constexpr std::uint32_t kUopForwardScan = 1u << 8;
constexpr std::uint32_t kUopBackwardScan = 1u << 9;
// Indexed by the DVD_MENU_ID value. ShowMenu only admits Title through Chapter (2 to 7 in
// DirectShow), so those ids map to bits 10 to 15, and the two leading zeros only pad the index.
constexpr std::uint32_t kUopMenuCall[8] = {0, 0, 1u << 10, 1u << 11, 1u << 12, 1u << 13, 1u << 14, 1u << 15};
constexpr std::uint32_t kUopResume = 1u << 16;
constexpr std::uint32_t kUopButton = 1u << 17;
constexpr std::uint32_t kUopAudioStream = 1u << 20;
constexpr std::uint32_t kUopSubpictureStream = 1u << 21;

// How long a blocking command waits for the reading thread at most.
constexpr auto kBlockTimeout = std::chrono::seconds(5);

}  // namespace

// state_.prohibited is refreshed from every NAV packet by HandleNavPacket. When several bits are
// passed, as PlayAtTime does, any one of them being set refuses the command.
HRESULT CDvdNavigator::CheckAllowed(std::uint32_t operationBit) const {
  std::lock_guard guard(stateLock_);
  return state_.prohibited & operationBit ? VFW_E_DVD_OPERATION_INHIBITED : S_OK;
}

// If call returns false, the session refused and nothing is woken, so the caller gets `refused`.
// On success, usersTitle_ is recorded unless kKeepUsersTitle was passed, and wakeLock_ is taken
// while navLock_ is still held.
HRESULT CDvdNavigator::Jump(DWORD flags, const std::function<bool(NavSession&)>& call, HRESULT refused,
                            int usersTitle) {
  // A run the drive refused reads nothing: a jump there would go nowhere,
  // and its caller would take the silence for play.
  if (refused_) return VFW_E_DVD_INCOMPATIBLE_REGION;
  std::uint64_t generation;
  {
    std::lock_guard guard(navLock_);
    if (!call(*session_)) return refused;
    if (usersTitle != kKeepUsersTitle) usersTitle_ = usersTitle;
    std::lock_guard wake(wakeLock_);
    // A still that started under an older generation is not skipped with StillSkip once this
    // changes, because HandleStill compares generations.
    generation = ++generation_;
    // Ends a still that is being waited out, so the reading thread moves on to the new place at
    // once.
    stillReleased_ = true;
    wake_.notify_all();
  }
  // Without the block flag, or once playback has stopped, the command returns at once.
  if (!(flags & DVD_CMD_FLAG_Block) || IsStopped()) return S_OK;
  // The reading thread gets there, posts what changed, and says so.
  std::unique_lock guard(wakeLock_);
  // Because the test is >=, a later jump also ends this wait. The wait also ends on quit_ or after
  // kBlockTimeout. Either way the result is S_OK.
  commandDone_.wait_for(guard, kBlockTimeout, [&] { return quit_ || doneGeneration_ >= generation; });
  return S_OK;
}

// A title whose title set cannot be read (its IFO and backup missing or
// damaged): the disc's error, as when reading fails during play.
HRESULT CDvdNavigator::Unreadable() {
  // Reports the fault the same way as a read failure during play, and the command returns E_FAIL.
  Post(EC_DVD_ERROR, DVD_ERROR_Unexpected);
  return E_FAIL;
}

// An unknown title is reported as E_INVALIDARG before the prohibition mask is consulted. The title
// number becomes usersTitle_ once the jump succeeds.
HRESULT CDvdNavigator::PlayTitle(ULONG title, DWORD flags) {
  const DvdTitleInfo* info = disc_->Title(int(title));
  if (!info) return E_INVALIDARG;
  if (HRESULT hr = CheckAllowed(kUopTitlePlay); FAILED(hr)) return hr;
  if (!info->readable) return Unreadable();
  return Jump(flags, [&](NavSession& s) { return s.TitlePlay(int(title)); }, E_FAIL, int(title));
}

HRESULT CDvdNavigator::PlayChapterInTitle(ULONG title, ULONG chapter, DWORD flags) {
  const DvdTitleInfo* info = disc_->Title(int(title));
  // Chapters are 1-based. For a title with 12 chapters, 1 to 12 pass, while 0 and 13 give
  // E_INVALIDARG.
  if (!info || chapter < 1 || int(chapter) > info->chapters) return E_INVALIDARG;
  if (HRESULT hr = CheckAllowed(kUopChapterPlay); FAILED(hr)) return hr;
  if (!info->readable) return Unreadable();
  return Jump(flags, [&](NavSession& s) { return s.PartPlay(int(title), int(chapter)); }, E_FAIL, int(title));
}

HRESULT CDvdNavigator::PlayChapter(ULONG chapter, DWORD flags) {
  const DvdNavigatorState state = State();
  // Searches inside the current title, so it needs the Title domain and takes the title from the
  // state snapshot.
  if (state.domain != DVD_DOMAIN_Title) return VFW_E_DVD_INVALIDDOMAIN;
  const DvdTitleInfo* info = disc_->Title(state.title);
  if (!info || chapter < 1 || int(chapter) > info->chapters) return E_INVALIDARG;
  if (HRESULT hr = CheckAllowed(kUopTimeOrChapterSearch); FAILED(hr)) return hr;
  return Jump(flags, [&](NavSession& s) { return s.PartSearch(int(chapter)); }, E_FAIL, state.title);
}

HRESULT CDvdNavigator::PlayAtTime(const DVD_HMSF_TIMECODE& time, DWORD flags) {
  const DvdNavigatorState state = State();
  if (state.domain != DVD_DOMAIN_Title) return VFW_E_DVD_INVALIDDOMAIN;
  const DvdTitleInfo* info = disc_->Title(state.title);
  if (!info) return E_INVALIDARG;
  // The frame limit follows the title's time code flags: 30 when DVD_TC_FLAG_30fps is set, else
  // 25.
  const int fps = info->timeCodeFlags & DVD_TC_FLAG_30fps ? 30 : 25;
  // For example, 0:10:05:24 passes at 25 fps, but a frame count of 25 is refused. Hours are only
  // bounded by the title length check below.
  if (time.bMinutes > 59 || time.bSeconds > 59 || time.bFrames >= fps) return E_INVALIDARG;
  const std::int64_t at = TimeFromHmsf(time, fps);
  // A time past the title's length is refused. Otherwise it is converted from 100 ns units to PTS
  // for the session.
  if (at > info->length100ns) return E_INVALIDARG;
  if (HRESULT hr = CheckAllowed(kUopTimeOrChapterSearch | kUopTitleOrTimePlay); FAILED(hr)) return hr;
  return Jump(flags, [&](NavSession& s) { return s.TimeSearch(std::uint64_t(ReferenceTimeToPts(at))); }, E_FAIL,
              state.title);
}

HRESULT CDvdNavigator::PlayPrevChapter(DWORD flags) {
  const DvdNavigatorState state = State();
  if (state.domain != DVD_DOMAIN_Title) return VFW_E_DVD_INVALIDDOMAIN;
  if (HRESULT hr = CheckAllowed(kUopPrevChapter); FAILED(hr)) return hr;
  // There is no range check here. At the first or last chapter the session decides, and a refusal
  // becomes E_FAIL.
  return Jump(flags, [](NavSession& s) { return s.PrevProgram(); }, E_FAIL, state.title);
}

HRESULT CDvdNavigator::PlayNextChapter(DWORD flags) {
  const DvdNavigatorState state = State();
  if (state.domain != DVD_DOMAIN_Title) return VFW_E_DVD_INVALIDDOMAIN;
  if (HRESULT hr = CheckAllowed(kUopNextChapter); FAILED(hr)) return hr;
  return Jump(flags, [](NavSession& s) { return s.NextProgram(); }, E_FAIL, state.title);
}

HRESULT CDvdNavigator::SetSpeed(double speed, bool backwards) {
  // The !(speed > 0) form also refuses NaN. Accepted speeds lie in (0, 64].
  if (!(speed > 0) || speed > 64) return E_INVALIDARG;
  // Only forward play at exactly 1.0 counts as normal play. Any other speed, or any backward play,
  // needs the scan operation allowed.
  const bool scan = backwards || speed != 1.0;
  if (scan) {
    if (HRESULT hr = CheckAllowed(backwards ? kUopBackwardScan : kUopForwardScan); FAILED(hr)) return hr;
  }
  // A backward scan is carried out by HandleNavPacket through time searches, and only in the Title
  // domain.
  if (backwards && State().domain != DVD_DOMAIN_Title) return VFW_E_DVD_INVALIDDOMAIN;
  // Asking for the current speed and direction again does nothing and posts nothing.
  const bool changed = speed != wantedSpeed_ || backwards != wantedBackwards_;
  if (!changed) return S_OK;
  wantedSpeed_ = speed;
  wantedBackwards_ = backwards;
  {
    std::lock_guard guard(stateLock_);
    state_.speed = speed;
    state_.backwards = backwards;
  }
  // What is queued was timed for the old speed.
  Jump(DVD_CMD_FLAG_None, [](NavSession&) { return true; });
  // The rate is given in ten-thousandths and is negated when backwards, with +0.5 rounding. For
  // example, 2.0 backwards gives -20000.
  Post(EC_DVD_PLAYBACK_RATE_CHANGE, LONG_PTR(speed * 10000.0 + 0.5) * (backwards ? -1 : 1));
  return S_OK;
}

HRESULT CDvdNavigator::Resume(DWORD flags) {
  // Only a menu can be resumed from. MenuCall(0) asks the session to resume, and a refusal is
  // reported as the wrong domain.
  if (!IsMenuDomain(State().domain)) return VFW_E_DVD_INVALIDDOMAIN;
  if (HRESULT hr = CheckAllowed(kUopResume); FAILED(hr)) return hr;
  return Jump(flags, [](NavSession& s) { return s.MenuCall(0); }, VFW_E_DVD_INVALIDDOMAIN);
}

HRESULT CDvdNavigator::StillOff() {
  // S_FALSE means there was no still to release. Otherwise the flag is set under the same
  // wakeLock_ that HandleStill waits on, so its loop sees the flag on waking.
  if (!State().still) return S_FALSE;
  std::lock_guard guard(wakeLock_);
  stillReleased_ = true;
  wake_.notify_all();
  return S_OK;
}

HRESULT CDvdNavigator::ShowMenu(DVD_MENU_ID menu, DWORD flags) {
  // Only DVD_MENU_Title through DVD_MENU_Chapter are accepted, which keeps the index into
  // kUopMenuCall in range.
  if (menu < DVD_MENU_Title || menu > DVD_MENU_Chapter) return E_INVALIDARG;
  if (State().domain == DVD_DOMAIN_Stop) return VFW_E_DVD_INVALIDDOMAIN;
  if (HRESULT hr = CheckAllowed(kUopMenuCall[menu]); FAILED(hr)) return hr;
  return Jump(flags, [&](NavSession& s) { return s.MenuCall(int(menu)); }, VFW_E_DVD_INVALIDDOMAIN);
}

HRESULT CDvdNavigator::SelectRelativeButton(DVD_RELATIVE_BUTTON direction) {
  if (direction < DVD_Relative_Upper || direction > DVD_Relative_Right) return E_INVALIDARG;
  // The button count comes from state_, which UpdateButtons keeps.
  if (State().buttons == 0) return VFW_E_DVD_NO_BUTTON;
  if (HRESULT hr = CheckAllowed(kUopButton); FAILED(hr)) return hr;
  {
    std::lock_guard guard(navLock_);
    // Selecting a button only moves the session's selection; the disc does not change place, so no
    // Jump is needed. UpdateButtons then reads the selection back, sets the highlight and posts
    // the change.
    if (!session_->SelectRelative(int(direction))) return VFW_E_DVD_NO_BUTTON;
  }
  UpdateButtons();
  RedrawIfStill();
  return S_OK;
}

// No picture comes during a still: the one on show is drawn again with the
// new highlight.
void CDvdNavigator::RedrawIfStill() {
  // The redraw hook may be unset, and is called only while a still is shown.
  if (State().still && shared_->redrawStill) shared_->redrawStill();
}

HRESULT CDvdNavigator::ActivateButton() {
  if (State().buttons == 0) return VFW_E_DVD_NO_BUTTON;
  if (HRESULT hr = CheckAllowed(kUopButton); FAILED(hr)) return hr;
  // Activation runs the button's command, which can move the disc, so it goes through Jump and
  // never blocks.
  return Jump(DVD_CMD_FLAG_None, [](NavSession& s) { return s.ActivateButton(); }, VFW_E_DVD_NO_BUTTON);
}

HRESULT CDvdNavigator::SelectAtPosition(LONG x, LONG y) {
  if (State().buttons == 0) return VFW_E_DVD_NO_BUTTON;
  if (HRESULT hr = CheckAllowed(kUopButton); FAILED(hr)) return hr;
  {
    std::lock_guard guard(navLock_);
    if (!session_->SelectAt(int(x), int(y))) return VFW_E_DVD_NO_BUTTON;
  }
  UpdateButtons();
  RedrawIfStill();
  return S_OK;
}

HRESULT CDvdNavigator::ActivateAtPosition(LONG x, LONG y) {
  if (State().buttons == 0) return VFW_E_DVD_NO_BUTTON;
  if (HRESULT hr = CheckAllowed(kUopButton); FAILED(hr)) return hr;
  return Jump(DVD_CMD_FLAG_None, [&](NavSession& s) { return s.ActivateAt(int(x), int(y)); }, VFW_E_DVD_NO_BUTTON);
}

HRESULT CDvdNavigator::SelectAudioStream(ULONG stream) {
  const DvdNavigatorState state = State();
  if (state.domain != DVD_DOMAIN_Title) return VFW_E_DVD_INVALIDDOMAIN;
  const DvdTitleInfo* info = disc_->Title(state.title);
  const DvdTitleSetInfo* set = info ? disc_->TitleSet(info->titleSet) : nullptr;
  // The stream must be below 8, must have a physical stream in this title, and must have an entry
  // in the title set's audio attributes. Otherwise the result is E_INVALIDARG.
  if (!info || !set || stream >= 8 || info->audioPhysical[stream] < 0 || stream >= set->audio.size())
    return E_INVALIDARG;
  if (HRESULT hr = CheckAllowed(kUopAudioStream); FAILED(hr)) return hr;
  bool changed;
  {
    std::lock_guard guard(stateLock_);
    // chosenAudio_ is kept even when unchanged, so that TakeStreams prefers it over the disc's own
    // choice after later jumps.
    chosenAudio_ = int(stream);
    changed = state_.audio != int(stream);
    state_.audio = int(stream);
  }
  {
    std::lock_guard guard(wakeLock_);
    // Wakes the reading thread so that it picks up the new choice.
    streamsChanged_ = true;
    wake_.notify_all();
  }
  // The event is posted only when the stream actually differs from the one in state_.
  if (changed) Post(EC_DVD_AUDIO_STREAM_CHANGE, LONG_PTR(stream));
  return S_OK;
}

HRESULT CDvdNavigator::SelectSubpictureStream(ULONG stream) {
  const DvdNavigatorState state = State();
  if (state.domain != DVD_DOMAIN_Title) return VFW_E_DVD_INVALIDDOMAIN;
  const DvdTitleInfo* info = disc_->Title(state.title);
  // Validity is checked against the narrow table of up to 32 streams, whatever the current aspect.
  if (!info || stream >= 32 || info->subpictureNarrow[stream] < 0) return E_INVALIDARG;
  if (HRESULT hr = CheckAllowed(kUopSubpictureStream); FAILED(hr)) return hr;
  bool changed;
  {
    std::lock_guard guard(stateLock_);
    // As with audio, the choice persists so that TakeStreams keeps it across places.
    chosenSubpicture_ = int(stream);
    changed = state_.subpicture != int(stream);
    state_.subpicture = int(stream);
  }
  {
    std::lock_guard guard(wakeLock_);
    streamsChanged_ = true;
    wake_.notify_all();
  }
  // The shown flag comes from the snapshot taken at the start of the call.
  if (changed) Post(EC_DVD_SUBPICTURE_STREAM_CHANGE, LONG_PTR(stream), state.subpictureShown ? TRUE : FALSE);
  return S_OK;
}

HRESULT CDvdNavigator::SetSubpictureState(bool shown) {
  // Checked against the subpicture stream operation only; there is no domain check.
  if (HRESULT hr = CheckAllowed(kUopSubpictureStream); FAILED(hr)) return hr;
  int stream;
  bool changed;
  {
    std::lock_guard guard(stateLock_);
    changed = state_.subpictureShown != shown;
    state_.subpictureShown = shown;
    stream = state_.subpicture;
  }
  // The overlay is set even when nothing changed. Forced subpictures are drawn either way.
  shared_->overlay.SetSubtitlesShown(shown);
  // The event carries the current stream together with the new shown flag.
  if (changed) Post(EC_DVD_SUBPICTURE_STREAM_CHANGE, stream, shown ? TRUE : FALSE);
  return S_OK;
}

}  // namespace tolmire
