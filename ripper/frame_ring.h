#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/slot_ring.h"

// One of the rip engine's two rings: the engine's slot ring (one store
// allocated once, 32-byte aligned, one producer and one consumer), filled by
// tolmire's delivery thread through the frame callbacks and emptied by the
// title's feeder. Nothing is allocated per item, and no item is ever larger
// than its slot.

// One ring position as the feeder reads it.
struct RING_SLOT {
  int first = 0;      // video: picture width; audio: channels
  int second = 0;     // video: picture height; audio: sample rate, Hz
  std::int64_t time = 0;  // 100 ns stream time
  std::uint8_t* data = nullptr;  // the slot's fixed region of the store
  int size = 0;       // bytes
};
inline std::int64_t RingItemTime(const RING_SLOT& slot) { return slot.time; }

class FrameRing : public SlotRing<RING_SLOT> {
 public:
  FrameRing(WaitSignal& signal, int capacity, std::size_t slotBytes)
      : SlotRing(signal, capacity, slotBytes) {}

  // Allocates the store once (then resets it); false when memory is short.
  bool Allocate() {
    if (IsAllocated()) return true;
    if (!SlotRing::Allocate()) return false;
    Reset();
    return true;
  }
  // Zeroes the store, points every slot at its region, empties the ring and
  // forgets the last accepted time and the first time. Only while neither
  // side runs.
  void Reset() {
    firstTime.store(-1);
    ForgetAccepted(0);
    Empty(true);
  }

  // Producer. Copies one item into the next slot and counts it. False, with
  // nothing copied, when the ring is full or `size` does not fit a slot.
  bool Push(int first, int second, std::int64_t time, const void* data, std::size_t size) {
    RING_SLOT header;
    header.first = first;
    header.second = second;
    header.time = time;
    return SlotRing::Push(header, data, size);
  }

  std::int64_t LastAcceptedTime() const { return LastAccepted(); }
  // The head item's time when the feeder started; -1 until then.
  std::atomic<std::int64_t> firstTime{-1};
};
