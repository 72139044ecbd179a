/*
 * Wraps message text to a pixel width, breaking each newline-separated line on its own. The break
 * goes at a space inside the fitting prefix, else just after its last slash or backslash, else
 * mid-word on a character boundary. Widths come from the caller's measure, and a binary search
 * over UTF-8 character starts finds the longest prefix that fits.
 */
#include "converter/shared/message_text_wrap.h"

#include <vector>

namespace {

// Byte offsets where characters start, and the end.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  starts.push_back(text.size());
  return starts;
}

// The longest run of whole characters from the start that fits; at least
// one character.
std::size_t FittingPrefix(std::string_view line, int maxWidth, const TextWidthMeasure& width) {
  const std::vector<std::size_t> starts = CharacterStarts(line);
  std::size_t low = 1;  // index into starts: always keep one character
  std::size_t high = starts.size() - 1;
  while (low < high) {
    // Rounding mid up keeps the search moving when low takes mid: with low 1 and high 2 it tests
    // 2, not 1 again.
    const std::size_t mid = (low + high + 1) / 2;
    if (width(line.substr(0, starts[mid])) <= maxWidth) low = mid;
    else high = mid - 1;
  }
  return starts[low];
}

void WrapLine(std::string_view line, int maxWidth, const TextWidthMeasure& width, std::string& out) {
  while (!line.empty() && width(line) > maxWidth) {
    const std::size_t fits = FittingPrefix(line, maxWidth, width);
    // When even the first character is too wide, the rest of the line is written unbroken.
    if (fits >= line.size()) break;  // one character wider than the limit
    if (line[fits] == ' ') {  // the break falls on a space
      out.append(line.substr(0, fits));
      out.push_back('\n');
      line.remove_prefix(fits + 1);
      continue;
    }
    std::string_view head = line.substr(0, fits);
    const std::size_t space = head.find_last_of(' ');
    // A space at offset 0 would leave an empty line, so only a later space is used.
    if (space != std::string_view::npos && space > 0) {
      out.append(line.substr(0, space));
      out.push_back('\n');
      line.remove_prefix(space + 1);
      continue;
    }
    const std::size_t separator = head.find_last_of("/\\");
    const bool atSeparator = separator != std::string_view::npos && separator > 0 && separator + 1 < line.size();
    // The separator stays at the end of the upper line, so a path breaks after "dir\" and not
    // before it.
    const std::size_t cut = atSeparator ? separator + 1 : fits;
    out.append(line.substr(0, cut));
    out.push_back('\n');
    line.remove_prefix(cut);
  }
  out.append(line);
}

}  // namespace

std::string WrapMessageText(const std::string& text, int maxWidth, const TextWidthMeasure& width) {
  std::string out;
  out.reserve(text.size() + 16);
  std::string_view rest = text;
  while (true) {
    const std::size_t newline = rest.find('\n');
    // With no newline, substr with npos takes all the remaining text as the last line.
    WrapLine(rest.substr(0, newline), maxWidth, width, out);
    if (newline == std::string_view::npos) break;
    out.push_back('\n');
    rest.remove_prefix(newline + 1);
  }
  return out;
}
