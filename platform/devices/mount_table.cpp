/*
 * Reads the kernel's mount table as text and keeps the first two whitespace-separated fields of
 * each line, unescaped, as source and mount point. MountPointOf then returns the mount point of
 * the first entry whose source is one of a drive's names.
 */
#include "platform/devices/mount_table.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace devices {
namespace {

// Undoes the kernel's octal escapes; a backslash not followed by three octal
// digits stays as it is.
std::string Unescape(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // The bound guarantees three characters after the backslash; a first digit of 0 to 3 keeps the
    // value within a byte, e.g. \040 gives 0*64+4*8+0 = 32, a space.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const char a = field[i + 1];
      const char b = field[i + 2];
      const char c = field[i + 3];
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

}  // namespace

std::vector<MountEntry> ParseMountTable(const std::string& text) {
  std::vector<MountEntry> table;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string source;
    std::string mountPoint;
    std::string type;
    // Lines with fewer than three fields are skipped; the type is read only to require it and is
    // not kept.
    if (!(fields >> source >> mountPoint >> type)) continue;
    table.push_back(MountEntry{Unescape(source), Unescape(mountPoint)});
  }
  return table;
}

std::vector<MountEntry> ReadMountTable() {
  std::ifstream in("/proc/self/mounts");
  if (!in) return {};
  std::stringstream text;
  text << in.rdbuf();
  return ParseMountTable(text.str());
}

std::string MountPointOf(const std::vector<MountEntry>& table, const std::vector<std::string>& names) {
  for (const MountEntry& entry : table) {
    if (std::find(names.begin(), names.end(), entry.source) != names.end()) return entry.mountPoint;
  }
  return {};
}

}  // namespace devices
