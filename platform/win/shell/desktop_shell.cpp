/*
 * Runs the desktop opener through posix_spawnp, which searches PATH, unless SetShellLauncher has
 * installed a launcher that takes the argument vector instead. The launcher is copied under the
 * mutex and called after the lock is released.
 */
#include "platform/win/shell/desktop_shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <mutex>
#include <thread>

extern char** environ;

namespace win {
namespace {

std::mutex launcher_mutex;
ShellLauncher launcher;

bool Spawn(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // argv's strings outlive the spawn call, so these pointers stay valid while it copies them.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  // Nobody waits for the opener; reap it so that it leaves no zombie.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace

void SetShellLauncher(ShellLauncher replacement) {
  std::lock_guard lock(launcher_mutex);
  launcher = std::move(replacement);
}

bool OpenWithDesktop(const std::string& target) {
  if (target.empty()) return false;
  const std::vector<std::string> argv{"xdg-open", target};
  ShellLauncher use;
  {
    std::lock_guard lock(launcher_mutex);
    use = launcher;
  }
  return use ? use(argv) : Spawn(argv);
}

}  // namespace win
