#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/win/backend/display_backend.h"
#include "platform/win/messages/message_loop.h"
#include "platform/win/backend/sdl_backend.h"
#include "platform/win/backend/sdl_keys.h"
#include "platform/win/windows/virtual_keys.h"
#include "tests/platform/win/recording_window.h"
#include "platform/win/windows/window_placement.h"
#include "tests/platform/win/tree_window.h"
#include "tests/support/xvfb_server.h"

// Last: Xlib's macros would clash with the names above.
#include <SDL2/SDL_keyboard.h>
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
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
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
