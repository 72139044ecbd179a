#pragma once

#include <chrono>
#include <map>
#include <string>

// convert-job's one line per job: source, output, outcome, seconds from the
// job's start to its end and to its last progress report.

namespace bench {

using Clock = std::chrono::steady_clock;

struct JobTimes {
  Clock::time_point start, lastProgress, end;
  std::string status;
};

// Prints the lines of every job in JobList; true when all wrote output.
bool PrintJobLines(std::map<int, JobTimes>& times);

// Why adding file was refused, for its line: a file that cannot be opened
// with the system's reason, and a file without the pictures or the sound
// that a graph-mode target needs as such, not as one this program cannot read.
std::string RefusedFileCause(const std::string& file);

}  // namespace bench
