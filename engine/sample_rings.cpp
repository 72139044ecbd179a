#include "engine/sample_rings.h"

#include <algorithm>

#include "engine/conversion_flags.h"
#include "engine/source_formats.h"
#include "platform/com/reference_time.h"

namespace {

// What the refused sample was, for the fault text.
std::atomic<int64_t> FaultSampleBytes{0};
std::atomic<int64_t> FaultSlotBytes{0};

void RaiseFault(int code, int64_t sampleBytes, int64_t slotBytes) {
  FaultSampleBytes = sampleBytes;
  FaultSlotBytes = slotBytes;
  int none = kRingFaultNone;
  SampleRingFault.compare_exchange_strong(none, code);
  // The feed thread may be waiting for samples: it fails the job now.
  RingSignal.Notify();
}

// Holds the streaming thread while the feed thread is behind, so decoding
// runs exactly as fast as encoding; a stop releases it at once. Both wake
// through RingSignal: a taken entry and FeedStopFlag notify it.
void WaitForRoom(const SampleRing& ring) {
  ring.WaitForRoom(
      kRingWaitThreshold, [] { return FeedStopFlag.load() != 0; },
      [](const WaitSignal& signal, uint64_t seen) { signal.WaitChange(seen, kWaitForever); });
}

// Bytes of one planar 4:2:0 picture of the reported format; 0 when unknown.
size_t ExpectedPictureBytes() {
  const int64_t width = SourceVideoFormat.width, height = SourceVideoFormat.height;
  if (width <= 0 || height <= 0) return 0;
  return static_cast<size_t>(width * height * 3 / 2);
}

// Bytes of one sample frame (all channels) of the reported sound; 0 when unknown.
int AudioFrameBytes() {
  const int channels = SourceAudioFormat.channels;
  const int bits = SourceAudioFormat.bitsPerSample > 0 ? SourceAudioFormat.bitsPerSample : 16;
  if (channels <= 0 || channels > 64 || bits % 8 != 0 || bits > 64) return 0;
  return channels * bits / 8;
}

}  // namespace

void SampleRing::Reset() {
  Empty(false);
  ForgetAccepted(-1);
  lastStopTime = 0;
}

bool SampleRing::Push(int32_t width, int32_t height, int64_t start, const uint8_t* data, int32_t size) {
  if (size < 0) return false;
  RingEntry header;
  header.width = width;
  header.height = height;
  header.startTime = start;
  return SlotRing::Push(header, data, static_cast<size_t>(size));
}

std::mutex VideoRingLock;
std::mutex AudioRingLock;
SampleRing VideoRing(VideoRingLock, RingSignal, kVideoRingCapacity, kVideoSlotBytes);
SampleRing AudioRing(AudioRingLock, RingSignal, kAudioRingCapacity, kAudioSlotBytes);

std::atomic<int64_t> FirstVideoStart{-1};
std::atomic<int64_t> FirstAudioStart{-1};
std::atomic<int64_t> EncodeGate{0};
std::atomic<int> SampleRingFault{kRingFaultNone};

int64_t LastVideoStopTime() { return VideoRing.lastStopTime.load(); }
int64_t LastAudioStopTime() { return AudioRing.lastStopTime.load(); }

std::string SampleRingFaultText() {
  const std::string sample = std::to_string(FaultSampleBytes.load());
  const std::string slot = std::to_string(FaultSlotBytes.load());
  switch (SampleRingFault.load()) {
    case kRingFaultVideoTooLarge:
      return "A decoded picture of " + sample + " bytes does not fit the video ring's slots of " + slot + " bytes.";
    case kRingFaultAudioTooLarge:
      return "A decoded sound block of " + sample + " bytes does not fit the audio ring's slots of " + slot +
             " bytes.";
    case kRingFaultOutOfMemory:
      return "Not enough memory for the sample rings (" + sample + " bytes per picture).";
    default:
      return "";
  }
}

bool AllocSampleRings() { return VideoRing.Allocate() && AudioRing.Allocate(); }

void ResetSampleRings() {
  AllocSampleRings();
  VideoRing.Reset();
  AudioRing.Reset();
  FirstVideoStart = -1;
  FirstAudioStart = -1;
  EncodeGate = 0;
  SampleRingFault = kRingFaultNone;
  FaultSampleBytes = 0;
  FaultSlotBytes = 0;
  FeedStopFlag = 0;
  FeedDoneFlag = 1;
}

int OnRendererVideoFrame(int size, const uint8_t* data, int64_t start, int64_t stop) {
  if (FeedStopFlag.load() != 0) return 1;
  // Nothing to store, or less than one whole picture of the reported size:
  // the writer would read past the end.
  const size_t expected = ExpectedPictureBytes();
  if (size <= 0 || !data || static_cast<size_t>(size) < expected) return 1;
  if (!VideoRing.AcceptStart(start)) return 1;
  if (static_cast<size_t>(size) > VideoRing.SlotBytes()) {
    // Slots grow for pictures of the reported format (4K and such); a
    // picture larger than that is refused and the job fails, never overruns.
    // A little slack: a renderer may hand a picture with its buffer's tail.
    const bool fitsFormat = expected > 0 && static_cast<size_t>(size) <= expected + expected / 8;
    if (!fitsFormat || !VideoRing.GrowSlots(static_cast<size_t>(size))) {
      RaiseFault(VideoRing.Count() == 0 && fitsFormat && size <= static_cast<int64_t>(kLargestVideoSlotBytes)
                     ? kRingFaultOutOfMemory
                     : kRingFaultVideoTooLarge,
                 size, static_cast<int64_t>(VideoRing.SlotBytes()));
      return 1;
    }
  }
  if (!VideoRing.Push(SourceVideoFormat.width, SourceVideoFormat.height, start, data, size)) return 1;
  VideoRing.lastStopTime = stop;
  WaitForRoom(VideoRing);
  return 1;
}

int OnRendererAudioSamples(int size, const uint8_t* data, int64_t start, int64_t stop) {
  if (FeedStopFlag.load() != 0) return 1;
  const int frameBytes = AudioFrameBytes();
  // A block must hold whole sample frames of the reported format.
  if (size <= 0 || !data || (frameBytes > 0 && size % frameBytes != 0)) return 1;
  if (!AudioRing.AcceptStart(start)) return 1;
  const int channels = SourceAudioFormat.channels;
  const int rate = SourceAudioFormat.samplesPerSecond;
  const auto slotBytes = static_cast<int>(AudioRing.SlotBytes());
  if (size <= slotBytes) {
    if (!AudioRing.Push(channels, rate, start, data, size)) return 1;
  } else {
    // A large block goes into several slots, each with its own start time;
    // without a known format it cannot be cut at sample frames.
    if (frameBytes <= 0 || rate <= 0) {
      RaiseFault(kRingFaultAudioTooLarge, size, slotBytes);
      return 1;
    }
    const int chunkBytes = slotBytes / frameBytes * frameBytes;
    for (int offset = 0; offset < size; offset += chunkBytes) {
      const int bytes = std::min(chunkBytes, size - offset);
      const int64_t chunkStart = start + static_cast<int64_t>(offset / frameBytes) * kUnitsPerSecond / rate;
      if (!AudioRing.Push(channels, rate, chunkStart, data + offset, bytes)) return 1;
      WaitForRoom(AudioRing);
      if (FeedStopFlag.load() != 0) return 1;
    }
  }
  AudioRing.lastStopTime = stop;
  WaitForRoom(AudioRing);
  return 1;
}
