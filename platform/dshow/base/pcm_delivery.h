#pragma once

#include <cstdint>

#include "platform/dshow/base/transform_filter.h"

// Decoded sound on its way out of an audio decoder filter: 16-bit
// interleaved PCM, cut by sample times to the input's segment [0, length)
// and delivered in blocks of at most kMaxBlockBytes.
struct PcmRun {
  static constexpr int kMaxBlockBytes = 64 * 1024;

  const std::int16_t* samples = nullptr;  // frames * channels values
  std::int64_t frames = 0;
  int channels = 0;
  int rate = 0;
  REFERENCE_TIME start = 0;  // time of the first frame, segment-relative
};

// discontinuity marks the first delivered block and is then cleared; a
// non-null announce travels as the media type of the first delivered block
// and announceType is then cleared.
HRESULT DeliverPcmRun(CTransformFilter& filter, const PcmRun& run, bool& discontinuity,
                      CMediaType* announce, bool& announceType);
