/*
 * Implements the filter state machine and graph bookkeeping. Pause and Run activate each connected
 * pin when leaving State_Stopped, and Stop deactivates them. State changes and pin walks hold the
 * recursive filter lock that the pins also use. NotifyEvent routes events to the graph's
 * IMediaEventSink, which JoinFilterGraph looks up.
 */
#include "platform/dshow/base/base_filter.h"

#include <cstring>
#include <vector>

#include "platform/dshow/base/base_pin.h"
#include "platform/dshow/base/enumerators.h"

CBaseFilter::CBaseFilter(const CLSID& clsid, IUnknown* outer) : CUnknown(outer), clsid_(clsid) {}

CBaseFilter::~CBaseFilter() = default;

HRESULT CBaseFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IBaseFilter::kIid) return GetInterface(static_cast<IBaseFilter*>(this), ppv);
  if (riid == IMediaFilter::kIid) return GetInterface(static_cast<IMediaFilter*>(this), ppv);
  if (riid == IPersist::kIid) return GetInterface(static_cast<IPersist*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CBaseFilter::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = clsid_;
  return S_OK;
}

HRESULT CBaseFilter::Stop() {
  std::lock_guard lock(lock_);
  HRESULT result = S_OK;
  if (state_ != State_Stopped) {
    // Every connected pin is deactivated even after one fails; the first failure is returned and
    // the filter still ends up stopped.
    for (int i = 0; i < GetPinCount(); ++i) {
      CBasePin* pin = GetPin(i);
      if (pin && pin->IsConnected()) {
        HRESULT hr = pin->Inactive();
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
      }
    }
  }
  state_ = State_Stopped;
  return result;
}

HRESULT CBaseFilter::Pause() {
  std::lock_guard lock(lock_);
  // Pins are activated only when leaving Stopped, so going from Running to Paused touches none. On
  // a pin failure this returns at once with state_ unchanged.
  if (state_ == State_Stopped) {
    for (int i = 0; i < GetPinCount(); ++i) {
      CBasePin* pin = GetPin(i);
      if (pin && pin->IsConnected()) {
        HRESULT hr = pin->Active();
        if (FAILED(hr)) return hr;
      }
    }
  }
  state_ = State_Paused;
  return S_OK;
}

HRESULT CBaseFilter::Run(REFERENCE_TIME start) {
  std::lock_guard lock(lock_);
  if (state_ == State_Stopped) {
    // Run from Stopped goes through Pause first and re-enters lock_, which the recursive mutex
    // allows.
    HRESULT hr = Pause();
    if (FAILED(hr)) return hr;
  }
  m_tStart = start;
  state_ = State_Running;
  return S_OK;
}

// The timeout is ignored. state_ is atomic and every state change here completes before returning,
// so it is read without the lock.
HRESULT CBaseFilter::GetState(DWORD, FILTER_STATE* state) {
  if (!state) return E_POINTER;
  *state = state_;
  return S_OK;
}

HRESULT CBaseFilter::SetSyncSource(IReferenceClock* clock) {
  std::lock_guard lock(lock_);
  clock_ = clock;
  return S_OK;
}

HRESULT CBaseFilter::GetSyncSource(IReferenceClock** clock) {
  if (!clock) return E_POINTER;
  std::lock_guard lock(lock_);
  return clock_.CopyTo(clock);
}

HRESULT CBaseFilter::EnumPins(IEnumPins** pins) {
  if (!pins) return E_POINTER;
  std::vector<ComPtr<IPin>> list;
  {
    std::lock_guard lock(lock_);
    // Pins are gathered under the lock, and the enumerator is built after the lock is released.
    for (int i = 0; i < GetPinCount(); ++i)
      if (CBasePin* pin = GetPin(i)) list.emplace_back(static_cast<IPin*>(pin));
  }
  return ComPtr<IEnumPins>(new CEnumPins(std::move(list))).CopyTo(pins);
}

HRESULT CBaseFilter::FindPin(LPCWSTR id, IPin** pin) {
  if (!id || !pin) return E_POINTER;
  *pin = nullptr;
  std::lock_guard lock(lock_);
  for (int i = 0; i < GetPinCount(); ++i) {
    CBasePin* p = GetPin(i);
    // Pins are matched by exact name, the same string QueryId hands out.
    if (p && p->Name() == id) return GetInterface(static_cast<IPin*>(p), reinterpret_cast<void**>(pin));
  }
  return VFW_E_NOT_FOUND;
}

HRESULT CBaseFilter::QueryFilterInfo(FILTER_INFO* info) {
  if (!info) return E_POINTER;
  // Long names are cut to MAX_FILTER_NAME - 1 characters and always terminated. The caller
  // receives its own reference on the graph.
  std::wcsncpy(info->achName, name_.c_str(), MAX_FILTER_NAME - 1);
  info->achName[MAX_FILTER_NAME - 1] = 0;
  info->pGraph = graph_;
  if (graph_) graph_->AddRef();
  return S_OK;
}

HRESULT CBaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
  std::lock_guard lock(lock_);
  graph_ = graph;
  sink_ = nullptr;
  if (graph) {
    // Kept without a reference, as the graph outlives its membership.
    if (SUCCEEDED(graph->QueryInterface(IMediaEventSink::kIid, reinterpret_cast<void**>(&sink_))) && sink_)
      sink_->Release();
  }
  name_ = name ? name : L"";
  return S_OK;
}

HRESULT CBaseFilter::NotifyEvent(LONG code, LONG_PTR param1, LONG_PTR param2) {
  IMediaEventSink* sink = sink_;
  if (!sink) return E_NOTIMPL;
  // For EC_COMPLETE with no sender given, the filter itself is passed as param2.
  if (code == EC_COMPLETE && param2 == 0) param2 = reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this));
  return sink->Notify(code, param1, param2);
}
