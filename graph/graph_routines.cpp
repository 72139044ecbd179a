/*
 * Small helpers that read names, class ids, peers and media types from filters and pins for the
 * graph manager. Each returns an empty value (empty string, GUID_NULL, null pointer, empty list)
 * on null input or a failed query instead of an error, so callers test the result.
 */
#include "graph/graph_routines.h"

#include "platform/dshow/base/enumerators.h"

std::wstring FilterNameOf(IBaseFilter* filter) {
  FILTER_INFO info{};
  if (!filter || FAILED(filter->QueryFilterInfo(&info))) return {};
  // QueryFilterInfo adds a reference to the graph, released here so it does not leak.
  if (info.pGraph) info.pGraph->Release();
  // The name is forced to end inside the fixed buffer.
  info.achName[MAX_FILTER_NAME - 1] = 0;
  return info.achName;
}

std::wstring PinNameOf(IPin* pin) {
  PIN_INFO info{};
  if (!pin || FAILED(pin->QueryPinInfo(&info))) return {};
  if (info.pFilter) info.pFilter->Release();
  info.achName[MAX_PIN_NAME - 1] = 0;
  return info.achName;
}

CLSID ClassIdOf(IBaseFilter* filter) {
  CLSID clsid = GUID_NULL;
  if (!filter || FAILED(filter->GetClassID(&clsid))) return GUID_NULL;
  return clsid;
}

ComPtr<IBaseFilter> FilterOfPin(IPin* pin) {
  PIN_INFO info{};
  ComPtr<IBaseFilter> filter;
  // The filter reference in PIN_INFO is adopted by Attach rather than released.
  if (pin && SUCCEEDED(pin->QueryPinInfo(&info))) filter.Attach(info.pFilter);
  return filter;
}

ComPtr<IPin> PeerOfPin(IPin* pin) {
  ComPtr<IPin> peer;
  if (pin && FAILED(pin->ConnectedTo(peer.Put()))) peer.Reset();
  return peer;
}

ComPtr<IBaseFilter> UpstreamFilterOf(IBaseFilter* filter) {
  for (const ComPtr<IPin>& pin : ListPins(filter)) {
    PIN_DIRECTION dir = PINDIR_OUTPUT;
    if (FAILED(pin->QueryDirection(&dir)) || dir != PINDIR_INPUT) continue;
    if (ComPtr<IPin> peer = PeerOfPin(pin.Get())) return FilterOfPin(peer.Get());
  }
  return {};
}

// Flat list of major and subtype pairs without repeats; Connect hands the mapper size / 2 pairs.
// Three types where two share both GUIDs give four GUIDs.
std::vector<GUID> CandidateTypesOf(IPin* pin) {
  std::vector<GUID> pairs;
  for (const CMediaType& mt : ListMediaTypes(pin)) {
    bool seen = false;
    for (std::size_t i = 0; i + 1 < pairs.size() && !seen; i += 2)
      seen = pairs[i] == mt.majortype && pairs[i + 1] == mt.subtype;
    if (seen) continue;
    pairs.push_back(mt.majortype);
    pairs.push_back(mt.subtype);
  }
  return pairs;
}

// A filter with no output pin, or no pins at all, counts as a stream end.
bool IsStreamEnd(IBaseFilter* filter) {
  for (const ComPtr<IPin>& pin : ListPins(filter)) {
    PIN_DIRECTION dir = PINDIR_INPUT;
    if (SUCCEEDED(pin->QueryDirection(&dir)) && dir == PINDIR_OUTPUT) return false;
  }
  return true;
}

// Pins named with a leading tilde are skipped by the connect loops.
bool PinNameStartsWithTilde(IPin* pin) {
  std::wstring name = PinNameOf(pin);
  return !name.empty() && name[0] == L'~';
}
