#pragma once

#include <filesystem>
#include <optional>

#include "platform/win/drawing/bitmap.h"
#include "platform/win/drawing/region.h"
#include "platform/win/windows/window.h"

namespace win {

// A window as it looks, with its children, after painting what waits: a
// top-level window's surface with everything outside its shape (and its
// colour key, when layered) transparent; a child window's part of its
// top-level's picture. Opacity is left out: the picture is the content.
// Empty for a window that is not created.
Bitmap CaptureWindow(WindowHandle window);
// False when the window cannot be captured or the file not written.
bool SaveWindowPng(WindowHandle window, const std::filesystem::path& path);

// A copy of `picture` with the pixels outside `shape` and those of the key
// colour made transparent.
Bitmap MaskedCopy(const Bitmap& picture, const std::optional<Region>& shape, std::optional<COLORREF> key);

}  // namespace win
