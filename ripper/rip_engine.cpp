/*
 * Carries decoded pictures and sound from tolmire's delivery threads into the two frame rings the
 * feeder drains. The static callbacks reach the engine through one process-wide atomic pointer.
 * Each callback checks its item, holds while paused, and refuses items outside the ripped title,
 * asking the UI thread for a turn near the end. It then pushes into its ring and waits for room.
 * Every wait blocks on the engine's single signal, which pause changes, UI turns, failures and
 * clock advises notify.
 */
#include "ripper/rip_engine.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// While null, both callbacks drop every item and return 1.
std::atomic<RipEngine*> InstalledEngine{nullptr};

char* ZeroedWorkBuffer(std::size_t bytes) {
  // Null when memory is short; AllocFrameRings then returns false, and a later call retries only
  // the missing buffer.
  char* buffer = static_cast<char*>(std::aligned_alloc(FrameRing::kAlignment, bytes));
  if (buffer) std::memset(buffer, 0, bytes);
  return buffer;
}

}  // namespace

// Memory from aligned_alloc is released with free.
void RipEngine::FreeBuffer::operator()(char* p) const { std::free(p); }

RipEngine::RipEngine(RIP_STATE& state, RipWaits waits) : state_(state), waits_(std::move(waits)) {
  // Every control value starts at zero except the mode, which is play.
  ResetDecoderControl();
}

RipEngine::~RipEngine() {
  // The feeder is stopped and joined first, then the callbacks stop reaching this engine.
  StopFeeder();
  UninstallForCallbacks();
  // The graph may keep its clock longer than this engine lives.
  SetClock(nullptr);
}

bool RipEngine::AllocFrameRings() {
  // Zeroed here, before tolmire is ever given them: from the registration
  // on, its delivery threads write them at any time.
  if (!work1_) work1_.reset(ZeroedWorkBuffer(kWorkBufferBytes));
  if (!work2_) work2_.reset(ZeroedWorkBuffer(kWorkBufferBytes));
  // Short-circuits, so the rings are allocated only once both work buffers exist.
  return work1_ && work2_ && video_.Allocate() && audio_.Allocate();
}

void RipEngine::ResetFrameRings() {
  // The work buffers are left alone: tolmire fills each one whole before a
  // callback reads it, so nothing reads what an earlier title left there.
  video_.Reset();
  audio_.Reset();
  // No item counts as near the end until the feeder's Open sets the tail.
  tailFrom_.store(std::numeric_limits<std::int64_t>::max());
  stopRequest.store(0);
}

void RipEngine::ResetDecoderControl() {
  for (auto& value : control_.value) value.store(0);
  control_.value[DECODER_CONTROL::kModeIndex].store(DECODER_CONTROL::kModePlay);
}

void RipEngine::InstallForCallbacks() { InstalledEngine.store(this); }

void RipEngine::UninstallForCallbacks() {
  RipEngine* self = this;
  // The exchange succeeds only if this engine is the installed one, so another engine installed
  // since stays in place.
  InstalledEngine.compare_exchange_strong(self, nullptr);
}

int RipEngine::VideoCallback(int width, int height, std::int64_t first, std::int64_t second, char* picture) {
  RipEngine* engine = InstalledEngine.load();
  return engine ? engine->OnVideoFrame(width, height, first, second, picture) : 1;
}

int RipEngine::AudioCallback(int channels, int sampleRate, int samples, std::int64_t time, char* data) {
  RipEngine* engine = InstalledEngine.load();
  return engine ? engine->OnAudioSamples(channels, sampleRate, samples, time, data) : 1;
}

void RipEngine::SetClock(ComPtr<CVirtualClock> clock) {
  // The feeder pushes the clock to an advise while its rings are empty, so
  // a new advise wakes it like an item does.
  if (clock) clock->SetAdviseSignal(&signal_);
  // The clock is swapped under the lock; the old clock's signal is cleared outside it, unless the
  // same clock was set again.
  ComPtr<CVirtualClock> previous;
  {
    std::lock_guard lock(clockLock_);
    previous = std::move(clock_);
    clock_ = std::move(clock);
  }
  if (previous && previous != clock_) previous->SetAdviseSignal(nullptr);
}

void RipEngine::SetPaused(bool paused) {
  control_.value[DECODER_CONTROL::kPauseIndex].store(paused ? 1 : 0);
  signal_.Notify();
}

ComPtr<CVirtualClock> RipEngine::Clock() const {
  std::lock_guard lock(clockLock_);
  return clock_;
}

bool RipEngine::InRippedTitle() const {
  return shownDomain_.load() == kDvdDomainTitle && shownTitle_.load() == state_.rippedTitle.load() &&
         state_.ripPosition.load() < state_.ripEnd.load();
}

bool RipEngine::WaitWhilePaused() const {
  for (;;) {
    // The generation is read before the checks, so a notify between the check and the wait is not
    // lost.
    const std::uint64_t seen = signal_.Generation();
    if (!Paused()) return true;
    if (Stopping()) return false;
    WaitForChange(seen);
  }
}

void RipEngine::SetUiTurnRequest(UiTurnRequest request) {
  std::lock_guard lock(uiTurnLock_);
  uiTurnRequest_ = std::move(request);
}

void RipEngine::UiTurnTaken(std::uint64_t ticket) {
  // Messages are handled in the order they were posted: every ticket up to
  // this one was asked before its message went out.
  std::uint64_t taken = uiTurnsTaken_.load();
  // Only raises the count, so a late, older ticket never lowers it; a failed exchange reloads
  // `taken`.
  while (taken < ticket && !uiTurnsTaken_.compare_exchange_weak(taken, ticket)) {
  }
  signal_.Notify();
}

bool RipEngine::WaitForUiTurn() {
  if (Stopping()) return false;
  UiTurnRequest request;
  {
    std::lock_guard lock(uiTurnLock_);
    request = uiTurnRequest_;
  }
  // Tickets start at 1: the first fetch_add returns 0.
  const std::uint64_t ticket = uiTurnsAsked_.fetch_add(1) + 1;
  // If the turn cannot be asked, the item is judged at once.
  if (!request || !request(ticket)) return !Stopping();
  const auto limit = waits_.now() + kUiTurnLimit;
  for (;;) {
    const std::uint64_t seen = signal_.Generation();
    if (Stopping()) return false;
    const auto now = waits_.now();
    // When the limit passes, the item is judged with the view as it stands.
    if (uiTurnsTaken_.load() >= ticket || now >= limit) return true;
    waits_.wait(signal_, seen, SpanUntil(limit, now));
  }
}

bool RipEngine::RefuseOutsideTitle(std::int64_t time) {
  // Only items at or past the tail wait for a turn; a stop during that wait refuses the item.
  if (time >= tailFrom_.load() && !WaitForUiTurn()) return true;
  if (InRippedTitle()) return false;
  // The rip's title is over: the feeder, waiting for items, ends it once
  // its rings are drained.
  if (stopRequest.load() == 0) signal_.Notify();
  return true;
}

int RipEngine::OnVideoFrame(int width, int height, std::int64_t first, std::int64_t second, const char* picture) {
  if (width == 0 || height == 0 || second == 0 || picture == nullptr || !discOpen_.load()) return 1;
  if (stopRequest.load() != 0 || RefuseOutsideTitle(second)) return 1;
  if (Paused()) {
    if (!WaitWhilePaused()) return 1;
    // Judged again because the title may have ended during the pause.
    if (RefuseOutsideTitle(second)) return 1;
  }
  if (!video_.Accept(second)) return 1;
  // 1.5 bytes per pixel in 64 bits: 720x576 gives 622,080 bytes, within the 1,048,576-byte slot.
  const std::int64_t bytes = static_cast<std::int64_t>(width) * height * 3 / 2;
  if (width < 0 || height < 0 || bytes > static_cast<std::int64_t>(kVideoSlotBytes)) {
    FailTitle("A picture of " + std::to_string(width) + "x" + std::to_string(height) +
              " came from the disc; it is larger than the " + std::to_string(kVideoSlotBytes) +
              " bytes a picture may take.");
    return 1;
  }
  // A full ring drops the newest picture.
  if (!video_.Push(width, height, second, picture, static_cast<std::size_t>(bytes))) return 1;
  // Holds the delivery thread while more than kVideoBackPressure pictures wait, until room appears
  // or a stop comes.
  video_.WaitForRoom(
      kVideoBackPressure, [this] { return Stopping(); },
      [this](const WaitSignal&, std::uint64_t seen) { WaitForChange(seen); });
  if (ComPtr<CVirtualClock> clock = Clock()) clock->OnFrameTime(first, second);
  return 1;
}

int RipEngine::OnAudioSamples(int channels, int sampleRate, int samples, std::int64_t time, const char* data) {
  if (channels == 0 || sampleRate == 0 || samples == 0 || time == 0 || data == nullptr || !discOpen_.load()) return 1;
  // Outside a rip, no sound is copied; the return is -1 during the fast start and 0 otherwise.
  if (ripping.load() == 0) return fastForward.load() != 0 ? -1 : 0;
  if (!WaitWhilePaused()) return 1;
  if (stopRequest.load() != 0 || RefuseOutsideTitle(time)) return 1;
  if (!audio_.Accept(time)) return 1;
  // Two bytes per sample per channel: 2 channels x 1,536 samples = 6,144 bytes.
  const std::int64_t bytes = static_cast<std::int64_t>(channels) * samples * 2;
  if (channels < 0 || samples < 0 || bytes > static_cast<std::int64_t>(kAudioSlotBytes)) {
    FailTitle("A sound block of " + std::to_string(channels) + " channels x " + std::to_string(samples) +
              " samples came from the disc; it is larger than the " + std::to_string(kAudioSlotBytes) +
              " bytes a block may take.");
    return 1;
  }
  if (!audio_.Push(channels, sampleRate, time, data, static_cast<std::size_t>(bytes))) return 1;
  audio_.WaitForRoom(
      kAudioBackPressure, [this] { return Stopping(); },
      [this](const WaitSignal&, std::uint64_t seen) { WaitForChange(seen); });
  return 1;
}

void RipEngine::FailTitle(const std::string& reason) {
  {
    std::lock_guard lock(failureLock_);
    if (failure_.empty()) failure_ = reason;
  }
  RipOutcome running = RipOutcome::kRunning;
  // Only a running title becomes failed; a complete or stopped outcome stays.
  outcome_.compare_exchange_strong(running, RipOutcome::kFailed);
  signal_.Notify();
}

std::string RipEngine::FailureText() const {
  std::lock_guard lock(failureLock_);
  return failure_;
}

void RipEngine::StopFeeder() {
  // Set even without a feeder, so the callbacks copy nothing from now on.
  stopRequest.store(1);
  if (!feeder_.joinable()) return;
  // The feeder sets its done flag last, after its posts, so the join that follows does not block
  // long.
  feederDone.WaitUntilSet();
  feeder_.join();
}
