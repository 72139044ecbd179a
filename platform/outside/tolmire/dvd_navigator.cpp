#include "platform/outside/tolmire/dvd_navigator.h"

#include <algorithm>
#include <chrono>

#include "platform/outside/tolmire/dvd_domain.h"
#include "platform/outside/tolmire/dvd_media_types.h"
#include "platform/outside/tolmire/dvd_pack.h"

namespace tolmire {
namespace {

// How far the reading may run ahead of what the renderers took in, and
// how much the pins may hold: enough to ride over the disc's interleaving,
// little enough that a change of title or domain reaches the events while
// its pictures are still due.
constexpr std::int64_t kReadAhead = 7'000'000;
constexpr std::size_t kVideoQueueBytes = 2 << 20;
constexpr std::size_t kAudioQueueBytes = 256 << 10;
// Room given to the first pictures after a jump or a still.
constexpr std::int64_t kLead = 1'000'000;
constexpr std::int64_t kFrame = 400'000;

int SubstreamBase(int libdvdnavFormat) {
  switch (libdvdnavFormat) {
    case 0: return 0x80;      // AC-3
    case 2: case 3: return 0xC0;  // MPEG audio
    case 4: return 0xA0;      // LPCM
    case 6: return 0x88;      // DTS
    default: return -1;
  }
}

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
                                            std::shared_ptr<DvdGraphShared> shared, std::string& error) {
  std::unique_ptr<NavSession> session = NavSession::Open(disc->Location(), error);
  if (!session) return nullptr;
  return ComPtr<CDvdNavigator>(new CDvdNavigator(std::move(disc), std::move(shared), std::move(session)));
}

CDvdNavigator::CDvdNavigator(std::shared_ptr<const DvdDiscInfo> disc, std::shared_ptr<DvdGraphShared> shared,
                             std::unique_ptr<NavSession> session)
    : CBaseFilter(CLSID_DvdNavigator),
      disc_(std::move(disc)),
      shared_(std::move(shared)),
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
  if (resetOnStop_) {
    // The next run starts at first play, as a freshly inserted disc does.
    std::string error;
    std::lock_guard guard(navLock_);
    if (std::unique_ptr<NavSession> fresh = NavSession::Open(disc_->Location(), error)) session_ = std::move(fresh);
    freshSession_ = true;
    std::lock_guard state(stateLock_);
    DvdNavigatorState reset;
    reset.subpictureShown = state_.subpictureShown;
    state_ = reset;
  }
  return hr;
}

void CDvdNavigator::StartReader() {
  if (reader_.joinable()) return;
  quit_ = false;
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
  if (freshSession_) {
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
    if (failed_ || stopped_) {
      // Nothing to read until a command moves the disc on.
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
      titleSetRead_ = event.titleSet;
      vmAudioPhysical_ = vmAudioLogical_ = -1;
      UpdateLocation(true);
      UpdateStreams(true);
      break;
    case NavEvent::Kind::kCellChange:
      UpdateLocation(true);
      UpdateStreams(true);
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
      // The disc cannot be read on: the error path, then nothing more.
      Fail(EC_DVD_ERROR, DVD_ERROR_Unexpected, generation);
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

void CDvdNavigator::HandleNavPacket(const NavEvent& event) {
  std::int64_t floor = 0;
  if (std::optional<std::int64_t> now = StreamNow()) floor = *now + kLead;
  timeLine_.OnVobu(event.vobuStart, event.vobuEnd, floor);
  const std::int64_t titleTime = event.titleTime * 1000 / 9;
  DVD_DOMAIN domain;
  int title;
  {
    std::lock_guard guard(stateLock_);
    state_.titleTime = titleTime;
    domain = state_.domain;
    title = state_.title;
  }
  if (std::optional<std::int64_t> start = timeLine_.ToStream(event.vobuStart))
    shared_->titleTimes.Note(*start, domain == DVD_DOMAIN_Title ? title : 0, titleTime, timeLine_.Speed());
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
  if (changed) Post(EC_DVD_VALID_UOPS_CHANGE, LONG_PTR(prohibited));
  MarkCommandDone();

  // A backward scan shows one VOBU and steps back over it and a little more.
  if (wantedBackwards_ && domain == DVD_DOMAIN_Title) {
    const double speed = std::max(1.0, wantedSpeed_.load());
    const std::int64_t target = titleTime - std::int64_t(speed * 5'000'000) - 5'000'000;
    bool searched;
    {
      std::lock_guard guard(navLock_);
      searched = target > 0 && session_->TimeSearch(std::uint64_t(target) * 9 / 1000);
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
  const bool titleChanged = domain == DVD_DOMAIN_Title && (domainChanged || title != oldTitle);
  const bool chapterChanged = domain == DVD_DOMAIN_Title && (titleChanged || chapter != oldChapter);
  if (announce && (domainChanged || titleChanged) && oldDomain == DVD_DOMAIN_Title) {
    // The pictures of the title that ends are still on their way: let
    // them through before the ripper hears that the title is over.
    DrainDecoders();
    WaitForQueuesToEmpty(generation_, 2000);
  }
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
  if (!announce) return;
  if (domainChanged) Post(EC_DVD_DOMAIN_CHANGE, domain);
  if (titleChanged) {
    Post(EC_DVD_TITLE_CHANGE, title);
    const DvdTitleInfo* info = disc_->Title(title);
    Post(EC_DVD_ANGLES_AVAILABLE, info && info->angles > 1 ? TRUE : FALSE);
  }
  if (chapterChanged) Post(EC_DVD_CHAPTER_START, chapter);
}

void CDvdNavigator::UpdateStreams(bool announce) {
  DvdNavigatorState state = State();
  int audioCount = 0, audio = 0, audioId = -1;
  int subCount = 0, sub = 0, subPhysical = -1;
  int chosenAudio, chosenSub;
  {
    std::lock_guard guard(stateLock_);
    chosenAudio = chosenAudio_;
    chosenSub = chosenSubpicture_;
  }
  const bool wide = state.video.ulAspectX == 16;
  const DvdTitleInfo* title = state.domain == DVD_DOMAIN_Title ? disc_->Title(state.title) : nullptr;
  const DvdTitleSetInfo* set = title ? disc_->TitleSet(title->titleSet) : nullptr;
  if (title && set) {
    for (int n = 0; n < 8; ++n)
      if (title->audioPhysical[n] >= 0) audioCount = n + 1;
    auto usable = [&](int n) { return n >= 0 && n < 8 && title->audioPhysical[n] >= 0 && n < int(set->audio.size()); };
    audio = usable(chosenAudio) ? chosenAudio : usable(vmAudioLogical_) ? vmAudioLogical_ : -1;
    if (audio < 0)
      for (int n = 0; n < 8 && audio < 0; ++n)
        if (usable(n)) audio = n;
    if (audio >= 0) {
      const int base = SubstreamBase(set->audio[audio].format);
      if (base >= 0) audioId = base + title->audioPhysical[audio];
    } else {
      audio = 0;
    }
    const auto& physical = wide ? title->subpictureWide : title->subpictureNarrow;
    for (int n = 0; n < 32; ++n)
      if (physical[n] >= 0) subCount = n + 1;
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
    subPhysical = wide ? vmSubpictureWide_ : vmSubpictureNarrow_;
    if (subPhysical < 0) subPhysical = vmSubpictureNarrow_;
    subPhysical &= 0x1F;
    subCount = 0;
  }
  if (subPhysical != subpictureId_) {
    subpictures_.Reset();
    subpictureId_ = subPhysical;
  }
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
  if (!announce) return;
  if (audioChanged) Post(EC_DVD_AUDIO_STREAM_CHANGE, audio);
  if (subChanged) Post(EC_DVD_SUBPICTURE_STREAM_CHANGE, sub, state.subpictureShown ? TRUE : FALSE);
}

void CDvdNavigator::UpdateButtons() {
  int buttons = 0, button = 0;
  NavButtonArea area;
  bool haveArea = false;
  {
    std::lock_guard guard(navLock_);
    buttons = session_->ButtonCount();
    button = buttons > 0 ? session_->CurrentButton() : 0;
    if (button > buttons) button = 0;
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
  if (changed) Post(EC_DVD_BUTTON_CHANGE, buttons, button);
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
  Post(EC_DVD_STILL_ON, buttons > 0 ? FALSE : TRUE, seconds);
  MarkCommandDone();
  // A timed still lasts its seconds on the graph's clock (eight times as
  // fast in the fast start); an endless one until released or left.
  std::optional<std::int64_t> start = StreamNow();
  const auto wallStart = std::chrono::steady_clock::now();
  auto over = [&] {
    if (seconds >= 255) return false;
    const std::int64_t length = std::int64_t(seconds) * 10'000'000;
    if (std::optional<std::int64_t> now = StreamNow(); now && start) return *now - *start >= length;
    return std::chrono::steady_clock::now() - wallStart >= std::chrono::seconds(seconds);
  };
  {
    std::unique_lock guard(wakeLock_);
    while (!Interrupted(generation) && !stillReleased_ && !over()) {
      if (!start) start = StreamNow();
      wake_.wait_for(guard, std::chrono::milliseconds(20));
    }
  }
  if (quit_) return;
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
  session_->WaitSkip();
}

void CDvdNavigator::HandleStop(std::uint64_t generation) {
  DrainDecoders();
  WaitForQueuesToEmpty(generation, 2000);
  stopped_ = true;
  {
    std::lock_guard guard(stateLock_);
    state_.domain = DVD_DOMAIN_Stop;
    state_.title = state_.chapter = 0;
    state_.buttons = state_.button = 0;
  }
  Post(EC_DVD_DOMAIN_CHANGE, DVD_DOMAIN_Stop);
  Post(EC_DVD_PLAYBACK_STOPPED, 0);
  MarkCommandDone();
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
