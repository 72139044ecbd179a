#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/outside/tolmire/dvd_subpicture.h"

namespace tolmire {

// A menu button's highlight: its box in picture coordinates and the colours
// and contrasts that replace the subpicture's inside it (nibbles in the
// order of the SPU commands: emphasis 2, emphasis 1, pattern, background;
// colours in the upper 16 bits, contrasts in the lower).
struct DvdHighlight {
  int left = 0, top = 0, right = 0, bottom = 0;  // inclusive
  std::uint32_t palette = 0;
};

// What is drawn over the pictures: the decoded subpictures of the chosen
// stream, the 16-colour table of the program chain (0x00YYCrCb entries)
// and the selected button's highlight. The navigator's thread feeds it;
// the video renderer blends from it on its own thread. Thread-safe.
class DvdOverlay {
 public:
  void SetColourTable(const std::uint32_t (&table)[16]);
  void Add(DvdSubpicture subpicture);
  void SetHighlight(std::optional<DvdHighlight> highlight);
  // Subtitles shown; forced subpictures (menus) show either way.
  void SetSubtitlesShown(bool shown);
  bool SubtitlesShown() const;
  bool HasHighlight() const;
  // After a flush or a jump: what was decoded belongs to the old place.
  void Clear();
  // Subpictures whose time is over before `time` are forgotten.
  void DropBefore(std::int64_t time);

  // Blends what shows at stream time `time` into a planar 4:2:0 picture
  // (Y plane, then U, then V, no padding). True when anything was drawn.
  bool BlendInto(std::uint8_t* picture, int width, int height, std::int64_t time) const;
  std::size_t PendingCount() const;

 private:
  mutable std::mutex lock_;
  std::deque<DvdSubpicture> subpictures_;  // in stream-time order
  std::uint32_t table_[16] = {};
  std::optional<DvdHighlight> highlight_;
  bool shown_ = true;
};

}  // namespace tolmire
