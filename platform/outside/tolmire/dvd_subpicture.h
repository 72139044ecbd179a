#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

// DVD subpictures (the menus' buttons, subtitles): the unit of one SPU
// packet assembled from its PES pieces, run-length decoded to 2-bit pixels
// with the packet's colour and contrast choices and its display times.
// The navigator's thread assembles and decodes; DvdOverlay blends.
namespace tolmire {

struct DvdSubpicture {
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // width x height values 0-3
  // Per pixel value (0 background, 1 pattern, 2 and 3 emphasis): an index
  // into the 16-colour table and a contrast 0 (clear) to 15 (opaque).
  std::uint8_t colour[4] = {0, 1, 2, 3};
  std::uint8_t contrast[4] = {0, 15, 15, 15};
  // Stream times (100 ns); stop is open-ended until the next subpicture.
  std::int64_t start = 0;
  std::int64_t stop = std::numeric_limits<std::int64_t>::max();
  // Shown even while subpictures are off (menus).
  bool forced = false;
};

// Joins the PES pieces of one subpicture stream into whole SPU packets.
class DvdSubpictureAssembler {
 public:
  // `time` is the stream time of the piece's PTS when it had one. A
  // subpicture is returned when the piece completes a packet; a packet that
  // does not decode is dropped.
  std::optional<DvdSubpicture> Add(const std::uint8_t* data, std::size_t size, std::optional<std::int64_t> time);
  void Reset();

 private:
  std::vector<std::uint8_t> packet_;
  std::size_t expected_ = 0;
  std::int64_t time_ = 0;
  bool timed_ = false;
};

// Decodes one complete SPU packet; `time` is its stream time.
std::optional<DvdSubpicture> DecodeSubpicturePacket(const std::uint8_t* packet, std::size_t size, std::int64_t time);

}  // namespace tolmire
