/*
 * Turns a decoded frame into a contiguous planar 4:2:0 picture of padded width and even height. It
 * provides the geometry, the byte count of a planar sample at a given stride, copies that repad,
 * reorder or flip rows, and a libswscale wrapper for packed layouts. Packed frames are first
 * copied into rows of exactly the padded geometry and then converted. Planar frames only need
 * CopyPlanar.
 */
#include "graph/renderer_picture.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

AlignedBuffer AllocAligned(size_t bytes) {
  // av_malloc aligns to at least 32 bytes on every build FFmpeg supports
  // with SIMD; the scaler wants no less.
  return AlignedBuffer(static_cast<uint8_t*>(av_malloc(bytes)));
}

PictureGeometry PictureGeometry::For(int width, int height) {
  PictureGeometry g;
  g.width = width;
  g.height = height;
  // For example, width 721 gives 736 and width 720 stays 720; height 481 gives 480.
  g.paddedWidth = (width + 15) & ~15;
  g.evenHeight = height & ~1;
  return g;
}

size_t PlanarSampleBytes(int stride, int height) {
  const size_t chromaStride = size_t(stride + 1) / 2;
  // For stride 724 and height 5: the chroma stride is 362, luma takes 3620 bytes, chroma takes 2 *
  // 362 * 3 = 2172, so the total is 5792.
  return size_t(stride) * height + 2 * chromaStride * ((height + 1) / 2);
}

namespace {

// One plane: rows of min(rowSize, stride) source bytes, the rest of each
// output row filled with pad.
void CopyPlane(const uint8_t* src, int stride, int rowSize, int rows, uint8_t pad, uint8_t* dst) {
  const int copy = std::min(rowSize, stride);
  for (int r = 0; r < rows; ++r) {
    std::memcpy(dst, src + size_t(r) * stride, copy);
    if (copy < rowSize) std::memset(dst + copy, pad, rowSize - copy);
    dst += rowSize;
  }
}

}  // namespace

void CopyPlanar(const uint8_t* src, int srcHeight, int stride, const PictureGeometry& g, bool swapChroma,
                uint8_t* dst) {
  // The chroma planes are found with the source's own stride and rounded-up half height, the same
  // layout PlanarSampleBytes counts.
  const int W = g.paddedWidth, H = std::min(g.evenHeight, srcHeight);
  const int chromaStride = (stride + 1) / 2;
  const uint8_t* first = src + size_t(stride) * srcHeight;
  const uint8_t* second = first + size_t(chromaStride) * ((srcHeight + 1) / 2);
  CopyPlane(src, stride, W, H, 16, dst);
  uint8_t* u = dst + size_t(W) * H;
  // dst takes W * H luma bytes, then W / 2 * H / 2 bytes for each chroma plane, which is
  // PlanarBytes in all; W is a multiple of 16 and H is even, so the halves are exact.
  uint8_t* v = u + size_t(W / 2) * (H / 2);
  CopyPlane(swapChroma ? second : first, chromaStride, W / 2, H / 2, 128, u);
  CopyPlane(swapChroma ? first : second, chromaStride, W / 2, H / 2, 128, v);
}

void CopyPackedYuy2(const uint8_t* src, int stride, int rowSize, int rows, uint8_t* dst) {
  const int copy = std::min(rowSize, stride);
  for (int r = 0; r < rows; ++r) {
    uint8_t* row = dst + size_t(r) * rowSize;
    std::memcpy(row, src + size_t(r) * stride, copy);
    // Pad bytes alternate 16, 128 counting from the first pad byte: black luma, neutral chroma.
    for (int i = copy; i < rowSize; ++i) row[i] = ((i - copy) & 1) ? 128 : 16;
  }
}

void CopyRgb(const uint8_t* src, int stride, int rowSize, int rows, bool flip, uint8_t* dst) {
  const int copy = std::min(rowSize, stride);
  for (int r = 0; r < rows; ++r) {
    // With flip set, source row r lands in output row rows - 1 - r.
    uint8_t* row = dst + size_t(flip ? rows - 1 - r : r) * rowSize;
    std::memcpy(row, src + size_t(r) * stride, copy);
    if (copy < rowSize) std::memset(row + copy, 0, rowSize - copy);
  }
}

PackedToPlanar::~PackedToPlanar() { Close(); }

bool PackedToPlanar::Open(int avPixelFormat, int width, int height) {
  // Closing first means a failed open leaves no context and SourceFormat -1, so the next prepare
  // tries to open again.
  Close();
  context_.reset(sws_getContext(width, height, static_cast<AVPixelFormat>(avPixelFormat), width, height,
                                AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
  if (!context_) return false;
  format_ = avPixelFormat;
  width_ = width;
  height_ = height;
  return true;
}

void PackedToPlanar::Close() {
  context_.reset();
  format_ = -1;
}

bool PackedToPlanar::Convert(const uint8_t* src, uint8_t* dst) const {
  if (!context_) return false;
  uint8_t* srcPlanes[4] = {};
  int srcLines[4] = {};
  uint8_t* dstPlanes[4] = {};
  int dstLines[4] = {};
  // Alignment 1 means rows of exactly width times bytes per pixel with no gap, which is what the
  // callers' copies produce.
  if (av_image_fill_arrays(srcPlanes, srcLines, src, static_cast<AVPixelFormat>(format_), width_, height_, 1) < 0)
    return false;
  // Contiguous Y, U, V with rows of exactly W and W / 2 bytes: what the old
  // picture fill plus layout produced.
  if (av_image_fill_arrays(dstPlanes, dstLines, dst, AV_PIX_FMT_YUV420P, width_, height_, 1) < 0) return false;
  // This succeeds only when libswscale reports every one of the height_ rows written.
  return sws_scale(context_.get(), srcPlanes, srcLines, 0, height_, dstPlanes, dstLines) == height_;
}
