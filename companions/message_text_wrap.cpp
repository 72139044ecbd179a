#include "companions/message_text_wrap.h"

#include <vector>

#include "companions/display_text.h"

namespace {

// Byte offsets where characters start, and the end. The text is valid
// UTF-8, so it starts with a character unless it is empty.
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
  if (starts.size() < 2) return line.size();
  std::size_t low = 1;  // index into starts: always keep one character
  std::size_t high = starts.size() - 1;
  while (low < high) {
    const std::size_t mid = (low + high + 1) / 2;
    if (width(line.substr(0, starts[mid])) <= maxWidth) low = mid;
    else high = mid - 1;
  }
  return starts[low];
}

void WrapLine(std::string_view line, int maxWidth, const TextWidthMeasure& width, std::string& out) {
  while (!line.empty() && width(line) > maxWidth) {
    const std::size_t fits = FittingPrefix(line, maxWidth, width);
    if (fits >= line.size()) break;  // one character wider than the limit
    if (line[fits] == ' ') {  // the break falls on a space
      out.append(line.substr(0, fits));
      out.push_back('\n');
      line.remove_prefix(fits + 1);
      continue;
    }
    std::string_view head = line.substr(0, fits);
    const std::size_t space = head.find_last_of(' ');
    if (space != std::string_view::npos && space > 0) {
      out.append(line.substr(0, space));
      out.push_back('\n');
      line.remove_prefix(space + 1);
      continue;
    }
    const std::size_t separator = head.find_last_of("/\\");
    const bool atSeparator = separator != std::string_view::npos && separator > 0 && separator + 1 < line.size();
    const std::size_t cut = atSeparator ? separator + 1 : fits;
    if (cut == 0) break;  // nothing would move on: keep the rest whole
    out.append(line.substr(0, cut));
    out.push_back('\n');
    line.remove_prefix(cut);
  }
  out.append(line);
}

}  // namespace

std::string WrapMessageText(const std::string& text, int maxWidth, const TextWidthMeasure& width) {
  // Bytes that are not UTF-8 would leave a line without a character to
  // break at, and the text layout would refuse them: each bad sequence is
  // one replacement character from here on.
  const std::string valid = ValidUtf8(text);
  std::string out;
  out.reserve(valid.size() + 16);
  std::string_view rest = valid;
  while (true) {
    const std::size_t newline = rest.find('\n');
    WrapLine(rest.substr(0, newline), maxWidth, width, out);
    if (newline == std::string_view::npos) break;
    out.push_back('\n');
    rest.remove_prefix(newline + 1);
  }
  return out;
}
