/*
 * A fixed-capacity ring of frame slots over one aligned store, for one producer and one consumer.
 * Allocate makes the store and slot array once, and Reset points each slot at its region and
 * empties the ring. Push copies an item into the slot after the write index and counts it, and
 * PopHead frees the head. Accept refuses any time not later than the last accepted one.
 */
#include "ripper/frame_ring.h"

#include <cstdlib>
#include <cstring>
#include <new>

void FrameRing::FreeStore::operator()(std::uint8_t* p) const { std::free(p); }

FrameRing::FrameRing(int capacity, std::size_t slotBytes) : capacity_(capacity), slotBytes_(slotBytes) {
  // With capacity 8 the write index starts at 7, so the first Push wraps to slot 0.
  writeIndex_ = capacity_ - 1;
}

FrameRing::~FrameRing() = default;

bool FrameRing::Allocate() {
  if (store_) return true;
  const std::size_t bytes = slotBytes_ * static_cast<std::size_t>(capacity_);
  std::unique_ptr<std::uint8_t, FreeStore> store(static_cast<std::uint8_t*>(std::aligned_alloc(kAlignment, bytes)));
  std::unique_ptr<RING_SLOT[]> slots(new (std::nothrow) RING_SLOT[static_cast<std::size_t>(capacity_)]);
  // If either allocation failed, both smart pointers release what was obtained and the ring stays
  // unallocated, so Allocate can be tried again.
  if (!store || !slots) return false;
  store_ = std::move(store);
  slots_ = std::move(slots);
  Reset();
  return true;
}

void FrameRing::Reset() {
  firstTime.store(-1);
  lastAccepted_.store(0);
  if (!store_) return;
  std::memset(store_.get(), 0, slotBytes_ * static_cast<std::size_t>(capacity_));
  for (int i = 0; i < capacity_; ++i) {
    slots_[static_cast<std::size_t>(i)] = RING_SLOT{};
    slots_[static_cast<std::size_t>(i)].data = store_.get() + static_cast<std::size_t>(i) * slotBytes_;
  }
  std::lock_guard lock(lock_);
  readIndex_ = 0;
  writeIndex_ = capacity_ - 1;
  count_.store(0, std::memory_order_release);
}

bool FrameRing::Accept(std::int64_t time) {
  // Times must rise strictly: after 400000 is accepted, 400000 again is refused. After Reset the
  // last time is 0, so no time at or below 0 passes.
  if (time <= lastAccepted_.load(std::memory_order_relaxed)) return false;
  lastAccepted_.store(time, std::memory_order_relaxed);
  return true;
}

bool FrameRing::Push(int first, int second, std::int64_t time, const void* data, std::size_t size) {
  if (!store_ || size > slotBytes_ || Full()) return false;
  // Only the producer moves the write index, so it may read it unlocked.
  const int index = writeIndex_ + 1 == capacity_ ? 0 : writeIndex_ + 1;
  RING_SLOT& slot = slots_[static_cast<std::size_t>(index)];
  // The slot is filled before the lock and the release increment, so the consumer sees a complete
  // item once it sees the count.
  std::memcpy(slot.data, data, size);
  slot.size = static_cast<int>(size);
  slot.first = first;
  slot.second = second;
  slot.time = time;
  std::lock_guard lock(lock_);
  writeIndex_ = index;
  count_.fetch_add(1, std::memory_order_release);
  return true;
}

void FrameRing::PopHead() {
  std::lock_guard lock(lock_);
  if (count_.load(std::memory_order_relaxed) == 0) return;
  readIndex_ = readIndex_ + 1 == capacity_ ? 0 : readIndex_ + 1;
  count_.fetch_sub(1, std::memory_order_release);
}
