#include "platform/dshow/preview/preview_file_splitter.h"

#include <algorithm>
#include <cwchar>

#include "platform/com/class_registry.h"
#include "platform/dshow/av/av_splitter.h"
#include "platform/dshow/base/enumerators.h"

CPreviewFileSplitter::CPreviewFileSplitter(const CLSID& clsid, IUnknown* outer, HRESULT* hr)
    : CPreviewFilterShell(clsid, outer) {
  HRESULT result = S_OK;
  auto* splitter = new CAvSplitter(GetOwner(), &result);
  if (SUCCEEDED(result)) {
    result = AdoptInner(splitter);
  } else {
    splitter->NonDelegatingAddRef();
    splitter->NonDelegatingRelease();
  }
  if (hr) *hr = result;
}

HRESULT CPreviewFileSplitter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IFileSourceFilter::kIid) return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
  return CPreviewFilterShell::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CPreviewFileSplitter::Load(LPCWSTR fileName, const AM_MEDIA_TYPE* mt) {
  if (!fileName) return E_POINTER;
  std::lock_guard lock(shellLock_);
  if (reader_) return E_UNEXPECTED;
  CBaseFilter* splitter = Inner();
  CBasePin* splitterInput = splitter ? splitter->GetPin(0) : nullptr;
  if (!splitterInput) return E_UNEXPECTED;

  auto* source = new CAsyncFileSource();
  ComPtr<IBaseFilter> reader(static_cast<IBaseFilter*>(source));
  HRESULT hr = source->Load(fileName, mt);
  if (FAILED(hr)) return hr;
  // Only the splitter's side of the link is made: the reader keeps no
  // reference back to the splitter (and so to this filter).
  CMediaType streamType = source->StreamType();
  hr = splitterInput->ReceiveConnection(static_cast<IPin*>(source->GetPin(0)), &streamType);
  if (FAILED(hr)) return hr;
  reader_ = reader;
  fileName_ = fileName;
  type_ = streamType;
  return S_OK;
}

HRESULT CPreviewFileSplitter::GetCurFile(LPWSTR* fileName, AM_MEDIA_TYPE* mt) {
  if (!fileName) return E_POINTER;
  std::lock_guard lock(shellLock_);
  *fileName = nullptr;
  if (!reader_) return E_FAIL;
  *fileName = static_cast<LPWSTR>(CoTaskMemAlloc((fileName_.size() + 1) * sizeof(wchar_t)));
  if (!*fileName) return E_OUTOFMEMORY;
  std::wmemcpy(*fileName, fileName_.c_str(), fileName_.size() + 1);
  if (mt && FAILED(CopyMediaType(mt, &type_))) {
    CoTaskMemFree(*fileName);
    *fileName = nullptr;
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

std::vector<ComPtr<IPin>> CPreviewFileSplitter::VisiblePins() {
  std::vector<ComPtr<IPin>> outputs;
  for (ComPtr<IPin>& pin : CPreviewFilterShell::VisiblePins()) {
    PIN_DIRECTION dir = PINDIR_INPUT;
    if (SUCCEEDED(pin->QueryDirection(&dir)) && dir == PINDIR_OUTPUT) outputs.push_back(std::move(pin));
  }
  // Pictures first, whatever the order of the streams in the file: whoever
  // takes "the first free output" for the video decoder then gets a video
  // stream, and the next free one is the sound.
  std::stable_partition(outputs.begin(), outputs.end(), [](const ComPtr<IPin>& pin) {
    auto types = ListMediaTypes(pin.Get());
    return !types.empty() && types.front().majortype == MEDIATYPE_Video;
  });
  return outputs;
}
