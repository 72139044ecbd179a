#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

// One of the rip engine's two rings: fixed slots over one store allocated
// once (32-byte aligned), filled by tolmire's delivery thread through the
// frame callbacks and emptied by the title's feeder. One producer, one
// consumer: the producer writes a slot's contents before it raises the
// count under the ring's lock; the consumer reads the head only after it
// saw a non-zero count and removes it under the lock. Nothing is allocated
// per item, and no item is ever larger than its slot.

// One ring position as the feeder reads it.
struct RING_SLOT {
  int first = 0;      // video: picture width; audio: channels
  int second = 0;     // video: picture height; audio: sample rate, Hz
  std::int64_t time = 0;  // 100 ns stream time
  std::uint8_t* data = nullptr;  // the slot's fixed region of the store
  int size = 0;       // bytes
};

class FrameRing {
 public:
  static constexpr std::size_t kAlignment = 32;

  FrameRing(int capacity, std::size_t slotBytes);
  ~FrameRing();
  FrameRing(const FrameRing&) = delete;
  FrameRing& operator=(const FrameRing&) = delete;

  // Allocates the store once; false when memory is short. Again: true.
  bool Allocate();
  bool IsAllocated() const { return store_ != nullptr; }
  // Zeroes the store, points every slot at its region, empties the ring and
  // forgets the last accepted time and the first time. Only while neither
  // side runs.
  void Reset();

  int Capacity() const { return capacity_; }
  std::size_t SlotBytes() const { return slotBytes_; }
  int Count() const { return count_.load(std::memory_order_acquire); }
  bool Full() const { return Count() >= capacity_; }

  // Producer. Takes `time` as the last accepted one when it is later; false
  // (the item is dropped) otherwise.
  bool Accept(std::int64_t time);
  // Copies one item into the next slot and counts it. False, with nothing
  // copied, when the ring is full or `size` does not fit a slot.
  bool Push(int first, int second, std::int64_t time, const void* data, std::size_t size);

  // Consumer. The head item; valid until PopHead. Only when Count() > 0.
  const RING_SLOT& Head() const { return slots_[static_cast<std::size_t>(readIndex_)]; }
  void PopHead();

  std::int64_t LastAcceptedTime() const { return lastAccepted_.load(std::memory_order_relaxed); }
  // The head item's time when the feeder started; -1 until then.
  std::atomic<std::int64_t> firstTime{-1};

 private:
  struct FreeStore {
    void operator()(std::uint8_t* p) const;
  };

  const int capacity_;
  const std::size_t slotBytes_;
  std::unique_ptr<std::uint8_t, FreeStore> store_;
  std::unique_ptr<RING_SLOT[]> slots_;
  std::mutex lock_;
  std::atomic<int> count_{0};
  int readIndex_ = 0;
  int writeIndex_ = 0;
  std::atomic<std::int64_t> lastAccepted_{0};
};
