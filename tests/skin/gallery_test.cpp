#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win/drawing/bitmap.h"
#include "platform/win/drawing/skin_resources.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_server.h"
#include "tools/gallery/gallery_layout.h"

namespace {

using namespace win;

// The gallery program is built next to the test programs.
std::filesystem::path GalleryProgram() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "skin-gallery";
}

TEST(Gallery, DrawsEveryControlAtItsPlace) {
  const auto program = GalleryProgram();
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  TempFolder folder;
  const auto output = folder.Path() / "gallery.png";
  const std::string command = "VELK_DISPLAY=headless '" + program.string() + "' --png '" + output.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const Bitmap picture = Bitmap::LoadPng(output);
  ASSERT_EQ(picture.Dimensions(), gallery::kWindow);

  SetSkinFolder(std::filesystem::path(VELK_RESOURCES_DIR) / "skin" / "ripper");
  const Bitmap fill = LoadBitmapResource(209);
  const Bitmap back = LoadBitmapResource(208);
  const Bitmap button = LoadBitmapResource(139);
  const Bitmap placeholder = LoadBitmapResource(223);
  const Bitmap hot = LoadBitmapResource(253);
  SetSkinFolder(ProgramFolder() / "skin");

  // Progress at 45 %: filled at its start, background at its end.
  const Rect& p = gallery::kProgress;
  EXPECT_EQ(picture.PixelColor(p.left + 2, p.top + 6), fill.PixelColor(0, 6));
  EXPECT_EQ(picture.PixelColor(p.right - 2, p.top + 6), back.PixelColor(0, 6));
  // The combo's arrow button at its right end, its list open below with
  // the hot item's bitmap.
  const Rect& c = gallery::kCombo;
  EXPECT_EQ(picture.PixelColor(c.right - 9, c.top + 10), button.PixelColor(9, 10));
  int hot_pixels = 0;
  for (int y = c.top + 20; y < c.top + 120; ++y) hot_pixels += picture.PixelColor(c.left + 8, y) == hot.PixelColor(0, 0);
  EXPECT_GT(hot_pixels, 5);
  // The faded picture, fully in.
  const Rect& f = gallery::kFade;
  EXPECT_EQ(picture.PixelColor(f.left + 90, f.top + 60), placeholder.PixelColor(90, 60));
  // The group frame's grey edge and the scroll bar's dark left edge.
  EXPECT_EQ(picture.PixelColor(gallery::kGroup.left + 1, gallery::kGroup.top + 80), 0x505050u);
  EXPECT_EQ(picture.PixelColor(gallery::kScrollBar.left, gallery::kScrollBar.top + 70), 0x646464u);
  // The read-only edit's own background.
  EXPECT_EQ(picture.PixelColor(gallery::kReadOnly.right - 3, gallery::kReadOnly.top + 3), RGB(40, 40, 40));
}

TEST(Gallery, ShowsItsWindowOnARealDisplay) {
  const auto xvfb = FindXvfb();
  if (!xvfb) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  XvfbServer screen;
  std::string error;
  ASSERT_TRUE(screen.Start(*xvfb, error)) << error;
  const auto program = GalleryProgram();
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  TempFolder folder;
  const auto output = folder.Path() / "gallery.png";
  // --wait-mapped fails the run unless the X server showed the window.
  const std::string command = "DISPLAY=" + screen.Name() + " VELK_DISPLAY=sdl '" + program.string() +
                              "' --wait-mapped --png '" + output.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const Bitmap picture = Bitmap::LoadPng(output);
  ASSERT_EQ(picture.Dimensions(), gallery::kWindow);
  SetSkinFolder(std::filesystem::path(VELK_RESOURCES_DIR) / "skin" / "ripper");
  const Bitmap fill = LoadBitmapResource(209);
  SetSkinFolder(ProgramFolder() / "skin");
  EXPECT_EQ(picture.PixelColor(gallery::kProgress.left + 2, gallery::kProgress.top + 6), fill.PixelColor(0, 6));
}

TEST(Gallery, WithoutAPictureToWriteNeedsARealDisplay) {
  const std::string command = "VELK_DISPLAY=headless '" + GalleryProgram().string() + "' 2>/dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
