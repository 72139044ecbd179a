/*
 * Reads header pixels at full resolution, waits until a reading stops changing, and finds how far
 * a range of columns moved between two readings. It also builds xdotool argument lists for
 * dragging and double-clicking. A test reads a settled band, acts with the words, reads again and
 * compares both with BestShift.
 */
#include <chrono>
#include <utility>

#include "tests/support/x_desktop.h"
#include "tests/support/x_list_header.h"

namespace {

std::vector<std::string> MoveWords(::Window window, int x, int y) {
  return {"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y)};
}

void Append(std::vector<std::string>& words, const std::vector<std::string>& more) {
  words.insert(words.end(), more.begin(), more.end());
}

}  // namespace

PixelBand ReadBand(::Display* x, ::Window window, int left, int top, int width, int height) {
  PixelBand band{width, height, WindowPixels(x, window, left, top, width, height, 1)};
  // A band is either full or empty, so At never indexes past a partial image.
  if (band.pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) band.pixels.clear();
  return band;
}

PixelBand SettledBand(::Display* x, ::Window window, int left, int top, int width, int height) {
  PixelBand shown;
  auto unchangedSince = std::chrono::steady_clock::now();
  const bool settled = WaitForX([&] {
    PixelBand now = ReadBand(x, window, left, top, width, height);
    // The first reading always differs from the empty start and resets the clock; the band must
    // then read the same for over a second.
    if (now.Empty() || now.pixels != shown.pixels) {
      shown = std::move(now);
      unchangedSince = std::chrono::steady_clock::now();
      return false;
    }
    return std::chrono::steady_clock::now() - unchangedSince > std::chrono::seconds(1);
  });
  return settled ? shown : PixelBand{};
}

BandShift BestShift(const PixelBand& before, const PixelBand& after, int from, int to) {
  BandShift best;
  if (before.Empty() || after.Empty() || before.width != after.width || before.height != after.height || from >= to)
    return best;
  // Shifts run from 0 until column to-1 plus the shift is the last column: width 100, from 10, to
  // 30 tries shifts 0 to 70. A strictly larger share wins, so ties keep the smaller shift.
  for (int shift = 0; to + shift <= after.width; ++shift) {
    int same = 0;
    for (int y = 0; y < before.height; ++y)
      for (int px = from; px < to; ++px) same += before.At(px, y) == after.At(px + shift, y);
    const double share = static_cast<double>(same) / ((to - from) * before.height);
    if (share > best.share) best = {shift, share};
  }
  return best;
}

std::vector<std::string> DragWords(::Window window, int x, int y, int by) {
  // The window manager may hold the press a moment before the program gets
  // it; the moves come after.
  std::vector<std::string> words = MoveWords(window, x, y);
  Append(words, {"mousedown", "1", "sleep", "0.3"});
  constexpr int kSteps = 4;
  for (int step = 1; step <= kSteps; ++step) {
    // Integer steps: by 10 moves the pointer to x+2, x+5, x+7 and x+10.
    Append(words, MoveWords(window, x + by * step / kSteps, y));
    Append(words, {"sleep", "0.1"});
  }
  Append(words, {"mouseup", "1"});
  return words;
}

std::vector<std::string> DoubleClickWords(::Window window, int x, int y) {
  std::vector<std::string> words = MoveWords(window, x, y);
  Append(words, {"sleep", "0.2", "click", "--repeat", "2", "--delay", "80", "1"});
  return words;
}
