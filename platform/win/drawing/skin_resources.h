#pragma once

#include <filesystem>

#include "platform/win/drawing/bitmap.h"

// Numbered pictures of the programs' skins. A skin folder holds bitmaps/ and
// icons/, each picture a PNG named by its number and role ("129-main.png");
// the number before the first '-' finds it.

namespace win {

// The folder of the running program (where its executable lies).
std::filesystem::path ProgramFolder();

// Default: ProgramFolder() / "skin". Set by a program (its own skin below
// that folder) or by tests (the source tree's resources). Any thread;
// clears the lookup cache.
void SetSkinFolder(const std::filesystem::path& folder);
std::filesystem::path SkinFolder();

// Empty bitmap, with a message on standard error naming the number and the
// folder, when no picture has the number or it cannot be read.
Bitmap LoadBitmapResource(int number);

// Icons carry alpha. When several files share the number (sizes), the one
// of the asked width is taken, else the first.
Bitmap LoadIconResource(int number, int size = 32);

}  // namespace win
