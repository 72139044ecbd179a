#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A program a test starts with an environment of its own: the test's
// environment without DISPLAY, VELK_DISPLAY, XDG_CONFIG_HOME and
// XDG_VIDEOS_DIR, plus the given variables. Its standard error goes to a
// file; it runs in the working folder given, else in the test's. A program
// still running when this goes is ended (SIGTERM, SIGKILL five seconds
// later) and reaped.
class SpawnedProgram {
 public:
  SpawnedProgram(const std::filesystem::path& program, std::vector<std::string> arguments,
                 const std::vector<std::string>& variables, const std::string& errorsFile,
                 const std::filesystem::path& workingFolder = {});
  ~SpawnedProgram();
  SpawnedProgram(const SpawnedProgram&) = delete;
  SpawnedProgram& operator=(const SpawnedProgram&) = delete;

  bool Started() const { return pid_ > 0; }
  // Sends it a signal; false when it has ended or never started.
  bool Signal(int number) const;
  // Whether a signal ended it (rather than its own exit); valid once Wait
  // returned a status.
  bool Killed() const { return killed_; }
  // The exit status once it ended within the time (128 + the signal when a
  // signal ended it); none while it runs.
  std::optional<int> Wait(std::chrono::milliseconds limit);

 private:
  pid_t pid_ = 0;
  bool exited_ = false;
  bool killed_ = false;
};
