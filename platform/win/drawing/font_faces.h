#pragma once

#include <string>

namespace win {

// The family that stands in for a face the programs name. "Tahoma",
// "Verdana", "MS Sans Serif", "MS Serif", "Arial", "Times New Roman" and
// "Courier New" map to the DejaVu or Liberation family closest in shape and
// width, taking the first of its candidates that is installed; any other
// name is kept when installed, else it becomes the default family. Safe
// from any thread; the installed families are read once.
std::string ResolveFontFace(const std::string& face);

// True when fontconfig knows a family of that name (case ignored).
bool IsFontFamilyInstalled(const std::string& family);

}  // namespace win
