/*
 * Loads the ripper's skin from its folder beside the program and paints the small dialogs'
 * background from the filled skin record. LoadSkinResources must run before any painting, because
 * PaintSkinBackground reads the record's pictures.
 */
#include "ripper/ripper_skin.h"

#include "ripper/ripper_message_box_look.h"
#include "platform/win/drawing/skin_resources.h"

namespace ripper {

std::filesystem::path RipperSkinFolder() { return win::ProgramFolder() / "skin" / "ripper"; }

bool LoadSkinResources(const std::filesystem::path& folder) {
  // The folder is set first so that filling the record finds its pictures there.
  win::SetSkinFolder(folder);
  InstallMessageBoxLook(kRipperMessageBoxLook);
  return skin::FillSkinTable(kRipperSkinNumbers, kRipperSkinColors);
}

void FreeSkinResources() { skin::ReleaseSkinTable(); }

void PaintSkinBackground(win::DeviceContext& dc, const win::Rect& client) {
  const skin::SkinTable& table = skin::TheSkinTable();
  const win::Bitmap& body = skin::BitmapOrEmpty(table.dialogBody);
  const win::Bitmap& band = skin::BitmapOrEmpty(table.dialogBand);
  // Without a body picture, the client area is filled with plain light grey.
  if (!body.IsEmpty()) dc.StretchBlt(client, body, win::Rect::FromSize(0, 0, body.Width(), body.Height()));
  else dc.FillRect(client, win::RGB(240, 240, 240));
  if (!band.IsEmpty())
    dc.StretchBlt(win::Rect::FromSize(client.left, client.top, client.Width(), band.Height()), band,
                  win::Rect::FromSize(0, 0, band.Width(), band.Height()));
  // The dark lines sit on the last pixel row and column: a 300 x 200 client gets them at y 199 and
  // x 299.
  const int right = client.right - 1;
  const int bottom = client.bottom - 1;
  dc.FillRect(win::Rect::FromSize(client.left, client.top, client.Width(), 1), kSkinFrameLight);
  dc.FillRect(win::Rect::FromSize(client.left, client.top, 1, client.Height()), kSkinFrameLight);
  dc.FillRect(win::Rect::FromSize(client.left, bottom, client.Width(), 1), kSkinFrameDark);
  dc.FillRect(win::Rect::FromSize(right, client.top, 1, client.Height()), kSkinFrameDark);
}

}  // namespace ripper
