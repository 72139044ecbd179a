#pragma once

#include "platform/dshow/preview/preview_filter_shell.h"

// The libavcodec video decoder offered under another decoder's class id:
// the preview asks for one of three decoders by id and gets this one for
// each, answering the id it was created under.
class CPreviewVideoDecoder final : public CPreviewFilterShell {
 public:
  CPreviewVideoDecoder(const CLSID& clsid, IUnknown* outer = nullptr, HRESULT* hr = nullptr);
};
