/*
 * Stretches the whole bitmap over the client rectangle, drawing on the device context that
 * WM_ERASEBKGND passes in wParam.
 */
#include "skin/picture_background.h"

#include "platform/win/drawing/device_context.h"

namespace skin {

bool EraseWithPicture(win::WParam dcParam, const win::Rect& client, const win::Bitmap& picture) {
  auto* dc = reinterpret_cast<win::DeviceContext*>(dcParam);
  if (!dc || picture.IsEmpty()) return false;
  dc->StretchBlt(client, picture, win::Rect::FromSize(0, 0, picture.Width(), picture.Height()));
  return true;
}

}  // namespace skin
