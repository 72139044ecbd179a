/*
 * Tests how the video renderer turns incoming pictures into the planar layout its callback
 * receives, and tests the format queries. Use connects a media type the way a graph would and
 * reads back the output size, and each sample goes through DoRenderSample with its one delivery
 * checked byte by byte. The expected output width is rounded up to a multiple of 16 and the height
 * down to an even number. Padding is black, with luma 16 and chroma 128, and aligned I420 input
 * passes through without a copy. The file also covers the media types both renderers accept,
 * refusal of short samples and the COM interfaces.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/com/com_ptr.h"
#include "tests/graph/renderer_test_support.h"

namespace {

class VideoLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPacing();
    VideoCapture.Clear();
    // Bytes are copied into each capture so their content can be compared after the sample is
    // gone.
    VideoCapture.keepBytes = true;
    renderer_ = new CTruneVideoRenderer();
    ref_ = ComPtr<IBaseFilter>(static_cast<IBaseFilter*>(renderer_));
    renderer_->SetCallback(&CaptureVideo);
  }
  // The renderer itself is released through ref_.
  void TearDown() override { ResetPacing(); }

  // Connects the given format and asks it the way the conversion code does.
  void Use(const CMediaType& mt, int* width = nullptr, int* height = nullptr) {
    // A fatal assertion in this helper returns only from Use, not from the test, so the caller
    // goes on afterwards.
    ASSERT_EQ(renderer_->CheckMediaType(mt), S_OK);
    renderer_->SetMediaType(mt);
    int w = 0, h = 0, bits = 0, rate = 0, pixel = 0;
    double fps = 0;
    ASSERT_EQ(renderer_->GetVideoFormat(&w, &h, &bits, &rate, &fps, &pixel), S_OK);
    if (width) *width = w;
    if (height) *height = h;
  }

  // Returns a default Delivered when nothing was captured, so the size assertions that follow fail
  // instead of indexing an empty list.
  Delivered Only() {
    auto items = VideoCapture.Items();
    EXPECT_EQ(items.size(), 1u);
    return items.empty() ? Delivered{} : items.front();
  }

  CTruneVideoRenderer* renderer_ = nullptr;
  ComPtr<IBaseFilter> ref_;
};

// Gives each position a luma value in the range 20 to 219 that varies by row and column, so a
// shifted row or column shows up as a mismatch.
uint8_t LumaAt(int r, int c) { return static_cast<uint8_t>(20 + (r * 7 + c * 3) % 200); }

TEST_F(VideoLayoutTest, I420OfOddSizeIsPaddedTo16AndEvenHeight) {
  // The source picture is 714 wide with a 716-byte luma stride, a 358-byte chroma stride and (481
  // + 1) / 2 = 241 chroma rows.
  const int w = 714, h = 481, stride = 716, cstride = 358, ch = 241;
  int W = 0, H = 0;
  Use(VideoType(MEDIASUBTYPE_I420, w, h), &W, &H);
  EXPECT_EQ(W, 720);
  EXPECT_EQ(H, 480);

  // The buffer holds 716 * 481 + 2 * 358 * 241 = 344,396 + 172,556 = 516,952 bytes, with U after Y
  // and V after U.
  std::vector<uint8_t> bytes(size_t(stride) * h + 2 * size_t(cstride) * ch);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < stride; ++c) bytes[size_t(r) * stride + c] = LumaAt(r, c);
  uint8_t* u = bytes.data() + size_t(stride) * h;
  uint8_t* v = u + size_t(cstride) * ch;
  for (int r = 0; r < ch; ++r)
    for (int c = 0; c < cstride; ++c) {
      u[r * cstride + c] = static_cast<uint8_t>(60 + (r + c) % 50);
      v[r * cstride + c] = static_cast<uint8_t>(170 + (r + 2 * c) % 50);
    }
  // 400,000 units is 40 ms.
  TestSample sample(bytes, 0, 400'000);
  ASSERT_EQ(renderer_->DoRenderSample(&sample), S_OK);
  Delivered d = Only();
  // The output is 720 * 480 * 3 / 2 = 518,400 bytes.
  ASSERT_EQ(d.bytes.size(), 518'400u);
  for (int r : {0, 1, 240, 479}) {
    // The whole 716-byte source stride is expected to be carried over, including its two columns
    // past the width of 714.
    for (int c = 0; c < 716; ++c) ASSERT_EQ(d.bytes[size_t(r) * 720 + c], LumaAt(r, c)) << r << "," << c;
    // Columns 716 to 719 are expected to be new black padding.
    for (int c = 716; c < 720; ++c) ASSERT_EQ(d.bytes[size_t(r) * 720 + c], 16) << r << "," << c;
  }
  // In the output, U starts after 720 * 480 luma bytes and V follows 360 * 240 bytes later; source
  // row 480 and chroma row 240 are dropped.
  const uint8_t* ou = d.bytes.data() + 720 * 480;
  const uint8_t* ov = ou + 360 * 240;
  for (int r : {0, 119, 239}) {
    for (int c = 0; c < 358; ++c) {
      ASSERT_EQ(ou[r * 360 + c], u[r * cstride + c]) << r << "," << c;
      ASSERT_EQ(ov[r * 360 + c], v[r * cstride + c]) << r << "," << c;
    }
    // The two chroma columns past the source's 358 are expected to be neutral 128.
    for (int c = 358; c < 360; ++c) {
      ASSERT_EQ(ou[r * 360 + c], 128);
      ASSERT_EQ(ov[r * 360 + c], 128);
    }
  }
}

// A sample of exactly 714 * 480 * 3 / 2 = 514,080 bytes has no room for padded rows, so it is
// expected to be read with the stride equal to the width, starting row 1 at byte 714.
TEST_F(VideoLayoutTest, ShortPlanarSampleIsReadWithUnpaddedRows) {
  const int w = 714, h = 480;
  Use(VideoType(MEDIASUBTYPE_I420, w, h));
  std::vector<uint8_t> bytes(size_t(w) * h * 3 / 2);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) bytes[size_t(r) * w + c] = LumaAt(r, c);
  std::memset(bytes.data() + size_t(w) * h, 90, size_t(w) * h / 4);
  std::memset(bytes.data() + size_t(w) * h * 5 / 4, 160, size_t(w) * h / 4);
  TestSample sample(bytes);
  renderer_->DoRenderSample(&sample);
  Delivered d = Only();
  ASSERT_EQ(d.bytes.size(), 720u * 480 * 3 / 2);
  // Output row 1 starts at byte 720.
  for (int c = 0; c < w; ++c) ASSERT_EQ(d.bytes[720 + c], LumaAt(1, c));
  for (int c = w; c < 720; ++c) ASSERT_EQ(d.bytes[720 + c], 16);
  // In the last chroma row, column 356 is the last source column (714 / 2 = 357 wide) and column
  // 357 is padding.
  EXPECT_EQ(d.bytes[720 * 480 + 360 * 239 + 356], 90);
  EXPECT_EQ(d.bytes[720 * 480 + 360 * 239 + 357], 128);
  EXPECT_EQ(d.bytes[720 * 480 * 5 / 4 + 360 * 239 + 356], 160);
}

// Each sample is smaller than its format needs. The I420 sample has 320 * 240 bytes against
// 115,200, the RGB24 one is one row short and the YUY2 one is one byte short. Each call still
// returns S_OK but delivers nothing.
TEST_F(VideoLayoutTest, SampleShorterThanItsFormatIsRefusedUnread) {
  Use(VideoType(MEDIASUBTYPE_I420, 320, 240));
  TestSample shortOne(std::vector<uint8_t>(320 * 240), 5, 6);
  EXPECT_EQ(renderer_->DoRenderSample(&shortOne), S_OK);
  Use(VideoType(MEDIASUBTYPE_RGB24, 64, 48, 400'000, 24));
  TestSample shortRgb(std::vector<uint8_t>(64 * 3 * 47), 7, 8);
  EXPECT_EQ(renderer_->DoRenderSample(&shortRgb), S_OK);
  Use(VideoType(MEDIASUBTYPE_YUY2, 64, 48, 400'000, 16));
  TestSample shortYuy2(std::vector<uint8_t>(64 * 2 * 48 - 1), 9, 10);
  EXPECT_EQ(renderer_->DoRenderSample(&shortYuy2), S_OK);
  EXPECT_TRUE(VideoCapture.Items().empty());
  // Refused samples do not count as rendered for the pacing either.
  EXPECT_EQ(LastVideoSampleTime.load(), 0);
}

// 640 x 480 already meets the padding rule, so the delivered pointer is the sample's own buffer
// and the times pass through unchanged.
TEST_F(VideoLayoutTest, I420OfAlignedSizeGoesOutWithoutCopy) {
  Use(VideoType(MEDIASUBTYPE_I420, 640, 480));
  TestSample sample(std::vector<uint8_t>(640 * 480 * 3 / 2, 77), 10, 20);
  renderer_->DoRenderSample(&sample);
  Delivered d = Only();
  EXPECT_EQ(d.pointer, sample.Data());
  EXPECT_EQ(d.bytes.size(), 640u * 480 * 3 / 2);
  EXPECT_EQ(d.start, 10);
  EXPECT_EQ(d.stop, 20);
}

// Delivery puts U before V, so the two YV12 chroma planes are swapped, which needs a copy; that is
// why the pointer must differ from the sample's.
TEST_F(VideoLayoutTest, Yv12ArrivesWithUBeforeV) {
  Use(VideoType(MEDIASUBTYPE_YV12, 640, 480));
  std::vector<uint8_t> bytes(640 * 480 * 3 / 2);
  std::memset(bytes.data(), 50, 640 * 480);
  std::memset(bytes.data() + 640 * 480, 200, 320 * 240);      // V first in YV12
  std::memset(bytes.data() + 640 * 480 * 5 / 4, 100, 320 * 240);  // then U
  TestSample sample(bytes);
  renderer_->DoRenderSample(&sample);
  Delivered d = Only();
  ASSERT_EQ(d.bytes.size(), 640u * 480 * 3 / 2);
  EXPECT_NE(d.pointer, sample.Data());
  EXPECT_EQ(d.bytes[0], 50);
  // The first output chroma plane must hold the source's second plane, value 100.
  EXPECT_EQ(d.bytes[640 * 480], 100);
  EXPECT_EQ(d.bytes[640 * 480 + 320 * 240 - 1], 100);
  EXPECT_EQ(d.bytes[640 * 480 * 5 / 4], 200);
  EXPECT_EQ(d.bytes.back(), 200);
}

// The tolerance of 3 allows for rounding in colour conversion and scaling.
void ExpectNear(int actual, int expected, const char* what) {
  EXPECT_LE(std::abs(actual - expected), 3) << what << " " << actual << " vs " << expected;
}

TEST_F(VideoLayoutTest, Yuy2IsScaledToPlanarWithBlackPadding) {
  // 100 is rounded up to a multiple of 16, giving 112, and 51 is rounded down to even, giving 50.
  // Each 4-byte group in the input is Y0 U Y1 V and covers two pixels.
  const int w = 100, h = 51;  // W = 112, H = 50
  int W = 0, H = 0;
  Use(VideoType(MEDIASUBTYPE_YUY2, w, h, 400'000, 16), &W, &H);
  ASSERT_EQ(W, 112);
  ASSERT_EQ(H, 50);
  const int stride = 200;  // 2w, already a multiple of 4
  std::vector<uint8_t> bytes(size_t(stride) * h);
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < w / 2; ++x) {
      uint8_t* p = &bytes[size_t(r) * stride + 4 * x];
      p[0] = 81, p[1] = 90, p[2] = 81, p[3] = 240;  // red in BT.601 limited range
    }
  TestSample sample(bytes);
  renderer_->DoRenderSample(&sample);
  Delivered d = Only();
  ASSERT_EQ(d.bytes.size(), 112u * 50 * 3 / 2);
  const uint8_t* y = d.bytes.data();
  const uint8_t* u = y + 112 * 50;
  const uint8_t* v = u + 56 * 25;
  // The points checked lie inside the picture: luma row 10, column 40, and chroma row 5, column
  // 20.
  ExpectNear(y[10 * 112 + 40], 81, "luma");
  ExpectNear(u[5 * 56 + 20], 90, "u");
  ExpectNear(v[5 * 56 + 20], 240, "v");
  // The padding is black.
  ExpectNear(y[10 * 112 + 110], 16, "padded luma");
  ExpectNear(u[5 * 56 + 55], 128, "padded u");
  ExpectNear(v[5 * 56 + 55], 128, "padded v");
}

// Bottom-up RGB: the top half of the picture red, the bottom half blue.
std::vector<uint8_t> BottomUpRgb(int w, int h, int bytesPerPixel, int stride) {
  std::vector<uint8_t> bytes(size_t(stride) * h);
  for (int r = 0; r < h; ++r) {
    const bool top = (h - 1 - r) < h / 2;  // sample row r is picture row h - 1 - r
    for (int c = 0; c < w; ++c) {
      uint8_t* p = &bytes[size_t(r) * stride + size_t(c) * bytesPerPixel];
      // DIB pixels are stored blue, green, red, and with 4 bytes per pixel the fourth byte stays
      // 0.
      p[0] = top ? 0 : 255;    // B
      p[1] = 0;                // G
      p[2] = top ? 255 : 0;    // R
    }
  }
  return bytes;
}

// V starts after W * H luma bytes and (W / 2) * (H / 2) U bytes. Red gives luma 81 and V 240, and
// blue gives luma 41. If the rows were not flipped, row 2 would read the blue value.
void ExpectRedOverBlue(const Delivered& d, int W, int H, bool padded) {
  ASSERT_EQ(d.bytes.size(), size_t(W) * H * 3 / 2);
  const uint8_t* y = d.bytes.data();
  const uint8_t* v = y + size_t(W) * H + size_t(W / 2) * (H / 2);
  ExpectNear(y[2 * W + 10], 81, "top luma (red)");
  ExpectNear(y[size_t(H - 3) * W + 10], 41, "bottom luma (blue)");
  ExpectNear(v[1 * (W / 2) + 5], 240, "top v (red)");
  // The last column lies in the padding only when the output is wider than the source.
  if (padded) ExpectNear(y[2 * W + W - 1], 16, "padding luma");
}

TEST_F(VideoLayoutTest, Rgb24BottomUpArrivesTopRowFirst) {
  const int w = 58, h = 40;  // W = 64; rows of 174 bytes padded to 176
  Use(VideoType(MEDIASUBTYPE_RGB24, w, h, 400'000, 24));
  TestSample sample(BottomUpRgb(w, h, 3, 176));
  renderer_->DoRenderSample(&sample);
  ExpectRedOverBlue(Only(), 64, 40, true);
}

// A width of 64 needs no padding, and the rows are 4 * 64 = 256 bytes.
TEST_F(VideoLayoutTest, Rgb32BottomUpArrivesTopRowFirst) {
  const int w = 64, h = 48;
  Use(VideoType(MEDIASUBTYPE_RGB32, w, h, 400'000, 32));
  TestSample sample(BottomUpRgb(w, h, 4, 4 * w));
  renderer_->DoRenderSample(&sample);
  ExpectRedOverBlue(Only(), 64, 48, false);
}

// Each case sets a 714x481 format with a frame time of 0. The expected results are 720x480, the
// 1,000,000 bit rate set by VideoType, 24 fps when the frame time is 0, and a pixel code from 1 to
// 6 for each subtype.
TEST_F(VideoLayoutTest, FormatQueryReportsGeometryRateAndPixelFormat) {
  struct Case {
    GUID subtype;
    int code;
  } cases[] = {{MEDIASUBTYPE_YV12, 1}, {MEDIASUBTYPE_I420, 2}, {MEDIASUBTYPE_IYUV, 3},
               {MEDIASUBTYPE_YUY2, 4}, {MEDIASUBTYPE_RGB24, 5}, {MEDIASUBTYPE_RGB32, 6}};
  for (const Case& c : cases) {
    renderer_->SetMediaType(VideoType(c.subtype, 714, 481, 0));
    int w = 0, h = 0, bits = 0, rate = 0, pixel = 0;
    double fps = 0;
    ASSERT_EQ(renderer_->GetVideoFormat(&w, &h, &bits, &rate, &fps, &pixel), S_OK);
    EXPECT_EQ(w, 720);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(rate, 1'000'000);
    EXPECT_EQ(fps, 24.0);
    EXPECT_EQ(pixel, c.code);
  }
  // 10,000,000 / 333,667 is about 29.97 frames a second.
  renderer_->SetMediaType(VideoType(MEDIASUBTYPE_I420, 320, 240, 333'667));
  int w, h, bits, rate, pixel;
  double fps = 0;
  ASSERT_EQ(renderer_->GetVideoFormat(&w, &h, &bits, &rate, &fps, &pixel), S_OK);
  EXPECT_NEAR(fps, 29.97, 0.01);

  // A media type without a format block gives GetVideoFormat nothing to read, and it is expected
  // to fail.
  CMediaType noFormat(MEDIATYPE_Video, MEDIASUBTYPE_I420);
  renderer_->SetMediaType(noFormat);
  EXPECT_EQ(renderer_->GetVideoFormat(&w, &h, &bits, &rate, &fps, &pixel), E_FAIL);
}

TEST_F(VideoLayoutTest, OnlyTheConvertedLayoutsAreAccepted) {
  // The video renderer is expected to refuse UYVY, RGB565 and audio major types and to accept
  // IYUV.
  EXPECT_EQ(renderer_->CheckMediaType(CMediaType(MEDIATYPE_Video, MEDIASUBTYPE_UYVY)), E_FAIL);
  EXPECT_EQ(renderer_->CheckMediaType(CMediaType(MEDIATYPE_Video, MEDIASUBTYPE_RGB565)), E_FAIL);
  EXPECT_EQ(renderer_->CheckMediaType(CMediaType(MEDIATYPE_Audio, MEDIASUBTYPE_I420)), E_FAIL);
  EXPECT_EQ(renderer_->CheckMediaType(CMediaType(MEDIATYPE_Video, MEDIASUBTYPE_IYUV)), S_OK);

  auto* audio = new CTruneAudioRenderer();
  ComPtr<IBaseFilter> audioRef(static_cast<IBaseFilter*>(audio));
  // The audio renderer is expected to accept PCM, IEEE float and FourccGuid(0x0241), and to refuse
  // MP3 and a video major type.
  EXPECT_EQ(audio->CheckMediaType(CMediaType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM)), S_OK);
  EXPECT_EQ(audio->CheckMediaType(CMediaType(MEDIATYPE_Audio, MEDIASUBTYPE_IEEE_FLOAT)), S_OK);
  EXPECT_EQ(audio->CheckMediaType(CMediaType(MEDIATYPE_Audio, FourccGuid(0x0241))), S_OK);
  EXPECT_EQ(audio->CheckMediaType(CMediaType(MEDIATYPE_Audio, MEDIASUBTYPE_MP3)), E_FAIL);
  EXPECT_EQ(audio->CheckMediaType(CMediaType(MEDIATYPE_Video, MEDIASUBTYPE_PCM)), E_FAIL);
  audio->SetMediaType(PcmType(2, 48000));
  int tag = 0, channels = 0, rate = 0, bits = 0, bps = 0;
  ASSERT_EQ(audio->GetAudioFormat(&tag, &channels, &rate, &bits, &bps), S_OK);
  EXPECT_EQ(tag, 1);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(rate, 48000);
  EXPECT_EQ(bits, 16);
  // bps is in bits per second: 48000 * 4 bytes per frame (2 channels of 16 bits) * 8 = 1,536,000.
  EXPECT_EQ(bps, 48000 * 4 * 8);
  audio->SetMediaType(CMediaType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM));
  EXPECT_EQ(audio->GetAudioFormat(&tag, &channels, &rate, &bits, &bps), E_FAIL);
}

// Without a callback a valid sample returns S_OK but leaves LastVideoSampleTime at 0, and a null
// sample gives E_POINTER.
TEST_F(VideoLayoutTest, WithoutCallbackNothingIsRecorded) {
  Use(VideoType(MEDIASUBTYPE_I420, 320, 240));
  renderer_->SetCallback(nullptr);
  TestSample sample(std::vector<uint8_t>(320 * 240 * 3 / 2), 5'000'000, 5'400'000);
  EXPECT_EQ(renderer_->DoRenderSample(&sample), S_OK);
  EXPECT_EQ(LastVideoSampleTime.load(), 0);
  EXPECT_EQ(renderer_->DoRenderSample(nullptr), E_POINTER);
}

// The renderer's own interface must lead back to the same filter object with its class id, and the
// audio interface must be refused.
TEST_F(VideoLayoutTest, InterfacesReachTheFilter) {
  ComPtr<ITruneVideoRenderFilter> itf;
  ASSERT_EQ(ref_->QueryInterface(IID_ITruneVideoRenderFilter, itf.PutVoid()), S_OK);
  ComPtr<IBaseFilter> base;
  EXPECT_EQ(itf->GetBaseFilter(base.Put()), S_OK);
  EXPECT_EQ(base.Get(), ref_.Get());
  CLSID clsid{};
  base->GetClassID(&clsid);
  EXPECT_EQ(clsid, CLSID_TruneVideoRenderer);
  ComPtr<ITruneAudioRenderFilter> none;
  EXPECT_NE(ref_->QueryInterface(IID_ITruneAudioRenderFilter, none.PutVoid()), S_OK);
}

}  // namespace
