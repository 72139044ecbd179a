#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/av/av_handles.h"

// Turns one decoded frame of any layout the video renderer accepts into a
// contiguous planar 4:2:0 picture of padded width x even height.

// 32-byte aligned bytes for the scaler.
using AlignedBuffer = av::BufferPtr;
AlignedBuffer AllocAligned(size_t bytes);

// Geometry of the connected format.
struct PictureGeometry {
  int width = 0, height = 0;   // source, pixels
  int paddedWidth = 0;         // width rounded up to a multiple of 16
  int evenHeight = 0;          // height with bit 0 cleared
  static PictureGeometry For(int width, int height);
  size_t PlanarBytes() const { return size_t(paddedWidth) * evenHeight * 3 / 2; }
};

// Bytes a 4:2:0 sample of w x h takes at a luma stride (chroma rows of half
// that, chroma planes of the rounded-up half height).
size_t PlanarSampleBytes(int stride, int height);

// 4:2:0 planes Y then two chroma planes at stride / 2, into Y, U, V order of
// W x H (swap for a Y, V, U source); rows padded with 16 (luma), 128 (chroma).
void CopyPlanar(const uint8_t* src, int srcHeight, int stride, const PictureGeometry& g, bool swapChroma,
                uint8_t* dst);
// Packed 4:2:2 rows top-down, each padded to rowSize with 16, 128, ... (black).
void CopyPackedYuy2(const uint8_t* src, int stride, int rowSize, int rows, uint8_t* dst);
// Packed RGB rows; flip turns bottom-up source rows into top-down ones.
// Padding is 0 (black).
void CopyRgb(const uint8_t* src, int stride, int rowSize, int rows, bool flip, uint8_t* dst);

// One libswscale context from a packed layout (W x H) to planar 4:2:0 of
// the same size, written straight into a contiguous picture.
class PackedToPlanar {
 public:
  PackedToPlanar() = default;
  ~PackedToPlanar();
  PackedToPlanar(const PackedToPlanar&) = delete;
  PackedToPlanar& operator=(const PackedToPlanar&) = delete;

  // avPixelFormat: an AVPixelFormat value. False when libswscale refuses.
  bool Open(int avPixelFormat, int width, int height);
  bool IsOpen() const { return context_ != nullptr; }
  int SourceFormat() const { return format_; }
  void Close();
  // src: packed rows of width x bytes per pixel; dst: width x height x 3/2.
  bool Convert(const uint8_t* src, uint8_t* dst) const;

 private:
  av::ScalerPtr context_;
  int format_ = -1, width_ = 0, height_ = 0;
};
