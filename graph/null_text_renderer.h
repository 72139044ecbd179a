#pragma once

#include "platform/dshow/base/renderer_base.h"

// "NullTextRenderer": ends text, script-command, subtitle and sub-picture
// streams that nothing else takes, and refuses everything else, so that a
// byte stream or a picture never ends here in place of its parser or decoder.
class CNullTextRenderer final : public CBaseRenderer {
 public:
  static constexpr CLSID kClsid = MakeGuid("{655D7613-C26C-4A25-BBBD-3C9C516122CC}");

  explicit CNullTextRenderer(IUnknown* outer = nullptr, HRESULT* hr = nullptr) : CBaseRenderer(kClsid, outer, hr) {}

  HRESULT CheckMediaType(const CMediaType& mt) override {
    if (mt.majortype == MEDIATYPE_Text || mt.majortype == MEDIATYPE_ScriptCommand ||
        mt.majortype == MEDIATYPE_Subtitle)
      return S_OK;
    if (mt.subtype == MEDIASUBTYPE_DVD_SUBPICTURE || mt.subtype == MEDIASUBTYPE_CVD_SUBPICTURE ||
        mt.subtype == MEDIASUBTYPE_SVCD_SUBPICTURE)
      return S_OK;
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT DoRenderSample(IMediaSample*) override { return S_OK; }
};
