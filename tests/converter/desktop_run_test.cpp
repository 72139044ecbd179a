// Quorvix on an X desktop with a window manager, worked by hand through
// XTest and xdotool: a right-click on its body opens its system menu, whose
// last item shows the About box, and the program goes on once the box is
// closed; its minimise button iconifies it through the window manager, the
// docked settings panel going along, and an activation request brings both
// back, painted.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/case_names.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_server.h"

// Last: Xlib's macros (None, Status, Bool) would clash with names above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "tests/support/x_desktop.h"
#include "tests/support/x_window_search.h"

namespace {

constexpr long kNormalState = 1;
constexpr long kIconicState = 3;

std::filesystem::path QuorvixProgram() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Quorvix";
}

class QuorvixOnADesktop : public ::testing::TestWithParam<const char*> {};

TEST_P(QuorvixOnADesktop, SystemMenuAboutAndMinimiseWorkThroughTheWindowManager) {
  const auto xvfb = FindXvfb();
  if (!xvfb) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  const auto manager = FindProgram(GetParam());
  if (!manager) GTEST_SKIP() << GetParam() << " is not installed";
  if (!FindProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  XvfbServer screen;
  std::string error;
  ASSERT_TRUE(screen.Start(*xvfb, error, "1920x1080x24")) << error;
  ASSERT_TRUE(screen.StartWindowManager(*manager, error)) << error;
  TempFolder home;
  // Not a first run: no help page is handed to a browser on this desktop.
  std::filesystem::create_directories(home.Path() / "config/velk/Software/Velk Video Converter");
  home.Write("config/velk/Software/Velk Video Converter/General.conf", "IfFirstRun=1\n");
  SpawnedProgram quorvix(QuorvixProgram(), {},
                         {"DISPLAY=" + screen.Name(), "VELK_DISPLAY=sdl", "XDG_CONFIG_HOME=" + home.File("config"),
                          "XDG_VIDEOS_DIR=" + home.File("videos")},
                         home.File("errors.txt"));
  ASSERT_TRUE(quorvix.Started());
  const auto running = [&] { return !quorvix.Wait(std::chrono::milliseconds(1)).has_value(); };

  ::Display* x = XOpenDisplay(screen.Name().c_str());
  ASSERT_NE(x, nullptr);
  XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });  // windows may come and go meanwhile
  ::Window main = 0;
  ASSERT_TRUE(WaitForX([&] {
    main = FindViewableWindow(x, DefaultRootWindow(x), [](const std::string& name) { return name == "Velk Video Converter"; });
    return main != 0 || !running();
  }));
  ASSERT_NE(main, 0u) << "no window named \"Velk Video Converter\"";
  // Painted: the title strip is not one colour any more.
  ASSERT_TRUE(WaitForX([&] {
    const auto strip = WindowPixels(x, main, 150, 8, 500, 20);
    return !strip.empty() && SameShare(strip, std::vector<unsigned long>(strip.size(), strip[0])) < 0.9;
  }));

  // A right-click on the body: the system menu, a popup beside the pointer.
  const std::vector<::Window> before = ViewableWindows(x);
  ClickAt(x, main, 300, 60, 3);
  ::Window menu = 0;
  ASSERT_TRUE(WaitForX([&] { return (menu = FindNewPopup(x, before)) != 0; })) << "no menu was mapped";
  // The keys go where the window manager puts the keyboard: the window
  // clicked, once it has got round to it.
  ASSERT_TRUE(WaitForX([&] { return HasKeyboard(x, main); })) << "the window never got the keyboard";
  // Its last item, from the keyboard, is the About box.
  PressKey(x, XK_End);
  PressKey(x, XK_Return);
  ::Window about = 0;
  ASSERT_TRUE(WaitForX([&] { return (about = FindViewableBySize(x, 430, 300)) != 0; })) << "no About box";
  EXPECT_FALSE(Shows(x, menu));
  const auto mainPlace = PlaceOf(x, main);
  const auto aboutPlace = PlaceOf(x, about);
  ASSERT_TRUE(mainPlace && aboutPlace);
  EXPECT_NEAR(aboutPlace->x + 215, mainPlace->x + 400, 2) << "centred over the window";
  EXPECT_NEAR(aboutPlace->y + 150, mainPlace->y + 265, 2);
  // Its OK closes it; the program goes on.
  ClickAt(x, about, 186, 255);
  ASSERT_TRUE(WaitForX([&] { return !Shows(x, about); })) << "the About box stayed";
  EXPECT_TRUE(running()) << "the program ended with the About box";
  EXPECT_TRUE(Shows(x, main));

  // The settings panel docks on the right; then the window's own minimise
  // button.
  ClickAt(x, main, 529, 463);
  ::Window panel = 0;
  ASSERT_TRUE(WaitForX([&] {
    for (::Window w : ViewableWindows(x)) {
      const auto place = PlaceOf(x, w);
      if (w != main && place && place->x == mainPlace->x + 800 && place->y == mainPlace->y && WmState(x, w) >= 0)
        panel = w;
    }
    return panel != 0;
  })) << "no docked panel";
  // The picture once it stands still (the fades have ended).
  std::vector<unsigned long> shown;
  ASSERT_TRUE(WaitForX([&] {
    auto now = WindowPixels(x, main, 0, 0, 800, 530, 8);
    const bool still = !now.empty() && now == shown;
    shown = std::move(now);
    return still;
  }));
  ClickAt(x, main, 739, 9);
  ASSERT_TRUE(WaitForX([&] { return WmState(x, main) == kIconicState && !Shows(x, main); }))
      << "not iconic: WM_STATE " << WmState(x, main);
  EXPECT_TRUE(WaitForX([&] { return !Shows(x, panel); })) << "the panel stayed on screen";
  EXPECT_TRUE(running());

  // Activated (as a task bar or the window switcher does): back and painted.
  ASSERT_EQ(RunXdotool(screen.Name(), {"windowactivate", std::to_string(main)}), std::optional<int>(0));
  ASSERT_TRUE(WaitForX([&] { return WmState(x, main) == kNormalState && Shows(x, main); }))
      << "not restored: WM_STATE " << WmState(x, main);
  EXPECT_TRUE(WaitForX([&] { return Shows(x, panel); })) << "the panel did not come back";
  const auto panelPlace = PlaceOf(x, panel);
  ASSERT_TRUE(panelPlace.has_value());
  EXPECT_EQ(panelPlace->x, mainPlace->x + 800);
  EXPECT_TRUE(WaitForX([&] { return SameShare(WindowPixels(x, main, 0, 0, 800, 530, 8), shown) > 0.97; }))
      << "the window was not painted again";
  EXPECT_TRUE(running());
  XCloseDisplay(x);
}

INSTANTIATE_TEST_SUITE_P(Managers, QuorvixOnADesktop, ::testing::Values("openbox", "metacity"), testsupport::NameFromText);

}  // namespace
