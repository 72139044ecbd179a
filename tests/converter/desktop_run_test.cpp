// Quorvix on an X desktop with a window manager, worked by hand through
// XTest and xdotool: a right-click on its body opens its system menu, whose
// last item shows the About box, and the program goes on once the box is
// closed; its minimise button iconifies it through the window manager, as
// the manager's own minimise does, the docked settings panel going along
// either way, and an activation request brings both back, painted. Where
// the manager leaves Alt+Space alone, that key opens the menu too, and its
// keys walk it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/drawing/bitmap.h"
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

// Saves pixels WindowPixels read at step 1 as build/screenshots/converter/NAME.png,
// for people to look at when a picture differs.
void SavePixels(const std::vector<unsigned long>& pixels, int width, int height, const std::string& name) {
  if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return;
  win::Bitmap picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int px = 0; px < width; ++px) {
      const unsigned long p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + px];
      picture.SetPixel(px, y, win::RGB(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                                       static_cast<int>(p & 0xFF)));
    }
  const auto folder =
      std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "screenshots" / "converter";
  std::filesystem::create_directories(folder);
  picture.SavePng(folder / (name + ".png"));
}

// Quorvix started on its own X server under a window manager, its main
// window shown and painted.
class QuorvixOnADesktop : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!StartDesktop(screen_, GetParam(), "1920x1080x24")) return;
    // Not a first run: no help page is handed to a browser on this desktop.
    std::filesystem::create_directories(home_.Path() / "config/velk/Software/Velk Video Converter");
    home_.Write("config/velk/Software/Velk Video Converter/General.conf", "IfFirstRun=1\n");
    quorvix_ = std::make_unique<SpawnedProgram>(ProgramBesideTests("Quorvix"), std::vector<std::string>{},
                                                DesktopVariables(screen_, home_), home_.File("errors.txt"));
    ASSERT_TRUE(quorvix_->Started());

    x = XOpenDisplay(screen_.Name().c_str());
    ASSERT_NE(x, nullptr);
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });  // windows may come and go meanwhile
    ASSERT_TRUE(WaitForX([&] {
      main = FindViewableWindow(x, DefaultRootWindow(x), [](const std::string& name) { return name == "Velk Video Converter"; });
      return main != 0 || !Running();
    }));
    ASSERT_NE(main, 0u) << "no window named \"Velk Video Converter\"";
    // Painted: the title strip is not one colour any more.
    ASSERT_TRUE(WaitForX([&] {
      const auto strip = WindowPixels(x, main, 150, 8, 500, 20);
      return !strip.empty() && SameShare(strip, std::vector<unsigned long>(strip.size(), strip[0])) < 0.9;
    }));
  }
  void TearDown() override {
    if (x) XCloseDisplay(x);
  }
  bool Running() { return !quorvix_->Wait(std::chrono::milliseconds(1)).has_value(); }
  const std::string& DisplayName() const { return screen_.Name(); }

  ::Display* x = nullptr;
  ::Window main = 0;

 private:
  XvfbServer screen_;
  TempFolder home_;
  std::unique_ptr<SpawnedProgram> quorvix_;
};

TEST_P(QuorvixOnADesktop, SystemMenuAboutAndMinimiseWorkThroughTheWindowManager) {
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
  EXPECT_TRUE(Running()) << "the program ended with the About box";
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
  // The picture once it stands still (the fades have ended): unchanged for
  // longer than the fades' steps take, however late a loaded machine runs
  // them; two reads in a row can fall between two steps.
  std::vector<unsigned long> shown;
  auto unchangedSince = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitForX([&] {
    auto now = WindowPixels(x, main, 0, 0, 800, 530, 8);
    if (now.empty() || now != shown) {
      shown = std::move(now);
      unchangedSince = std::chrono::steady_clock::now();
      return false;
    }
    return std::chrono::steady_clock::now() - unchangedSince > std::chrono::seconds(2);
  }));
  const std::vector<unsigned long> shownInFull = WindowPixels(x, main, 0, 0, 800, 530, 1);
  // Minimised by its own button, then by the desktop itself (a task bar,
  // a key of the window manager's): each time the panel goes along, and an
  // activation (as a task bar or the window switcher asks) brings both back,
  // painted.
  for (const bool byTheDesktop : {false, true}) {
    SCOPED_TRACE(byTheDesktop ? "minimised by the window manager" : "minimised by its button");
    if (byTheDesktop)
      ASSERT_EQ(RunXdotool(DisplayName(), {"windowminimize", std::to_string(main)}), std::optional<int>(0));
    else
      ClickAt(x, main, 739, 9);
    ASSERT_TRUE(WaitForX([&] { return WmState(x, main) == kIconicState && !Shows(x, main); }))
        << "not iconic: WM_STATE " << WmState(x, main);
    EXPECT_TRUE(WaitForX([&] { return !Shows(x, panel); })) << "the panel stayed on screen";
    EXPECT_TRUE(Running());

    ASSERT_EQ(RunXdotool(DisplayName(), {"windowactivate", std::to_string(main)}), std::optional<int>(0));
    ASSERT_TRUE(WaitForX([&] { return WmState(x, main) == kNormalState && Shows(x, main); }))
        << "not restored: WM_STATE " << WmState(x, main);
    EXPECT_TRUE(WaitForX([&] { return Shows(x, panel); })) << "the panel did not come back";
    // The pointer leaves the minimise button it may rest on, so that the
    // button's lit look and its tip go as they came: what stays is the
    // window's own picture.
    ASSERT_EQ(RunXdotool(DisplayName(), {"mousemove", "--window", std::to_string(main), "300", "60"}),
              std::optional<int>(0));
    const auto panelPlace = PlaceOf(x, panel);
    ASSERT_TRUE(panelPlace.has_value());
    EXPECT_EQ(panelPlace->x, mainPlace->x + 800);
    double share = 0;
    const bool painted =
        WaitForX([&] { return (share = SameShare(WindowPixels(x, main, 0, 0, 800, 530, 8), shown)) > 0.97; });
    EXPECT_TRUE(painted) << "the window was not painted again: " << share << " of its pixels as before";
    if (!painted) {
      const std::string name =
          std::string("quorvix-restore-") + GetParam() + (byTheDesktop ? "-by-desktop" : "-by-button");
      SavePixels(shownInFull, 800, 530, name + "-before");
      SavePixels(WindowPixels(x, main, 0, 0, 800, 530, 1), 800, 530, name + "-after");
    }
    EXPECT_TRUE(Running());
  }
}

INSTANTIATE_TEST_SUITE_P(Managers, QuorvixOnADesktop, ::testing::Values("openbox", "metacity"), testsupport::NameFromText);

// Under a window manager that leaves Alt+Space to the window (twm does;
// openbox and metacity keep it for their own window menus).
using QuorvixWhereAltSpaceIsLeft = QuorvixOnADesktop;

TEST_P(QuorvixWhereAltSpaceIsLeft, AltSpaceOpensTheSystemMenuAtTheCornerAndItsKeysWorkIt) {
  // A click on the body (it drags the window, by nothing) gives it the keyboard.
  ClickAt(x, main, 300, 60);
  ASSERT_TRUE(WaitForX([&] { return HasKeyboard(x, main); })) << "the window never got the keyboard";
  const auto mainPlace = PlaceOf(x, main);
  ASSERT_TRUE(mainPlace.has_value());

  // Opened from the keyboard: at the window's top-left corner; Escape closes
  // it and does nothing else.
  std::vector<::Window> before = ViewableWindows(x);
  PressKeys(x, {XK_Alt_L, XK_space});
  ::Window menu = 0;
  ASSERT_TRUE(WaitForX([&] { return (menu = FindNewPopup(x, before)) != 0; })) << "Alt+Space mapped no menu";
  const auto menuPlace = PlaceOf(x, menu);
  ASSERT_TRUE(menuPlace.has_value());
  EXPECT_EQ(menuPlace->x, mainPlace->x);
  EXPECT_EQ(menuPlace->y, mainPlace->y);
  PressKey(x, XK_Escape);
  ASSERT_TRUE(WaitForX([&] { return !Shows(x, menu); })) << "Escape left the menu open";
  EXPECT_TRUE(Shows(x, main));
  EXPECT_TRUE(Running());

  // Again, walked with its keys: the first item (Minimize) starts lit; End,
  // Home, Down (over the separator to Close), Down (to the About item), Up,
  // Down, and Enter: the About box. A key that went astray would have
  // minimised or closed the window instead.
  before = ViewableWindows(x);
  PressKeys(x, {XK_Alt_L, XK_space});
  ASSERT_TRUE(WaitForX([&] { return (menu = FindNewPopup(x, before)) != 0; })) << "Alt+Space mapped no menu";
  for (unsigned long key : {XK_End, XK_Home, XK_Down, XK_Down, XK_Up, XK_Down, XK_Return}) PressKey(x, key);
  ::Window about = 0;
  ASSERT_TRUE(WaitForX([&] { return (about = FindViewableBySize(x, 430, 300)) != 0; })) << "no About box";
  EXPECT_FALSE(Shows(x, menu));
  EXPECT_TRUE(Shows(x, main));
  ClickAt(x, about, 186, 255);
  ASSERT_TRUE(WaitForX([&] { return !Shows(x, about); })) << "the About box stayed";
  EXPECT_TRUE(Running()) << "the program ended with the About box";
}

INSTANTIATE_TEST_SUITE_P(Managers, QuorvixWhereAltSpaceIsLeft, ::testing::Values("twm"), testsupport::NameFromText);

}  // namespace
