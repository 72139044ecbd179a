#pragma once

#include <filesystem>

#include "platform/win/drawing/color.h"
#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/geometry.h"
#include "skin/skin_table.h"

// The ripper's skin: its pictures' folder, the values its skinned controls
// read from the process-wide skin record, its message box look, and the
// background painter of its small dialogs (a band picture over a body
// picture, framed light above and left, dark below and right).
// Loaded once at start-up on the UI thread, before any window exists;
// released at exit.

namespace ripper {

// The ripper's pictures for the record: every role is filled, the small
// dialogs paint their background with the band and body.
inline constexpr skin::SkinNumbers kRipperSkinNumbers{137, 138, 139, 140, 253, 254, 137, 138, 208, 209, 135, 136};
inline constexpr skin::SkinColors kRipperSkinColors{.comboLight = 0xFAFAFA, .comboDark = 0xDCDCDC};

// The program's own skin folder: skin/ripper beside the program.
std::filesystem::path RipperSkinFolder();

// Points the picture lookup at `folder`, installs the ripper's message box
// look and fills the record; false when a picture is missing (its role
// stays empty and the control draws without it).
bool LoadSkinResources(const std::filesystem::path& folder = RipperSkinFolder());
// Lets the record's pictures go.
void FreeSkinResources();

// The small dialogs' frame colours.
inline constexpr win::COLORREF kSkinFrameLight = 0xB3B3B3;
inline constexpr win::COLORREF kSkinFrameDark = 0x606060;

// Paints a dialog's client area `client` (origin 0,0) with the record's
// body and band pictures and the frame.
void PaintSkinBackground(win::DeviceContext& dc, const win::Rect& client);

}  // namespace ripper
