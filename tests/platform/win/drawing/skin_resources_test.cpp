/*
 * Checks that pictures in a skin folder's "bitmaps" and "icons" subfolders are found by the number
 * that starts their file name. It also checks that a missing or unreadable picture gives an empty
 * bitmap, and that an icon number with several files picks one by width. SetUp writes small PNG
 * files of known size and colour into a temporary folder and points the skin folder there.
 * TearDown points it back at the program's own skin. The last test loads the real converter skin
 * and turns its main background into a window region.
 */
#include "platform/win/drawing/skin_resources.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_folder.h"

namespace {

using namespace win;

// Parent folders are created first, so callers may name files in subfolders that don't exist yet.
// A failed ASSERT_TRUE here leaves only this helper, not the calling test.
void WritePicture(const std::filesystem::path& path, int width, int height, COLORREF color) {
  std::filesystem::create_directories(path.parent_path());
  Bitmap bitmap(width, height);
  bitmap.Fill(color);
  ASSERT_TRUE(bitmap.SavePng(path));
}

class SkinResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto bitmaps = folder_.Path() / "bitmaps";
    WritePicture(bitmaps / "129-main-background.png", 8, 6, RGB(1, 2, 3));
    // The names 1290 and 12 share digits with 129, so the first test shows the number is matched
    // whole, not as a prefix.
    WritePicture(bitmaps / "1290-other.png", 3, 3, RGB(9, 9, 9));
    WritePicture(bitmaps / "12-small.png", 2, 2, RGB(7, 7, 7));
    const auto icons = folder_.Path() / "icons";
    WritePicture(icons / "206-error.png", 32, 32, RGB(200, 0, 0));
    // Both icons are number 206. By name, "206-error-16.png" sorts before "206-error.png", which
    // is what the fallback case in the icon test relies on.
    WritePicture(icons / "206-error-16.png", 16, 16, RGB(100, 0, 0));
    SetSkinFolder(folder_.Path());
  }
  // Restoring the folder keeps later tests in the process from looking in a temporary folder that
  // is about to be deleted.
  void TearDown() override { SetSkinFolder(ProgramFolder() / "skin"); }

  TempFolder folder_;
};

TEST_F(SkinResourcesTest, PicturesAreFoundByTheNumberBeforeTheirName) {
  Bitmap background = LoadBitmapResource(129);
  ASSERT_FALSE(background.IsEmpty());
  EXPECT_EQ(background.Dimensions(), (Size{8, 6}));
  EXPECT_EQ(background.PixelColor(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(LoadBitmapResource(1290).Dimensions(), (Size{3, 3}));
  EXPECT_EQ(LoadBitmapResource(12).Dimensions(), (Size{2, 2}));
}

TEST_F(SkinResourcesTest, MissingOrUnreadablePicturesGiveAnEmptyBitmap) {
  EXPECT_TRUE(LoadBitmapResource(130).IsEmpty());
  // The file carries a valid number but its contents are text, so loading must fail rather than
  // match by name alone.
  folder_.Write("bitmaps/131-broken.png", "not a picture");
  SetSkinFolder(folder_.Path());  // read the folder again
  EXPECT_TRUE(LoadBitmapResource(131).IsEmpty());
  // After pointing at a folder that doesn't exist, number 129 is no longer found, so nothing from
  // the previous folder is kept.
  SetSkinFolder(folder_.Path() / "nowhere");
  EXPECT_TRUE(LoadBitmapResource(129).IsEmpty());
}

TEST_F(SkinResourcesTest, IconsOfSeveralSizesGiveTheAskedOne) {
  EXPECT_EQ(LoadIconResource(206).Width(), 32);
  EXPECT_EQ(LoadIconResource(206, 16).Width(), 16);
  EXPECT_EQ(LoadIconResource(206, 48).Width(), 16);  // none of that size: the first by name
  EXPECT_TRUE(LoadIconResource(207).IsEmpty());
}

TEST(ProgramSkinTest, MainWindowBackgroundGivesTheWindowItsShape) {
  const std::filesystem::path skin = std::filesystem::path(VELK_RESOURCES_DIR) / "skin" / "converter";
  // A build without the converter resources skips this test instead of failing it.
  if (!std::filesystem::exists(skin / "bitmaps")) GTEST_SKIP() << "no converter skin in " << skin;
  SetSkinFolder(skin);
  Bitmap background = LoadBitmapResource(129);
  // The folder is restored before any assertion, so a failing ASSERT cannot leave the converter
  // skin selected for later tests.
  SetSkinFolder(ProgramFolder() / "skin");
  ASSERT_FALSE(background.IsEmpty());
  auto shape = BitmapToRegion(background);
  ASSERT_TRUE(shape.has_value());
  // The region must lie within the bitmap's own rectangle and cover its centre pixel.
  EXPECT_EQ(shape->Bounds().Intersect(Rect{0, 0, background.Width(), background.Height()}), shape->Bounds());
  EXPECT_TRUE(shape->Contains(Point{background.Width() / 2, background.Height() / 2}));
}

}  // namespace
