// The preview renderer's picture in a window keeps the source's shape: a
// picture of another shape than the window gets black bars, never a squeeze.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dshow/base/allocator.h"
#include "platform/dshow/base/media_guids.h"
#include "platform/dshow/base/media_type.h"
#include "platform/dshow/preview/preview_filters.h"
#include "platform/dshow/preview/preview_video_renderer.h"

namespace {

// A planar 4:2:0 type of the size; with a stated picture shape, a
// VIDEOINFOHEADER2 (as a DVD's decoder gives), else a VIDEOINFOHEADER.
CMediaType PlanarType(int width, int height, DWORD aspectX = 0, DWORD aspectY = 0) {
  CMediaType mt(MEDIATYPE_Video, MEDIASUBTYPE_I420);
  BITMAPINFOHEADER* bih = nullptr;
  if (aspectX) {
    mt.formattype = FORMAT_VideoInfo2;
    auto* vih = reinterpret_cast<VIDEOINFOHEADER2*>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER2)));
    vih->dwPictAspectRatioX = aspectX;
    vih->dwPictAspectRatioY = aspectY;
    bih = &vih->bmiHeader;
  } else {
    mt.formattype = FORMAT_VideoInfo;
    bih = &reinterpret_cast<VIDEOINFOHEADER*>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)))->bmiHeader;
  }
  bih->biSize = sizeof(BITMAPINFOHEADER);
  bih->biWidth = width;
  bih->biHeight = height;
  bih->biPlanes = 1;
  bih->biBitCount = 12;
  return mt;
}

struct ShapeCase {
  const char* name;
  int sourceWidth, sourceHeight;
  DWORD aspectX, aspectY;       // 0: none stated
  LONG windowWidth, windowHeight;  // 0 x 0: no owner window
  // Where the picture lies in the window (worked out by hand).
  LONG left, top, width, height;
};

class PreviewPictureShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PreviewPictureShape, FillsTheLargestPlaceOfItsShapeAndBarsTheRest) {
  const ShapeCase& c = GetParam();
  ComPtr<CPreviewVideoRenderer> renderer(new CPreviewVideoRenderer(CLSID_PreviewVideoRenderer));
  ASSERT_EQ(renderer->SetMediaType(PlanarType(c.sourceWidth, c.sourceHeight, c.aspectX, c.aspectY)), S_OK);
  const bool inWindow = c.windowWidth > 0;
  if (inWindow) {
    ASSERT_EQ(renderer->put_Owner(0x5150), S_OK);
    ASSERT_EQ(renderer->SetWindowPosition(0, 0, c.windowWidth, c.windowHeight), S_OK);
  }

  // One white picture.
  ComPtr<CMemAllocator> allocator(new CMemAllocator());
  ALLOCATOR_PROPERTIES want{1, c.sourceWidth * c.sourceHeight * 2, 1, 0}, got{};
  ASSERT_EQ(allocator->SetProperties(&want, &got), S_OK);
  ASSERT_EQ(allocator->Commit(), S_OK);
  ComPtr<IMediaSample> sample;
  ASSERT_EQ(allocator->GetBuffer(sample.Put(), nullptr, nullptr, 0), S_OK);
  BYTE* data = nullptr;
  ASSERT_EQ(sample->GetPointer(&data), S_OK);
  const int luma = c.sourceWidth * c.sourceHeight;  // widths here are multiples of 4: no row padding
  std::fill(data, data + luma, BYTE{235});
  std::fill(data + luma, data + luma * 3 / 2, BYTE{128});
  ASSERT_EQ(sample->SetActualDataLength(luma * 3 / 2), S_OK);
  ASSERT_EQ(renderer->DoRenderSample(sample.Get()), S_OK);
  sample.Reset();
  allocator->Decommit();

  LONG width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_EQ(renderer->GetPicture(&width, &height, &pixels), S_OK);
  ASSERT_EQ(width, inWindow ? c.windowWidth : c.sourceWidth);
  ASSERT_EQ(height, inWindow ? c.windowHeight : c.sourceHeight);
  // The box of the pixels that are not black.
  LONG left = width, top = height, right = -1, bottom = -1;
  for (LONG y = 0; y < height; ++y) {
    for (LONG x = 0; x < width; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
      EXPECT_EQ(p >> 24, 0xFFu) << "opaque at " << x << "," << y;
      if ((p & 0xFFFFFF) == 0) continue;
      EXPECT_GT(p & 0xFF, 200u) << "white inside the picture at " << x << "," << y;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  EXPECT_EQ(left, c.left);
  EXPECT_EQ(top, c.top);
  EXPECT_EQ(right - left + 1, c.width);
  EXPECT_EQ(bottom - top + 1, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewPictureShape,
    ::testing::Values(
        // The converter's picture area, 180 x 131.
        ShapeCase{"WideSourceGetsBarsAboveAndBelow", 320, 180, 0, 0, 180, 131, 0, 15, 180, 101},
        ShapeCase{"FourThreeSourceGetsBarsBeside", 320, 240, 0, 0, 180, 131, 2, 0, 175, 131},
        ShapeCase{"TallSourceGetsWideBarsBeside", 240, 320, 0, 0, 180, 131, 41, 0, 98, 131},
        ShapeCase{"SourceOfTheWindowsShapeFillsIt", 360, 262, 0, 0, 180, 131, 0, 0, 180, 131},
        // The ripper's small preview, 180 x 133: DVD pictures of 720 x 480
        // pixels shown 16:9 or 4:3 as the stream states.
        ShapeCase{"StatedWideShapeWins", 720, 480, 16, 9, 180, 133, 0, 16, 180, 101},
        ShapeCase{"StatedFourThreeShape", 720, 480, 4, 3, 180, 133, 1, 0, 177, 133},
        ShapeCase{"WithoutAStatedShapeThePixelsShapeCounts", 720, 480, 0, 0, 180, 133, 0, 6, 180, 120},
        // Without a window the picture is the source's own, whole.
        ShapeCase{"WithoutAWindowTheSourcesOwnPicture", 720, 480, 16, 9, 0, 0, 0, 0, 720, 480}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
