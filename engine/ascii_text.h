#pragma once

#include <cctype>
#include <string_view>

// Profile values, codec names and extensions are ASCII: compare them
// without regard to letter case and without the C library's locale.
inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}
