/*
 * Turns one run of decoded PCM into output samples of the transform filter. It drops frames whose
 * times fall before zero or at or past the input segment's length, then copies the rest into
 * delivery buffers block by block. Each block's start and stop times come from frame indices. The
 * discontinuity flag and the announced media type ride only on the first block delivered.
 */
#include "platform/dshow/base/pcm_delivery.h"

#include <algorithm>
#include <cstring>

#include "platform/com/com_ptr.h"

HRESULT DeliverPcmRun(CTransformFilter& filter, const PcmRun& run, bool& discontinuity,
                      CMediaType* announce, bool& announceType) {
  // An empty run, or one with no rate or no channels, delivers nothing and succeeds.
  if (run.frames <= 0 || run.rate <= 0 || run.channels <= 0) return S_OK;
  const int frameBytes = run.channels * 2;
  auto timeOf = [&](std::int64_t n) { return run.start + n * kUnitsPerSecond / run.rate; };
  // Cut to [0, segment length): whole samples, from their times.
  std::int64_t first = 0, last = run.frames;
  // Skips to the first frame whose time is at or after zero; the division rounds up so a frame
  // starting slightly before zero is dropped.
  if (run.start < 0) first = std::min<std::int64_t>(last, (-run.start * run.rate + kUnitsPerSecond - 1) / kUnitsPerSecond);
  CTransformInputPin* input = filter.Input();
  if (input->SegmentStop() != INT64_MAX) {
    REFERENCE_TIME length = input->SegmentStop() - input->SegmentStart();
    // Keeps only frames that start before the segment length; the max keeps last at or above first
    // so the range never inverts.
    if (timeOf(last) > length) last = std::max<std::int64_t>(first, (length - run.start) * run.rate / kUnitsPerSecond);
  }
  const int perBlock = PcmRun::kMaxBlockBytes / frameBytes;
  for (std::int64_t n = first; n < last;) {
    const int count = static_cast<int>(std::min<std::int64_t>(perBlock, last - n));
    ComPtr<IMediaSample> out;
    HRESULT hr = filter.Output()->GetDeliveryBuffer(out.Put(), nullptr, nullptr, 0);
    if (FAILED(hr)) return hr;
    // A buffer too small for the block fails the whole run rather than splitting the block.
    if (out->GetSize() < count * frameBytes) return E_UNEXPECTED;
    BYTE* dst = nullptr;
    out->GetPointer(&dst);
    std::memcpy(dst, run.samples + n * run.channels, static_cast<std::size_t>(count) * frameBytes);
    out->SetActualDataLength(count * frameBytes);
    REFERENCE_TIME blockStart = timeOf(n), blockStop = timeOf(n + count);
    out->SetTime(&blockStart, &blockStop);
    out->SetSyncPoint(TRUE);
    out->SetDiscontinuity(discontinuity);
    if (announce && announceType) {
      out->SetMediaType(announce);
      announceType = false;
    }
    discontinuity = false;
    hr = filter.Output()->Deliver(out.Get());
    if (FAILED(hr)) return hr;
    n += count;
  }
  return S_OK;
}
