/*
 * Locates programs in fixed folders, starts Xvfb and a window manager as child processes, and
 * stops both when the server object goes. Start must succeed first, since StartWindowManager needs
 * the display name it sets; the manager is then watched over its own Xlib connection until it
 * redirects the root's children and maps a probe window.
 */
#include "tests/support/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>
#include <vector>

extern char** environ;

std::optional<std::string> FindProgram(const std::string& name) {
  // Only these three folders are tried, in order; PATH is not consulted, and the first executable
  // found wins.
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    const std::string path = std::string(dir) + "/" + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return std::nullopt;
}

std::optional<std::string> FindXvfb() { return FindProgram("Xvfb"); }

bool XvfbServer::Start(const std::string& binary, std::string& error, const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = "pipe failed";
    return false;
  }
  const std::string fd = std::to_string(fds[1]);
  const char* argv[] = {binary.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                        nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so that a server exiting without writing ends the read with
  // end of file rather than a hang.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    pid_ = 0;
    error = "cannot start " + binary;
    return false;
  }
  // The server writes its display number once it accepts connections.
  std::string number;
  pollfd waiting{fds[0], POLLIN, 0};
  // Each poll waits up to 20 seconds for more bytes; reading stops at the first newline, a
  // timeout, an error or end of file.
  while (number.find('\n') == std::string::npos && poll(&waiting, 1, 20000) > 0) {
    char buffer[16];
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, static_cast<std::size_t>(got));
  }
  close(fds[0]);
  // The server may still be running here; pid_ stays set, so the destructor stops it.
  if (number.empty() || number.find('\n') == std::string::npos) {
    error = "Xvfb did not report its display";
    return false;
  }
  name_ = ":" + number.substr(0, number.find('\n'));
  return true;
}

bool XvfbServer::StartWindowManager(const std::string& binary, std::string& error) {
  if (name_.empty()) {
    error = "no X server to manage";
    return false;
  }
  // DISPLAY comes first and every inherited DISPLAY entry is dropped, so the manager sees only
  // this server.
  std::vector<std::string> environment{"DISPLAY=" + name_};
  for (char** entry = environ; *entry; ++entry)
    if (std::string(*entry).rfind("DISPLAY=", 0) != 0) environment.emplace_back(*entry);
  std::vector<char*> envp;
  // envp points into the strings of environment, which must live until posix_spawn returns.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const char* argv[] = {binary.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int spawned =
      posix_spawn(&manager_pid_, binary.c_str(), &actions, nullptr, const_cast<char**>(argv), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    manager_pid_ = 0;
    error = "cannot start " + binary;
    return false;
  }
  ::Display* display = XOpenDisplay(name_.c_str());
  if (!display) {
    error = "cannot open " + name_;
    return false;
  }
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  const auto until = [&](const auto& check) {
    while (std::chrono::steady_clock::now() < give_up) {
      if (check()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  };
  // A manager is one once it holds the redirection of the root's children;
  // it is ready once it maps a window asked to be mapped. A manager still
  // starting up may drop that request: the probe asks again.
  const ::Window root = DefaultRootWindow(display);
  bool ready = until([&] {
    XWindowAttributes attributes{};
    // all_event_masks merges every client's selection on the root, so this holds once any client
    // selects substructure redirection.
    return XGetWindowAttributes(display, root, &attributes) && (attributes.all_event_masks & SubstructureRedirectMask);
  });
  if (ready) {
    const ::Window probe = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
    // A place of its own, so that no manager asks a user where to put it.
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.width = hints.height = 10;
    XSetWMNormalHints(display, probe, &hints);
    int asked = 0;
    ready = until([&] {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, probe, &attributes) && attributes.map_state == IsViewable) return true;
      // asked starts at 0, so the map is requested on the first try and again every 25th, about
      // every half second at 20 ms apart.
      if (asked++ % 25 == 0) XMapWindow(display, probe);
      XSync(display, False);
      return false;
    });
    XDestroyWindow(display, probe);
    XSync(display, False);
  }
  XCloseDisplay(display);
  // A manager started but not ready is left running; manager_pid_ still holds it for the
  // destructor.
  if (!ready) error = binary + " did not take the screen";
  return ready;
}

XvfbServer::~XvfbServer() {
  // The manager is stopped before its server; each waitpid blocks until the child has exited and
  // reaps it.
  if (manager_pid_ > 0) {
    kill(manager_pid_, SIGTERM);
    waitpid(manager_pid_, nullptr, 0);
  }
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}
