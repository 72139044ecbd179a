#pragma once

#include <cstdint>
#include <vector>

#include "platform/com/guid.h"

// The elementary bytes of a sample whose media type has an MPEG system
// major type: MEDIATYPE_MPEG2_PACK samples open with a pack header (and
// perhaps a system header) before their PES packets, MEDIATYPE_MPEG2_PES
// samples are PES packets; private stream 1 adds one substream byte after
// the PES header. Samples of any other major type are elementary already.
// Appends the payload to `out`; false, with nothing appended, for a sample
// whose headers are cut short or are not what the type says. Pure function.
bool AppendElementaryPayload(const GUID& major, const std::uint8_t* data, long length,
                             std::vector<std::uint8_t>* out);
