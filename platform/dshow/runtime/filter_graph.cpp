/*
 * Implements the filter graph's membership, direct connections, state changes, seeking, events and
 * audio/video forwarding, all serialized by one recursive lock so that Run can call Pause while
 * holding it. Filters are kept in add order with unique names, and state changes walk them sinks
 * first, ordered by their depth below the graph's renderers. Stream-time bookkeeping (start_,
 * pausedStreamTime_, pausedFromRun_) is shared by Pause, Run, Stop and SetPositions so that a
 * resumed run continues where the pause held it. Seeking goes to one renderer's IMediaSeeking,
 * events go to GraphEvents, and volume and window calls go to the first filter that exposes the
 * interface.
 */
#include "platform/dshow/runtime/filter_graph.h"

#include <algorithm>
#include <functional>
#include <map>

#include "platform/dshow/base/enumerators.h"
#include "platform/dshow/base/media_guids.h"
#include "platform/dshow/runtime/system_clock.h"

namespace {

// QueryPinInfo hands back pFilter with a reference already added; Attach adopts that reference
// without adding another. A null pin or a failed query gives an empty pointer.
ComPtr<IBaseFilter> OwnerOf(IPin* pin) {
  PIN_INFO info{};
  if (!pin || FAILED(pin->QueryPinInfo(&info))) return {};
  ComPtr<IBaseFilter> filter;
  filter.Attach(info.pFilter);
  return filter;
}

// Falls back to input when QueryDirection fails; the pin must not be null.
PIN_DIRECTION DirectionOf(IPin* pin) {
  PIN_DIRECTION dir = PINDIR_INPUT;
  pin->QueryDirection(&dir);
  return dir;
}

// Empty when the pin is null or not connected.
ComPtr<IPin> PeerOf(IPin* pin) {
  ComPtr<IPin> peer;
  if (pin) pin->ConnectedTo(peer.Put());
  return peer;
}

}  // namespace

// Construction cannot fail, so hr, when given, is always S_OK.
CFilterGraph::CFilterGraph(IUnknown* outer, HRESULT* hr) : CUnknown(outer) {
  if (hr) *hr = S_OK;
}

// Stop comes first so no filter is streaming while its pins are torn down. The swap empties
// filters_ under the lock, and the local copies keep each filter alive until it is detached.
CFilterGraph::~CFilterGraph() {
  Stop();
  std::vector<Entry> filters;
  {
    std::lock_guard lock(lock_);
    filters.swap(filters_);
  }
  for (Entry& e : filters) DetachFilter(e.filter.Get());
}

HRESULT CFilterGraph::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IFilterGraph::kIid || riid == IGraphBuilder::kIid || riid == IFilterGraph2::kIid)
    return GetInterface(static_cast<IFilterGraph2*>(this), ppv);
  if (riid == IMediaControl::kIid) return GetInterface(static_cast<IMediaControl*>(this), ppv);
  if (riid == IMediaSeeking::kIid) return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
  if (riid == IMediaEvent::kIid || riid == IMediaEventEx::kIid)
    return GetInterface(static_cast<IMediaEventEx*>(this), ppv);
  if (riid == IMediaEventSink::kIid) return GetInterface(static_cast<IMediaEventSink*>(this), ppv);
  if (riid == IMediaFilter::kIid || riid == IPersist::kIid) return GetInterface(static_cast<IMediaFilter*>(this), ppv);
  if (riid == IBasicAudio::kIid) return GetInterface(static_cast<IBasicAudio*>(this), ppv);
  if (riid == IVideoWindow::kIid) return GetInterface(static_cast<IVideoWindow*>(this), ppv);
  if (riid == IBasicVideo::kIid) return GetInterface(static_cast<IBasicVideo*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// Reads filters_, so the caller holds lock_. A null name counts as the empty string. For example,
// if "Mux" and "Mux 0001" are both taken, the result is "Mux 0002".
std::wstring CFilterGraph::UniqueName(LPCWSTR name) const {
  std::wstring base = name ? name : L"";
  auto taken = [&](const std::wstring& n) {
    return std::any_of(filters_.begin(), filters_.end(), [&](const Entry& e) { return e.name == n; });
  };
  if (!taken(base)) return base;
  for (int i = 1;; ++i) {
    wchar_t suffix[16];
    std::swprintf(suffix, 16, L" %04d", i);
    if (!taken(base + suffix)) return base + suffix;
  }
}

// Adding the same object twice gives E_INVALIDARG. VFW_S_DUPLICATE_NAME tells the caller that the
// filter was stored under a suffixed name.
HRESULT CFilterGraph::AddFilter(IBaseFilter* filter, LPCWSTR name) {
  if (!filter) return E_POINTER;
  std::lock_guard lock(lock_);
  for (const Entry& e : filters_)
    if (IsSameObject(e.filter.Get(), filter)) return E_INVALIDARG;
  std::wstring unique = UniqueName(name);
  // Filters see the controlling object (a graph manager that aggregates us)
  // as their graph; they hold no reference to it.
  IFilterGraph* self = nullptr;
  GetOwner()->QueryInterface(IFilterGraph::kIid, reinterpret_cast<void**>(&self));
  // If the owner has no IFilterGraph, self stays null and the filter joins with no graph.
  if (self) self->Release();
  HRESULT hr = filter->JoinFilterGraph(self, unique.c_str());
  if (FAILED(hr)) return hr;
  // A filter added after a clock was set gets that clock at once. With no clock, its sync source
  // is left as it is.
  if (clock_) filter->SetSyncSource(clock_.Get());
  // The filter is stored only after a successful join, so a failed join leaves the list unchanged.
  filters_.push_back({ComPtr<IBaseFilter>(filter), unique});
  return unique == (name ? std::wstring(name) : std::wstring()) ? S_OK : VFW_S_DUPLICATE_NAME;
}

// Both ends of every connected pin are disconnected, then the clock and graph are cleared. It is
// called without lock_ from the destructor and with it from RemoveFilter.
void CFilterGraph::DetachFilter(IBaseFilter* filter) {
  filter->Stop();
  for (const ComPtr<IPin>& pin : ListPins(filter)) {
    ComPtr<IPin> peer = PeerOf(pin.Get());
    if (!peer) continue;
    // The peer may belong to a filter that is still running; stop it first.
    if (ComPtr<IBaseFilter> other = OwnerOf(peer.Get())) other->Stop();
    peer->Disconnect();
    pin->Disconnect();
  }
  filter->SetSyncSource(nullptr);
  filter->JoinFilterGraph(nullptr, nullptr);
}

HRESULT CFilterGraph::RemoveFilter(IBaseFilter* filter) {
  if (!filter) return E_POINTER;
  std::lock_guard lock(lock_);
  auto it = std::find_if(filters_.begin(), filters_.end(),
                         [&](const Entry& e) { return IsSameObject(e.filter.Get(), filter); });
  if (it == filters_.end()) return VFW_E_NOT_FOUND;
  // Holds a reference so that erasing the entry does not drop the filter before DetachFilter uses
  // it.
  ComPtr<IBaseFilter> held = it->filter;
  filters_.erase(it);
  DetachFilter(held.Get());
  return S_OK;
}

// The enumerator gets a snapshot taken under the lock, so later adds and removes do not change it.
HRESULT CFilterGraph::EnumFilters(IEnumFilters** filters) {
  if (!filters) return E_POINTER;
  std::vector<ComPtr<IBaseFilter>> list;
  {
    std::lock_guard lock(lock_);
    for (const Entry& e : filters_) list.push_back(e.filter);
  }
  return ComPtr<IEnumFilters>(new CEnumFilters(std::move(list))).CopyTo(filters);
}

HRESULT CFilterGraph::FindFilterByName(LPCWSTR name, IBaseFilter** filter) {
  // Clearing the output first means a miss leaves the caller's pointer null. Names must match
  // exactly.
  if (!name || !filter) return E_POINTER;
  *filter = nullptr;
  std::lock_guard lock(lock_);
  for (const Entry& e : filters_)
    if (e.name == name) return e.filter.CopyTo(filter);
  return VFW_E_NOT_FOUND;
}

HRESULT CFilterGraph::ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt) {
  if (!out || !in) return E_POINTER;
  std::lock_guard lock(lock_);
  if (DirectionOf(out) != PINDIR_OUTPUT || DirectionOf(in) != PINDIR_INPUT) return VFW_E_INVALID_DIRECTION;
  // An output and input of one filter are refused. The media type may be null and goes to the pin
  // as given.
  if (IsSameObject(OwnerOf(out).Get(), OwnerOf(in).Get())) return VFW_E_CIRCULAR_GRAPH;
  return out->Connect(in, mt);
}

HRESULT CFilterGraph::ReconnectEx(IPin* pin, const AM_MEDIA_TYPE* mt) {
  if (!pin) return E_POINTER;
  std::lock_guard lock(lock_);
  if (state_ != State_Stopped) return VFW_E_NOT_STOPPED;
  ComPtr<IPin> peer = PeerOf(pin);
  if (!peer) return VFW_E_NOT_CONNECTED;
  // Either end of the connection may be passed; the output end is found by direction and always
  // drives the new Connect.
  IPin* out = DirectionOf(pin) == PINDIR_OUTPUT ? pin : peer.Get();
  IPin* in = out == pin ? peer.Get() : pin;
  ComPtr<IPin> keepOut(out), keepIn(in);
  out->Disconnect();
  in->Disconnect();
  return out->Connect(in, mt);
}

HRESULT CFilterGraph::Reconnect(IPin* pin) { return ReconnectEx(pin, nullptr); }

HRESULT CFilterGraph::Disconnect(IPin* pin) {
  if (!pin) return E_POINTER;
  std::lock_guard lock(lock_);
  // Only the given pin drops its connection; its peer must be disconnected by a separate call.
  return pin->Disconnect();
}

HRESULT CFilterGraph::SetDefaultSyncSource() {
  // Routing through SetSyncSource marks the clock as chosen and hands it to every filter. The
  // temporary releases its reference once clock_ holds one.
  return SetSyncSource(ComPtr<IReferenceClock>(new CSystemClock()).Get());
}

HRESULT CFilterGraph::Abort() { return S_OK; }
HRESULT CFilterGraph::ShouldOperationContinue() { return S_OK; }

// Depth counts hops to the farthest filter reached through output pins. For
// source→decoder→renderer, the depths are 2, 1 and 0, so the sorted order is renderer, decoder,
// source. stable_sort keeps add order among equal depths, and the caller holds lock_.
std::vector<ComPtr<IBaseFilter>> CFilterGraph::SinksFirst() {
  std::vector<ComPtr<IBaseFilter>> all;
  for (const Entry& e : filters_) all.push_back(e.filter);
  // Distance to the farthest sink below each filter; sinks are 0.
  std::map<IBaseFilter*, int> depth;
  std::function<int(IBaseFilter*, int)> measure = [&](IBaseFilter* f, int guard) -> int {
    auto it = depth.find(f);
    if (it != depth.end()) return it->second;
    int d = 0;
    // Caps the recursion at 64 levels so a pin loop ends (counted as depth 0 there) instead of
    // recursing without end.
    if (guard < 64) {
      for (const ComPtr<IPin>& pin : ListPins(f)) {
        if (DirectionOf(pin.Get()) != PINDIR_OUTPUT) continue;
        ComPtr<IBaseFilter> next = OwnerOf(PeerOf(pin.Get()).Get());
        if (next) d = std::max(d, measure(next.Get(), guard + 1) + 1);
      }
    }
    depth[f] = d;
    return d;
  };
  for (auto& f : all) measure(f.Get(), 0);
  std::stable_sort(all.begin(), all.end(),
                   [&](const ComPtr<IBaseFilter>& a, const ComPtr<IBaseFilter>& b) {
                     return depth[a.Get()] < depth[b.Get()];
                   });
  return all;
}

// Only filters with a connected input count. IAMFilterMiscFlags decides when a filter exposes it;
// otherwise having no output pin makes a filter a renderer.
std::vector<ComPtr<IBaseFilter>> CFilterGraph::Renderers() {
  std::vector<ComPtr<IBaseFilter>> result;
  for (const Entry& e : filters_) {
    bool connectedInput = false, hasOutput = false;
    for (const ComPtr<IPin>& pin : ListPins(e.filter.Get())) {
      if (DirectionOf(pin.Get()) == PINDIR_OUTPUT)
        hasOutput = true;
      else if (PeerOf(pin.Get()))
        connectedInput = true;
    }
    if (!connectedInput) continue;
    auto flags = QueryAs<IAMFilterMiscFlags>(e.filter.Get());
    bool renderer = flags ? (flags->GetMiscFlags() & AM_FILTER_MISC_FLAGS_IS_RENDERER) != 0 : !hasOutput;
    if (renderer) result.push_back(e.filter);
  }
  return result;
}

HRESULT CFilterGraph::Pause() {
  std::lock_guard lock(lock_);
  // Completion is re-armed only when starting from stopped, expecting one completion per renderer
  // found now.
  if (state_ == State_Stopped) events_.ResetCompletion(static_cast<int>(Renderers().size()));
  const bool fromRun = state_ == State_Running;
  HRESULT result = S_OK;
  // Every filter is asked even after one fails. The last failure is returned, and all filters are
  // then stopped and the graph is left stopped.
  for (auto& f : SinksFirst()) {
    HRESULT hr = f->Pause();
    if (FAILED(hr)) result = hr;
  }
  if (FAILED(result)) {
    for (auto& f : SinksFirst()) f->Stop();
    pausedFromRun_ = false;
    state_ = State_Stopped;
    return result;
  }
  if (fromRun) {
    // Where the run got to, taken once every sink holds: nothing shown
    // lies past it. The clock goes on through the pause; the stream does not.
    pausedStreamTime_ = ClockNow() - start_;
    pausedFromRun_ = true;
  }
  state_ = State_Paused;
  return S_OK;
}

HRESULT CFilterGraph::Run() { return Run(0); }

// Reads clock_ without locking; callers hold lock_.
REFERENCE_TIME CFilterGraph::ClockNow() {
  REFERENCE_TIME now = 0;
  if (clock_) clock_->GetTime(&now);
  return now;
}

// The start argument is ignored; the stream start is computed here.
HRESULT CFilterGraph::Run(REFERENCE_TIME) {
  std::lock_guard lock(lock_);
  if (state_ == State_Running) return S_OK;
  // The system clock is supplied only if SetSyncSource was never called. After
  // SetSyncSource(nullptr), the graph runs clockless with start 0.
  if (!clockChosen_ && !clock_) SetDefaultSyncSource();
  if (state_ == State_Stopped) {
    // Run from stopped pauses first. The lock is recursive, so Pause can take it again.
    HRESULT hr = Pause();
    if (FAILED(hr)) return hr;
  }
  REFERENCE_TIME start = 0;
  if (clock_) {
    if (pausedFromRun_) {
      // Resumed: the stream time goes on from where the pause held it, so
      // the held samples are due at once, not after as long as the run
      // had lasted before the pause.
      start = ClockNow() - pausedStreamTime_;
    } else {
      start = ClockNow() + kUnitsPerSecond / 100;  // a little room for the first samples
    }
  }
  HRESULT result = S_OK;
  for (auto& f : SinksFirst()) {
    HRESULT hr = f->Run(start);
    if (FAILED(hr)) result = hr;
  }
  // Cleared on success and failure alike, so a pause is resumed at most once.
  pausedFromRun_ = false;
  if (FAILED(result)) {
    for (auto& f : SinksFirst()) f->Stop();
    state_ = State_Stopped;
    return result;
  }
  // start_ changes only after every filter ran, so a failed run leaves the previous origin.
  start_ = start;
  state_ = State_Running;
  return S_OK;
}

HRESULT CFilterGraph::Stop() {
  std::lock_guard lock(lock_);
  HRESULT result = S_OK;
  // All filters are stopped even after a failure, and the state ends Stopped regardless; the last
  // failure is returned.
  for (auto& f : SinksFirst()) {
    HRESULT hr = f->Stop();
    if (FAILED(hr)) result = hr;
  }
  pausedFromRun_ = false;
  state_ = State_Stopped;
  return result;
}

// The timeout is ignored: the recorded state is returned at once, without waiting for filters to
// finish a transition.
HRESULT CFilterGraph::GetState(LONG, LONG* state) {
  if (!state) return E_POINTER;
  std::lock_guard lock(lock_);
  *state = state_;
  return S_OK;
}

HRESULT CFilterGraph::GetState(DWORD, FILTER_STATE* state) {
  if (!state) return E_POINTER;
  std::lock_guard lock(lock_);
  *state = state_;
  return S_OK;
}

HRESULT CFilterGraph::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_FilterGraph;
  return S_OK;
}

// A null clock is accepted and given to every filter, leaving the graph without a clock.
HRESULT CFilterGraph::SetSyncSource(IReferenceClock* clock) {
  std::lock_guard lock(lock_);
  clockChosen_ = true;
  clock_ = clock;
  for (const Entry& e : filters_) e.filter->SetSyncSource(clock);
  return S_OK;
}

HRESULT CFilterGraph::GetSyncSource(IReferenceClock** clock) {
  if (!clock) return E_POINTER;
  std::lock_guard lock(lock_);
  return clock_.CopyTo(clock);
}

// Seeking.

ComPtr<IMediaSeeking> CFilterGraph::Seeker() {
  // Returns the first renderer whose GetCapabilities succeeds, or empty when none does. The lock
  // ends with this function, so seeking calls run without lock_.
  std::lock_guard lock(lock_);
  // One renderer suffices: every stream of a graph comes from its one source,
  // and a second seek request would only restart the same streams.
  for (auto& f : Renderers()) {
    auto seeking = QueryAs<IMediaSeeking>(f.Get());
    DWORD caps = 0;
    if (seeking && SUCCEEDED(seeking->GetCapabilities(&caps))) return seeking;
  }
  return {};
}

// When no renderer can seek, each forwarded call returns E_NOTIMPL.
#define SEEK(call)                                 \
  ComPtr<IMediaSeeking> seeker = Seeker();         \
  if (!seeker) return E_NOTIMPL;                   \
  return seeker->call;

HRESULT CFilterGraph::GetCapabilities(DWORD* caps) { SEEK(GetCapabilities(caps)) }
HRESULT CFilterGraph::CheckCapabilities(DWORD* caps) { SEEK(CheckCapabilities(caps)) }
// Only media time is supported: any other format gives S_FALSE here and E_INVALIDARG from
// SetTimeFormat.
HRESULT CFilterGraph::IsFormatSupported(const GUID* format) {
  if (!format) return E_POINTER;
  return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
}
HRESULT CFilterGraph::QueryPreferredFormat(GUID* format) {
  if (!format) return E_POINTER;
  *format = TIME_FORMAT_MEDIA_TIME;
  return S_OK;
}
HRESULT CFilterGraph::GetTimeFormat(GUID* format) { return QueryPreferredFormat(format); }
HRESULT CFilterGraph::IsUsingTimeFormat(const GUID* format) { return IsFormatSupported(format); }
HRESULT CFilterGraph::SetTimeFormat(const GUID* format) {
  if (!format) return E_POINTER;
  return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : E_INVALIDARG;
}
HRESULT CFilterGraph::GetDuration(LONGLONG* duration) { SEEK(GetDuration(duration)) }
HRESULT CFilterGraph::GetStopPosition(LONGLONG* stop) { SEEK(GetStopPosition(stop)) }
HRESULT CFilterGraph::GetCurrentPosition(LONGLONG* current) { SEEK(GetCurrentPosition(current)) }
HRESULT CFilterGraph::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                        const GUID* sourceFormat) {
  if (!target) return E_POINTER;
  // A null format counts as media time; with both sides in media time, the value is copied
  // unchanged.
  bool same = (!targetFormat || *targetFormat == TIME_FORMAT_MEDIA_TIME) &&
              (!sourceFormat || *sourceFormat == TIME_FORMAT_MEDIA_TIME);
  if (!same) return E_INVALIDARG;
  *target = source;
  return S_OK;
}
HRESULT CFilterGraph::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
  // The seeker is taken before lock_ is held, and the forwarded SetPositions runs outside the
  // lock.
  ComPtr<IMediaSeeking> seeker = Seeker();
  if (!seeker) return E_NOTIMPL;
  {
    std::lock_guard lock(lock_);
    // The renderers will report completion of the new range afresh.
    if (state_ != State_Stopped) events_.ResetCompletion(static_cast<int>(Renderers().size()));
  }
  const HRESULT hr = seeker->SetPositions(current, currentFlags, stop, stopFlags);
  // Only a change of the current position resets the resume point; a stop-only change keeps it.
  if (SUCCEEDED(hr) && (currentFlags & AM_SEEKING_PositioningBitsMask) != AM_SEEKING_NoPositioning) {
    // The source starts a new segment whose samples count from 0: a run
    // after a pause starts the stream time there, not where the pause held it.
    std::lock_guard lock(lock_);
    pausedFromRun_ = false;
  }
  return hr;
}
HRESULT CFilterGraph::GetPositions(LONGLONG* current, LONGLONG* stop) { SEEK(GetPositions(current, stop)) }
HRESULT CFilterGraph::GetAvailable(LONGLONG* earliest, LONGLONG* latest) { SEEK(GetAvailable(earliest, latest)) }
HRESULT CFilterGraph::SetRate(double rate) { SEEK(SetRate(rate)) }
// Always reports 1.0, whatever rate SetRate passed on.
HRESULT CFilterGraph::GetRate(double* rate) {
  if (!rate) return E_POINTER;
  *rate = 1.0;
  return S_OK;
}
HRESULT CFilterGraph::GetPreroll(LONGLONG* preroll) {
  if (!preroll) return E_POINTER;
  *preroll = 0;
  return S_OK;
}

#undef SEEK

// Events.

HRESULT CFilterGraph::GetEventHandle(OAHWND* handle) {
  // No event handle is offered: the output is zeroed and E_NOTIMPL returned.
  if (!handle) return E_POINTER;
  *handle = 0;
  return E_NOTIMPL;
}
HRESULT CFilterGraph::GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) {
  // The timeout and the empty-queue result come from GraphEvents.
  return events_.GetEvent(code, param1, param2, msTimeout);
}
HRESULT CFilterGraph::WaitForCompletion(LONG msTimeout, LONG* code) { return events_.WaitForCompletion(msTimeout, code); }
HRESULT CFilterGraph::CancelDefaultHandling(LONG code) {
  events_.CancelDefault(code);
  return S_OK;
}
HRESULT CFilterGraph::RestoreDefaultHandling(LONG code) {
  events_.RestoreDefault(code);
  return S_OK;
}
HRESULT CFilterGraph::SetNotifyWindow(OAHWND window, LONG message, LONG_PTR instanceData) {
  events_.SetNotifyWindow(window, message, instanceData);
  return S_OK;
}
HRESULT CFilterGraph::SetNotifyFlags(LONG flags) {
  events_.SetNotifyFlags(flags);
  return S_OK;
}
HRESULT CFilterGraph::GetNotifyFlags(LONG* flags) {
  if (!flags) return E_POINTER;
  *flags = events_.NotifyFlags();
  return S_OK;
}

// Called from streaming threads: touches only the event queue's own lock.
HRESULT CFilterGraph::Notify(LONG code, LONG_PTR param1, LONG_PTR param2) {
  events_.Notify(code, param1, param2);
  return S_OK;
}

// Audio and video properties.

template <class I>
ComPtr<I> CFilterGraph::FirstFilterWith() {
  // Picks the first match in add order. The lock is released before the caller uses the returned
  // interface.
  std::lock_guard lock(lock_);
  for (const Entry& e : filters_)
    if (auto itf = QueryAs<I>(e.filter.Get())) return itf;
  return {};
}

HRESULT CFilterGraph::put_Volume(LONG volume) {
  auto audio = FirstFilterWith<IBasicAudio>();
  return audio ? audio->put_Volume(volume) : E_NOTIMPL;
}
HRESULT CFilterGraph::get_Volume(LONG* volume) {
  auto audio = FirstFilterWith<IBasicAudio>();
  return audio ? audio->get_Volume(volume) : E_NOTIMPL;
}
HRESULT CFilterGraph::put_Balance(LONG balance) {
  auto audio = FirstFilterWith<IBasicAudio>();
  return audio ? audio->put_Balance(balance) : E_NOTIMPL;
}
HRESULT CFilterGraph::get_Balance(LONG* balance) {
  auto audio = FirstFilterWith<IBasicAudio>();
  return audio ? audio->get_Balance(balance) : E_NOTIMPL;
}

ComPtr<IVideoWindow> CFilterGraph::VideoWindowTarget() { return FirstFilterWith<IVideoWindow>(); }

// Uses the first video connection on a renderer's pins whose format block is VIDEOINFOHEADER or
// VIDEOINFOHEADER2, checked by formattype as well. Width and height are passed on as stored, sign
// included.
bool CFilterGraph::VideoInfo(LONG* width, LONG* height, REFERENCE_TIME* frame) {
  std::lock_guard lock(lock_);
  for (auto& f : Renderers()) {
    for (const ComPtr<IPin>& pin : ListPins(f.Get())) {
      CMediaType mt;
      if (FAILED(pin->ConnectionMediaType(&mt)) || !(mt.majortype == MEDIATYPE_Video)) continue;
      if (auto* vih = mt.FormatAs<VIDEOINFOHEADER>(); vih && mt.formattype == FORMAT_VideoInfo) {
        *width = vih->bmiHeader.biWidth;
        *height = vih->bmiHeader.biHeight;
        *frame = vih->AvgTimePerFrame;
        return true;
      }
      if (auto* vih2 = mt.FormatAs<VIDEOINFOHEADER2>(); vih2 && mt.formattype == FORMAT_VideoInfo2) {
        *width = vih2->bmiHeader.biWidth;
        *height = vih2->bmiHeader.biHeight;
        *frame = vih2->AvgTimePerFrame;
        return true;
      }
    }
  }
  return false;
}

HRESULT CFilterGraph::GetVideoSize(LONG* width, LONG* height) {
  if (!width || !height) return E_POINTER;
  REFERENCE_TIME frame = 0;
  // The frame time is read but not reported.
  return VideoInfo(width, height, &frame) ? S_OK : VFW_E_NOT_CONNECTED;
}

HRESULT CFilterGraph::get_AvgTimePerFrame(REFERENCE_TIME* time) {
  if (!time) return E_POINTER;
  LONG w = 0, h = 0;
  // Width and height are read but discarded; only the frame time is returned.
  return VideoInfo(&w, &h, time) ? S_OK : VFW_E_NOT_CONNECTED;
}
