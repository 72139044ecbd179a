#pragma once

#include <string>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/dshow/base/interfaces.h"

// Small questions the graph manager asks of filters and pins.

// The name the filter reports ("" when it reports none).
std::wstring FilterNameOf(IBaseFilter* filter);
std::wstring PinNameOf(IPin* pin);
// GUID_NULL when the filter cannot tell.
CLSID ClassIdOf(IBaseFilter* filter);
ComPtr<IBaseFilter> FilterOfPin(IPin* pin);
ComPtr<IPin> PeerOfPin(IPin* pin);
// The filter behind the first connected input pin, or null.
ComPtr<IBaseFilter> UpstreamFilterOf(IBaseFilter* filter);
// The (major, minor) pairs of the types the pin offers, in order, without repeats.
std::vector<GUID> CandidateTypesOf(IPin* pin);
// A filter without output pins ends its stream.
bool IsStreamEnd(IBaseFilter* filter);
bool PinNameStartsWithTilde(IPin* pin);
