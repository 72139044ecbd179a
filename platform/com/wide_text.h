#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 and the wide texts of the COM-style interfaces (UTF-32 on Linux):
// file names travel wide through the graph and reach the file system and
// the libraries as UTF-8.
//
// A Linux file name is bytes and need not be UTF-8, and such a file must
// still open after the trip: each byte of a sequence that is not UTF-8
// (malformed or cut off, an overlong form, a surrogate, a value past
// U+10FFFF) travels as the lone surrogate U+DC00 + byte, which no UTF-8
// text yields, and comes back as that byte. Other surrogates and values
// past U+10FFFF in a wide text become U+FFFD on the way back. What shows
// a text converted back draws its bad bytes as U+FFFD.

inline constexpr std::uint32_t kWideEscapedByteBase = 0xDC00;

inline std::wstring Utf8ToWide(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    int follow = 0;
    std::uint32_t code = 0;
    std::uint32_t least = 0;  // smallest code a sequence of this length may carry
    if (lead < 0x80) {
      code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      follow = 1;
      code = lead & 0x1F;
      least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      follow = 2;
      code = lead & 0x0F;
      least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      follow = 3;
      code = lead & 0x07;
      least = 0x10000;
    } else {
      wide += static_cast<wchar_t>(kWideEscapedByteBase + lead);
      ++i;
      continue;
    }
    std::size_t next = i + 1;
    bool valid = true;
    for (int k = 0; k < follow && valid; ++k, ++next) {
      valid = next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80;
      if (valid) code = (code << 6) | (static_cast<unsigned char>(text[next]) & 0x3F);
    }
    if (!valid || code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      // The bad lead byte alone; the bytes after it are read again.
      wide += static_cast<wchar_t>(kWideEscapedByteBase + lead);
      ++i;
      continue;
    }
    wide += static_cast<wchar_t>(code);
    i = next;
  }
  return wide;
}

inline std::string WideToUtf8(std::wstring_view wide) {
  std::string text;
  text.reserve(wide.size());
  for (wchar_t character : wide) {
    std::uint32_t code = static_cast<std::uint32_t>(character);
    if (code >= kWideEscapedByteBase + 0x80 && code <= kWideEscapedByteBase + 0xFF) {
      text += static_cast<char>(code - kWideEscapedByteBase);
      continue;
    }
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x80) {
      text += static_cast<char>(code);
    } else if (code < 0x800) {
      text += static_cast<char>(0xC0 | (code >> 6));
      text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      text += static_cast<char>(0xE0 | (code >> 12));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | (code >> 18));
      text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return text;
}

// True when text is well-formed UTF-8 throughout, so that its wide form holds
// no escaped bytes.
inline bool IsWellFormedUtf8(std::string_view text) {
  for (wchar_t character : Utf8ToWide(text)) {
    const std::uint32_t code = static_cast<std::uint32_t>(character);
    if (code >= kWideEscapedByteBase + 0x80 && code <= kWideEscapedByteBase + 0xFF) return false;
  }
  return true;
}
