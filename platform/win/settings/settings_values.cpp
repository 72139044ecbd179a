/*
 * Turns a key's values to and from their line format and keeps them as a vector of name-value
 * pairs in first-written order. Format writes each pair with AppendEscaped, and Parse reads each
 * line back with ReadField, first up to the unescaped '=' for the name and then to the line's end
 * for the value. Find and Set scan the pairs linearly with SameName. Set therefore replaces a
 * value in place and keeps the stored name's case, and Parse relies on it so that a repeated name
 * keeps its last value.
 */
#include "platform/win/settings/settings_values.h"

#include <algorithm>
#include <optional>

namespace win {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool SameName(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // Only ASCII letters are folded; bytes of 0x80 and above must match exactly. std::equal with
    // four iterators also returns false for names of different lengths.
    auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; };
    return fold(static_cast<unsigned char>(x)) == fold(static_cast<unsigned char>(y));
  });
}

void AppendEscaped(std::string& out, const std::string& text, bool escape_equals) {
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    switch (c) {
      // Each continue here moves on to the next character of the for loop, skipping the byte check
      // below.
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '=':
        if (escape_equals) {
          out += "\\=";
          continue;
        }
        // In a value, '=' stays literal, because a value is read to the end of its line and the
        // first '=' ends only the name.
        break;
      default:
        break;
    }
    // Other control bytes become two uppercase hex digits: 0x01 gives "\x01" and 0x7F gives
    // "\x7F". Bytes of 0x80 and above are copied raw.
    if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0x0F];
    } else {
      out += c;
    }
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads one escaped field from `line` at `pos`, up to an unescaped `stop`
// (or the end when stop is 0); none when an escape is broken.
std::optional<std::string> ReadField(const std::string& line, std::size_t& pos, char stop) {
  std::string field;
  while (pos < line.size()) {
    char c = line[pos];
    // The stop character is left at pos, so that Parse can step over it.
    if (stop && c == stop) return field;
    ++pos;
    if (c != '\\') {
      field += c;
      continue;
    }
    if (pos >= line.size()) return std::nullopt;
    char kind = line[pos++];
    switch (kind) {
      case '\\': field += '\\'; break;
      case 'n': field += '\n'; break;
      case 'r': field += '\r'; break;
      case 't': field += '\t'; break;
      case '=': field += '='; break;
      case 'x': {
        // Both digits must be present: "\x4" at the line's end is broken.
        if (pos + 2 > line.size()) return std::nullopt;
        int high = HexValue(line[pos]);
        int low = HexValue(line[pos + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // For example, "\x41" gives high 4 and low 1, so 4*16+1 = 65, which is 'A'.
        field += static_cast<char>(high * 16 + low);
        pos += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  if (stop) return std::nullopt;  // the separator never came
  return field;
}

}  // namespace

SettingsValues SettingsValues::Parse(const std::string& text) {
  SettingsValues values;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // Tolerate a file saved by an editor with Windows line ends; a carriage
    // return of our own is always escaped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::size_t pos = 0;
    auto name = ReadField(line, pos, '=');
    if (!name) continue;
    // ReadField stopped on the '=' without consuming it, so the value starts one byte on. For
    // example, "a\=b=c\x41" yields the name "a=b" and the value "cA".
    ++pos;  // the '='
    auto value = ReadField(line, pos, 0);
    if (!value) continue;
    values.Set(*name, *value);
  }
  return values;
}

std::string SettingsValues::Format() const {
  std::string text;
  for (const auto& [name, value] : entries_) {
    AppendEscaped(text, name, true);
    text += '=';
    AppendEscaped(text, value, false);
    text += '\n';
  }
  return text;
}

const std::string* SettingsValues::Find(const std::string& name) const {
  for (const auto& [stored, value] : entries_)
    if (SameName(stored, name)) return &value;
  return nullptr;
}

void SettingsValues::Set(const std::string& name, const std::string& value) {
  for (auto& [stored, old] : entries_) {
    if (SameName(stored, name)) {
      old = value;
      return;
    }
  }
  entries_.emplace_back(name, value);
}

}  // namespace win
