#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/win/backend/display_backend.h"
#include "platform/win/drawing/bitmap.h"
#include "platform/win/messages/message_loop.h"
#include "platform/win/backend/sdl_backend.h"
#include "platform/win/backend/sdl_keys.h"
#include "platform/win/backend/x11_error_reporter.h"
#include "platform/win/backend/x11_window_placement.h"
#include "platform/win/windows/virtual_keys.h"
#include "tests/platform/win/recording_window.h"
#include "platform/win/windows/window_placement.h"
#include "tests/platform/win/tree_window.h"
#include "tests/support/xvfb_server.h"

// Last: Xlib's macros would clash with the names above.
#include <SDL2/SDL_keyboard.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace {

class SdlDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto xvfb = FindXvfb();
    if (!xvfb) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    std::string error;
    ASSERT_TRUE(screen_.Start(*xvfb, error)) << error;
    if (const char* old = std::getenv("DISPLAY")) saved_display_ = old;
    setenv("DISPLAY", screen_.Name().c_str(), 1);
    ASSERT_TRUE(win::InitDisplay(win::DisplayKind::kSdl, error)) << error;
    x_ = XOpenDisplay(screen_.Name().c_str());
    ASSERT_NE(x_, nullptr);
    // Xlib's default handler ends the process on a failed request.
    previous_handler_ = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  }
  void TearDown() override {
    if (window_.IsCreated()) win::DestroyWindow(window_.Handle());
    win::SetDisplayBackend(nullptr);
    if (x_) XCloseDisplay(x_);
    if (x_) XSetErrorHandler(previous_handler_);
    if (saved_display_)
      setenv("DISPLAY", saved_display_->c_str(), 1);
    else
      unsetenv("DISPLAY");
  }

  // Pumps the loop until the check holds; a generous bound keeps a broken
  // build from hanging the run.
  bool PumpUntil(const std::function<bool()>& check) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < give_up) {
      win::MessageLoop::ForCurrentThread().PumpWaiting();
      if (check()) return true;
      usleep(10000);
    }
    return false;
  }

  unsigned long PixelAt(::Window window, int x, int y) {
    XImage* image = XGetImage(x_, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0ul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }

  XvfbServer screen_;
  std::optional<std::string> saved_display_;
  ::Display* x_ = nullptr;
  XErrorHandler previous_handler_ = nullptr;
  TreeWindow window_{"main"};
};

TEST_F(SdlDisplayTest, TopLevelWindowIsMappedAtItsPlaceAndShowsItsPixels) {
  auto* backend = dynamic_cast<win::SdlBackend*>(&win::Display());
  ASSERT_NE(backend, nullptr);
  window_.erase = [](win::DeviceContext& dc) { dc.FillRect(win::Rect{0, 0, 120, 80}, win::RGB(200, 30, 90)); };
  ASSERT_TRUE(window_.CreateTop(win::Rect{40, 50, 160, 130}));
  const ::Window xwindow = backend->X11WindowOf(window_.Handle());
  ASSERT_NE(xwindow, 0ul);

  XWindowAttributes attributes{};
  EXPECT_TRUE(PumpUntil([&] { return XGetWindowAttributes(x_, xwindow, &attributes) && attributes.map_state == IsViewable; }));
  EXPECT_EQ(attributes.width, 120);
  EXPECT_EQ(attributes.height, 80);
  EXPECT_TRUE(PumpUntil([&] { return PixelAt(xwindow, 60, 40) == 0xC81E5Aul; }))
      << std::hex << PixelAt(xwindow, 60, 40);

  // A shaped window: the X server gets the region's rectangles.
  ASSERT_TRUE(win::SetWindowRgn(window_.Handle(), win::Region(win::Rect{10, 5, 60, 45})));
  win::MessageLoop::ForCurrentThread().PumpWaiting();
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(x_, xwindow, ShapeBounding, &count, &ordering);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(rects[0].x, 10);
  EXPECT_EQ(rects[0].y, 5);
  EXPECT_EQ(rects[0].width, 50);
  EXPECT_EQ(rects[0].height, 40);
  XFree(rects);

  // Hiding unmaps it.
  win::ShowWindow(window_.Handle(), win::SW_HIDE);
  EXPECT_TRUE(PumpUntil([&] { return XGetWindowAttributes(x_, xwindow, &attributes) && attributes.map_state != IsViewable; }));
}

// A window that X stopped showing in part (another window lay over it, or
// it was mapped before it could be seen) gets back the very picture it
// had: one that draws see-through over its background, as text does, must
// not come back drawn over itself, and one that was covered must not stay
// blank.
TEST_F(SdlDisplayTest, AnUncoveredWindowShowsThePictureItHadBefore) {
  auto* backend = dynamic_cast<win::SdlBackend*>(&win::Display());
  ASSERT_NE(backend, nullptr);
  win::Bitmap veil(120, 80);
  veil.Fill(win::RGB(255, 255, 255));
  window_.erase = [](win::DeviceContext& dc) { dc.FillRect(win::Rect{0, 0, 120, 80}, win::RGB(200, 30, 90)); };
  window_.paint = [&](win::DeviceContext& dc) { dc.AlphaBlend({0, 0, 120, 80}, veil, {0, 0, 120, 80}, 128); };
  ASSERT_TRUE(window_.CreateTop(win::Rect{40, 50, 160, 130}));
  const ::Window xwindow = backend->X11WindowOf(window_.Handle());
  ASSERT_NE(xwindow, 0ul);
  // Half way from the background to white: drawn once over an erased one.
  const auto veiled = [&](unsigned long p) {
    const unsigned long r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r > 220 && r < 235 && g > 135 && g < 150 && b > 165 && b < 180;
  };
  ASSERT_TRUE(PumpUntil([&] { return veiled(PixelAt(xwindow, 60, 40)); })) << std::hex << PixelAt(xwindow, 60, 40);
  const unsigned long before = PixelAt(xwindow, 60, 40);

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    XSetWindowAttributes over_attributes{};
    over_attributes.override_redirect = True;
    over_attributes.background_pixel = BlackPixel(x_, DefaultScreen(x_));
    const ::Window cover = XCreateWindow(x_, DefaultRootWindow(x_), 40, 50, 120, 80, 0, CopyFromParent, InputOutput,
                                         CopyFromParent, CWOverrideRedirect | CWBackPixel, &over_attributes);
    XMapRaised(x_, cover);
    XSync(x_, False);
    ASSERT_TRUE(PumpUntil([&] { return PixelAt(xwindow, 60, 40) == 0ul; })) << "the cover never showed";
    XDestroyWindow(x_, cover);
    XSync(x_, False);
    EXPECT_TRUE(PumpUntil([&] { return PixelAt(xwindow, 60, 40) == before; }))
        << std::hex << PixelAt(xwindow, 60, 40) << " instead of " << before;
  }
}

TEST_F(SdlDisplayTest, PostFromAnotherThreadWakesTheLoopSleepingInSdl) {
  ASSERT_TRUE(window_.CreateTop(win::Rect{0, 0, 50, 50}));
  win::MessageLoop& loop = win::MessageLoop::ForCurrentThread();
  ASSERT_NE(loop.Queue()->Source(), nullptr);  // the backend's events are plugged in
  RecordingWindow target;
  constexpr win::MessageId kHello = win::WM_USER + 7;
  std::thread poster([&] {
    // No timer and no input: only the post can end the wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    win::PostMessage(target.Handle(), kHello, 1, 2);
  });
  loop.RunUntil([&] { return target.CountOf(kHello) == 1; });
  poster.join();
  EXPECT_EQ(target.Calls().back().wParam, 1u);
}

// The same windows on a desktop with a window manager (reparenting or not)
// or none: every request the backend sends stays valid, so no X error is
// reported, and the windows carry their names.
class SdlDesktopTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    auto xvfb = FindXvfb();
    if (!xvfb) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    std::string error;
    ASSERT_TRUE(screen_.Start(*xvfb, error)) << error;
    if (*GetParam()) {
      auto manager = FindProgram(GetParam());
      if (!manager) GTEST_SKIP() << GetParam() << " is not installed";
      ASSERT_TRUE(screen_.StartWindowManager(*manager, error)) << error;
    }
    if (const char* old = std::getenv("DISPLAY")) saved_display_ = old;
    setenv("DISPLAY", screen_.Name().c_str(), 1);
    ASSERT_TRUE(win::InitDisplay(win::DisplayKind::kSdl, error)) << error;
    backend_ = dynamic_cast<win::SdlBackend*>(&win::Display());
    ASSERT_NE(backend_, nullptr);
    x_ = XOpenDisplay(screen_.Name().c_str());
    ASSERT_NE(x_, nullptr);
    errors_before_ = win::X11ErrorReporter::Count();
  }
  void TearDown() override {
    for (TreeWindow* w : {&first_, &second_})
      if (w->IsCreated()) win::DestroyWindow(w->Handle());
    win::SetDisplayBackend(nullptr);
    if (x_) XCloseDisplay(x_);
    if (saved_display_)
      setenv("DISPLAY", saved_display_->c_str(), 1);
    else
      unsetenv("DISPLAY");
  }

  bool PumpUntil(const std::function<bool()>& check) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < give_up) {
      win::MessageLoop::ForCurrentThread().PumpWaiting();
      if (check()) return true;
      usleep(10000);
    }
    return false;
  }
  bool Viewable(::Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(x_, window, &attributes) && attributes.map_state == IsViewable;
  }
  std::string NetWmName(::Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(x_, window, XInternAtom(x_, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(x_, "UTF8_STRING", False), &type, &format, &count, &after, &data) == Success &&
        data)
      name.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return name;
  }
  // WM_NAME as an ICCCM reader decodes it (STRING or compound text), in UTF-8.
  std::string WmName(::Window window) {
    XTextProperty property{};
    std::string name;
    if (!XGetWMName(x_, window, &property)) return name;
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(x_, &property, &list, &count) >= Success && count > 0) name = list[0];
    if (list) XFreeStringList(list);
    XFree(property.value);
    return name;
  }
  // Where the window (or the frame a manager put it in) stands among the
  // root's children, bottom first.
  int StackingIndex(::Window window) {
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    while (XQueryTree(x_, window, &root, &parent, &children, &count) && parent != root) {
      if (children) XFree(children);
      children = nullptr;
      window = parent;
    }
    if (children) XFree(children);
    children = nullptr;
    int index = -1;
    if (XQueryTree(x_, root, &root, &parent, &children, &count))
      for (unsigned i = 0; i < count; ++i)
        if (children[i] == window) index = static_cast<int>(i);
    if (children) XFree(children);
    return index;
  }

  XvfbServer screen_;
  std::optional<std::string> saved_display_;
  win::SdlBackend* backend_ = nullptr;
  ::Display* x_ = nullptr;
  int errors_before_ = 0;
  TreeWindow first_{"Übersicht – Aufträge"};
  TreeWindow second_{"second"};
};

TEST_P(SdlDesktopTest, WindowsAreNamedAndRestackWithoutXErrors) {
  ASSERT_TRUE(first_.CreateTop(win::Rect{20, 20, 220, 160}));
  ASSERT_TRUE(second_.CreateTop(win::Rect{60, 60, 260, 200}));
  const ::Window first = backend_->X11WindowOf(first_.Handle());
  const ::Window second = backend_->X11WindowOf(second_.Handle());
  ASSERT_TRUE(PumpUntil([&] { return Viewable(first) && Viewable(second); }));

  // The window text is the title for EWMH and ICCCM readers alike; the
  // class is the program's.
  EXPECT_EQ(NetWmName(first), "Übersicht – Aufträge");
  EXPECT_EQ(WmName(first), "Übersicht – Aufträge");
  XClassHint hint{};
  ASSERT_TRUE(XGetClassHint(x_, first, &hint));
  EXPECT_STREQ(hint.res_name, program_invocation_short_name);
  EXPECT_EQ(std::string(hint.res_class).substr(1), std::string(program_invocation_short_name).substr(1));
  XFree(hint.res_name);
  XFree(hint.res_class);
  // A new text is a new title; one that Latin-1 holds is written as the
  // STRING every ICCCM reader takes.
  ASSERT_TRUE(win::SetWindowText(first_.Handle(), "Zweite Größe"));
  EXPECT_TRUE(PumpUntil([&] { return NetWmName(first) == "Zweite Größe" && WmName(first) == "Zweite Größe"; }))
      << WmName(first);
  XTextProperty property{};
  ASSERT_TRUE(XGetWMName(x_, first, &property));
  EXPECT_EQ(property.encoding, XA_STRING);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(property.value), property.nitems), "Zweite Gr\xF6\xDF" "e");
  XFree(property.value);

  // Raising either window over the other, in turn: under a reparenting
  // manager the windows are no siblings any more.
  for (TreeWindow* top : {&first_, &second_, &first_}) {
    ASSERT_TRUE(win::SetWindowPos(top->Handle(), win::HWND_TOP, 0, 0, 0, 0,
                                  win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE));
    const ::Window above = top == &first_ ? first : second;
    const ::Window below = top == &first_ ? second : first;
    EXPECT_TRUE(PumpUntil([&] { return StackingIndex(above) > StackingIndex(below); })) << top->Name();
  }
  XSync(x_, False);
  win::MessageLoop::ForCurrentThread().PumpWaiting();
  EXPECT_EQ(win::X11ErrorReporter::Count(), errors_before_) << win::X11ErrorReporter::Last();
}

TEST_P(SdlDesktopTest, AMoveMadeByTheDesktopIsFollowedByTheWindowTree) {
  ASSERT_TRUE(first_.CreateTop(win::Rect{20, 20, 220, 160}));
  const ::Window first = backend_->X11WindowOf(first_.Handle());
  ASSERT_TRUE(PumpUntil([&] { return Viewable(first); }));
  auto on_screen = [&] {
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(x_, first, DefaultRootWindow(x_), 0, 0, &x, &y, &child);
    return win::Point{x, y};
  };
  ASSERT_TRUE(PumpUntil([&] { return on_screen() == win::Point{20, 20}; }));

  // Another client moves it, as a user dragging the manager's frame or a
  // window tool does: through the manager when one runs.
  XMoveWindow(x_, first, 300, 210);
  XSync(x_, False);
  EXPECT_TRUE(PumpUntil([&] {
    const win::Point now = on_screen();
    return now != win::Point{20, 20} && win::GetWindowRect(first_.Handle()).TopLeft() == now;
  })) << win::GetWindowRect(first_.Handle()).left << "," << win::GetWindowRect(first_.Handle()).top;
  EXPECT_EQ(win::GetWindowRect(first_.Handle()).Width(), 200);

  // The program's own moves still go where it says.
  ASSERT_TRUE(win::SetWindowPos(first_.Handle(), 0, 100, 90, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER));
  EXPECT_TRUE(PumpUntil([&] { return on_screen() == win::Point{100, 90}; }));
  win::MessageLoop::ForCurrentThread().PumpWaiting();
  EXPECT_EQ(win::GetWindowRect(first_.Handle()).TopLeft(), (win::Point{100, 90}));
  EXPECT_EQ(win::X11ErrorReporter::Count(), errors_before_) << win::X11ErrorReporter::Last();
}

// The desktop minimises a window (its task bar, a key of the manager's):
// managers such as openbox and metacity iconify its transient windows
// along with it. The tree hides the owned window, and it leaves the
// manager's list too, so that the desktop's restore brings back exactly
// what the tree shows again: the owned window that showed, not one the
// program hid meanwhile.
TEST_P(SdlDesktopTest, TheDesktopsRestoreBringsBackOnlyTheOwnedWindowsTheTreeShowsAgain) {
  if (!*GetParam()) GTEST_SKIP() << "without a window manager nothing minimises a window";
  ASSERT_TRUE(first_.CreateTop(win::Rect{20, 20, 220, 160}, win::WS_POPUP | win::WS_VISIBLE | win::WS_MINIMIZEBOX));
  ASSERT_TRUE(second_.CreateTop(win::Rect{220, 20, 320, 160}, win::WS_POPUP | win::WS_VISIBLE, first_.Handle()));
  const ::Window owner = backend_->X11WindowOf(first_.Handle());
  const ::Window owned = backend_->X11WindowOf(second_.Handle());
  ASSERT_TRUE(PumpUntil([&] { return Viewable(owner) && Viewable(owned); }));
  const auto wm_state = [&](::Window window) { return win::GetX11WindowState(x_, window); };

  for (const bool hiddenMeanwhile : {false, true}) {
    SCOPED_TRACE(hiddenMeanwhile ? "the owned window hidden while minimised" : "the owned window left alone");
    XIconifyWindow(x_, owner, DefaultScreen(x_));
    XSync(x_, False);
    ASSERT_TRUE(PumpUntil([&] { return win::IsIconic(first_.Handle()) && !Viewable(owner); }));
    EXPECT_TRUE(PumpUntil([&] { return !win::IsWindowVisible(second_.Handle()) && !Viewable(owned); }));
    // Off the manager's list, not kept iconic there for it to restore.
    EXPECT_TRUE(PumpUntil([&] {
      return wm_state(owned) != win::X11WindowState::kIconic && wm_state(owned) != win::X11WindowState::kNormal;
    })) << "WM_STATE " << static_cast<int>(wm_state(owned));
    if (hiddenMeanwhile) win::ShowWindow(second_.Handle(), win::SW_HIDE);

    // Restored by the desktop: another client maps it, which a manager
    // takes for a request to deiconify.
    XMapRaised(x_, owner);
    XSync(x_, False);
    ASSERT_TRUE(PumpUntil([&] { return !win::IsIconic(first_.Handle()) && Viewable(owner); }));
    if (hiddenMeanwhile) {
      // The manager restores a window and its transients in one go: by the
      // time the owner shows, a transient it still kept shows too.
      XSync(x_, False);
      win::MessageLoop::ForCurrentThread().PumpWaiting();
      EXPECT_FALSE(Viewable(owned)) << "the manager brought back a window the program had hidden";
      EXPECT_FALSE(win::IsWindowVisible(second_.Handle()));
      // Shown by the program again, it is there.
      win::ShowWindow(second_.Handle(), win::SW_SHOWNA);
    }
    EXPECT_TRUE(PumpUntil([&] { return win::IsWindowVisible(second_.Handle()) && Viewable(owned); }))
        << "the owned window did not come back";
  }
  XSync(x_, False);
  win::MessageLoop::ForCurrentThread().PumpWaiting();
  EXPECT_EQ(win::X11ErrorReporter::Count(), errors_before_) << win::X11ErrorReporter::Last();
}

INSTANTIATE_TEST_SUITE_P(Managers, SdlDesktopTest, ::testing::Values("", "openbox", "twm", "metacity"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(*info.param ? info.param : "NoManager");
                         });

// A connection of the test's own to an X server, for requests the server
// refuses.
class X11ErrorReporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto xvfb = FindXvfb();
    if (!xvfb) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    std::string error;
    ASSERT_TRUE(screen_.Start(*xvfb, error)) << error;
    x = XOpenDisplay(screen_.Name().c_str());
    ASSERT_NE(x, nullptr);
  }
  void TearDown() override {
    if (x) XCloseDisplay(x);
  }

  ::Display* x = nullptr;

 private:
  XvfbServer screen_;
};

TEST_F(X11ErrorReporterTest, AFailedRequestIsReportedOnceAndTheProgramGoesOn) {
  const XErrorHandler before = XSetErrorHandler(nullptr);
  XSetErrorHandler(before);
  {
    win::X11ErrorReporter reporter;
    const int count = win::X11ErrorReporter::Count();
    // A window that does not exist: Xlib's own handler would end the process.
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) XMapWindow(x, 0x3ffffff);
    XSync(x, False);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(win::X11ErrorReporter::Count(), count + 3);
    EXPECT_NE(win::X11ErrorReporter::Last().find("BadWindow"), std::string::npos) << win::X11ErrorReporter::Last();
    EXPECT_NE(win::X11ErrorReporter::Last().find("X_MapWindow"), std::string::npos) << win::X11ErrorReporter::Last();
    // The same failure once on standard error, not once per request.
    EXPECT_NE(said.find("X error: "), std::string::npos) << said;
    EXPECT_EQ(said.find("X error: "), said.rfind("X error: ")) << said;
    // The connection still works.
    XWindowAttributes root{};
    EXPECT_TRUE(XGetWindowAttributes(x, DefaultRootWindow(x), &root));
  }
  // The handler that was there before is back.
  EXPECT_EQ(XSetErrorHandler(before), before);
}

// SDL wakes a waiting thread with a message to one of the program's windows;
// the window may close before the server takes the message. That refusal is
// no failure, while any other request on the closed window still is one.
TEST_F(X11ErrorReporterTest, AMessageToAWindowThatJustClosedIsNoFailure) {
  {
    win::X11ErrorReporter reporter;
    const ::Window closed = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(x, closed);
    const int count = win::X11ErrorReporter::Count();
    ::testing::internal::CaptureStderr();
    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = closed;
    wake.xclient.format = 32;
    XSendEvent(x, closed, False, NoEventMask, &wake);
    XSync(x, False);
    EXPECT_EQ(win::X11ErrorReporter::Count(), count);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    XMapWindow(x, closed);
    XSync(x, False);
    EXPECT_EQ(win::X11ErrorReporter::Count(), count + 1);
    EXPECT_NE(win::X11ErrorReporter::Last().find("X_MapWindow"), std::string::npos) << win::X11ErrorReporter::Last();
  }
}

TEST(SdlKeysTest, KeysMapToTheProgramsVirtualKeys) {
  struct Case {
    std::int32_t sdl;
    unsigned expected;
  };
  const Case cases[] = {
      {SDLK_a, 'A'},           {SDLK_z, 'Z'},          {SDLK_0, '0'},          {SDLK_9, '9'},
      {SDLK_RETURN, win::VK_RETURN}, {SDLK_KP_ENTER, win::VK_RETURN}, {SDLK_ESCAPE, win::VK_ESCAPE},
      {SDLK_RSHIFT, win::VK_SHIFT},  {SDLK_LCTRL, win::VK_CONTROL},  {SDLK_F1, win::VK_F1},
      {SDLK_F12, win::VK_F1 + 11},   {SDLK_KP_0, win::VK_NUMPAD0},   {SDLK_KP_9, win::VK_NUMPAD0 + 9},
      {SDLK_KP_MINUS, win::VK_SUBTRACT}, {SDLK_PAGEDOWN, win::VK_NEXT}, {SDLK_CAPSLOCK, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(win::VirtualKeyFromSdl(c.sdl), c.expected) << SDL_GetKeyName(c.sdl);
  EXPECT_EQ(win::ControlCharFromVirtualKey(win::VK_RETURN), U'\r');
  EXPECT_EQ(win::ControlCharFromVirtualKey('A'), std::nullopt);
}

}  // namespace
