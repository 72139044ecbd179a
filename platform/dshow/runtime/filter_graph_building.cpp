// Building a graph of the system filter graph: intelligent connect,
// rendering pins and files, and loading sources.

#include "platform/com/class_registry.h"
#include "platform/dshow/base/enumerators.h"
#include "platform/dshow/runtime/filter_graph.h"
#include "platform/dshow/runtime/intelligent_connect.h"
#include "platform/dshow/runtime/source_search.h"

namespace {

// Connects, renders and loads sources into the graph: each public method checks its arguments,
// then hands the work to IntelligentConnect or to LoadSource. Pointer, direction and connection
// checks run before lock_ is taken, and Connect, RenderEx and RenderFile also refuse unless the
// graph is stopped. LoadSource expects lock_ to be held already. It tries the source candidates in
// order: it adds each one, loads the file into it and, when asked, renders its outputs, and it
// removes a candidate that fails before it tries the next.
bool HasDirection(IPin* pin, PIN_DIRECTION wanted) {
  PIN_DIRECTION dir = PINDIR_INPUT;
  return SUCCEEDED(pin->QueryDirection(&dir)) && dir == wanted;
}

bool IsConnected(IPin* pin) {
  ComPtr<IPin> peer;
  return SUCCEEDED(pin->ConnectedTo(peer.Put())) && peer;
}

bool HasOutputPin(IBaseFilter* filter) {
  for (const ComPtr<IPin>& pin : ListPins(filter))
    if (HasDirection(pin.Get(), PINDIR_OUTPUT)) return true;
  return false;
}

}  // namespace

HRESULT CFilterGraph::Connect(IPin* out, IPin* in) {
  if (!out) return E_POINTER;
  // A null input pin is allowed, because Render passes one; only an input pin that is given has
  // its direction and connection checked.
  if (!HasDirection(out, PINDIR_OUTPUT) || (in && !HasDirection(in, PINDIR_INPUT))) return VFW_E_INVALID_DIRECTION;
  if (IsConnected(out) || (in && IsConnected(in))) return VFW_E_ALREADY_CONNECTED;
  std::lock_guard lock(lock_);
  // The checks above need no lock; from the state check on, lock_ is held through the whole
  // connect.
  if (state_ != State_Stopped) return VFW_E_NOT_STOPPED;
  return IntelligentConnect(this).Connect(out, in);
}

HRESULT CFilterGraph::Render(IPin* out) { return Connect(out, nullptr); }

HRESULT CFilterGraph::RenderEx(IPin* out, DWORD flags, DWORD* context) {
  if (!out) return E_POINTER;
  // Any flag bit other than render-to-existing-renderers, or a non-null context, gives
  // E_INVALIDARG.
  if (context || (flags & ~AM_RENDEREX_RENDERTOEXISTINGRENDERERS) != 0) return E_INVALIDARG;
  // With no flags this is a plain Render, which takes lock_ itself, so it must return before the
  // lock below.
  if (flags == 0) return Render(out);
  if (!HasDirection(out, PINDIR_OUTPUT)) return VFW_E_INVALID_DIRECTION;
  if (IsConnected(out)) return VFW_E_ALREADY_CONNECTED;
  std::lock_guard lock(lock_);
  if (state_ != State_Stopped) return VFW_E_NOT_STOPPED;
  return IntelligentConnect(this).RenderToExistingRenderers(out);
}

HRESULT CFilterGraph::LoadSource(const std::wstring& file, const std::wstring& name, bool render,
                                 IBaseFilter** filter) {
  std::vector<SourceCandidate> candidates;
  HRESULT hr = FindSourceCandidates(file, &candidates);
  if (FAILED(hr)) return hr;
  // Network paths are loaded as given; any other path goes through LocalPathOf first.
  const std::wstring loadPath = IsNetworkPath(file) ? file : LocalPathOf(file);
  // Stays VFW_E_CANNOT_LOAD_SOURCE_FILTER unless some candidate reaches rendering; after that it
  // holds the last render result.
  HRESULT result = VFW_E_CANNOT_LOAD_SOURCE_FILTER;
  for (const SourceCandidate& candidate : candidates) {
    ComPtr<IBaseFilter> source;
    if (FAILED(CoCreateInstance(candidate.clsid, nullptr, CLSCTX_ALL, IBaseFilter::kIid, source.PutVoid())) || !source)
      continue;
    auto loader = QueryAs<IFileSourceFilter>(source.Get());
    // A candidate without IFileSourceFilter is skipped before AddFilter runs, so nothing has to be
    // removed for it.
    if (!loader || FAILED(AddFilter(source.Get(), name.c_str()))) continue;
    CMediaType type(candidate.major, candidate.minor);
    // A GUID_NULL major type passes null to Load instead of a media type.
    if (FAILED(loader->Load(loadPath.c_str(), candidate.major == GUID_NULL ? nullptr : &type)) ||
        !HasOutputPin(source.Get())) {
      RemoveFilter(source.Get());
      continue;
    }
    // Without rendering, the first source that loads and has an output pin is handed back, still
    // in the graph.
    if (!render) return source.CopyTo(filter);
    // Each pin that fails has already undone what it tried.
    result = IntelligentConnect(this).RenderOutputs(source.Get());
    if (SUCCEEDED(result)) return result;
    // A source whose rendering failed is taken out of the graph before the next candidate is
    // tried.
    RemoveFilter(source.Get());
  }
  return result;
}

HRESULT CFilterGraph::AddSourceFilter(LPCWSTR file, LPCWSTR filterName, IBaseFilter** filter) {
  if (!file || !filter) return E_POINTER;
  *filter = nullptr;
  std::lock_guard lock(lock_);
  // The file name doubles as the filter name when none is given.
  return LoadSource(file, filterName ? filterName : file, false, filter);
}

HRESULT CFilterGraph::RenderFile(LPCWSTR file, LPCWSTR) {
  if (!file) return E_POINTER;
  std::lock_guard lock(lock_);
  if (state_ != State_Stopped) return VFW_E_NOT_STOPPED;
  return LoadSource(file, file, true, nullptr);
}
