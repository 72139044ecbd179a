/*
 * Adds one in-process descriptor to the inherited transform list for each entry of
 * TruneRendererDescriptors. Each descriptor matches the single major type and subtype that entry
 * gives. A pin check also runs in front of every direct connection, and CreateFGManagerPlayer
 * hands the object out through IGraphBuilder2.
 */
#include "graph/fg_manager_player.h"

#include <new>

#include "graph/renderer_selection.h"

CFGManagerPlayer::CFGManagerPlayer(OAHWND videoWindow) : videoWindow_(videoWindow) {
  for (const RendererDescriptor& renderer : TruneRendererDescriptors()) {
    // Adapts the entry's create function to the Maker shape: its result code goes through hr, and
    // a failing code turns into a null filter.
    auto make = [create = renderer.create](HRESULT* hr) -> IBaseFilter* {
      IBaseFilter* filter = nullptr;
      HRESULT result = create(&filter);
      if (hr) *hr = result;
      return SUCCEEDED(result) ? filter : nullptr;
    };
    auto descriptor = std::make_unique<CFGFilterInternal>(renderer.clsid, renderer.name, renderer.merit, make);
    descriptor->AddMediaType(renderer.majorType, renderer.subtype);
    transforms_.push_back(std::move(descriptor));
  }
}

HRESULT CFGManagerPlayer::ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt) {
  std::lock_guard lock(Lock());
  if (out) {
    HRESULT hr = CheckPlayerConnectDirect(out);
    if (FAILED(hr)) return hr;
  }
  return CFGManagerCustom::ConnectDirect(out, in, mt);
}

HRESULT CreateFGManagerPlayer(OAHWND videoWindow, IGraphBuilder2** graph) {
  if (!graph) return E_POINTER;
  *graph = nullptr;
  CFGManagerPlayer* manager = nullptr;
  try {
    manager = new CFGManagerPlayer(videoWindow);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // The temporary reference keeps the new object alive through the query. Releasing it leaves the
  // reference the query added in *graph, and if the query failed the object goes away.
  manager->NonDelegatingAddRef();
  HRESULT hr = manager->NonDelegatingQueryInterface(IID_IGraphBuilder2, reinterpret_cast<void**>(graph));
  manager->NonDelegatingRelease();
  return hr;
}
