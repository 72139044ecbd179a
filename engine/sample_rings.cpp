#include "engine/sample_rings.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "engine/conversion_flags.h"
#include "engine/source_formats.h"
#include "platform/com/reference_time.h"

namespace {

constexpr size_t kStoreAlignment = 32;

size_t RoundUpToAlignment(size_t bytes) { return (bytes + kStoreAlignment - 1) / kStoreAlignment * kStoreAlignment; }

// What the refused sample was, for the fault text.
std::atomic<int64_t> FaultSampleBytes{0};
std::atomic<int64_t> FaultSlotBytes{0};

void RaiseFault(int code, int64_t sampleBytes, int64_t slotBytes) {
  FaultSampleBytes = sampleBytes;
  FaultSlotBytes = slotBytes;
  int none = kRingFaultNone;
  SampleRingFault.compare_exchange_strong(none, code);
}

// Holds the streaming thread while the feed thread is behind, so decoding
// runs exactly as fast as encoding; a stop releases it at once.
void WaitForRoom(const SampleRing& ring) {
  while (ring.Count() > kRingWaitThreshold && FeedStopFlag.load() != 1) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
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

void SampleRing::AlignedFree::operator()(uint8_t* p) const { std::free(p); }

SampleRing::SampleRing(std::mutex& lock, int capacity, size_t slotBytes)
    : lock_(lock), capacity_(capacity), slotBytes_(slotBytes) {}

SampleRing::~SampleRing() = default;

bool SampleRing::AllocateLocked(int capacity, size_t slotBytes) {
  slotBytes = RoundUpToAlignment(slotBytes);
  // Not cleared: a slot's bytes are written before its entry counts them.
  auto* store = static_cast<uint8_t*>(std::aligned_alloc(kStoreAlignment, slotBytes * static_cast<size_t>(capacity)));
  auto* slots = new (std::nothrow) Slot[static_cast<size_t>(capacity)];
  if (!store || !slots) {
    std::free(store);
    delete[] slots;
    return false;
  }
  store_.reset(store);
  slots_.reset(slots);
  capacity_ = capacity;
  slotBytes_ = slotBytes;
  readIndex_ = 0;
  writeIndex_ = capacity - 1;
  count_.store(0, std::memory_order_release);
  return true;
}

bool SampleRing::Allocate() {
  std::lock_guard<std::mutex> hold(lock_);
  if (store_) return true;
  return AllocateLocked(capacity_, slotBytes_);
}

void SampleRing::Reset() {
  std::lock_guard<std::mutex> hold(lock_);
  count_.store(0, std::memory_order_release);
  readIndex_ = 0;
  writeIndex_ = capacity_ - 1;
  lastAcceptedStart_ = -1;
  lastStopTime = 0;
}

bool SampleRing::GrowSlots(size_t bytes) {
  std::lock_guard<std::mutex> hold(lock_);
  if (store_ && bytes <= slotBytes_) return true;
  // The feed thread holds a slot only while the ring counts its entry.
  if (count_.load(std::memory_order_acquire) != 0 || bytes > kLargestVideoSlotBytes) return false;
  const size_t budget = slotBytes_ * static_cast<size_t>(capacity_);
  const size_t rounded = RoundUpToAlignment(bytes);
  const int capacity = std::max<int>(kMinimumVideoSlots, static_cast<int>(std::min<size_t>(budget / rounded, capacity_)));
  return AllocateLocked(capacity, rounded);
}

bool SampleRing::Push(int32_t width, int32_t height, int64_t start, const uint8_t* data, int32_t size) {
  int next;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!store_ || count_.load(std::memory_order_relaxed) >= capacity_ || static_cast<size_t>(size) > slotBytes_) {
      return false;
    }
    next = writeIndex_ + 1 == capacity_ ? 0 : writeIndex_ + 1;
  }
  // The slot is free: the reader never reaches past the counted entries, so
  // the copy needs no lock.
  std::memcpy(store_.get() + static_cast<size_t>(next) * slotBytes_, data, static_cast<size_t>(size));
  Slot& slot = slots_[static_cast<size_t>(next)];
  slot.width = width;
  slot.height = height;
  slot.startTime = start;
  slot.size = size;
  std::lock_guard<std::mutex> hold(lock_);
  writeIndex_ = next;
  count_.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

bool SampleRing::PeekHead(RingEntry& entry) const {
  std::lock_guard<std::mutex> hold(lock_);
  if (count_.load(std::memory_order_relaxed) == 0) return false;
  const Slot& slot = slots_[static_cast<size_t>(readIndex_)];
  entry.width = slot.width;
  entry.height = slot.height;
  entry.startTime = slot.startTime;
  entry.data = store_.get() + static_cast<size_t>(readIndex_) * slotBytes_;
  entry.size = slot.size;
  return true;
}

void SampleRing::PopHead() {
  std::lock_guard<std::mutex> hold(lock_);
  if (count_.load(std::memory_order_relaxed) == 0) return;
  readIndex_ = readIndex_ + 1 == capacity_ ? 0 : readIndex_ + 1;
  count_.fetch_sub(1, std::memory_order_acq_rel);
}

int SampleRing::Capacity() const {
  std::lock_guard<std::mutex> hold(lock_);
  return capacity_;
}

size_t SampleRing::SlotBytes() const {
  std::lock_guard<std::mutex> hold(lock_);
  return slotBytes_;
}

bool SampleRing::IsAllocated() const {
  std::lock_guard<std::mutex> hold(lock_);
  return store_ != nullptr;
}

bool SampleRing::AcceptStart(int64_t start) {
  // Only the ring's streaming thread and the reset touch it.
  if (start <= lastAcceptedStart_) return false;
  lastAcceptedStart_ = start;
  return true;
}

std::mutex VideoRingLock;
std::mutex AudioRingLock;
SampleRing VideoRing(VideoRingLock, kVideoRingCapacity, kVideoSlotBytes);
SampleRing AudioRing(AudioRingLock, kAudioRingCapacity, kAudioSlotBytes);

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
