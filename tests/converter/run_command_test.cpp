// The program the run command starts: on a real display it maps its shaped
// main window under the product's name; without one it says so and fails.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_server.h"

// Last: Xlib's macros (None, Status, Bool) would clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

extern char** environ;

namespace {

std::filesystem::path QuorvixProgram() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Quorvix";
}

// The program with its own environment: the given variables, and no
// DISPLAY or VELK_DISPLAY unless given.
class Program {
 public:
  Program(const std::vector<std::string>& variables, const std::string& errors) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("VELK_DISPLAY=", 0) == 0 ||
          entry.rfind("XDG_CONFIG_HOME=", 0) == 0 || entry.rfind("XDG_VIDEOS_DIR=", 0) == 0)
        continue;
      env.push_back(entry);
    }
    env.insert(env.end(), variables.begin(), variables.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string path = QuorvixProgram().string();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Program() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGTERM);
      Wait(std::chrono::seconds(5));
      if (!exited_) kill(pid_, SIGKILL);
      int status = 0;
      if (!exited_) waitpid(pid_, &status, 0);
    }
  }
  bool Started() const { return pid_ > 0; }
  // The exit status once it ended within the time; none while it runs.
  std::optional<int> Wait(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

 private:
  pid_t pid_ = 0;
  bool exited_ = false;
};

std::string NameOf(::Display* x, ::Window window) {
  char* name = nullptr;
  std::string text;
  if (XFetchName(x, window, &name) && name) text = name;
  if (name) XFree(name);
  return text;
}

// A viewable window whose name starts with the prefix, anywhere below root.
::Window FindViewable(::Display* x, ::Window under, const std::string& prefix) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x, under, &root, &parent, &children, &count)) return 0;
  ::Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x, children[i], &attributes) && attributes.map_state == IsViewable &&
        NameOf(x, children[i]).rfind(prefix, 0) == 0)
      found = children[i];
    else
      found = FindViewable(x, children[i], prefix);
  }
  if (children) XFree(children);
  return found;
}

TEST(RunCommand, MapsItsShapedMainWindowUnderTheProductsName) {
  const auto xvfb = FindXvfb();
  if (!xvfb) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  XvfbServer screen;
  std::string error;
  ASSERT_TRUE(screen.Start(*xvfb, error, "1024x768x24")) << error;
  TempFolder home;
  ASSERT_TRUE(std::filesystem::exists(QuorvixProgram()));
  Program quorvix({"DISPLAY=" + screen.Name(), "VELK_DISPLAY=sdl", "XDG_CONFIG_HOME=" + home.File("config"),
                   "XDG_VIDEOS_DIR=" + home.File("videos")},
                  home.File("errors.txt"));
  ASSERT_TRUE(quorvix.Started());

  ::Display* x = XOpenDisplay(screen.Name().c_str());
  ASSERT_NE(x, nullptr);
  XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });  // windows may come and go meanwhile
  const auto start = std::chrono::steady_clock::now();
  ::Window window = 0;
  while (!window && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    window = FindViewable(x, DefaultRootWindow(x), "Velk Video Converter");
    if (!window) {
      ASSERT_FALSE(quorvix.Wait(std::chrono::milliseconds(50)).has_value()) << "the program ended early";
    }
  }
  ASSERT_NE(window, 0u) << "no mapped window named \"Velk Video Converter...\"";
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("SecondsToMap", std::to_string(seconds));
  EXPECT_LT(seconds, 5.0) << "the window should show within a second or two";

  XWindowAttributes attributes{};
  ASSERT_TRUE(XGetWindowAttributes(x, window, &attributes));
  EXPECT_EQ(attributes.width, 800);
  EXPECT_EQ(attributes.height, 530);
  // Cut to the background's rounded outline: many rectangles, not one.
  int count = 0, ordering = 0;
  XRectangle* rectangles = XShapeGetRectangles(x, window, ShapeBounding, &count, &ordering);
  if (rectangles) XFree(rectangles);
  EXPECT_GT(count, 4);
  // The task bar's icon.
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom icon = XInternAtom(x, "_NET_WM_ICON", False);
  XGetWindowProperty(x, window, icon, 0, 2, False, AnyPropertyType, &type, &format, &items, &after, &data);
  ASSERT_EQ(items, 2u) << "no icon";
  EXPECT_EQ(reinterpret_cast<unsigned long*>(data)[0], 32u);
  XFree(data);
  XCloseDisplay(x);
}

TEST(RunCommand, WithoutADisplaySaysSoAndFails) {
  TempFolder home;
  Program quorvix({"XDG_CONFIG_HOME=" + home.File("config")}, home.File("errors.txt"));
  ASSERT_TRUE(quorvix.Started());
  const auto status = quorvix.Wait(std::chrono::seconds(30));
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(*status, 0);
  FILE* file = std::fopen(home.File("errors.txt").c_str(), "r");
  ASSERT_NE(file, nullptr);
  char line[512] = {};
  std::fgets(line, sizeof line, file);
  std::fclose(file);
  EXPECT_NE(std::string(line).find("display"), std::string::npos) << line;
}

}  // namespace
