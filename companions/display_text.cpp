#include "companions/display_text.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed sequence at text[at], or 0 when the bytes there
// are not one; `bad` then says how many bytes form the ill-formed part
// (at least one). The ranges are those of well-formed UTF-8: the second
// byte after E0, ED, F0 and F4 is narrowed so that overlong forms,
// surrogates and values past U+10FFFF never pass.
std::size_t SequenceAt(std::string_view text, std::size_t at, std::size_t& bad) {
  const auto lead = static_cast<unsigned char>(text[at]);
  bad = 1;
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;  // a continuation byte, C0, C1 or F5..FF: never a first byte
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (at + k >= text.size()) return 0;  // cut off: what there is is one bad part
    const auto next = static_cast<unsigned char>(text[at + k]);
    const unsigned char from = k == 1 ? low : 0x80;
    const unsigned char to = k == 1 ? high : 0xBF;
    if (next < from || next > to) return 0;
    bad = k + 1;
  }
  return length;
}

// The first code point of a well-formed sequence of one or two bytes; the
// control characters all have one of these lengths.
unsigned CodePoint(std::string_view sequence) {
  const auto first = static_cast<unsigned char>(sequence[0]);
  if (sequence.size() == 1) return first;
  if (sequence.size() == 2) return ((first & 0x1Fu) << 6) | (static_cast<unsigned char>(sequence[1]) & 0x3Fu);
  return 0x800;  // longer: past every control character
}

bool IsControl(unsigned code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

}  // namespace

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t bad = 1;
    const std::size_t length = SequenceAt(text, i, bad);
    if (length > 0) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out.append(kReplacement);
      i += bad;
    }
  }
  return out;
}

std::string WithoutControlCharacters(std::string_view text) {
  const std::string valid = ValidUtf8(text);
  std::string out;
  out.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size();) {
    std::size_t bad = 1;
    const std::size_t length = SequenceAt(valid, i, bad);  // never 0 here
    const std::string_view sequence = std::string_view(valid).substr(i, length);
    if (!IsControl(CodePoint(sequence))) out.append(sequence);
    i += length;
  }
  return out;
}

std::string CutAtCharacter(std::string_view validText, std::size_t maxBytes) {
  if (validText.size() <= maxBytes) return std::string(validText);
  std::size_t end = maxBytes;
  // Back to the first byte of the character that does not fit.
  while (end > 0 && (static_cast<unsigned char>(validText[end]) & 0xC0) == 0x80) --end;
  return std::string(validText.substr(0, end));
}

std::string FirstCharacters(std::string_view validText, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t characters = 0; end < validText.size(); ++end) {
    if ((static_cast<unsigned char>(validText[end]) & 0xC0) == 0x80) continue;  // inside a character
    if (characters++ == count) break;
  }
  return std::string(validText.substr(0, end));
}
