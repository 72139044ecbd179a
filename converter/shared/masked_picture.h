#pragma once

#include "platform/win/drawing/bitmap.h"
#include "platform/win/drawing/color.h"

// A button picture cut to its mask's shape: where the mask is magenta the
// picture becomes magenta too, the key colour the image button leaves out.
// The picture alone when either is empty.

inline constexpr win::COLORREF kMaskKeyColor = win::RGB(255, 0, 255);

win::Bitmap MaskedPicture(win::Bitmap picture, const win::Bitmap& mask);
