/*
 * Wraps an inner filter graph, created aggregated under this object, and forwards most graph calls
 * to it while holding lock_. It answers IGraphBuilder2 and IGraphBuilderDeadEnd itself and passes
 * other interface requests to the inner graph. Filters it adds are rejoined so they see the
 * manager as their graph. RenderEx clears streamPath_ and deadEnds_ before each build. The
 * dead-end helpers record and prune the streams that led nowhere, and rotCookie_ tracks
 * publication in the running object table.
 */
#include "graph/graph_manager.h"

#include <unistd.h>

#include <cwchar>

#include "graph/graph_routines.h"
#include "platform/com/class_registry.h"
#include "platform/dshow/base/enumerators.h"
#include "platform/dshow/base/media_guids.h"

// COM aggregation requires the inner object to be requested as IID_IUnknown with this object's
// owner as outer; its graph interface is reached later through InnerGraph.
CFGManager::CFGManager() : CUnknown(nullptr) {
  // The mapper is a system service: make sure its class is there.
  RegisterFilterMapperClass();
  // Either may be missing; the operations that need them then fail instead.
  if (FAILED(CoCreateInstance(CLSID_FilterGraph, GetOwner(), CLSCTX_ALL, IID_IUnknown, inner_.PutVoid())))
    inner_.Reset();
  if (FAILED(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_ALL, IID_IFilterMapper2, mapper_.PutVoid())))
    mapper_.Reset();
}

CFGManager::~CFGManager() {
  std::lock_guard lock(lock_);
  sources_.clear();
  transforms_.clear();
  companions_.clear();
  // The inner graph detaches its filters as it goes.
  inner_.Reset();
  mapper_.Reset();
  deadEnds_.clear();
  streamPath_.clear();
}

// Own interfaces are checked first, so the inner graph's IFilterGraph family is never handed out
// in place of the manager's. IID_IUnknown is never delegated, which keeps the manager's identity;
// other interfaces come from the inner graph when it has them, and CUnknown handles the rest.
HRESULT CFGManager::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IFilterGraph || riid == IID_IGraphBuilder || riid == IID_IFilterGraph2 || riid == IID_IGraphBuilder2)
    return GetInterface(static_cast<IGraphBuilder2*>(this), ppv);
  if (riid == IID_IGraphBuilderDeadEnd) return GetInterface(static_cast<IGraphBuilderDeadEnd*>(this), ppv);
  if (riid != IID_IUnknown && inner_) {
    HRESULT hr = inner_->QueryInterface(riid, ppv);
    if (SUCCEEDED(hr)) return hr;
  }
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

ComPtr<IFilterGraph2> CFGManager::InnerGraph() {
  ComPtr<IFilterGraph2> graph;
  if (inner_) inner_->QueryInterface(IID_IFilterGraph2, graph.PutVoid());
  return graph;
}

// lock_ is held for the whole forwarded call, which serialises it with the manager's own
// operations.
template <class Call>
HRESULT CFGManager::Forward(Call call) {
  std::lock_guard lock(lock_);
  ComPtr<IFilterGraph2> inner = InnerGraph();
  if (!inner) return E_UNEXPECTED;
  return call(inner.Get());
}

// Membership.

HRESULT CFGManager::AddFilter(IBaseFilter* filter, LPCWSTR name) {
  std::lock_guard lock(lock_);
  ComPtr<IFilterGraph2> inner = InnerGraph();
  if (!inner) return E_UNEXPECTED;
  HRESULT hr = inner->AddFilter(filter, name);
  if (FAILED(hr)) return hr;
  // Filters must see the manager, not the inner graph, as their graph.
  filter->JoinFilterGraph(nullptr, nullptr);
  return filter->JoinFilterGraph(Self(), name);
}

HRESULT CFGManager::RemoveFilter(IBaseFilter* filter) {
  return Forward([&](IFilterGraph2* g) { return g->RemoveFilter(filter); });
}

HRESULT CFGManager::EnumFilters(IEnumFilters** filters) {
  return Forward([&](IFilterGraph2* g) { return g->EnumFilters(filters); });
}

HRESULT CFGManager::FindFilterByName(LPCWSTR name, IBaseFilter** filter) {
  return Forward([&](IFilterGraph2* g) { return g->FindFilterByName(name, filter); });
}

HRESULT CFGManager::ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt) {
  std::lock_guard lock(lock_);
  ComPtr<IFilterGraph2> inner = InnerGraph();
  if (!inner) return E_UNEXPECTED;
  if (!out || !in) return E_POINTER;
  ComPtr<IBaseFilter> target = FilterOfPin(in);
  const CLSID targetClass = ClassIdOf(target.Get());
  // No filter may feed itself, and no chain may pass twice through one kind
  // of filter (a decoder behind its own output would loop forever).
  ComPtr<IBaseFilter> filter = FilterOfPin(out);
  // The walk goes upstream from out's filter for at most 256 steps, so an upstream loop cannot
  // hold it forever. Example: with source, decoder X, then Y, connecting Y's output to a second X
  // instance meets X's class id on the way and returns VFW_E_CANNOT_CONNECT.
  for (int guard = 0; filter && guard < 256; ++guard) {
    if (IsSameObject(filter.Get(), target.Get())) return VFW_E_CIRCULAR_GRAPH;
    if (ClassIdOf(filter.Get()) == targetClass) return VFW_E_CANNOT_CONNECT;
    filter = UpstreamFilterOf(filter.Get());
  }
  return inner->ConnectDirect(out, in, mt);
}

HRESULT CFGManager::Reconnect(IPin* pin) {
  return Forward([&](IFilterGraph2* g) { return g->Reconnect(pin); });
}

HRESULT CFGManager::Disconnect(IPin* pin) {
  return Forward([&](IFilterGraph2* g) { return g->Disconnect(pin); });
}

HRESULT CFGManager::SetDefaultSyncSource() {
  return Forward([&](IFilterGraph2* g) { return g->SetDefaultSyncSource(); });
}

HRESULT CFGManager::Render(IPin* out) { return RenderEx(out, 0, nullptr); }

HRESULT CFGManager::SetLogFile(LONG_PTR file) {
  return Forward([&](IFilterGraph2* g) { return g->SetLogFile(file); });
}

HRESULT CFGManager::Abort() {
  return Forward([&](IFilterGraph2* g) { return g->Abort(); });
}

HRESULT CFGManager::ShouldOperationContinue() {
  return Forward([&](IFilterGraph2* g) { return g->ShouldOperationContinue(); });
}

HRESULT CFGManager::AddSourceFilterForMoniker(IMoniker* moniker, IUnknown* ctx, LPCWSTR filterName,
                                              IBaseFilter** filter) {
  return Forward([&](IFilterGraph2* g) { return g->AddSourceFilterForMoniker(moniker, ctx, filterName, filter); });
}

HRESULT CFGManager::ReconnectEx(IPin* pin, const AM_MEDIA_TYPE* mt) {
  return Forward([&](IFilterGraph2* g) { return g->ReconnectEx(pin, mt); });
}

HRESULT CFGManager::RenderEx(IPin* out, DWORD flags, DWORD* context) {
  // The records are cleared before the arguments are checked, so a rejected call also drops
  // earlier dead ends. flags 0 renders through Connect with no target. flags 1 tries the graph's
  // filters in order and returns S_OK at the first renderer that ConnectPinOnward accepts.
  std::lock_guard lock(lock_);
  streamPath_.clear();
  deadEnds_.clear();
  if (!out || flags > 1 || context) return E_INVALIDARG;
  if (flags == 0) return Connect(out, nullptr);

  // Only to the renderers already in the graph.
  for (const ComPtr<IBaseFilter>& filter : ListFilters(Self())) {
    bool renderer = false;
    // A filter with IAMFilterMiscFlags is judged by its renderer flag; any other filter counts as
    // a renderer when one of its pins reports zero internal connections.
    if (auto misc = QueryAs<IAMFilterMiscFlags>(filter.Get())) {
      renderer = (misc->GetMiscFlags() & AM_FILTER_MISC_FLAGS_IS_RENDERER) != 0;
    } else {
      for (const ComPtr<IPin>& pin : ListPins(filter.Get())) {
        ULONG count = 0;
        if (SUCCEEDED(pin->QueryInternalConnections(nullptr, &count)) && count == 0) {
          renderer = true;
          break;
        }
      }
    }
    if (renderer && SUCCEEDED(ConnectPinOnward(out, filter.Get()))) return S_OK;
  }
  return VFW_E_CANNOT_RENDER;
}

// Pin and filter routines.

HRESULT CFGManager::PinHasDirection(IPin* pin, int direction) {
  std::lock_guard lock(lock_);
  if (!pin) return E_POINTER;
  PIN_DIRECTION dir;
  if (FAILED(pin->QueryDirection(&dir))) return E_FAIL;
  // PIN_DIRECTION numbers input 0 and output 1, matching the direction argument; a failed query
  // gives E_FAIL rather than S_FALSE.
  return static_cast<int>(dir) == direction ? S_OK : S_FALSE;
}

HRESULT CFGManager::PinIsConnected(IPin* pin) {
  std::lock_guard lock(lock_);
  if (!pin) return E_POINTER;
  return PeerOfPin(pin) ? S_OK : S_FALSE;
}

HRESULT CFGManager::RemoveDownstream(IUnknown* object) {
  std::lock_guard lock(lock_);
  // Recursion reaches the far end first. The next filter's own downstream goes, then both sides of
  // the link are disconnected, then the next filter is removed. Input pins and unconnected outputs
  // are left alone, and the filter first passed in stays in the graph.
  if (auto filter = QueryAs<IBaseFilter>(object)) {
    for (const ComPtr<IPin>& pin : ListPins(filter.Get())) RemoveDownstream(pin.Get());
    return S_OK;
  }
  if (auto pin = QueryAs<IPin>(object)) {
    if (PinHasDirection(pin.Get(), PINDIR_OUTPUT) != S_OK) return S_OK;
    ComPtr<IPin> peer = PeerOfPin(pin.Get());
    if (!peer) return S_OK;
    ComPtr<IBaseFilter> next = FilterOfPin(peer.Get());
    if (next) RemoveDownstream(next.Get());
    Disconnect(peer.Get());
    Disconnect(pin.Get());
    if (next) RemoveFilter(next.Get());
    return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT CFGManager::FindInterfaceInGraph(REFIID riid, void** ppv, BOOL remove) {
  std::lock_guard lock(lock_);
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // The first companion that gives the interface wins. With remove it leaves the list, but the
  // reference QueryInterface put in *ppv stays with the caller; returning right after erase keeps
  // the invalidated iterator unused.
  for (auto it = companions_.begin(); it != companions_.end(); ++it) {
    if (SUCCEEDED((*it)->QueryInterface(riid, ppv)) && *ppv) {
      if (remove) companions_.erase(it);
      return S_OK;
    }
  }
  return E_NOINTERFACE;
}

// Running object table.

HRESULT CFGManager::RegisterInRot() {
  std::lock_guard lock(lock_);
  // rotCookie_ 0 means not registered, so a second call returns S_FALSE. The name holds this
  // object's address and the process id, so entries from several managers and processes differ.
  if (rotCookie_ != 0) return S_FALSE;
  wchar_t name[128];
  std::swprintf(name, 128, L"FilterGraph %08p pid %08x (MPC)", static_cast<void*>(this),
                static_cast<unsigned>(getpid()));
  ComPtr<IMoniker> moniker;
  HRESULT hr = CreateItemMoniker(L"!", name, moniker.Put());
  if (FAILED(hr)) return hr;
  ComPtr<IRunningObjectTable> table;
  hr = GetRunningObjectTable(0, table.Put());
  if (FAILED(hr)) return hr;
  DWORD cookie = 0;
  hr = table->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, static_cast<IGraphBuilder2*>(this), moniker.Get(), &cookie);
  if (SUCCEEDED(hr)) rotCookie_ = cookie;
  return hr;
}

HRESULT CFGManager::UnregisterFromRot() {
  std::lock_guard lock(lock_);
  if (rotCookie_ == 0) return S_FALSE;
  ComPtr<IRunningObjectTable> table;
  HRESULT hr = GetRunningObjectTable(0, table.Put());
  if (FAILED(hr)) return hr;
  hr = table->Revoke(rotCookie_);
  // The cookie is cleared only when Revoke succeeds, so a failed revoke can be tried again.
  if (SUCCEEDED(hr)) rotCookie_ = 0;
  return hr;
}

// Dead ends.

size_t CFGManager::GetDeadEndCount() {
  std::lock_guard lock(lock_);
  return deadEnds_.size();
}

HRESULT CFGManager::GetDeadEnd(int index, std::vector<std::wstring>& path, std::vector<CMediaType>& types) {
  std::lock_guard lock(lock_);
  if (index < 0 || static_cast<size_t>(index) >= deadEnds_.size()) return E_FAIL;
  path = DescribePath(deadEnds_[index].path);
  types = deadEnds_[index].types;
  return S_OK;
}

// Snapshots the path walked so far together with the types out offers. A pin offering only
// (MEDIATYPE_Stream, GUID_NULL) is not recorded; with one further type both are kept. A pin
// offering no types is never recorded.
void CFGManager::RecordDeadEnd(IPin* out) {
  StreamDeadEnd deadEnd;
  deadEnd.path = streamPath_;
  deadEnd.types = ListMediaTypes(out);
  // A bare byte stream that nothing parses is not worth reporting.
  bool worthIt = false;
  for (const CMediaType& mt : deadEnd.types)
    if (!(mt.majortype == MEDIATYPE_Stream && mt.subtype == GUID_NULL)) worthIt = true;
  if (worthIt) deadEnds_.push_back(std::move(deadEnd));
}

void CFGManager::ForgetDeadEndsOnCurrentPath() {
  // Walking from the end means an erase never shifts an entry still to be visited.
  for (size_t i = deadEnds_.size(); i-- > 0;)
    if (PathsAgree(deadEnds_[i].path, streamPath_)) deadEnds_.erase(deadEnds_.begin() + static_cast<long>(i));
}
