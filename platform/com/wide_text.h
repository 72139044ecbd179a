#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 and the wide texts of the COM-style interfaces (UTF-32 on Linux):
// file names travel wide through the graph and reach the file system and
// the libraries as UTF-8. Malformed sequences, surrogates and values past
// U+10FFFF become U+FFFD.

inline std::wstring Utf8ToWide(std::string_view text) {
  constexpr wchar_t kReplacement = 0xFFFD;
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
      wide += kReplacement;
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
      // One replacement for the bad lead byte; stray continuation bytes get their own.
      wide += kReplacement;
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
