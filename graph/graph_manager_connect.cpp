// Intelligent connect: an output pin is taken to a given input pin or, when
// none is given, to a renderer, through the filters in the graph's cache,
// the filters already in the graph, and new filters from the descriptors
// and the filter mapper, in that order.

#include "graph/graph_manager.h"
#include "graph/graph_routines.h"
#include "graph/queried_interfaces.h"
#include "platform/com/wide_text.h"
#include "platform/dshow/base/enumerators.h"
#include "platform/dshow/base/media_guids.h"

namespace {

// ffdshow's video decoder and the system's wave-out renderer: the decoder's
// sound pass-through must not end in an audio renderer already in use.
constexpr CLSID kFfdshowVideoDecoder = MakeGuid("{04FE9017-F873-410E-871E-AB91661A4EF7}");
constexpr CLSID kWaveOutRenderer = MakeGuid("{E30629D2-27E5-11CE-875D-00608CB78066}");

constexpr DWORD kMinimumMapperMerit = 0x200001;

}  // namespace

// Undoes a direct connection to a filter that led nowhere: both sides, so
// that neither pin is left believing it is connected.
void CFGManager::UndoConnection(IPin* out) {
  if (ComPtr<IPin> peer = PeerOfPin(out)) Disconnect(peer.Get());
  Disconnect(out);
}

// Tries one filter that is not new to the graph (cached or already in it).
HRESULT CFGManager::TryFilterForPin(IPin* out, IBaseFilter* filter, IPin* in, bool& deadEnd) {
  HRESULT hr = ConnectPinDirectToFilter(out, filter, nullptr);
  if (FAILED(hr)) return hr;
  if (!IsStreamEnd(filter)) deadEnd = false;
  return ConnectFilterOutputs(filter, in);
}

HRESULT CFGManager::Connect(IPin* out, IPin* in) {
  std::lock_guard lock(lock_);
  if (!out) return E_POINTER;
  if (PinHasDirection(out, PINDIR_OUTPUT) != S_OK || (in && PinHasDirection(in, PINDIR_INPUT) != S_OK))
    return VFW_E_INVALID_DIRECTION;
  if (PinIsConnected(out) == S_OK || (in && PinIsConnected(in) == S_OK)) return VFW_E_ALREADY_CONNECTED;

  bool deadEnd = true;
  HRESULT hr;

  if (in) {
    if (SUCCEEDED(hr = ConnectDirect(out, in, nullptr))) return hr;
  } else if (auto builder = QueryAs<IStreamBuilder>(out)) {
    if (SUCCEEDED(hr = builder->Render(out, static_cast<IGraphBuilder*>(this)))) return hr;
    builder->Backout(out, static_cast<IGraphBuilder*>(this));
  }

  ComPtr<IBaseFilter> inFilter = in ? FilterOfPin(in) : ComPtr<IBaseFilter>();

  // Filters kept in the graph's cache.
  if (auto config = QueryAs<IGraphConfig>(static_cast<IGraphBuilder2*>(this))) {
    std::vector<ComPtr<IBaseFilter>> cached;
    ComPtr<IEnumFilters> e;
    if (SUCCEEDED(config->EnumCacheFilter(e.Put())) && e) {
      IBaseFilter* f = nullptr;
      while (e->Next(1, &f, nullptr) == S_OK) {
        ComPtr<IBaseFilter> held;
        held.Attach(f);
        cached.push_back(held);
      }
    }
    for (const ComPtr<IBaseFilter>& filter : cached) {
      if (inFilter && IsSameObject(filter.Get(), inFilter.Get())) continue;
      config->RemoveFilterFromCache(filter.Get());
      if (SUCCEEDED(hr = TryFilterForPin(out, filter.Get(), in, deadEnd))) return hr;
      UndoConnection(out);
      config->AddFilterToCache(filter.Get());
    }
  }

  // Filters already in the graph.
  ComPtr<IBaseFilter> outFilter = FilterOfPin(out);
  const bool skipWaveOut = ClassIdOf(outFilter.Get()) == kFfdshowVideoDecoder;
  for (const ComPtr<IBaseFilter>& filter : ListFilters(Self())) {
    if (inFilter && IsSameObject(filter.Get(), inFilter.Get())) continue;
    if (IsSameObject(filter.Get(), outFilter.Get())) continue;
    if (skipWaveOut && ClassIdOf(filter.Get()) == kWaveOutRenderer) continue;
    if (SUCCEEDED(hr = TryFilterForPin(out, filter.Get(), in, deadEnd))) return hr;
    UndoConnection(out);
  }

  // New filters: the descriptors, then what the filter mapper knows.
  CFGFilterList candidates;
  const std::vector<GUID> types = CandidateTypesOf(out);
  for (const std::unique_ptr<CFGFilter>& descriptor : transforms_) {
    // Blocked ones go in too: they shadow registered filters of their class id.
    if (descriptor->GetMerit() < MeritDoUse || descriptor->AcceptsMediaTypes(types, false))
      candidates.AddCandidate(descriptor.get(), 0, descriptor->AcceptsMediaTypes(types, true), false);
  }
  if (!types.empty() && mapper_) {
    ComPtr<IEnumMoniker> found;
    if (SUCCEEDED(mapper_->EnumMatchingFilters(found.Put(), 0, FALSE, kMinimumMapperMerit, TRUE,
                                               static_cast<DWORD>(types.size() / 2), types.data(), nullptr,
                                               nullptr, FALSE, in != nullptr, 0, nullptr, nullptr, nullptr)) &&
        found) {
      IMoniker* moniker = nullptr;
      while (found->Next(1, &moniker, nullptr) == S_OK) {
        ComPtr<IMoniker> held;
        held.Attach(moniker);
        auto* descriptor = new CFGFilterRegistry(held.Get());
        candidates.AddCandidate(descriptor, 0, descriptor->AcceptsMediaTypes(types, true), true);
      }
    }
  }

  for (CFGFilter* descriptor : candidates.SortedCandidates()) {
    std::vector<ComPtr<IUnknown>> companions;
    ComPtr<IBaseFilter> filter;
    if (FAILED(descriptor->CreateFilter(filter.Put(), companions)) || !filter) continue;
    const std::wstring name = descriptor->GetFilterName();
    if (FAILED(AddFilter(filter.Get(), name.c_str()))) continue;
    hr = ConnectPinDirectToFilter(out, filter.Get(), nullptr);
    if (SUCCEEDED(hr)) {
      if (!IsStreamEnd(filter.Get())) deadEnd = false;
      hr = ConnectFilterOutputs(filter.Get(), in);
      if (SUCCEEDED(hr)) {
        for (ComPtr<IUnknown>& companion : companions) {
          if (auto mixer = QueryAs<IMixerPinConfig>(companion.Get())) mixer->SetAspectRatioMode(AM_ARMODE_STRETCHED);
          companions_.push_back(companion);
        }
        if (auto control = QueryAs<IVMRAspectRatioControl>(filter.Get())) control->SetAspectRatioMode(VMR_ARMODE_NONE);
        if (auto control9 = QueryAs<IVMRAspectRatioControl9>(filter.Get()))
          control9->SetAspectRatioMode(VMR_ARMODE_NONE);
        return hr;
      }
    }
    RemoveFilter(filter.Get());
  }

  if (deadEnd) RecordDeadEnd(out);
  return in ? VFW_E_CANNOT_CONNECT : VFW_E_CANNOT_RENDER;
}

HRESULT CFGManager::ConnectFilterOutputs(IBaseFilter* filter, IPin* in) {
  std::lock_guard lock(lock_);
  if (!filter) return E_POINTER;
  if (in && PinHasDirection(in, PINDIR_INPUT) != S_OK) return VFW_E_INVALID_DIRECTION;

  const CLSID clsid = ClassIdOf(filter);
  const std::string filterName = WideToUtf8(FilterNameOf(filter));
  int tried = 0, rendered = 0;
  for (const ComPtr<IPin>& pin : ListPins(filter)) {
    if (PinNameStartsWithTilde(pin.Get()) || PinHasDirection(pin.Get(), PINDIR_OUTPUT) != S_OK ||
        PinIsConnected(pin.Get()) == S_OK)
      continue;
    streamPath_.push_back({clsid, filterName, WideToUtf8(PinNameOf(pin.Get()))});
    const bool connected = SUCCEEDED(Connect(pin.Get(), in));
    if (connected) {
      ForgetDeadEndsOnCurrentPath();
      ++rendered;
    }
    ++tried;
    streamPath_.pop_back();
    if (connected && in) return S_OK;
  }
  if (rendered == tried) return rendered > 0 ? S_OK : S_FALSE;
  return rendered > 0 ? VFW_S_PARTIAL_RENDER : VFW_E_CANNOT_RENDER;
}

HRESULT CFGManager::ConnectPinOnward(IPin* out, IBaseFilter* filter) {
  std::lock_guard lock(lock_);
  return ConnectToFreeInput(out, filter, [&](IPin* in) { return Connect(out, in); });
}

HRESULT CFGManager::ConnectPinDirectToFilter(IPin* out, IBaseFilter* filter, const AM_MEDIA_TYPE* mt) {
  std::lock_guard lock(lock_);
  return ConnectToFreeInput(out, filter, [&](IPin* in) { return ConnectDirect(out, in, mt); });
}

// Tries each free, visible input pin of filter in turn; the first success wins.
HRESULT CFGManager::ConnectToFreeInput(IPin* out, IBaseFilter* filter, const std::function<HRESULT(IPin*)>& connect) {
  if (!out || !filter) return E_POINTER;
  if (PinHasDirection(out, PINDIR_OUTPUT) != S_OK) return VFW_E_INVALID_DIRECTION;
  for (const ComPtr<IPin>& pin : ListPins(filter)) {
    if (PinNameStartsWithTilde(pin.Get()) || PinHasDirection(pin.Get(), PINDIR_INPUT) != S_OK ||
        PinIsConnected(pin.Get()) == S_OK)
      continue;
    HRESULT hr = connect(pin.Get());
    if (SUCCEEDED(hr)) return hr;
  }
  return VFW_E_CANNOT_CONNECT;
}
