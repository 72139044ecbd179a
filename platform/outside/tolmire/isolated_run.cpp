#include "platform/outside/tolmire/isolated_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace tolmire {
namespace {

constexpr std::int32_t kFinished = INT32_MIN;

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
  WriteAll(fd_, &v, sizeof v);
}

IsolatedOutcome RunIsolated(const std::function<void(IsolatedReport&)>& work, std::chrono::milliseconds limit) {
  IsolatedOutcome outcome;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return outcome;
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return outcome;
  }
  if (child == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    IsolatedReport report(fds[1]);
    work(report);
    const std::int32_t done = kFinished;
    WriteAll(fds[1], &done, sizeof done);
    _exit(0);
  }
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
  if (outcome.timedOut) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }

  bool sawEnd = false;
  for (std::size_t at = 0; at + sizeof(std::int32_t) <= received.size(); at += sizeof(std::int32_t)) {
    std::int32_t v;
    std::memcpy(&v, received.data() + at, sizeof v);
    if (v == kFinished) {
      sawEnd = true;
      break;
    }
    outcome.marks.push_back(v);
  }
  outcome.finished = sawEnd && !outcome.timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return outcome;
}

}  // namespace tolmire
