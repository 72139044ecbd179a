/*
 * Keys a picture to its mask by copying the mask's magenta pixels across.
 */
#include "converter/shared/masked_picture.h"

win::Bitmap MaskedPicture(win::Bitmap picture, const win::Bitmap& mask) {
  if (!picture || !mask) return picture;
  // Only the overlap of the two sizes is visited.
  for (int y = 0; y < picture.Height() && y < mask.Height(); ++y) {
    for (int x = 0; x < picture.Width() && x < mask.Width(); ++x) {
      if (mask.PixelColor(x, y) == kMaskKeyColor) picture.SetPixel(x, y, kMaskKeyColor);
    }
  }
  return picture;
}
