/*
 * Checks window capture and screen composition on a 400×300 HeadlessBackend. Each case has a
 * 100×80 blue top-level dialog at (50, 40) and a 20×10 red child badge at (10, 20) inside it.
 * CaptureWindow and SaveWindowPng take a window together with its children, clear to transparent
 * outside its region. ComposeScreen lays the visible top-level windows over a black screen,
 * honouring layered alpha and window regions.
 */
#include "platform/win/backend/screenshot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/win/backend/display_backend.h"
#include "platform/win/backend/headless_backend.h"
#include "platform/win/windows/window_placement.h"
#include "tests/platform/win/tree_window.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace win;

constexpr COLORREF kBlue = RGB(0, 0, 200);
constexpr COLORREF kRed = RGB(200, 0, 0);

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = std::make_shared<HeadlessBackend>(Size{400, 300});
    SetDisplayBackend(backend_);
    dialog_.paint = [](DeviceContext& dc) { dc.FillRect(Rect{0, 0, 100, 80}, kBlue); };
    badge_.paint = [](DeviceContext& dc) { dc.FillRect(Rect{0, 0, 20, 10}, kRed); };
    ASSERT_TRUE(dialog_.CreateTop(Rect{50, 40, 150, 120}));
    ASSERT_TRUE(badge_.CreateChild(dialog_, Rect{10, 20, 30, 30}));
  }
  void TearDown() override { SetDisplayBackend(nullptr); }

  std::shared_ptr<HeadlessBackend> backend_;
  TreeWindow dialog_{"dialog"};
  TreeWindow badge_{"badge"};
};

TEST_F(ScreenshotTest, WindowWithItsChildrenIsWrittenAsAPngThatLoadsBack) {
  TempFolder folder;
  const auto path = folder.Path() / "dialog.png";
  // Nothing painted yet: the capture paints what waits first.
  ASSERT_TRUE(SaveWindowPng(dialog_.Handle(), path));
  Bitmap loaded = Bitmap::LoadPng(path);
  ASSERT_EQ(loaded.Dimensions(), (Size{100, 80}));
  EXPECT_EQ(loaded.PixelColor(0, 0), kBlue);
  // (15, 25) in the dialog lies inside the badge's 10..30 by 20..30.
  EXPECT_EQ(loaded.PixelColor(15, 25), kRed);

  // A child is captured on its own: its picture is only its 20×10, and (19, 9) is its last pixel.
  Bitmap child = CaptureWindow(badge_.Handle());
  ASSERT_EQ(child.Dimensions(), (Size{20, 10}));
  EXPECT_EQ(child.PixelColor(19, 9), kRed);

  // A folder that does not exist, or a window never created, makes the save fail.
  EXPECT_FALSE(SaveWindowPng(dialog_.Handle(), folder.Path() / "missing" / "x.png"));
  TreeWindow never("never");
  EXPECT_FALSE(SaveWindowPng(never.Handle(), folder.Path() / "never.png"));
}

TEST_F(ScreenshotTest, OutsideTheShapeThePictureIsTransparent) {
  // The region keeps only the left 50 columns, so (10, 10) is opaque and (60, 10) is fully
  // transparent.
  SetWindowRgn(dialog_.Handle(), Region(Rect{0, 0, 50, 80}));
  Bitmap picture = CaptureWindow(dialog_.Handle());
  EXPECT_EQ(picture.PixelAlpha(10, 10), 255);
  EXPECT_EQ(picture.PixelAlpha(60, 10), 0);
}

TEST_F(ScreenshotTest, ScreenComposesWindowsInOrderWithOpacityAndShape) {
  TreeWindow list("list");
  list.paint = [](DeviceContext& dc) { dc.FillRect(Rect{0, 0, 40, 40}, RGB(255, 255, 255)); };
  // The list covers 130..170 by 100..140 on screen, so it overlaps the dialog's lower-right corner
  // and reaches past it.
  ASSERT_TRUE(list.CreateTop(Rect{130, 100, 170, 140}, WS_POPUP | WS_VISIBLE, dialog_.Handle(), WS_EX_LAYERED));
  ASSERT_TRUE(SetLayeredWindowAttributes(list.Handle(), 0, 128, LWA_ALPHA));
  // Alpha is refused for the dialog, which lacks WS_EX_LAYERED.
  EXPECT_FALSE(SetLayeredWindowAttributes(dialog_.Handle(), 0, 128, LWA_ALPHA));
  UpdateWindow(dialog_.Handle());
  UpdateWindow(list.Handle());

  Bitmap screen = backend_->ComposeScreen();
  // (60, 50) is (10, 10) inside the dialog, clear of the badge, so the dialog's own blue shows.
  EXPECT_EQ(screen.PixelColor(60, 50), kBlue);
  EXPECT_EQ(screen.PixelColor(0, 0), RGB(0, 0, 0));
  // Half-white over the dialog's blue, and over the black screen.
  const COLORREF over_dialog = screen.PixelColor(140, 110);
  EXPECT_NEAR(GetRValue(over_dialog), 128, 2);
  EXPECT_NEAR(GetBValue(over_dialog), 228, 2);
  EXPECT_NEAR(GetRValue(screen.PixelColor(160, 130)), 128, 2);

  SetWindowRgn(dialog_.Handle(), Region(Rect{0, 0, 50, 80}));
  ShowWindow(list.Handle(), SW_HIDE);
  screen = backend_->ComposeScreen();
  EXPECT_EQ(screen.PixelColor(60, 50), kBlue);
  // (120, 50) is dialog column 70, now outside its region. With the list hidden, (140, 110) falls
  // outside the region too and shows black.
  EXPECT_EQ(screen.PixelColor(120, 50), RGB(0, 0, 0));
  EXPECT_EQ(screen.PixelColor(140, 110), RGB(0, 0, 0));
}

TEST(DisplayBackendTest, HeadlessUnlessAskedOtherwiseOrADisplayExists) {
  struct Case {
    const char* velk;
    const char* display;
    DisplayKind expected;
  };
  // A VELK_DISPLAY of headless or sdl decides. Unset, sdl is chosen only for a non-empty DISPLAY,
  // and an unknown name falls back to headless.
  const Case cases[] = {
      {nullptr, nullptr, DisplayKind::kHeadless}, {nullptr, "", DisplayKind::kHeadless},
      {nullptr, ":0", DisplayKind::kSdl},         {"headless", ":0", DisplayKind::kHeadless},
      {"sdl", nullptr, DisplayKind::kSdl},        {"other", nullptr, DisplayKind::kHeadless},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseDisplayKind(c.velk, c.display), c.expected)
        << (c.velk ? c.velk : "(unset)") << " / " << (c.display ? c.display : "(unset)");
  // Asked for by name, the environment's choice is headless whatever the
  // machine has.
  const char* saved = std::getenv("VELK_DISPLAY");
  const std::string previous = saved ? saved : "";
  setenv("VELK_DISPLAY", "headless", 1);
  // With no backend set, Display() makes one from the environment, here the headless one.
  SetDisplayBackend(nullptr);
  EXPECT_EQ(Display().Name(), "headless");
  if (saved)
    setenv("VELK_DISPLAY", previous.c_str(), 1);
  else
    unsetenv("VELK_DISPLAY");
}

}  // namespace
