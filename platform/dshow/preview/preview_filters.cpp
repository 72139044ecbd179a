#include "platform/dshow/preview/preview_filters.h"

#include "platform/com/class_registry.h"
#include "platform/dshow/preview/preview_audio_decoder.h"
#include "platform/dshow/preview/preview_audio_renderer.h"
#include "platform/dshow/preview/preview_file_splitter.h"
#include "platform/dshow/preview/preview_video_decoder.h"
#include "platform/dshow/preview/preview_video_renderer.h"

namespace {

// A constructor that hands the filter the class id it was created under.
template <class T>
ClassConstructor ConstructorUnder(const CLSID& clsid) {
  // The lambda captures the id by value, so it outlives the caller's reference. The filter's
  // constructor reports its result through hr.
  return [clsid](IUnknown* outer, HRESULT* hr) -> CUnknown* { return new T(clsid, outer, hr); };
}

}  // namespace

void RegisterPreviewFilterClasses() {
  ClassRegistry& classes = ClassRegistry::Instance();
  classes.Register(CLSID_PreviewSplitter, ConstructorUnder<CPreviewFileSplitter>(CLSID_PreviewSplitter));
  // One registration per id, each with its own captured id.
  for (const CLSID& clsid : {CLSID_PreviewVideoDecoderA, CLSID_PreviewVideoDecoderB, CLSID_PreviewVideoDecoderC})
    classes.Register(clsid, ConstructorUnder<CPreviewVideoDecoder>(clsid));
  classes.Register(CLSID_PreviewAudioDecoder, ConstructorUnder<CPreviewAudioDecoder>(CLSID_PreviewAudioDecoder));
  classes.Register(CLSID_PreviewAudioRenderer, ConstructorUnder<CPreviewAudioRenderer>(CLSID_PreviewAudioRenderer));
  classes.Register(CLSID_PreviewVideoRenderer, ConstructorUnder<CPreviewVideoRenderer>(CLSID_PreviewVideoRenderer));
}
