/*
 * Starts the program's own executable again as a child and tells it, through two environment
 * variables, which registered task to run and with what argument. It then reads back the 32-bit
 * marks the task writes to descriptor 3. In the child, RegisterIsolatedTask runs the task from its
 * static initializer, writes kFinished and leaves with _exit. In the parent, RunIsolated collects
 * the pipe's bytes until end of file or the deadline, reaps the child and decodes the marks.
 */
#include "platform/outside/tolmire/isolated_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace tolmire {
namespace {

// The sentinel is written after the task returns; decoding stops at the first value equal to it.
constexpr std::int32_t kFinished = INT32_MIN;
// What tells a started copy of the program that it is a child, and what to do.
constexpr const char* kTaskVariable = "VELK_ISOLATED_TASK";
constexpr const char* kArgumentVariable = "VELK_ISOLATED_ARGUMENT";
// The pipe's writing end in the child.
constexpr int kReportFd = 3;

// Loops over partial writes and retries on EINTR; returns false on an error or on a write of
// nothing.
bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= std::size_t(n);
  }
  return true;
}

}  // namespace

void IsolatedReport::Mark(int value) {
  const std::int32_t v = value;
  // The result is ignored: a mark that cannot be written is lost, and the task goes on.
  WriteAll(fd_, &v, sizeof v);
}

bool RegisterIsolatedTask(const char* name, IsolatedTask task) {
  const char* wanted = std::getenv(kTaskVariable);
  // Returns true in every process not started for this task, so there the initializer only stores
  // the result.
  if (!wanted || std::strcmp(wanted, name) != 0) return true;
  const char* argument = std::getenv(kArgumentVariable);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
  }
  IsolatedReport report(kReportFd);
  task(argument ? argument : "", report);
  const std::int32_t done = kFinished;
  WriteAll(kReportFd, &done, sizeof done);
  // _exit skips static destructors and atexit handlers, and since this runs during static
  // initialization, the program's own main never runs in the child.
  _exit(0);
}

IsolatedOutcome RunIsolated(const char* name, const std::string& argument, std::chrono::milliseconds limit) {
  IsolatedOutcome outcome;
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return outcome;
  self[length] = 0;
  int fds[2];
  // With close-on-exec on both ends, the child keeps only the copy the spawn places on kReportFd.
  if (pipe2(fds, O_CLOEXEC) != 0) return outcome;
  // The environment as it is, with the task and its argument.
  std::vector<std::string> variables;
  // Drops any inherited task variables (matched by prefix), so the two added below are the only
  // ones.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, kTaskVariable, std::strlen(kTaskVariable)) != 0 &&
        std::strncmp(*e, kArgumentVariable, std::strlen(kArgumentVariable)) != 0)
      variables.emplace_back(*e);
  variables.push_back(std::string(kTaskVariable) + "=" + name);
  variables.push_back(std::string(kArgumentVariable) + "=" + argument);
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  char* argv[] = {self, nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], kReportFd);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t child = 0;
  const int started = posix_spawn(&child, self, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) {
    close(fds[0]);
    close(fds[1]);
    return outcome;
  }
  // Closing the parent's writing end lets read return 0 once the child's copy closes, whether the
  // child exits or dies.
  close(fds[1]);

  // Everything the child says, until it closes its end or the time is up.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::vector<char> received;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      outcome.timedOut = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    // Waits at most one second at a time, then checks the deadline again.
    const int ready = poll(&p, 1, int(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    char buffer[256];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    received.insert(received.end(), buffer, buffer + n);
  }
  close(fds[0]);
  // Only a timed-out child is killed; waitpid then reaps it, retrying on EINTR.
  if (outcome.timedOut) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }

  bool sawEnd = false;
  // Reads whole 4-byte values only; a trailing partial value from a child that died mid-write is
  // dropped.
  for (std::size_t at = 0; at + sizeof(std::int32_t) <= received.size(); at += sizeof(std::int32_t)) {
    std::int32_t v;
    std::memcpy(&v, received.data() + at, sizeof v);
    if (v == kFinished) {
      sawEnd = true;
      break;
    }
    outcome.marks.push_back(v);
  }
  // Finished requires the sentinel, no timeout and a zero exit status; a child that wrote the
  // sentinel but then ended by a signal counts as unfinished.
  outcome.finished = sawEnd && !outcome.timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return outcome;
}

}  // namespace tolmire
