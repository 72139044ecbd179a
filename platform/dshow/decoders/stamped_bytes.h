#pragma once

// Input buffer of the byte-stream decoders. Remembers at which stream
// position each time-stamped piece began, so that a stamp goes to the first
// frame that begins in its piece however the stream was sliced.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "platform/dshow/decoders/audio_decoder.h"

namespace dshow {

class StampedBytes {
 public:
  void Append(const uint8_t* data, size_t size, int64_t start100ns);
  const uint8_t* Data() const { return bytes_.data() + head_; }
  size_t Size() const { return bytes_.size() - head_; }
  void Consume(size_t count);
  // The stamp for a frame that begins offset bytes into Data(): the newest
  // stamp at or before it (kNoTime when none); older stamps are dropped.
  int64_t TakeStamp(size_t offset);
  void Clear();

 private:
  std::vector<uint8_t> bytes_;
  size_t head_ = 0;
  uint64_t headPosition_ = 0;  // stream position of Data()[0]
  std::deque<std::pair<uint64_t, int64_t>> stamps_;
};

}  // namespace dshow
