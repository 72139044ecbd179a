#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "engine/wait_signal.h"

// The ring both programs carry decoded pictures and sound in, from the
// decoder's delivery thread (the producer) to the job's feeder (the
// consumer): fixed slots over one store allocated once, 32-byte aligned,
// so that an item is copied once and nothing is allocated per item.
//
// Slot is the record the consumer reads: it has the item's own fields and
// two that the ring fills, `data` (the slot's region of the store) and
// `size` (the bytes copied there). RingItemTime(slot) gives its time.
//
// One producer, one consumer. The producer copies into a free slot outside
// the lock (the consumer never reaches past the counted items) and counts
// it under the lock; the consumer reads the head only after it saw a count
// and removes it under the lock. Neither ever polls: every item put and
// every item taken notifies the ring's WaitSignal, which the two rings of a
// feed share with whatever else their waits depend on (a stop, a pause), so
// a producer held by back-pressure and a feeder waiting for data both wake
// exactly when something changed.
template <class Slot>
class SlotRing {
 public:
  static constexpr std::size_t kAlignment = 32;

  // lock guards the indices and the count: the ring's own, or one its
  // owner names (the converter's rings have theirs by name).
  SlotRing(WaitSignal& signal, int capacity, std::size_t slotBytes)
      : lock_(ownLock_), signal_(signal), capacity_(capacity), slotBytes_(RoundUp(slotBytes)) {}
  SlotRing(std::mutex& lock, WaitSignal& signal, int capacity, std::size_t slotBytes)
      : lock_(lock), signal_(signal), capacity_(capacity), slotBytes_(RoundUp(slotBytes)) {}
  SlotRing(const SlotRing&) = delete;
  SlotRing& operator=(const SlotRing&) = delete;

  // Allocates the store once; false when memory is short. Again: true.
  bool Allocate() {
    std::lock_guard<std::mutex> hold(lock_);
    if (store_) return true;
    return AllocateLocked(capacity_, slotBytes_);
  }
  bool IsAllocated() const {
    std::lock_guard<std::mutex> hold(lock_);
    return store_ != nullptr;
  }

  // Empties the ring; zeroStore also clears every slot and its bytes. Only
  // while no producer and no consumer runs.
  void Empty(bool zeroStore) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (store_ && zeroStore) {
        std::memset(store_.get(), 0, slotBytes_ * static_cast<std::size_t>(capacity_));
        for (int i = 0; i < capacity_; ++i) {
          Slot& slot = slots_[static_cast<std::size_t>(i)];
          slot = Slot{};
          slot.data = Region(i);
        }
      }
      readIndex_ = 0;
      writeIndex_ = capacity_ - 1;
      count_.store(0, std::memory_order_release);
    }
    signal_.Notify();
  }

  // Producer: makes slots of at least bytes, only while the ring is empty;
  // the slot count shrinks to keep the store's size, never below
  // minimumSlots. False when it cannot.
  bool GrowSlots(std::size_t bytes, int minimumSlots, std::size_t largestSlot) {
    std::lock_guard<std::mutex> hold(lock_);
    if (store_ && bytes <= slotBytes_) return true;
    // The consumer holds a slot only while the ring counts its item.
    if (count_.load(std::memory_order_acquire) != 0 || bytes > largestSlot) return false;
    const std::size_t budget = slotBytes_ * static_cast<std::size_t>(capacity_);
    const std::size_t rounded = RoundUp(bytes);
    const int capacity =
        std::max<int>(minimumSlots, static_cast<int>(std::min<std::size_t>(budget / rounded, capacity_)));
    return AllocateLocked(capacity, rounded);
  }

  // Producer: the time filter. Takes time as the last accepted one when it
  // is later and says so; an earlier or equal time is refused.
  bool Accept(std::int64_t time) {
    if (time <= lastAccepted_.load(std::memory_order_relaxed)) return false;
    lastAccepted_.store(time, std::memory_order_relaxed);
    return true;
  }
  std::int64_t LastAccepted() const { return lastAccepted_.load(std::memory_order_relaxed); }
  // Only while no producer runs.
  void ForgetAccepted(std::int64_t before) { lastAccepted_.store(before, std::memory_order_relaxed); }

  // Producer: copies size bytes into the next free slot, with header's own
  // fields, and counts it. False, with nothing copied, when the ring is
  // full, unallocated or size does not fit a slot.
  bool Push(const Slot& header, const void* data, std::size_t size) {
    int next;
    std::uint8_t* region;
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (!store_ || count_.load(std::memory_order_relaxed) >= capacity_ || size > slotBytes_) return false;
      next = writeIndex_ + 1 == capacity_ ? 0 : writeIndex_ + 1;
      region = Region(next);
    }
    // The slot is free: the consumer never reaches past the counted items.
    if (size > 0) std::memcpy(region, data, size);
    Slot& slot = slots_[static_cast<std::size_t>(next)];
    slot = header;
    slot.data = region;
    slot.size = static_cast<decltype(slot.size)>(size);
    {
      std::lock_guard<std::mutex> hold(lock_);
      writeIndex_ = next;
      count_.fetch_add(1, std::memory_order_acq_rel);
    }
    signal_.Notify();
    return true;
  }

  // Producer: holds the calling thread while more than threshold items
  // wait, until the consumer takes one or released() says to let go. wait
  // is (signal, seen) -> void and blocks until the signal moves on.
  template <class Released, class Wait>
  void WaitForRoom(int threshold, Released released, Wait&& wait) const {
    for (;;) {
      const std::uint64_t seen = signal_.Generation();
      if (Count() <= threshold || released()) return;
      wait(signal_, seen);
    }
  }

  // Consumer.
  int Count() const { return count_.load(std::memory_order_acquire); }
  // The head item; valid until PopHead. Only while Count() > 0.
  const Slot& Head() const { return slots_[static_cast<std::size_t>(readIndex_)]; }
  bool PeekHead(Slot& item) const {
    std::lock_guard<std::mutex> hold(lock_);
    if (count_.load(std::memory_order_relaxed) == 0) return false;
    item = slots_[static_cast<std::size_t>(readIndex_)];
    return true;
  }
  void PopHead() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (count_.load(std::memory_order_relaxed) == 0) return;
      readIndex_ = readIndex_ + 1 == capacity_ ? 0 : readIndex_ + 1;
      count_.fetch_sub(1, std::memory_order_acq_rel);
    }
    signal_.Notify();
  }

  int Capacity() const {
    std::lock_guard<std::mutex> hold(lock_);
    return capacity_;
  }
  std::size_t SlotBytes() const {
    std::lock_guard<std::mutex> hold(lock_);
    return slotBytes_;
  }
  WaitSignal& Signal() const { return signal_; }

 private:
  struct FreeStore {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };

  static std::size_t RoundUp(std::size_t bytes) { return (bytes + kAlignment - 1) / kAlignment * kAlignment; }
  std::uint8_t* Region(int index) const { return store_.get() + static_cast<std::size_t>(index) * slotBytes_; }

  bool AllocateLocked(int capacity, std::size_t slotBytes) {
    slotBytes = RoundUp(slotBytes);
    // Not cleared here: a slot's bytes are written before its item counts.
    std::unique_ptr<std::uint8_t, FreeStore> store(
        static_cast<std::uint8_t*>(std::aligned_alloc(kAlignment, slotBytes * static_cast<std::size_t>(capacity))));
    std::unique_ptr<Slot[]> slots(new (std::nothrow) Slot[static_cast<std::size_t>(capacity)]);
    if (!store || !slots) return false;
    store_ = std::move(store);
    slots_ = std::move(slots);
    capacity_ = capacity;
    slotBytes_ = slotBytes;
    for (int i = 0; i < capacity_; ++i) slots_[static_cast<std::size_t>(i)].data = Region(i);
    readIndex_ = 0;
    writeIndex_ = capacity_ - 1;
    count_.store(0, std::memory_order_release);
    return true;
  }

  std::mutex ownLock_;
  std::mutex& lock_;
  WaitSignal& signal_;
  std::unique_ptr<std::uint8_t, FreeStore> store_;
  std::unique_ptr<Slot[]> slots_;
  int capacity_;
  std::size_t slotBytes_;
  std::atomic<int> count_{0};
  int readIndex_ = 0;
  int writeIndex_ = 0;
  std::atomic<std::int64_t> lastAccepted_{0};
};
