/*
 * Checks PlanPicture, which turns encode options and a source size into a PictureLayout, or
 * refuses with a message. It also checks ResizeLayout, which rescales a layout to an imposed frame
 * size, and PadColorToYuv, which turns hex text into video-range YUV. Each test compares whole
 * layouts or single fields against sizes worked out by hand.
 */
#include "platform/outside/picture_fitter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using outside::EncodeOptions;
using outside::PictureLayout;
using outside::PlanPicture;

// Options with only the output size set; everything else keeps its default.
EncodeOptions Sized(int width, int height) {
  EncodeOptions options;
  options.width = width;
  options.height = height;
  return options;
}

// 1280x720 sized to 320x180, plus 30 lines above and below, gives a 320x240 frame with the picture
// starting at y 30.
TEST(PlanPictureTest, PadAddsBarsAroundTheSizedPicture) {
  EncodeOptions options = Sized(320, 180);
  options.padTop = 30;
  options.padBottom = 30;
  PictureLayout layout;
  std::string error;
  ASSERT_TRUE(PlanPicture(options, 1280, 720, layout, error)) << error;
  EXPECT_EQ(layout, (PictureLayout{.frameWidth = 320, .frameHeight = 240, .scaledWidth = 320, .scaledHeight = 180,
                                   .cropLeft = 0, .cropTop = 0, .pictureWidth = 320, .pictureHeight = 180,
                                   .pictureX = 0, .pictureY = 30}));
}

// 1080 to 240 keeps 16:9, giving 1920*240/1080 = 426.67, kept as 426, and 426-52-54 leaves the 320
// columns of the frame.
TEST(PlanPictureTest, CropIsCountedOnThePictureScaledToTheOutput) {
  // 1920x1080 cropped into 320x240: scaled to 426x240, 52 and 54 columns off.
  EncodeOptions options = Sized(320, 240);
  options.cropLeft = 52;
  options.cropRight = 54;
  PictureLayout layout;
  std::string error;
  ASSERT_TRUE(PlanPicture(options, 1920, 1080, layout, error)) << error;
  EXPECT_EQ(layout.scaledWidth, 426);
  EXPECT_EQ(layout.scaledHeight, 240);
  EXPECT_EQ(layout.cropLeft, 52);
  EXPECT_EQ(layout.frameWidth, 320);
  EXPECT_EQ(layout.frameHeight, 240);
}

// With no size the source stays 720x576; the crop leaves 576-8-8 = 560 lines and the pad makes
// 720+4+4 = 728 columns.
TEST(PlanPictureTest, WithoutSizeTheCropIsCountedOnTheSource) {
  EncodeOptions options;
  options.cropTop = 8;
  options.cropBottom = 8;
  options.padLeft = 4;
  options.padRight = 4;
  PictureLayout layout;
  std::string error;
  ASSERT_TRUE(PlanPicture(options, 720, 576, layout, error)) << error;
  EXPECT_EQ(layout.scaledWidth, 720);
  EXPECT_EQ(layout.scaledHeight, 576);
  EXPECT_EQ(layout.pictureHeight, 560);
  EXPECT_EQ(layout.frameWidth, 728);
  EXPECT_EQ(layout.frameHeight, 560);
}

// 400+320 takes all 720 columns, so the plan fails with a message about the crop.
TEST(PlanPictureTest, ACropThatLeavesNothingIsRefused) {
  EncodeOptions options;
  options.cropLeft = 400;
  options.cropRight = 320;
  PictureLayout layout;
  std::string error;
  EXPECT_FALSE(PlanPicture(options, 720, 576, layout, error));
  EXPECT_NE(error.find("crop"), std::string::npos) << error;
}

TEST(ResizeLayoutTest, AnImposedFrameSizeScalesThePictureAndBars) {
  // 320x240 with 30-line bars, encoded at H.263's 352x288.
  const PictureLayout layout{.frameWidth = 320, .frameHeight = 240, .scaledWidth = 320, .scaledHeight = 180,
                             .pictureWidth = 320, .pictureHeight = 180, .pictureY = 30};
  // The width scales by 352/320 = 1.1 and the height by 288/240 = 1.2, so the 30-line bar becomes
  // 36 and 180 lines become 216; asking for the same size returns the layout unchanged.
  const PictureLayout resized = outside::ResizeLayout(layout, 352, 288);
  EXPECT_EQ(resized.frameWidth, 352);
  EXPECT_EQ(resized.frameHeight, 288);
  EXPECT_EQ(resized.pictureWidth, 352);
  EXPECT_EQ(resized.pictureY, 36);
  EXPECT_EQ(resized.pictureHeight, 216);
  EXPECT_EQ(resized.scaledHeight, 216);
  EXPECT_EQ(outside::ResizeLayout(layout, 320, 240), layout);
}

TEST(PadColorToYuvTest, VideoRangeColours) {
  // Black and white map to video-range Y of 16 and 235 with neutral chroma at 128. Lowercase hex
  // is accepted, and text that is not hex falls back to black.
  const auto black = outside::PadColorToYuv("000000");
  EXPECT_EQ(black.y, 16);
  EXPECT_EQ(black.u, 128);
  EXPECT_EQ(black.v, 128);
  const auto white = outside::PadColorToYuv("FFFFFF");
  EXPECT_EQ(white.y, 235);
  EXPECT_EQ(white.u, 128);
  const auto blue = outside::PadColorToYuv("0000ff");
  EXPECT_EQ(blue.u, 240);
  const auto bad = outside::PadColorToYuv("nothex");
  EXPECT_EQ(bad.y, 16);
}

}  // namespace
