#pragma once

#include <cstdint>
#include <vector>

#include "graph/filter_descriptors.h"
#include "platform/dshow/base/interfaces.h"

// Which renderers a converter graph ends in: the converter's own video and
// audio renderers, ranked above anything registered on the machine so that
// intelligent connect always ends a video stream in the one and an audio
// stream in the other. The graph manager appends these descriptors to its
// transform list after its internal ones, in this order, and runs every
// direct connection through CheckPlayerConnectDirect first.

// The system MPEG-2 demultiplexer, whose pins may connect before they know
// the stream's length.
inline constexpr CLSID CLSID_MPEG2Demultiplexer = MakeGuid("{AFB6C280-2C41-11D3-8A60-0000F81E0E4A}");

struct RendererDescriptor {
  CLSID clsid;
  const wchar_t* name;  // the name the filter gets in the graph
  uint64_t merit;
  GUID majorType;
  GUID subtype;         // GUID_NULL: any
  // A new filter with one reference in *out.
  HRESULT (*create)(IBaseFilter** out);
};

// Video renderer (MeritAboveDirectShow + 3), then audio renderer (+ 2).
const std::vector<RendererDescriptor>& TruneRendererDescriptors();

// Makes both renderers creatable by class id. Safe to call more than once.
void RegisterTruneRendererClasses();

// Step before a direct connection: E_FAIL for an output pin of the MPEG-2
// demultiplexer that has no seeking, no duration or a duration that is not
// positive; S_OK for every other pin.
HRESULT CheckPlayerConnectDirect(IPin* out);
