/*
 * Buffers decoder input in a vector read from head_ and keys each stamp by the absolute stream
 * position where its piece began, so TakeStamp still finds it after Consume advances the head or
 * compaction shifts the bytes.
 */
#include "platform/dshow/decoders/stamped_bytes.h"

#include <algorithm>

namespace dshow {

void StampedBytes::Append(const uint8_t* data, size_t size, int64_t start100ns) {
  if (size == 0) return;
  // headPosition_ + Size() is the stream position of this piece's first byte; a piece without a
  // time records no stamp.
  if (start100ns != kNoTime) stamps_.emplace_back(headPosition_ + Size(), start100ns);
  bytes_.insert(bytes_.end(), data, data + size);
}

void StampedBytes::Consume(size_t count) {
  count = std::min(count, Size());
  head_ += count;
  headPosition_ += count;
  // Compact once the dead front outweighs what is left.
  if (head_ > 4096 && head_ > Size()) {
    bytes_.erase(bytes_.begin(), bytes_.begin() + std::ptrdiff_t(head_));
    head_ = 0;
  }
}

int64_t StampedBytes::TakeStamp(size_t offset) {
  const uint64_t position = headPosition_ + offset;
  int64_t stamp = kNoTime;
  while (!stamps_.empty() && stamps_.front().first <= position) {
    stamp = stamps_.front().second;
    stamps_.pop_front();
  }
  return stamp;
}

void StampedBytes::Clear() {
  bytes_.clear();
  head_ = 0;
  headPosition_ = 0;
  stamps_.clear();
}

}  // namespace dshow
