#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_server.h"
#include "tools/gallery/gallery_layout.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

// The gallery as a user meets it on a desktop: started on an X server with
// a window manager or none, driven with the server's own pointer and keys.

namespace {

std::filesystem::path GalleryProgram() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "skin-gallery";
}

// Repeats `check` until it holds; the bound keeps a broken build from
// hanging the run.
bool Eventually(const std::function<bool()>& check) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < give_up) {
    if (check()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The gallery in --report mode: its standard output read line by line, its
// errors in a file.
class GalleryProcess {
 public:
  ~GalleryProcess() {
    if (out_ >= 0) close(out_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool Start(const std::string& display, const std::filesystem::path& errors) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::vector<std::string> environment{"DISPLAY=" + display, "VELK_DISPLAY=sdl"};
    for (char** entry = environ; *entry; ++entry) {
      const std::string text = *entry;
      if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("VELK_DISPLAY=", 0) != 0) environment.push_back(text);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string program = GalleryProgram().string();
    const char* argv[] = {program.c_str(), "--wait-mapped", "--report", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int spawned =
        posix_spawn(&pid_, program.c_str(), &actions, nullptr, const_cast<char**>(argv), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
    if (spawned != 0) pid_ = 0;
    return spawned == 0;
  }

  // The next line of its output; none at its end or after the bound.
  std::optional<std::string> ReadLine() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (buffer_.find('\n') == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
      pollfd waiting{out_, POLLIN, 0};
      if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char chunk[256];
      const ssize_t got = read(out_, chunk, sizeof chunk);
      if (got <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
    const std::size_t end = buffer_.find('\n');
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    return line;
  }

  // Its exit status once it ended by itself; none after the bound.
  std::optional<int> Wait() {
    int status = 0;
    const bool ended = Eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!ended) return std::nullopt;
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = 0;
  int out_ = -1;
  std::string buffer_;
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Utf8Property(::Display* x, ::Window window, const char* name) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string value;
  if (XGetWindowProperty(x, window, XInternAtom(x, name, False), 0, 1024, False,
                         XInternAtom(x, "UTF8_STRING", False), &type, &format, &count, &after, &data) == Success &&
      data) {
    value.assign(reinterpret_cast<char*>(data), count);
  }
  if (data) XFree(data);
  return value;
}

std::string WmName(::Display* x, ::Window window) {
  char* name = nullptr;
  std::string value;
  if (XFetchName(x, window, &name) && name) value = name;
  if (name) XFree(name);
  return value;
}

std::pair<std::string, std::string> WmClass(::Display* x, ::Window window) {
  XClassHint hint{};
  std::pair<std::string, std::string> value;
  if (XGetClassHint(x, window, &hint)) {
    value = {hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  return value;
}

// Every window below `top`, at any depth: a manager's frames hold the
// programs' windows.
void CollectWindows(::Display* x, ::Window top, std::vector<::Window>& found) {
  ::Window root = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x, top, &root, &parent, &children, &count)) return;
  for (unsigned i = 0; i < count; ++i) {
    found.push_back(children[i]);
    CollectWindows(x, children[i], found);
  }
  if (children) XFree(children);
}

struct Placed {
  ::Window window = 0;
  int x = 0, y = 0, width = 0, height = 0;  // on the screen
};

// The viewable window of ours whose WM_CLASS instance is the gallery's and
// that passes `wanted`.
std::optional<Placed> FindGalleryWindow(::Display* x, const std::function<bool(::Window)>& wanted) {
  std::vector<::Window> windows;
  const ::Window root = DefaultRootWindow(x);
  CollectWindows(x, root, windows);
  for (::Window w : windows) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(x, w, &attributes) || attributes.map_state != IsViewable) continue;
    if (WmClass(x, w).first != "skin-gallery" || !wanted(w)) continue;
    Placed placed{w, 0, 0, attributes.width, attributes.height};
    ::Window child = 0;
    XTranslateCoordinates(x, w, root, 0, 0, &placed.x, &placed.y, &child);
    return placed;
  }
  return std::nullopt;
}

// A window manager that focuses on click holds each press in a grab of its
// own until it has dealt with it; keys typed meanwhile would overtake the
// click. The pointer can be grabbed again once the click went through.
void Click(::Display* x, int atX, int atY) {
  XTestFakeMotionEvent(x, DefaultScreen(x), atX, atY, CurrentTime);
  XTestFakeButtonEvent(x, 1, True, CurrentTime);
  XTestFakeButtonEvent(x, 1, False, CurrentTime);
  XSync(x, False);
  EXPECT_TRUE(Eventually([x] {
    const int grabbed = XGrabPointer(x, DefaultRootWindow(x), False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                                     None, None, CurrentTime);
    if (grabbed == GrabSuccess) XUngrabPointer(x, CurrentTime);
    XSync(x, False);
    return grabbed == GrabSuccess;
  }));
}

void Type(::Display* x, KeySym key) {
  const KeyCode code = XKeysymToKeycode(x, key);
  XTestFakeKeyEvent(x, code, True, CurrentTime);
  XTestFakeKeyEvent(x, code, False, CurrentTime);
  XSync(x, False);
}

// The window manager's program; empty: none.
class GalleryOnDesktop : public ::testing::TestWithParam<const char*> {};

TEST_P(GalleryOnDesktop, RunsWithoutXErrorsNamedAndTakesClicksAndKeys) {
  const std::string manager_name = GetParam();
  const auto xvfb = FindXvfb();
  if (!xvfb) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  XvfbServer screen;
  std::string error;
  ASSERT_TRUE(screen.Start(*xvfb, error, "1024x768x24")) << error;
  if (!manager_name.empty()) {
    const auto manager = FindProgram(manager_name);
    if (!manager) GTEST_SKIP() << manager_name << " is not installed (scripts/setup installs it)";
    ASSERT_TRUE(screen.StartWindowManager(*manager, error)) << error;
  }
  ASSERT_TRUE(std::filesystem::exists(GalleryProgram())) << GalleryProgram();
  TempFolder folder;
  const auto errors = folder.Path() / "stderr.txt";
  GalleryProcess gallery;
  ASSERT_TRUE(gallery.Start(screen.Name(), errors));
  ASSERT_EQ(gallery.ReadLine(), "shown") << ReadFile(errors);

  ::Display* x = XOpenDisplay(screen.Name().c_str());
  ASSERT_NE(x, nullptr);
  std::unique_ptr<::Display, int (*)(::Display*)> closing(x, XCloseDisplay);

  // The top-level window carries its title for both kinds of readers, and
  // the program's class; a manager may have framed it.
  std::optional<Placed> main;
  ASSERT_TRUE(Eventually([&] {
    main = FindGalleryWindow(x, [&](::Window w) { return Utf8Property(x, w, "_NET_WM_NAME") == "Skin gallery"; });
    return main.has_value();
  }));
  EXPECT_EQ(WmName(x, main->window), "Skin gallery");
  EXPECT_EQ(WmClass(x, main->window), std::make_pair(std::string("skin-gallery"), std::string("Skin-gallery")));
  EXPECT_EQ(main->width, gallery::kWindow.cx);
  // Where the program put it, the manager's title bar (if any) aside.
  EXPECT_EQ(main->x, 40);
  EXPECT_EQ(main->y, 40);

  // The combo box's list is open: a click on its fourth of five items picks
  // that item.
  std::optional<Placed> list;
  ASSERT_TRUE(Eventually([&] {
    list = FindGalleryWindow(x, [&](::Window w) { return w != main->window; });
    return list.has_value();
  }));
  const int pitch = (list->height - 5) / 5;
  Click(x, list->x + list->width / 2, list->y + 3 * pitch + pitch / 2 + 3);

  // A click past the end of the edit's text puts the caret there and the
  // keyboard focus on the edit; a manager gives the window the X focus.
  Click(x, main->x + gallery::kEdit.right - 3, main->y + (gallery::kEdit.top + gallery::kEdit.bottom) / 2);
  if (!manager_name.empty()) {
    EXPECT_TRUE(Eventually([&] {
      ::Window focus = 0;
      int revert = 0;
      XGetInputFocus(x, &focus, &revert);
      return focus == main->window;
    }));
  }
  Type(x, XK_7);
  Type(x, XK_5);

  // Closed as a window manager or a task bar closes it.
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = main->window;
  close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, main->window, False, NoEventMask, &close);
  XSync(x, False);

  EXPECT_EQ(gallery.ReadLine(), "combo: 3");
  EXPECT_EQ(gallery.ReadLine(), "edit: 125.5075");
  EXPECT_EQ(gallery.Wait(), 0);
  const std::string said = ReadFile(errors);
  EXPECT_EQ(said.find("X error"), std::string::npos) << said;
  EXPECT_EQ(said.find("X Error"), std::string::npos) << said;
}

// openbox and twm reparent our windows into frames; metacity leaves
// undecorated ones at the root; twm moves the focus with the pointer.
INSTANTIATE_TEST_SUITE_P(Managers, GalleryOnDesktop, ::testing::Values("", "openbox", "twm", "metacity"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(*info.param ? info.param : "NoManager");
                         });

}  // namespace
