/*
 * Converts GUIDs to and from text. Formatting prints the braced upper-case form, and the wide form
 * widens each ASCII character. Wide parsing first narrows to ASCII and then defers to ParseGuid.
 */
#include "platform/com/guid.h"

#include <cstdio>

std::string FormatGuid(const GUID& g) {
  // The 38 characters and the terminator fit in 40.
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

std::wstring FormatGuidW(const GUID& g) {
  std::string narrow = FormatGuid(g);
  return std::wstring(narrow.begin(), narrow.end());
}

std::optional<GUID> ParseGuidW(std::wstring_view text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (wchar_t c : text) {
    // A non-ASCII character cannot be part of a GUID, and narrowing it could turn it into a valid
    // digit.
    if (c > 0x7F) return std::nullopt;
    narrow.push_back(static_cast<char>(c));
  }
  return ParseGuid(narrow);
}
