#include "platform/outside/tolmire/dvd_navigator.h"

#include <algorithm>
#include <chrono>

#include "platform/com/reference_time.h"
#include "platform/outside/tolmire/dvd_media_types.h"
#include "platform/outside/tolmire/dvd_pack.h"

namespace tolmire {
namespace {

// How far the reading may run ahead of what the renderers took in, and
// how much the pins may hold: enough to ride over the disc's interleaving,
// little enough that a change of title or domain reaches the events while
// its pictures are still due.
constexpr std::int64_t kReadAhead = 7 * kUnitsPerSecond / 10;
constexpr std::size_t kVideoQueueBytes = 2 << 20;
constexpr std::size_t kAudioQueueBytes = 256 << 10;
// Room given to the first pictures after a jump.
constexpr std::int64_t kLead = kUnitsPerSecond / 10;
constexpr std::int64_t kFrame = kUnitsPerSecond / 25;

}  // namespace

CDvdStreamPin::CDvdStreamPin(CDvdNavigator* navigator, const wchar_t* name, CMediaType type)
    : CQueuedOutputPin(navigator, name), type_(std::move(type)) {}

HRESULT CDvdStreamPin::CheckMediaType(const CMediaType& mt) {
  return mt.majortype == type_.majortype && mt.subtype == type_.subtype ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CDvdStreamPin::GetMediaType(int pos, CMediaType* mt) {
  if (pos < 0) return E_INVALIDARG;
  if (pos > 0) return VFW_S_NO_MORE_ITEMS;
  *mt = type_;
  return S_OK;
}

HRESULT CDvdStreamPin::DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES*) {
  // One sector's worth of payload per packet.
  ALLOCATOR_PROPERTIES request{8, 4096, 1, 0}, actual{};
  return alloc->SetProperties(&request, &actual);
}

ComPtr<CDvdNavigator> CDvdNavigator::Create(std::shared_ptr<const DvdDiscInfo> disc,
                                            std::shared_ptr<DvdGraphShared> shared, DvdRegionCheck region,
                                            std::string& error) {
  std::unique_ptr<NavSession> session = NavSession::Open(disc->Location(), error);
  if (!session) return nullptr;
  return ComPtr<CDvdNavigator>(
      new CDvdNavigator(std::move(disc), std::move(shared), std::move(region), std::move(session)));
}

CDvdNavigator::CDvdNavigator(std::shared_ptr<const DvdDiscInfo> disc, std::shared_ptr<DvdGraphShared> shared,
                             DvdRegionCheck region, std::unique_ptr<NavSession> session)
    : CBaseFilter(CLSID_DvdNavigator),
      disc_(std::move(disc)),
      shared_(std::move(shared)),
      region_(std::move(region)),
      video_(this, L"Video", DvdVideoStreamType()),
      audio_(this, L"Audio", DvdSoundSubstreamType()),
      session_(std::move(session)) {
  auto wake = [this] {
    std::lock_guard guard(wakeLock_);
    wake_.notify_all();
  };
  video_.SetDrainedCallback(wake);
  audio_.SetDrainedCallback(wake);
}

CDvdNavigator::~CDvdNavigator() { Stop(); }

CBasePin* CDvdNavigator::GetPin(int n) {
  if (n == 0) return &video_;
  if (n == 1) return &audio_;
  return nullptr;
}

DvdNavigatorState CDvdNavigator::State() const {
  std::lock_guard guard(stateLock_);
  return state_;
}

HRESULT CDvdNavigator::Pause() {
  const bool starting = IsStopped();
  HRESULT hr = CBaseFilter::Pause();
  if (FAILED(hr)) return hr;
  running_ = false;
  if (starting) StartReader();
  return S_OK;
}

HRESULT CDvdNavigator::Run(REFERENCE_TIME start) {
  const bool starting = IsStopped();
  HRESULT hr = CBaseFilter::Run(start);
  if (FAILED(hr)) return hr;
  runStart_ = start;
  running_ = true;
  if (starting) StartReader();
  return S_OK;
}

HRESULT CDvdNavigator::Stop() {
  running_ = false;
  StopReader();
  HRESULT hr = CBaseFilter::Stop();
  bool leftDomain = false;
  if (resetOnStop_) {
    // The next run starts at first play, as a freshly inserted disc does.
    std::string error;
    std::lock_guard guard(navLock_);
    if (std::unique_ptr<NavSession> fresh = NavSession::Open(disc_->Location(), error)) {
      session_ = std::move(fresh);
      buttonsCurrent_ = false;
    }
    freshSession_ = true;
    usersTitle_ = 0;
    std::lock_guard state(stateLock_);
    DvdNavigatorState reset;
    reset.subpictureShown = state_.subpictureShown;
    leftDomain = state_.domain != reset.domain;
    state_ = reset;
  }
  // Whoever follows the domains (the core's menus, its owner) learns that
  // the disc went back to its stop domain.
  if (leftDomain) Post(EC_DVD_DOMAIN_CHANGE, DVD_DOMAIN_Stop);
  return hr;
}

void CDvdNavigator::StartReader() {
  if (reader_.joinable()) return;
  quit_ = false;
  // The drive is asked on every start: its region may have changed since.
  refused_ = !region_.Allows();
  reader_ = std::thread([this] { ReaderMain(); });
}

void CDvdNavigator::StopReader() {
  {
    std::lock_guard guard(wakeLock_);
    quit_ = true;
    wake_.notify_all();
    commandDone_.notify_all();
  }
  if (reader_.joinable()) reader_.join();
}

void CDvdNavigator::Post(LONG code, LONG_PTR param1, LONG_PTR param2) { NotifyEvent(code, param1, param2); }

bool CDvdNavigator::Interrupted(std::uint64_t generation) const { return quit_ || generation_ != generation; }

std::optional<std::int64_t> CDvdNavigator::StreamNow() {
  if (!running_) return std::nullopt;
  ComPtr<IReferenceClock> clock;
  GetSyncSource(clock.Put());
  REFERENCE_TIME now = 0;
  if (!clock || FAILED(clock->GetTime(&now))) return std::nullopt;
  return now - runStart_;
}

void CDvdNavigator::MarkCommandDone() {
  std::lock_guard guard(wakeLock_);
  doneGeneration_ = std::max(doneGeneration_, flushedGeneration_);
  commandDone_.notify_all();
}

void CDvdNavigator::ReaderMain() {
  // A new run: the stream time starts again with the graph's clock.
  timeLine_ = DvdTimeLine();
  timeLine_.SetSpeed(wantedSpeed_);
  subpictures_.Reset();
  shared_->overlay.Clear();
  shared_->titleTimes.Clear();
  shared_->videoReceived = 0;
  shared_->audioReceived = 0;
  videoPushed_ = audioPushed_ = 0;
  readFrom_ = DvdTimeLine::kFirstStreamTime;
  flushedGeneration_ = generation_;
  failed_ = false;
  stopped_ = false;
  audioId_ = subpictureId_ = -1;
  if (refused_) {
    // Nothing of the disc is read, and a disc not yet started stays so: once
    // the drive plays its region, a start begins at first play.
    Fail(EC_DVD_ERROR, DVD_ERROR_InvalidDiscRegion, generation_);
  } else if (freshSession_) {
    freshSession_ = false;
    if (!disc_->HasFirstPlay()) Post(EC_DVD_NO_FP_PGC, 0);
    {
      std::lock_guard guard(stateLock_);
      state_.domain = DVD_DOMAIN_FirstPlay;
    }
    Post(EC_DVD_DOMAIN_CHANGE, DVD_DOMAIN_FirstPlay);
  }
  UpdateStreams(false);
  while (!quit_) {
    const std::uint64_t generation = generation_;
    if (generation != flushedGeneration_) {
      Flush();
      flushedGeneration_ = generation;
      failed_ = false;
      stopped_ = false;
    }
    if (streamsChanged_.exchange(false)) UpdateStreams(false);
    if (failed_ || stopped_ || refused_) {
      // Nothing to read until a command moves the disc on (a refused disc:
      // until the next start).
      MarkCommandDone();
      std::unique_lock guard(wakeLock_);
      wake_.wait(guard, [&] { return Interrupted(generation) || streamsChanged_; });
      continue;
    }
    NavEvent event;
    {
      std::lock_guard guard(navLock_);
      if (generation_ != generation) continue;
      event = session_->Next();
    }
    Handle(event, generation);
  }
}

void CDvdNavigator::Handle(const NavEvent& event, std::uint64_t generation) {
  switch (event.kind) {
    case NavEvent::Kind::kBlock:
      HandleBlock(event.block, generation);
      break;
    case NavEvent::Kind::kNavPacket:
      HandleNavPacket(event);
      break;
    case NavEvent::Kind::kStill:
      HandleStill(event, generation);
      break;
    case NavEvent::Kind::kWait:
      HandleWait(generation);
      break;
    case NavEvent::Kind::kVtsChange:
      // The disc's own commands may lead into a title set that was left
      // out as damaged: what it holds is not read. (A title of such a set
      // is refused before any jump, so only the disc's commands get here.)
      if (event.titleSet >= 1 && !disc_->TitleSet(event.titleSet)) {
        HandleDeadEnd(generation);
        break;
      }
      titleSetRead_ = event.titleSet;
      vmAudioPhysical_ = vmAudioLogical_ = -1;
      UpdateLocation(true);
      break;
    case NavEvent::Kind::kCellChange:
      UpdateLocation(true);
      break;
    case NavEvent::Kind::kAudioChange:
      vmAudioPhysical_ = event.physical;
      vmAudioLogical_ = event.logical;
      UpdateStreams(true);
      break;
    case NavEvent::Kind::kSubpictureChange:
      vmSubpictureNarrow_ = event.physical;
      vmSubpictureWide_ = event.physicalWide;
      UpdateStreams(true);
      break;
    case NavEvent::Kind::kHighlight:
      UpdateButtons();
      break;
    case NavEvent::Kind::kClutChange:
      shared_->overlay.SetColourTable(event.clut);
      break;
    case NavEvent::Kind::kStop:
      HandleStop(generation);
      break;
    case NavEvent::Kind::kError:
      // What the user asked to play cannot be read on: the error path,
      // then nothing more. Where only the disc's own commands led, the
      // disc has come to a dead end instead.
      if (ReadingUsersTitle())
        Fail(EC_DVD_ERROR, DVD_ERROR_Unexpected, generation);
      else
        HandleDeadEnd(generation);
      break;
    case NavEvent::Kind::kHopChannel:
    case NavEvent::Kind::kNop:
      break;
  }
}

void CDvdNavigator::Fail(LONG code, LONG_PTR param, std::uint64_t generation) {
  DrainDecoders();
  failed_ = true;
  if (generation_ == generation) Post(code, param);
  MarkCommandDone();
}

bool CDvdNavigator::ReadingUsersTitle() {
  const int chosen = usersTitle_;
  if (chosen <= 0) return false;
  // libdvdnav's own place: the announced one may not yet have caught up with a jump.
  int title = 0, part = 0;
  std::lock_guard guard(navLock_);
  return session_->Domain() == NavDomainBits::kTitle && session_->TitleAndPart(title, part) && title == chosen;
}

void CDvdNavigator::HandleDeadEnd(std::uint64_t generation) {
  {
    // A failed load of a title set can leave libdvdnav's machine without
    // one, and the next command would read through it: what follows
    // starts from a fresh session. Unless a command came meanwhile: the
    // session is then where that command took it.
    std::lock_guard guard(navLock_);
    if (generation_ != generation) return;
    std::string error;
    if (std::unique_ptr<NavSession> fresh = NavSession::Open(disc_->Location(), error)) session_ = std::move(fresh);
  }
  HandleStop(generation);
}

void CDvdNavigator::HandleBlock(const std::uint8_t* sector, std::uint64_t generation) {
  const DvdPackContents contents = ParseDvdPack(sector, kDvdSectorSize);
  const bool scanning = timeLine_.Speed() != 1.0 || wantedBackwards_;
  for (const DvdPesPiece& piece : contents.pieces) {
    if (piece.scrambled) {
      // An encrypted disc read without a way to decrypt it.
      if (!scrambledReported_) Fail(EC_DVD_ERROR, DVD_ERROR_CopyProtectFail, generation);
      scrambledReported_ = true;
      failed_ = true;
      return;
    }
    std::optional<std::int64_t> time;
    if (piece.pts) time = timeLine_.ToStream(*piece.pts);
    switch (piece.kind) {
      case DvdStreamKind::kVideo: {
        QueuedPacket packet;
        packet.data.assign(piece.data, piece.data + piece.size);
        if (time) {
          packet.timed = true;
          packet.start = *time;
          videoPushed_ = std::max(videoPushed_, *time);
        }
        if (!Push(video_, std::move(packet), generation)) return;
        break;
      }
      case DvdStreamKind::kAc3:
      case DvdStreamKind::kDts:
      case DvdStreamKind::kLpcm:
      case DvdStreamKind::kMpegAudio: {
        if (piece.id != audioId_ || scanning || !audio_.IsConnected()) break;
        QueuedPacket packet;
        // LPCM pieces keep their header, which starts with the id; the others get it in front.
        if (piece.kind != DvdStreamKind::kLpcm) packet.data.push_back(std::uint8_t(piece.id));
        packet.data.insert(packet.data.end(), piece.data, piece.data + piece.size);
        if (time) {
          packet.timed = true;
          packet.start = *time;
          audioPushed_ = std::max(audioPushed_, *time);
        }
        if (!Push(audio_, std::move(packet), generation)) return;
        break;
      }
      case DvdStreamKind::kSubpicture:
        if (piece.number != subpictureId_) break;
        if (std::optional<DvdSubpicture> sp = subpictures_.Add(piece.data, piece.size, time))
          shared_->overlay.Add(std::move(*sp));
        break;
      case DvdStreamKind::kOther:
        break;
    }
  }
}

bool CDvdNavigator::Push(CDvdStreamPin& pin, QueuedPacket packet, std::uint64_t generation) {
  const bool video = &pin == &video_;
  const std::size_t limit = video ? kVideoQueueBytes : kAudioQueueBytes;
  auto full = [&] {
    if (pin.QueuedCount() == 0) return false;
    if (pin.QueuedBytes() > limit) return true;
    const std::int64_t pushed = video ? videoPushed_ : audioPushed_;
    // Before the renderers took anything in, the reading is measured from
    // where it started.
    const std::int64_t received =
        std::max(readFrom_, video ? shared_->videoReceived.load() : shared_->audioReceived.load());
    return pushed - received > kReadAhead;
  };
  std::unique_lock guard(wakeLock_);
  while (!Interrupted(generation) && full()) wake_.wait_for(guard, std::chrono::milliseconds(50));
  if (Interrupted(generation)) return false;
  guard.unlock();
  pin.Push(std::move(packet));
  return true;
}

bool CDvdNavigator::WaitForQueuesToEmpty(std::uint64_t generation, int milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  std::unique_lock guard(wakeLock_);
  while (!Interrupted(generation) && (video_.QueuedCount() > 0 || audio_.QueuedCount() > 0)) {
    if (wake_.wait_until(guard, deadline) == std::cv_status::timeout) break;
  }
  return !Interrupted(generation);
}

void CDvdNavigator::DrainDecoders() {
  for (CDvdStreamPin* pin : {&video_, &audio_}) {
    if (!pin->IsConnected()) continue;
    QueuedPacket end;
    end.endOfStream = true;
    pin->Push(std::move(end));
  }
}

void CDvdNavigator::Flush() {
  CDvdStreamPin* pins[] = {&video_, &audio_};
  for (CDvdStreamPin* pin : pins)
    if (pin->IsConnected()) pin->DeliverBeginFlush();
  for (CDvdStreamPin* pin : pins) {
    pin->StopStreaming();
    pin->ClearQueue();
  }
  for (CDvdStreamPin* pin : pins) {
    if (!pin->IsConnected()) continue;
    pin->DeliverEndFlush();
    pin->StartStreaming();
  }
  subpictures_.Reset();
  shared_->overlay.Clear();
  shared_->titleTimes.Clear();
  // What was queued is gone; the renderers have handed on what they took
  // in. The stream time goes on after that, or from the clock's now.
  std::int64_t at = std::max(shared_->videoReceived.load(), shared_->audioReceived.load()) + kFrame;
  if (std::optional<std::int64_t> now = StreamNow()) at = std::max(at, *now + kLead);
  timeLine_.SetSpeed(wantedSpeed_);
  timeLine_.Restart(at);
  videoPushed_ = audioPushed_ = readFrom_ = at;
  {
    std::lock_guard guard(stateLock_);
    state_.still = false;
  }
}

}  // namespace tolmire
