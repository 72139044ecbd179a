/*
 * Starts a program with posix_spawn under a copy of the test's environment. The variables named in
 * IsReplaced are dropped, the caller's entries are appended, and standard error goes to a file.
 * Wait polls waitpid without blocking and records exit and signal state, which Signal and the
 * destructor consult. The destructor ends a still-running child with SIGTERM, then with SIGKILL
 * after five seconds.
 */
#include "tests/support/spawned_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace {

// Matches a "NAME=" prefix, so only these exact variables are removed, even when `variables` does
// not set them again.
bool IsReplaced(const std::string& entry) {
  for (const char* name : {"DISPLAY=", "VELK_DISPLAY=", "XDG_CONFIG_HOME=", "XDG_VIDEOS_DIR="})
    if (entry.rfind(name, 0) == 0) return true;
  return false;
}

}  // namespace

SpawnedProgram::SpawnedProgram(const std::filesystem::path& program, std::vector<std::string> arguments,
                               const std::vector<std::string>& variables, const std::string& errorsFile,
                               const std::filesystem::path& workingFolder) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (!IsReplaced(*e)) env.emplace_back(*e);
  env.insert(env.end(), variables.begin(), variables.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const std::string path = program.string();
  arguments.insert(arguments.begin(), path);
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 2 is opened in the child, created or truncated, so each run starts with an empty
  // errors file.
  posix_spawn_file_actions_addopen(&actions, 2, errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  // posix_spawn does not search PATH, so `program` must be a path. On failure pid_ becomes 0, so
  // Signal and the destructor do nothing.
  if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
  posix_spawn_file_actions_destroy(&actions);
}

SpawnedProgram::~SpawnedProgram() {
  if (pid_ <= 0 || exited_) return;
  kill(pid_, SIGTERM);
  Wait(std::chrono::seconds(5));
  if (exited_) return;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
}

bool SpawnedProgram::Signal(int number) const { return pid_ > 0 && !exited_ && kill(pid_, number) == 0; }

std::optional<int> SpawnedProgram::Wait(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      killed_ = WIFSIGNALED(status);
      // A normal exit returns its code; a death by signal maps to 128 plus the signal number, e.g.
      // SIGKILL gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Polls every 20 ms and returns nullopt if the limit passes with the child still running.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}
