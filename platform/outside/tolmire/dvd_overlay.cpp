/*
 * Holds what the navigator's thread feeds in (decoded subpictures, the 16-entry colour table, the
 * highlight and the shown flag) and blends whatever is due at a given stream time into 4:2:0
 * pictures for the renderer. Every method takes lock_, so feeding and blending may run on
 * different threads.
 */
#include "platform/outside/tolmire/dvd_overlay.h"

#include <algorithm>

namespace tolmire {

void DvdOverlay::SetColourTable(const std::uint32_t (&table)[16]) {
  std::lock_guard guard(lock_);
  std::copy(std::begin(table), std::end(table), table_);
}

void DvdOverlay::Add(DvdSubpicture subpicture) {
  std::lock_guard guard(lock_);
  // A new subpicture ends the one before it.
  if (!subpictures_.empty() && subpictures_.back().stop > subpicture.start)
    subpictures_.back().stop = subpicture.start;
  subpictures_.push_back(std::move(subpicture));
  // A stream that never reaches the renderer must not grow without end.
  while (subpictures_.size() > 64) subpictures_.pop_front();
}

void DvdOverlay::SetHighlight(std::optional<DvdHighlight> highlight) {
  std::lock_guard guard(lock_);
  highlight_ = highlight;
}

void DvdOverlay::SetSubtitlesShown(bool shown) {
  std::lock_guard guard(lock_);
  shown_ = shown;
}

bool DvdOverlay::SubtitlesShown() const {
  std::lock_guard guard(lock_);
  return shown_;
}

bool DvdOverlay::HasHighlight() const {
  std::lock_guard guard(lock_);
  return highlight_.has_value();
}

void DvdOverlay::Clear() {
  std::lock_guard guard(lock_);
  subpictures_.clear();
  highlight_.reset();
}

void DvdOverlay::DropBefore(std::int64_t time) {
  std::lock_guard guard(lock_);
  while (!subpictures_.empty() && subpictures_.front().stop <= time) subpictures_.pop_front();
}

std::size_t DvdOverlay::PendingCount() const {
  std::lock_guard guard(lock_);
  return subpictures_.size();
}

bool DvdOverlay::BlendInto(std::uint8_t* picture, int width, int height, std::int64_t time) const {
  std::lock_guard guard(lock_);
  const DvdSubpicture* current = nullptr;
  for (const DvdSubpicture& sp : subpictures_)
    if (sp.start <= time && time < sp.stop) current = &sp;
  // A forced subpicture shows even when subtitles are hidden.
  if (!current || (!current->forced && !shown_)) return false;
  const DvdSubpicture& sp = *current;

  std::uint8_t* yPlane = picture;
  // For a 640x480 picture, U starts at byte 307200 and V at byte 384000.
  std::uint8_t* uPlane = picture + std::size_t(width) * height;
  std::uint8_t* vPlane = uPlane + std::size_t(width / 2) * (height / 2);
  bool drawn = false;
  for (int row = 0; row < sp.height; ++row) {
    const int py = sp.y + row;
    if (py < 0 || py >= height) continue;
    for (int column = 0; column < sp.width; ++column) {
      const int px = sp.x + column;
      if (px < 0 || px >= width) continue;
      // The low two bits of a pixel select one of four colour and contrast pairs.
      const int value = sp.pixels[std::size_t(row) * sp.width + column] & 3;
      int colour = sp.colour[value], contrast = sp.contrast[value];
      if (highlight_ && px >= highlight_->left && px <= highlight_->right && py >= highlight_->top &&
          py <= highlight_->bottom) {
        // Pixel value v takes the nibble 4v bits up in each half.
        colour = (highlight_->palette >> (16 + 4 * value)) & 0x0F;
        contrast = (highlight_->palette >> (4 * value)) & 0x0F;
      }
      // A contrast of 0 is fully transparent.
      if (contrast == 0) continue;
      const std::uint32_t entry = table_[colour & 0x0F];
      const int y = (entry >> 16) & 0xFF, cr = (entry >> 8) & 0xFF, cb = entry & 0xFF;
      // Contrast 15 is opaque; in between mixes in sixteenths.
      const int a = contrast + 1, rest = 16 - a;
      std::uint8_t& luma = yPlane[std::size_t(py) * width + px];
      // For example, with a luma of 200, a table luma of 40 and contrast 7, a is 8, giving
      // (200*8+40*8)/16 = 120.
      luma = std::uint8_t((luma * rest + y * a) / 16);
      // Chroma is written once per 2x2 block, at even coordinates. The bound check keeps odd sizes
      // inside the half-size planes.
      if ((px & 1) == 0 && (py & 1) == 0 && px / 2 < width / 2 && py / 2 < height / 2) {
        std::uint8_t& u = uPlane[std::size_t(py / 2) * (width / 2) + px / 2];
        std::uint8_t& v = vPlane[std::size_t(py / 2) * (width / 2) + px / 2];
        u = std::uint8_t((u * rest + cb * a) / 16);
        v = std::uint8_t((v * rest + cr * a) / 16);
      }
      drawn = true;
    }
  }
  return drawn;
}

}  // namespace tolmire
