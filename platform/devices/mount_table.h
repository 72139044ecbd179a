#pragma once

#include <string>
#include <vector>

// Where devices are mounted, read from the kernel's table of the process's
// mounts (/proc/self/mounts). Used to start a folder chooser inside the disc
// of a drive. Any thread; each call reads the table afresh.

namespace devices {

struct MountEntry {
  std::string source;      // "/dev/sr0"
  std::string mountPoint;  // "/media/user/MOVIE"
};

// The entries of a table in the kernel's format (one mount a line: source,
// mount point, type, options, two numbers; spaces, tabs, newlines and
// backslashes inside a field written as \040, \011, \012 and \134). Lines
// that are not of that form are skipped.
std::vector<MountEntry> ParseMountTable(const std::string& text);

// The table of this process; empty when it cannot be read.
std::vector<MountEntry> ReadMountTable();

// Where the device named by any of `names` is mounted (the first such entry
// of `table`); empty when it is not.
std::string MountPointOf(const std::vector<MountEntry>& table, const std::vector<std::string>& names);

}  // namespace devices
