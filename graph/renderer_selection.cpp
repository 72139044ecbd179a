/*
 * Builds the converter's two renderers for the graph manager, makes them creatable by class id,
 * and vets direct connections from the MPEG-2 demultiplexer. The descriptor list is built once on
 * first use and kept for the life of the process.
 */
#include "graph/renderer_selection.h"

#include "graph/renderer_audio.h"
#include "graph/renderer_video.h"
#include "platform/com/class_registry.h"
#include "platform/com/com_ptr.h"

namespace {

template <class Renderer>
HRESULT CreateRenderer(IBaseFilter** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  HRESULT hr = S_OK;
  // The constructor reports failure through hr. A failed object is deleted here, and on success
  // the query adds the one reference the caller receives.
  auto* filter = new Renderer(nullptr, &hr);
  if (FAILED(hr)) {
    delete filter;
    return hr;
  }
  return filter->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(out));
}

}  // namespace

const std::vector<RendererDescriptor>& TruneRendererDescriptors() {
  // A function-local static, so it is initialised once, even with concurrent first callers.
  static const std::vector<RendererDescriptor> descriptors = {
      {CLSID_TruneVideoRenderer, L"Trune Video Renderer", MeritAboveDirectShow + 3, MEDIATYPE_Video, GUID_NULL,
       &CreateRenderer<CTruneVideoRenderer>},
      {CLSID_TruneAudioRenderer, L"Trune Audio Renderer", MeritAboveDirectShow + 2, MEDIATYPE_Audio, GUID_NULL,
       &CreateRenderer<CTruneAudioRenderer>},
  };
  return descriptors;
}

void RegisterTruneRendererClasses() {
  auto& registry = ClassRegistry::Instance();
  registry.Register(CLSID_TruneVideoRenderer,
                    [](IUnknown* outer, HRESULT* hr) -> CUnknown* { return new CTruneVideoRenderer(outer, hr); });
  registry.Register(CLSID_TruneAudioRenderer,
                    [](IUnknown* outer, HRESULT* hr) -> CUnknown* { return new CTruneAudioRenderer(outer, hr); });
}

HRESULT CheckPlayerConnectDirect(IPin* out) {
  if (!out) return E_POINTER;
  PIN_INFO info{};
  // A pin whose owning filter cannot be found is let through.
  if (FAILED(out->QueryPinInfo(&info)) || !info.pFilter) return S_OK;
  ComPtr<IBaseFilter> owner;
  // Attach takes over the reference QueryPinInfo added to pFilter, so it is released when owner
  // goes out of scope.
  owner.Attach(info.pFilter);
  CLSID clsid = GUID_NULL;
  if (FAILED(owner->GetClassID(&clsid)) || !(clsid == CLSID_MPEG2Demultiplexer)) return S_OK;
  // The demultiplexer connects before it has parsed the stream; such a pin
  // would stall the graph, so it is refused until it knows its length.
  ComPtr<IMediaSeeking> seeking;
  if (FAILED(out->QueryInterface(IID_IMediaSeeking, seeking.PutVoid())) || !seeking) return E_FAIL;
  LONGLONG duration = 0;
  // A duration of 0, or a failed query, refuses the pin.
  if (FAILED(seeking->GetDuration(&duration)) || duration <= 0) return E_FAIL;
  return S_OK;
}
