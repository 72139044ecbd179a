#include "platform/outside/tolmire/dvd_graph.h"

#include "platform/com/reference_time.h"
#include "platform/dshow/runtime/filter_graph.h"
#include "platform/dshow/runtime/system_clock.h"
#include "platform/sound/sound_output.h"

namespace tolmire {
namespace {
// Room for the first samples after a run begins.
constexpr REFERENCE_TIME kStartRoom = 10 * kUnitsPerMillisecond;
}

CDvdGraph::CDvdGraph() : CUnknown(nullptr) {}

CDvdGraph::~CDvdGraph() {
  Stop();
  // The inner graph detaches its filters as it goes.
  graph_ = nullptr;
  innerFilter_ = nullptr;
  inner_.Reset();
}

ComPtr<CDvdGraph> CDvdGraph::Create(const std::string& path, const devices::DriveAccess& drives,
                                     std::string& error) {
  ComPtr<CDvdGraph> graph(new CDvdGraph());
  if (FAILED(graph->Build(path, drives, error))) return nullptr;
  return graph;
}

HRESULT CDvdGraph::Build(const std::string& path, const devices::DriveAccess& drives, std::string& error) {
  std::unique_ptr<DvdDiscInfo> disc = DvdDiscInfo::Open(path, error);
  if (!disc) return VFW_E_CANNOT_LOAD_SOURCE_FILTER;
  disc_ = std::move(disc);
  shared_ = std::make_shared<DvdGraphShared>();
  // The path as given: the device node or mounted folder it names is what
  // finds the drive (the disc's location drops a VIDEO_TS folder).
  navigator_ = CDvdNavigator::Create(disc_, shared_, DvdRegionCheck::ForDisc(path, disc_->Regions(), drives), error);
  if (!navigator_) return VFW_E_CANNOT_LOAD_SOURCE_FILTER;

  auto* inner = new CFilterGraph(GetOwner());
  inner_ = ComPtr<IUnknown>(inner->NonDelegatingUnknown());
  // Interfaces of an aggregated object hold the outer object: give that
  // reference back at once, or the graph would keep itself alive.
  if (FAILED(inner_->QueryInterface(IFilterGraph::kIid, reinterpret_cast<void**>(&graph_))) || !graph_) return E_FAIL;
  GetOwner()->Release();
  if (FAILED(inner_->QueryInterface(IMediaFilter::kIid, reinterpret_cast<void**>(&innerFilter_))) || !innerFilter_)
    return E_FAIL;
  GetOwner()->Release();

  HRESULT hr = S_OK;
  videoDecoder_ = ComPtr<CDvdVideoDecoder>(new CDvdVideoDecoder(&hr));
  if (FAILED(hr)) return hr;
  audioDecoder_ = ComPtr<CDvdAudioDecoder>(new CDvdAudioDecoder(&hr));
  videoRenderer_ = ComPtr<CDvdVideoRenderer>(new CDvdVideoRenderer(shared_));
  audioRenderer_ = ComPtr<CDvdAudioRenderer>(new CDvdAudioRenderer(shared_, sound::SoundOutput::Open()));
  // The renderer goes with the graph; commands that need a redraw come through the graph.
  shared_->redrawStill = [renderer = videoRenderer_.Get()] { renderer->RedrawWithOverlay(); };
  struct Member {
    IBaseFilter* filter;
    const wchar_t* name;
  } members[] = {{navigator_.Get(), L"DVD Navigator"},
                 {videoDecoder_.Get(), L"Video Decoder"},
                 {audioDecoder_.Get(), L"Audio Decoder"},
                 {videoRenderer_.Get(), L"Video Renderer"},
                 {audioRenderer_.Get(), L"Audio Renderer"}};
  for (const Member& m : members)
    if (FAILED(hr = graph_->AddFilter(m.filter, m.name))) return hr;
  struct Link {
    IPin* out;
    IPin* in;
  } links[] = {{navigator_->VideoPin(), videoDecoder_->Input()},
               {videoDecoder_->Output(), videoRenderer_->InputPin()},
               {navigator_->AudioPin(), audioDecoder_->Input()},
               {audioDecoder_->Output(), audioRenderer_->InputPin()}};
  for (const Link& l : links) {
    if (FAILED(hr = graph_->ConnectDirect(l.out, l.in, nullptr))) {
      error = "the DVD graph's filters do not connect";
      return hr;
    }
  }
  return S_OK;
}

HRESULT CDvdGraph::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IMediaControl::kIid) return GetInterface(static_cast<IMediaControl*>(this), ppv);
  if (riid == IMediaFilter::kIid || riid == IPersist::kIid) return GetInterface(static_cast<IMediaFilter*>(this), ppv);
  if (riid == IDvdControl2::kIid) return GetInterface(static_cast<IDvdControl2*>(this), ppv);
  if (riid == IDvdInfo2::kIid) return GetInterface(static_cast<IDvdInfo2*>(this), ppv);
  if (riid == IVideoFrameStep::kIid) return GetInterface(static_cast<IVideoFrameStep*>(this), ppv);
  if (riid == IUnknown::kIid) return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  // The rest (events, volume, the video window, filter membership) is the filter graph's.
  if (inner_ && SUCCEEDED(inner_->QueryInterface(riid, ppv))) return S_OK;
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

std::vector<IBaseFilter*> CDvdGraph::SinksFirst() const {
  return {videoRenderer_.Get(), audioRenderer_.Get(), videoDecoder_.Get(), audioDecoder_.Get(), navigator_.Get()};
}

REFERENCE_TIME CDvdGraph::ClockNow() {
  REFERENCE_TIME now = 0;
  if (clock_) clock_->GetTime(&now);
  return now;
}

HRESULT CDvdGraph::Run() {
  std::lock_guard guard(lock_);
  if (state_ == State_Running) return S_OK;
  // Without a clock of its own choosing the graph keeps real time.
  if (!clockChosen_) SetSyncSource(ComPtr<IReferenceClock>(new CSystemClock()).Get());
  REFERENCE_TIME start;
  if (state_ == State_Paused && pausedFromRun_) {
    // Resumed: everything is due later by as long as the pause lasted.
    start = start_ + (ClockNow() - pausedAt_);
  } else {
    start = ClockNow() + kStartRoom;
  }
  // Frame steps showed pictures past where the pause held the stream: it
  // goes on from the last one, not after a standstill as long as the steps.
  REFERENCE_TIME stepped = 0;
  if (videoRenderer_->SteppedThrough(&stepped)) {
    const REFERENCE_TIME now = ClockNow();
    if (now - start < stepped) start = now - stepped;
  }
  return RunLocked(start);
}

HRESULT CDvdGraph::Run(REFERENCE_TIME start) {
  std::lock_guard guard(lock_);
  if (state_ == State_Running) return S_OK;
  return RunLocked(start);
}

HRESULT CDvdGraph::RunLocked(REFERENCE_TIME start) {
  if (state_ == State_Stopped) {
    HRESULT hr = PauseLocked();
    if (FAILED(hr)) return hr;
  }
  videoRenderer_->CancelStep();
  HRESULT result = S_OK;
  for (IBaseFilter* f : SinksFirst()) {
    HRESULT hr = f->Run(start);
    if (FAILED(hr)) result = hr;
  }
  if (FAILED(result)) {
    for (IBaseFilter* f : SinksFirst()) f->Stop();
    state_ = State_Stopped;
    return result;
  }
  start_ = start;
  pausedFromRun_ = false;
  state_ = State_Running;
  return S_OK;
}

HRESULT CDvdGraph::Pause() {
  std::lock_guard guard(lock_);
  return PauseLocked();
}

HRESULT CDvdGraph::PauseLocked() {
  if (state_ == State_Paused) return S_OK;
  const bool wasRunning = state_ == State_Running;
  HRESULT result = S_OK;
  for (IBaseFilter* f : SinksFirst()) {
    HRESULT hr = f->Pause();
    if (FAILED(hr)) result = hr;
  }
  if (FAILED(result)) {
    for (IBaseFilter* f : SinksFirst()) f->Stop();
    state_ = State_Stopped;
    return result;
  }
  if (wasRunning) pausedAt_ = ClockNow();
  pausedFromRun_ = wasRunning;
  state_ = State_Paused;
  return S_OK;
}

HRESULT CDvdGraph::Stop() {
  std::lock_guard guard(lock_);
  HRESULT result = S_OK;
  if (!videoRenderer_) return S_OK;
  for (IBaseFilter* f : SinksFirst()) {
    HRESULT hr = f->Stop();
    if (FAILED(hr)) result = hr;
  }
  pausedFromRun_ = false;
  state_ = State_Stopped;
  return result;
}

HRESULT CDvdGraph::GetState(LONG, LONG* state) {
  if (!state) return E_POINTER;
  std::lock_guard guard(lock_);
  *state = state_;
  return S_OK;
}

HRESULT CDvdGraph::GetState(DWORD, FILTER_STATE* state) {
  if (!state) return E_POINTER;
  std::lock_guard guard(lock_);
  *state = state_;
  return S_OK;
}

HRESULT CDvdGraph::GetClassID(CLSID* clsid) { return innerFilter_ ? innerFilter_->GetClassID(clsid) : E_UNEXPECTED; }

HRESULT CDvdGraph::SetSyncSource(IReferenceClock* clock) {
  std::lock_guard guard(lock_);
  if (state_ != State_Stopped) return VFW_E_NOT_STOPPED;
  clockChosen_ = true;
  clock_ = clock;
  return innerFilter_ ? innerFilter_->SetSyncSource(clock) : E_UNEXPECTED;
}

HRESULT CDvdGraph::GetSyncSource(IReferenceClock** clock) {
  if (!clock) return E_POINTER;
  std::lock_guard guard(lock_);
  return clock_.CopyTo(clock);
}

}  // namespace tolmire
