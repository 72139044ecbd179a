#pragma once

// Reads every packet of the first logical stream of an Ogg file, header
// packets included, straight from the pages: the way an Ogg splitter hands
// Vorbis to its decoder.

#include <cstdint>
#include <vector>

namespace decoder_media {

inline std::vector<std::vector<uint8_t>> OggPackets(const std::vector<uint8_t>& file) {
  std::vector<std::vector<uint8_t>> packets;
  std::vector<uint8_t> partial;
  size_t at = 0;
  bool haveSerial = false;
  uint32_t serial = 0;
  while (at + 27 <= file.size()) {
    if (file[at] != 'O' || file[at + 1] != 'g' || file[at + 2] != 'g' || file[at + 3] != 'S') break;
    const uint32_t pageSerial = uint32_t(file[at + 14]) | uint32_t(file[at + 15]) << 8 | uint32_t(file[at + 16]) << 16 |
                                uint32_t(file[at + 17]) << 24;
    const size_t segments = file[at + 26];
    if (at + 27 + segments > file.size()) break;
    const uint8_t* lacing = &file[at + 27];
    size_t body = at + 27 + segments;
    const bool ours = !haveSerial || pageSerial == serial;
    haveSerial = true;
    if (ours) serial = pageSerial;
    for (size_t s = 0; s < segments; ++s) {
      if (body + lacing[s] > file.size()) return packets;
      if (ours) {
        partial.insert(partial.end(), file.begin() + std::ptrdiff_t(body), file.begin() + std::ptrdiff_t(body + lacing[s]));
        if (lacing[s] < 255) packets.push_back(std::move(partial)), partial.clear();
      }
      body += lacing[s];
    }
    at = body;
  }
  return packets;
}

}  // namespace decoder_media
