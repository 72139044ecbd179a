// Zennard on an X desktop with a window manager, worked by hand through
// XTest and xdotool: it opens at the screen's top-left corner; a right-click
// on its top band opens its system menu, whose last item shows the plain
// About box over the window, and the program goes on once the box is
// closed; its minimise button iconifies it through the window manager, as
// the manager's own minimise does, the docked settings panel going along
// either way, and an activation request brings both back, painted.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/case_names.h"
#include "tests/support/desktop_start.h"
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

class ZennardOnADesktop : public ::testing::TestWithParam<const char*> {};

TEST_P(ZennardOnADesktop, OpensTopLeftAndItsSystemMenuAboutAndMinimiseWorkThroughTheWindowManager) {
  XvfbServer screen;
  if (!StartDesktop(screen, GetParam(), "1920x1080x24")) return;
  TempFolder home;
  // Not a first run: no help page is handed to a browser on this desktop.
  std::filesystem::create_directories(home.Path() / "config/velk/Software");
  home.Write("config/velk/Software/Velk DVD Ripper.conf", "IfFirstRun=1\n");
  SpawnedProgram zennard(ProgramBesideTests("Zennard"), {}, DesktopVariables(screen, home), home.File("errors.txt"));
  ASSERT_TRUE(zennard.Started());
  const auto running = [&] { return !zennard.Wait(std::chrono::milliseconds(1)).has_value(); };

  ::Display* x = XOpenDisplay(screen.Name().c_str());
  ASSERT_NE(x, nullptr);
  XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });  // windows may come and go meanwhile
  ::Window main = 0;
  ASSERT_TRUE(WaitForX([&] {
    main = FindViewableWindow(x, DefaultRootWindow(x), [](const std::string& name) { return name == "Velk DVD Ripper"; });
    return main != 0 || !running();
  }));
  ASSERT_NE(main, 0u) << "no window named \"Velk DVD Ripper\"";
  // Where it says it opens: the screen's top-left corner, whatever the
  // manager would have chosen.
  ASSERT_TRUE(WaitForX([&] {
    const auto place = PlaceOf(x, main);
    return place && place->x == 0 && place->y == 0;
  })) << "at " << PlaceOf(x, main).value_or(XPlace{}).x << "," << PlaceOf(x, main).value_or(XPlace{}).y;
  const XPlace mainPlace = *PlaceOf(x, main);
  EXPECT_EQ(mainPlace.width, 780);
  EXPECT_EQ(mainPlace.height, 580);

  // A right-click on the band that drags it: the system menu.
  const std::vector<::Window> before = ViewableWindows(x);
  ClickAt(x, main, 300, 20, 3);
  ::Window menu = 0;
  ASSERT_TRUE(WaitForX([&] { return (menu = FindNewPopup(x, before)) != 0; })) << "no menu was mapped";
  // The keys go where the window manager puts the keyboard: the window
  // clicked, once it has got round to it.
  ASSERT_TRUE(WaitForX([&] { return HasKeyboard(x, main); })) << "the window never got the keyboard";
  // Its last item, from the keyboard, is the plain About box.
  PressKey(x, XK_End);
  PressKey(x, XK_Return);
  ::Window about = 0;
  ASSERT_TRUE(WaitForX([&] { return (about = FindViewableBySize(x, 260, 90, "About mirrendal")) != 0; }))
      << "no About box";
  EXPECT_FALSE(Shows(x, menu));
  const auto aboutPlace = PlaceOf(x, about);
  ASSERT_TRUE(aboutPlace.has_value());
  EXPECT_NEAR(aboutPlace->x + 130, 390, 2) << "centred over the window";
  EXPECT_NEAR(aboutPlace->y + 45, 290, 2);
  // Its OK closes it; the program goes on.
  ClickAt(x, about, 214, 68);
  ASSERT_TRUE(WaitForX([&] { return !Shows(x, about); })) << "the About box stayed";
  EXPECT_TRUE(running()) << "the program ended with the About box";
  EXPECT_TRUE(Shows(x, main));

  // The settings panel docks on the right; then the window's own minimise
  // button.
  ClickAt(x, main, 527, 478);
  ::Window panel = 0;
  ASSERT_TRUE(WaitForX([&] {
    for (::Window w : ViewableWindows(x)) {
      const auto place = PlaceOf(x, w);
      if (w != main && place && place->x == 780 && place->y == 0 && WmState(x, w) >= 0) panel = w;
    }
    return panel != 0;
  })) << "no docked panel";
  // The picture once it stands still (the fades have ended).
  std::vector<unsigned long> shown;
  ASSERT_TRUE(WaitForX([&] {
    auto now = WindowPixels(x, main, 0, 0, 780, 580, 8);
    const bool still = !now.empty() && now == shown;
    shown = std::move(now);
    return still;
  }));
  // Minimised by its own button, then by the desktop itself (a task bar,
  // a key of the window manager's): each time the panel goes along, and an
  // activation (as a task bar or the window switcher asks) brings both back,
  // painted.
  for (const bool byTheDesktop : {false, true}) {
    SCOPED_TRACE(byTheDesktop ? "minimised by the window manager" : "minimised by its button");
    if (byTheDesktop)
      ASSERT_EQ(RunXdotool(screen.Name(), {"windowminimize", std::to_string(main)}), std::optional<int>(0));
    else
      ClickAt(x, main, 724, 9);
    ASSERT_TRUE(WaitForX([&] { return WmState(x, main) == kIconicState && !Shows(x, main); }))
        << "not iconic: WM_STATE " << WmState(x, main);
    EXPECT_TRUE(WaitForX([&] { return !Shows(x, panel); })) << "the panel stayed on screen";
    EXPECT_TRUE(running());

    ASSERT_EQ(RunXdotool(screen.Name(), {"windowactivate", std::to_string(main)}), std::optional<int>(0));
    ASSERT_TRUE(WaitForX([&] { return WmState(x, main) == kNormalState && Shows(x, main); }))
        << "not restored: WM_STATE " << WmState(x, main);
    EXPECT_TRUE(WaitForX([&] { return Shows(x, panel); })) << "the panel did not come back";
    EXPECT_EQ(PlaceOf(x, main).value_or(XPlace{}).x, 0);
    EXPECT_EQ(PlaceOf(x, panel).value_or(XPlace{}).x, 780);
    EXPECT_TRUE(WaitForX([&] { return SameShare(WindowPixels(x, main, 0, 0, 780, 580, 8), shown) > 0.97; }))
        << "the window was not painted again";
    EXPECT_TRUE(running());
  }
  XCloseDisplay(x);
}

INSTANTIATE_TEST_SUITE_P(Managers, ZennardOnADesktop, ::testing::Values("openbox", "metacity"), testsupport::NameFromText);

}  // namespace
