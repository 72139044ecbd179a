#pragma once

#include "graph/renderer_interfaces.h"
#include "platform/dshow/base/renderer_base.h"

// Common base of the converter's two renderer filters. They draw and play
// nothing: each hands its samples to the conversion code's callback.
class CTruneRenderer : public CBaseRenderer {
 public:
  CTruneRenderer(const CLSID& clsid, HRESULT* hr) : CBaseRenderer(clsid, nullptr, hr) {}
};
