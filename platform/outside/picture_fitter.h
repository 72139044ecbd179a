#pragma once

#include <string>

#include "platform/av/av_handles.h"
#include "platform/outside/encode_options.h"

namespace outside {

// Where the source picture goes in an encoded frame. The source is scaled to
// scaledWidth x scaledHeight, the pictureWidth x pictureHeight area at
// (cropLeft, cropTop) of it is kept and placed at (pictureX, pictureY) of the
// frame; the rest of the frame is the pad colour.
struct PictureLayout {
  int frameWidth = 0;
  int frameHeight = 0;
  int scaledWidth = 0;
  int scaledHeight = 0;
  int cropLeft = 0;
  int cropTop = 0;
  int pictureWidth = 0;
  int pictureHeight = 0;
  int pictureX = 0;
  int pictureY = 0;

  bool operator==(const PictureLayout&) const = default;
};

// The layout the options ask for. "-s" is the picture size after the crop
// and before the pad, as the argument builders compute it; the crop amounts
// are in the scale of that picture (of the source when there is no "-s").
// false with a message when nothing of the picture would be left.
bool PlanPicture(const EncodeOptions& options, int sourceWidth, int sourceHeight, PictureLayout& layout,
                 std::string& error);

// The layout scaled in proportion to a frame size that an encoder imposes,
// keeping every offset and size even where the frame allows.
PictureLayout ResizeLayout(const PictureLayout& layout, int frameWidth, int frameHeight);

// Y, Cb, Cr (BT.601, video range) of an "RRGGBB" colour; black when the text
// is not one.
struct YuvColor {
  uint8_t y = 16, u = 128, v = 128;
};
YuvColor PadColorToYuv(const std::string& rrggbb);

// Scales, crops and pads pictures of any size and pixel format into frames
// of one layout and pixel format.
class PictureFitter {
 public:
  void Configure(const PictureLayout& layout, AVPixelFormat outputFormat, const std::string& padColor);
  const PictureLayout& Layout() const { return layout_; }

  // A new frame of the layout's frame size and the output format; null with
  // a message on failure.
  av::FramePtr Fit(const AVFrame& source, std::string& error);

 private:
  bool ScaleSource(const AVFrame& source, AVFrame& target, std::string& error);
  void Compose(const AVFrame& scaled, AVFrame& frame) const;

  PictureLayout layout_;
  AVPixelFormat outputFormat_ = AV_PIX_FMT_YUV420P;
  YuvColor padColor_;
  av::ScalerPtr scaler_;
  av::ScalerPtr converter_;
  av::FramePtr scaled_;
};

}  // namespace outside
