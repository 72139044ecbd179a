#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/slot_ring.h"
#include "engine/wait_signal.h"

// The two rings that carry decoded samples from the renderer filters'
// streaming threads to the job's feed thread: one for planar YUV 4:2:0
// pictures, one for PCM blocks. Each ring has one writer (its renderer's
// streaming thread) and one reader (the feed thread). Slot stores are
// preallocated: a sample is copied once and nothing is allocated per sample.
// The callbacks push into the rings and, while more than five entries wait,
// hold their streaming thread on RingSignal until the feed thread takes one
// or the job is stopped.

// The renderers' sample callback, at native width: the picture or PCM bytes
// (valid only during the call) and the sample's start and stop times in
// 100 ns units. The renderers call it on their streaming threads and ignore
// the result; the callbacks below return 1.
using RendererSampleCallback = int (*)(int size, const uint8_t* data, int64_t start, int64_t stop);

inline constexpr int kVideoRingCapacity = 60;
inline constexpr int kAudioRingCapacity = 960;
inline constexpr size_t kVideoSlotBytes = 3'686'400;
inline constexpr size_t kAudioSlotBytes = 65'536;
// A callback holds its streaming thread while more entries than this wait.
inline constexpr int kRingWaitThreshold = 5;
// Pictures larger than the default slot (e.g. 4K) get larger slots, fewer
// of them, so the video store keeps its size; never fewer than this.
inline constexpr int kMinimumVideoSlots = 8;
// The largest picture a slot is grown for: planar 4:2:0 at 7680 x 4320.
inline constexpr size_t kLargestVideoSlotBytes = size_t(7680) * 4320 * 3 / 2;

// One waiting entry as the feed thread sees it. data points into the ring's
// own store and stays valid until the entry is taken.
struct RingEntry {
  int32_t width = 0;       // video: padded width; audio: channels
  int32_t height = 0;      // video: even height; audio: sample rate, Hz
  int64_t startTime = 0;   // 100 ns units
  const uint8_t* data = nullptr;
  int32_t size = 0;        // bytes
};
inline int64_t RingItemTime(const RingEntry& entry) { return entry.startTime; }

// Why a job's samples could not all be carried; the feed thread fails the job.
enum SampleRingFaultCode : int {
  kRingFaultNone = 0,
  kRingFaultVideoTooLarge = 1,
  kRingFaultAudioTooLarge = 2,
  kRingFaultOutOfMemory = 3,
};

// One of the two rings: the shared slot ring with the callbacks' time
// filter and the stop time of the sample stored last.
class SampleRing : public SlotRing<RingEntry> {
 public:
  SampleRing(std::mutex& lock, WaitSignal& signal, int capacity, size_t slotBytes)
      : SlotRing(lock, signal, capacity, slotBytes) {}

  // Empties the ring; the store and its slot size stay. The first sample
  // after it is accepted whatever its (non-negative) start.
  void Reset();

  // Producer side (one streaming thread).
  bool GrowSlots(size_t bytes) { return SlotRing::GrowSlots(bytes, kMinimumVideoSlots, kLargestVideoSlotBytes); }
  bool Push(int32_t width, int32_t height, int64_t start, const uint8_t* data, int32_t size);
  // The time filter of the callbacks: later starts only.
  bool AcceptStart(int64_t start) { return Accept(start); }
  std::atomic<int64_t> lastStopTime{0};
};

extern std::mutex VideoRingLock;
extern std::mutex AudioRingLock;
// What the callbacks' back-pressure and the feed thread wait on: every
// sample stored or taken, FeedStopFlag and a ring fault notify it.
extern WaitSignal RingSignal;
extern SampleRing VideoRing;
extern SampleRing AudioRing;

// Stop time of the picture / PCM block stored last (100 ns units).
int64_t LastVideoStopTime();
int64_t LastAudioStopTime();

// Start times at the rings' heads when the feed thread left its first wait
// (-1: that ring was empty then, or no job yet), and the later of the two:
// samples starting before it are taken from the rings without being encoded.
extern std::atomic<int64_t> FirstVideoStart;
extern std::atomic<int64_t> FirstAudioStart;
extern std::atomic<int64_t> EncodeGate;

// Set by a callback that had to refuse a sample the job cannot do without;
// cleared by ResetSampleRings. The feed thread fails the job on it.
extern std::atomic<int> SampleRingFault;
// A line naming the refused sample, for the job's failure report.
std::string SampleRingFaultText();

// Allocates both stores; false when memory is short. Called once at start-up.
bool AllocSampleRings();
// Empties both rings, clears the first starts, the fault and FeedStopFlag;
// FeedDoneFlag = 1.
void ResetSampleRings();

int OnRendererVideoFrame(int size, const uint8_t* data, int64_t start, int64_t stop);
int OnRendererAudioSamples(int size, const uint8_t* data, int64_t start, int64_t stop);
