/*
 * Connects pins in a filter graph by a depth-first search with backtracking. Connect and
 * RenderOutputs clear the journal and call ConnectAt, which tries a direct connection, then
 * filters already in the graph (only when rendering), then registered filters from the mapper.
 * Each filter reached continues through GoOnFrom, which either looks for the target input from its
 * free outputs or renders them through RenderOutputsAt, one depth level deeper. Every filter added
 * and every output connected goes onto journal_, and a failed branch calls Undo back to the mark
 * taken before it, so the graph is left as that branch found it.
 */
#include "platform/dshow/runtime/intelligent_connect.h"

#include <algorithm>
#include <utility>

#include "platform/com/class_registry.h"
#include "platform/com/moniker.h"
#include "platform/dshow/base/enumerators.h"
#include "platform/dshow/base/media_guids.h"
#include "platform/dshow/runtime/filter_registry.h"

namespace {

// Caps the upstream walk in ChainAbove at 64 filters, so a long chain ends the walk even if the
// same-object check never fires.
constexpr int kUpstreamGuard = 64;

// QueryPinInfo returns pFilter with a reference already added; Attach takes over that reference
// instead of adding another. A null pin or a failed query gives an empty pointer.
ComPtr<IBaseFilter> OwnerOf(IPin* pin) {
  PIN_INFO info{};
  if (!pin || FAILED(pin->QueryPinInfo(&info))) return {};
  ComPtr<IBaseFilter> filter;
  filter.Attach(info.pFilter);
  return filter;
}

bool IsOutput(IPin* pin) {
  PIN_DIRECTION dir = PINDIR_INPUT;
  return SUCCEEDED(pin->QueryDirection(&dir)) && dir == PINDIR_OUTPUT;
}

bool IsFree(IPin* pin) {
  ComPtr<IPin> peer;
  // A failed ConnectedTo, or a null peer, both count as free.
  return FAILED(pin->ConnectedTo(peer.Put())) || !peer;
}

bool IsHidden(IPin* pin) {
  PIN_INFO info{};
  // A pin whose info cannot be read counts as hidden and is skipped like a "~" pin; the Release
  // below drops the reference QueryPinInfo added.
  if (FAILED(pin->QueryPinInfo(&info))) return true;
  if (info.pFilter) info.pFilter->Release();
  return info.achName[0] == L'~';
}

CLSID ClassOf(IBaseFilter* filter) {
  CLSID clsid = GUID_NULL;
  // A failed GetClassID leaves GUID_NULL.
  if (filter) filter->GetClassID(&clsid);
  return clsid;
}

// The pin's filter and every filter above it, through first connected inputs.
std::vector<ComPtr<IBaseFilter>> ChainAbove(IPin* out) {
  std::vector<ComPtr<IBaseFilter>> chain;
  ComPtr<IBaseFilter> filter = OwnerOf(out);
  for (int guard = 0; filter && guard < kUpstreamGuard; ++guard) {
    // Stops at a filter already collected, so a loop in the graph ends the walk.
    if (std::any_of(chain.begin(), chain.end(), [&](auto& f) { return IsSameObject(f.Get(), filter.Get()); })) break;
    chain.push_back(filter);
    ComPtr<IBaseFilter> next;
    // Only the first connected input is followed, so a filter with several inputs contributes one
    // branch above it.
    for (const ComPtr<IPin>& pin : ListPins(filter.Get())) {
      if (IsOutput(pin.Get())) continue;
      ComPtr<IPin> peer;
      if (SUCCEEDED(pin->ConnectedTo(peer.Put())) && peer) {
        next = OwnerOf(peer.Get());
        break;
      }
    }
    // next stays empty when no input is connected, so a source filter ends the walk.
    filter = next;
  }
  return chain;
}

bool IsRenderer(IBaseFilter* filter) {
  // A filter that reports misc flags is judged by the renderer flag alone; otherwise having no
  // output pins at all makes it a renderer.
  if (auto flags = QueryAs<IAMFilterMiscFlags>(filter)) return (flags->GetMiscFlags() & AM_FILTER_MISC_FLAGS_IS_RENDERER) != 0;
  const auto pins = ListPins(filter);
  return std::none_of(pins.begin(), pins.end(), [](const ComPtr<IPin>& p) { return IsOutput(p.Get()); });
}

// The (major, minor) pairs the pin offers, each once, as the mapper takes them.
std::vector<GUID> TypePairsOf(IPin* pin) {
  // Flat layout [major0, minor0, major1, minor1, ...], the layout EnumMatchingFilters reads with a
  // count of size / 2. Two media types that differ only in format give one pair.
  std::vector<GUID> pairs;
  for (const CMediaType& mt : ListMediaTypes(pin)) {
    bool seen = false;
    for (std::size_t i = 0; i < pairs.size(); i += 2)
      if (pairs[i] == mt.majortype && pairs[i + 1] == mt.subtype) seen = true;
    if (!seen) {
      pairs.push_back(mt.majortype);
      pairs.push_back(mt.subtype);
    }
  }
  return pairs;
}

bool ReadRegistration(IMoniker* moniker, CLSID* clsid, std::wstring* name) {
  ComPtr<IPropertyBag> bag;
  // Reads the CLSID text and the optional FriendlyName from the moniker's property bag. A missing
  // or unparsable CLSID makes the caller skip the entry, and a missing name becomes empty.
  if (FAILED(moniker->BindToStorage(nullptr, nullptr, IPropertyBag::kIid, bag.PutVoid())) || !bag) return false;
  VARIANT value;
  if (FAILED(bag->Read(L"CLSID", &value, nullptr))) return false;
  const auto parsed = ParseGuidW(value.bstrVal);
  if (!parsed) return false;
  *clsid = *parsed;
  VARIANT friendly;
  *name = SUCCEEDED(bag->Read(L"FriendlyName", &friendly, nullptr)) ? friendly.bstrVal : std::wstring();
  return true;
}

}  // namespace

IntelligentConnect::IntelligentConnect(IFilterGraph* graph) : graph_(graph) {
  // If creation fails, mapper_ stays null; TryRegistered then returns E_FAIL, so only direct
  // connections and filters already in the graph are tried.
  CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_ALL, IFilterMapper2::kIid, mapper_.PutVoid());
}

HRESULT IntelligentConnect::Connect(IPin* out, IPin* in) {
  if (!graph_ || !out) return E_POINTER;
  // Clearing first makes every mark start from this call, so Undo can never remove anything an
  // earlier call built.
  journal_.clear();
  HRESULT hr = ConnectAt(out, in, 0);
  journal_.clear();  // what succeeded stays
  return hr;
}

HRESULT IntelligentConnect::RenderOutputs(IBaseFilter* filter) {
  if (!graph_ || !filter) return E_POINTER;
  journal_.clear();
  HRESULT hr = RenderOutputsAt(filter, 0);
  journal_.clear();
  return hr;
}

HRESULT IntelligentConnect::RenderToExistingRenderers(IPin* out) {
  if (!graph_ || !out) return E_POINTER;
  journal_.clear();
  // Renderers upstream of out are skipped, so the stream is never fed back into its own chain.
  const auto chain = ChainAbove(out);
  for (const ComPtr<IBaseFilter>& filter : ListFilters(graph_)) {
    if (std::any_of(chain.begin(), chain.end(), [&](auto& f) { return IsSameObject(f.Get(), filter.Get()); }))
      continue;
    // The first renderer that accepts out on a free input wins. A refused attempt journals
    // nothing, so failing leaves the graph untouched.
    if (IsRenderer(filter.Get()) && ConnectToFilter(out, filter.Get())) {
      journal_.clear();
      return S_OK;
    }
  }
  return VFW_E_CANNOT_RENDER;
}

HRESULT IntelligentConnect::ConnectAt(IPin* out, IPin* in, int depth) {
  if (in) {
    // A direct connection is tried first at every depth, with no media type, so the pins negotiate
    // one. The journal entry lets Undo break it.
    if (SUCCEEDED(graph_->ConnectDirect(out, in, nullptr))) {
      journal_.push_back({{}, ComPtr<IPin>(out)});
      return S_OK;
    }
  }
  // The result depends only on the mode, whatever inner attempts returned: joining two pins fails
  // with VFW_E_CANNOT_CONNECT, rendering with VFW_E_CANNOT_RENDER.
  const HRESULT failure = in ? VFW_E_CANNOT_CONNECT : VFW_E_CANNOT_RENDER;
  // depth starts at 0 and each filter passed adds one, so once kMaxDepth is reached only the
  // direct connection is tried.
  if (depth >= kMaxDepth) return failure;
  // Rendering may end in (or pass through) a filter the graph holds already;
  // joining two pins takes only new filters between them, so that the
  // graph's other filters keep the connections their owner planned.
  const auto chain = ChainAbove(out);
  for (const ComPtr<IBaseFilter>& filter : in ? std::vector<ComPtr<IBaseFilter>>() : ListFilters(graph_)) {
    if (std::any_of(chain.begin(), chain.end(), [&](auto& f) { return IsSameObject(f.Get(), filter.Get()); }))
      continue;
    // The mark is taken before connecting, so Undo removes both this connection and everything the
    // path beyond it added.
    const std::size_t mark = journal_.size();
    if (!ConnectToFilter(out, filter.Get())) continue;
    const HRESULT hr = GoOnFrom(filter.Get(), in, depth + 1);
    // VFW_S_PARTIAL_RENDER counts as success, so it is kept and passed up unchanged.
    if (SUCCEEDED(hr)) return hr;
    Undo(mark);
  }
  const HRESULT hr = TryRegistered(out, in, depth);
  // The error from TryRegistered is replaced by the failure code for the mode.
  return SUCCEEDED(hr) ? hr : failure;
}

HRESULT IntelligentConnect::TryRegistered(IPin* out, IPin* in, int depth) {
  if (!mapper_) return E_FAIL;
  const std::vector<GUID> pairs = TypePairsOf(out);
  ComPtr<IEnumMoniker> found;
  // Arguments in order: no exact-match requirement, so GUID_NULL wildcards match; a minimum merit
  // above MERIT_DO_NOT_USE; an input pin is needed, with the pin's type pairs; no rendering
  // requirement; an output pin is needed only when joining to in, since the stream must leave the
  // filter again.
  if (FAILED(mapper_->EnumMatchingFilters(found.Put(), 0, FALSE, MERIT_DO_NOT_USE + 1, TRUE,
                                          static_cast<DWORD>(pairs.size() / 2), pairs.empty() ? nullptr : pairs.data(),
                                          nullptr, nullptr, FALSE, in ? TRUE : FALSE, 0, nullptr, nullptr, nullptr)) ||
      !found)
    return E_FAIL;
  // The classes upstream of out; a candidate of one of these classes is skipped below.
  std::vector<CLSID> above;
  for (const ComPtr<IBaseFilter>& f : ChainAbove(out)) above.push_back(ClassOf(f.Get()));
  ComPtr<IMoniker> moniker;
  while (found->Next(1, moniker.Put(), nullptr) == S_OK) {
    CLSID clsid{};
    std::wstring name;
    if (!ReadRegistration(moniker.Get(), &clsid, &name)) continue;
    // The same kind of filter again below itself leads nowhere new.
    if (std::find(above.begin(), above.end(), clsid) != above.end()) continue;
    ComPtr<IBaseFilter> filter;
    if (FAILED(moniker->BindToObject(nullptr, nullptr, IBaseFilter::kIid, filter.PutVoid())) || !filter) continue;
    const std::size_t mark = journal_.size();
    // A filter the graph refuses is skipped. Nothing has been journaled for it yet, so there is
    // nothing to undo.
    if (FAILED(graph_->AddFilter(filter.Get(), name.c_str()))) continue;
    // Journaled before connecting, so Undo removes the filter whether its connection or the path
    // beyond it failed.
    journal_.push_back({filter, {}});
    if (ConnectToFilter(out, filter.Get())) {
      const HRESULT hr = GoOnFrom(filter.Get(), in, depth + 1);
      if (SUCCEEDED(hr)) return hr;
    }
    Undo(mark);
  }
  return E_FAIL;
}

HRESULT IntelligentConnect::GoOnFrom(IBaseFilter* filter, IPin* in, int depth) {
  // With no target pin, continuing means rendering this filter's outputs at the deeper level.
  if (!in) return RenderOutputsAt(filter, depth);
  for (const ComPtr<IPin>& pin : ListPins(filter)) {
    // The first free, visible output that reaches in wins; the others stay unconnected.
    if (!IsOutput(pin.Get()) || !IsFree(pin.Get()) || IsHidden(pin.Get())) continue;
    if (SUCCEEDED(ConnectAt(pin.Get(), in, depth))) return S_OK;
  }
  return VFW_E_CANNOT_CONNECT;
}

HRESULT IntelligentConnect::RenderOutputsAt(IBaseFilter* filter, int depth) {
  std::vector<ComPtr<IPin>> free;
  // Pins named with "~" are left alone, as are outputs already connected.
  for (const ComPtr<IPin>& pin : ListPins(filter))
    if (IsOutput(pin.Get()) && IsFree(pin.Get()) && !IsHidden(pin.Get())) free.push_back(pin);
  // A renderer, or a filter whose outputs are all taken already: done.
  if (free.empty()) return S_OK;
  std::size_t rendered = 0;
  bool partly = false;  // a stream further down found no way
  for (const ComPtr<IPin>& pin : free) {
    const HRESULT hr = ConnectAt(pin.Get(), nullptr, depth);
    // Successful streams are kept even when a sibling fails. A failed stream's attempts were
    // already undone inside ConnectAt.
    if (SUCCEEDED(hr)) ++rendered;
    if (hr == VFW_S_PARTIAL_RENDER) partly = true;
  }
  if (rendered == free.size() && !partly) return S_OK;
  // Example: two free outputs, one rendered fully and the other with no way found, gives rendered
  // 1 of 2, so VFW_S_PARTIAL_RENDER. If both fail, the result is VFW_E_CANNOT_RENDER.
  return rendered ? VFW_S_PARTIAL_RENDER : VFW_E_CANNOT_RENDER;
}

bool IntelligentConnect::ConnectToFilter(IPin* out, IBaseFilter* filter) {
  for (const ComPtr<IPin>& pin : ListPins(filter)) {
    // Only free input pins are offered; the first one whose ConnectDirect succeeds takes the
    // stream.
    if (IsOutput(pin.Get()) || !IsFree(pin.Get())) continue;
    if (SUCCEEDED(graph_->ConnectDirect(out, pin.Get(), nullptr))) {
      journal_.push_back({{}, ComPtr<IPin>(out)});
      return true;
    }
  }
  return false;
}

void IntelligentConnect::Undo(std::size_t mark) {
  // Steps are popped newest first, so connections to an added filter are broken before that filter
  // is removed.
  while (journal_.size() > mark) {
    Step step = std::move(journal_.back());
    journal_.pop_back();
    if (step.connected) {
      ComPtr<IPin> peer;
      // The peer is read before disconnecting, because the link is gone afterwards.
      // IFilterGraph::Disconnect frees one pin only, so both ends are disconnected.
      step.connected->ConnectedTo(peer.Put());
      graph_->Disconnect(step.connected.Get());
      if (peer) graph_->Disconnect(peer.Get());
    }
    if (step.added) graph_->RemoveFilter(step.added.Get());
  }
}
