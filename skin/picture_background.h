#pragma once

#include "platform/win/drawing/bitmap.h"
#include "platform/win/drawing/geometry.h"
#include "platform/win/windows/window.h"

// Skinned windows whose whole body is one picture erase their background by
// stretching it over the client area.

namespace skin {

// Answers WM_ERASEBKGND (its wParam carries the device context): true when
// the picture was drawn, false when there is no context or no picture and
// the default erase should run.
bool EraseWithPicture(win::WParam dcParam, const win::Rect& client, const win::Bitmap& picture);

}  // namespace skin
