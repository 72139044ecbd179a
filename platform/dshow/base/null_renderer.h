#pragma once

#include "platform/dshow/base/renderer_base.h"

// Accepts any stream and discards it: ends streams nothing else renders.
class CNullRenderer final : public CBaseRenderer {
 public:
  explicit CNullRenderer(IUnknown* outer = nullptr, HRESULT* hr = nullptr)
      : CBaseRenderer(CLSID_NullRenderer, outer, hr) {}
  HRESULT CheckMediaType(const CMediaType& mt) override { return mt.majortype == GUID_NULL ? E_FAIL : S_OK; }
  HRESULT DoRenderSample(IMediaSample*) override { return S_OK; }
};
