/*
 * Turns source pictures of any size and pixel format into encoder frames of one fixed layout.
 * PlanPicture derives the layout from the options' size, crop and pad, and ResizeLayout rescales
 * it to a frame size an encoder imposes. A PictureFitter is configured with a layout, pixel format
 * and pad colour. Fit then scales each picture to YUV 4:2:0, either straight into the frame or
 * into a cached scaled frame that Compose crops and pads from, and converts to the output format
 * last.
 */
#include "platform/outside/picture_fitter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace outside {
namespace {

// Clears the lowest bit, rounding down to even: 7 becomes 6.
int Even(int value) { return value & ~1; }

// value * to / from rounded to nearest, worked in double so the product cannot overflow int:
// Scale(100, 3, 4) is 75.
int Scale(int value, int to, int from) { return int(std::lround(double(value) * to / from)); }

}  // namespace

bool PlanPicture(const EncodeOptions& options, int sourceWidth, int sourceHeight, PictureLayout& layout,
                 std::string& error) {
  PictureLayout planned;
  const int cropWidth = options.cropLeft + options.cropRight;
  const int cropHeight = options.cropTop + options.cropBottom;
  // With both sizes given they are the picture after the crop, so the source is scaled to that
  // size plus the crop: 640x480 with 8 cropped left and right scales it to 656x480.
  if (options.width > 0 && options.height > 0) {
    planned.pictureWidth = options.width;
    planned.pictureHeight = options.height;
    planned.scaledWidth = options.width + cropWidth;
    planned.scaledHeight = options.height + cropHeight;
  } else {
    planned.scaledWidth = sourceWidth;
    planned.scaledHeight = sourceHeight;
    planned.pictureWidth = sourceWidth - cropWidth;
    planned.pictureHeight = sourceHeight - cropHeight;
  }
  if (planned.pictureWidth <= 0 || planned.pictureHeight <= 0) {
    error = "the crop leaves no picture of the " + std::to_string(planned.scaledWidth) + "x" +
            std::to_string(planned.scaledHeight) + " source";
    return false;
  }
  planned.cropLeft = options.cropLeft;
  planned.cropTop = options.cropTop;
  planned.pictureX = options.padLeft;
  planned.pictureY = options.padTop;
  planned.frameWidth = planned.pictureWidth + options.padLeft + options.padRight;
  planned.frameHeight = planned.pictureHeight + options.padTop + options.padBottom;
  if (planned.frameWidth > 16384 || planned.frameHeight > 16384) {
    error = "a picture of " + std::to_string(planned.frameWidth) + "x" + std::to_string(planned.frameHeight) +
            " is too large";
    return false;
  }
  // The layout is written only on success, so a failed plan leaves the caller's layout as it was.
  layout = planned;
  return true;
}

PictureLayout ResizeLayout(const PictureLayout& layout, int frameWidth, int frameHeight) {
  if (layout.frameWidth == frameWidth && layout.frameHeight == frameHeight) return layout;
  PictureLayout resized = layout;
  resized.frameWidth = frameWidth;
  resized.frameHeight = frameHeight;
  // Maps one axis: start and end scale to the new frame and round down to even, the start stays at
  // least 2 short of the frame's end and the size at least 2. E.g. x 16, width 640 in a 672 frame,
  // new frame 336: start 8, end 328, size 320.
  const auto fit = [](int start, int size, int frame, int newFrame, int& newStart, int& newSize) {
    newStart = std::min(Even(Scale(start, newFrame, frame)), newFrame - 2);
    int end = std::min(Even(Scale(start + size, newFrame, frame)), newFrame);
    newSize = std::max(end - newStart, 2);
  };
  fit(layout.pictureX, layout.pictureWidth, layout.frameWidth, frameWidth, resized.pictureX, resized.pictureWidth);
  fit(layout.pictureY, layout.pictureHeight, layout.frameHeight, frameHeight, resized.pictureY,
      resized.pictureHeight);
  // The scaled source and its crop follow the picture's scale factor.
  resized.scaledWidth =
      std::max(Scale(layout.scaledWidth, resized.pictureWidth, layout.pictureWidth), resized.pictureWidth);
  resized.scaledHeight =
      std::max(Scale(layout.scaledHeight, resized.pictureHeight, layout.pictureHeight), resized.pictureHeight);
  // The crop scales the same way and is capped so the kept area still lies inside the scaled
  // source.
  resized.cropLeft = std::min(Even(Scale(layout.cropLeft, resized.pictureWidth, layout.pictureWidth)),
                              Even(resized.scaledWidth - resized.pictureWidth));
  resized.cropTop = std::min(Even(Scale(layout.cropTop, resized.pictureHeight, layout.pictureHeight)),
                             Even(resized.scaledHeight - resized.pictureHeight));
  return resized;
}

YuvColor PadColorToYuv(const std::string& rrggbb) {
  char* end = nullptr;
  const unsigned long rgb = std::strtoul(rrggbb.c_str(), &end, 16);
  // Only a six-character text that strtoul reads to its end is taken, else the default black;
  // white FFFFFF gives Y 235 with U and V 128.
  if (rrggbb.size() != 6 || *end != '\0') return {};
  const double r = double((rgb >> 16) & 0xFF), g = double((rgb >> 8) & 0xFF), b = double(rgb & 0xFF);
  const auto clamp = [](double value) { return uint8_t(std::clamp(std::lround(value), 0L, 255L)); };
  return {clamp(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255),
          clamp(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255),
          clamp(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255)};
}

// Drops the cached scaled frame and converter, whose size or format may no longer match; the
// scaler is revisited on every picture anyway.
void PictureFitter::Configure(const PictureLayout& layout, AVPixelFormat outputFormat, const std::string& padColor) {
  layout_ = layout;
  outputFormat_ = outputFormat;
  padColor_ = PadColorToYuv(padColor);
  scaled_.reset();
  converter_.reset();
}

bool PictureFitter::ScaleSource(const AVFrame& source, AVFrame& target, std::string& error) {
  const auto sourceFormat = static_cast<AVPixelFormat>(source.format);
  // Sources may change size or format between pictures; the cached context follows them.
  scaler_.reset(sws_getCachedContext(scaler_.release(), source.width, source.height, sourceFormat, target.width,
                                     target.height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
  if (!scaler_) {
    const char* name = av_get_pix_fmt_name(sourceFormat);
    error = "cannot scale a " + std::to_string(source.width) + "x" + std::to_string(source.height) + " " +
            (name ? name : "unknown") + " picture";
    return false;
  }
  // The whole source height goes through as one slice, and a result of zero rows or fewer counts
  // as failure.
  const int rows = sws_scale(scaler_.get(), source.data, source.linesize, 0, source.height, target.data, target.linesize);
  if (rows <= 0) {
    error = "scaling the picture failed";
    return false;
  }
  return true;
}

// Fills each plane with the pad colour, then copies the kept area. Chroma sizes halve rounding up,
// so a 639-wide frame has 320-wide chroma, and offsets halve rounding down. Each copy is clipped
// to both the frame and the scaled source.
void PictureFitter::Compose(const AVFrame& scaled, AVFrame& frame) const {
  const PictureLayout& l = layout_;
  const uint8_t fill[3] = {padColor_.y, padColor_.u, padColor_.v};
  for (int plane = 0; plane < 3; ++plane) {
    const int shift = plane == 0 ? 0 : 1;
    const int frameWidth = (l.frameWidth + shift) >> shift;
    const int frameHeight = (l.frameHeight + shift) >> shift;
    for (int row = 0; row < frameHeight; ++row) {
      std::memset(frame.data[plane] + ptrdiff_t(row) * frame.linesize[plane], fill[plane], size_t(frameWidth));
    }
    const int x = l.pictureX >> shift, y = l.pictureY >> shift;
    const int cropX = l.cropLeft >> shift, cropY = l.cropTop >> shift;
    const int scaledWidth = (l.scaledWidth + shift) >> shift;
    const int scaledHeight = (l.scaledHeight + shift) >> shift;
    const int width = std::min({(l.pictureWidth + shift) >> shift, frameWidth - x, scaledWidth - cropX});
    const int height = std::min({(l.pictureHeight + shift) >> shift, frameHeight - y, scaledHeight - cropY});
    for (int row = 0; row < height; ++row) {
      std::memcpy(frame.data[plane] + ptrdiff_t(y + row) * frame.linesize[plane] + x,
                  scaled.data[plane] + ptrdiff_t(cropY + row) * scaled.linesize[plane] + cropX, size_t(width));
    }
  }
}

av::FramePtr PictureFitter::Fit(const AVFrame& source, std::string& error) {
  if (source.width <= 0 || source.height <= 0 || source.format < 0) {
    error = "a picture without a size or pixel format";
    return nullptr;
  }
  const auto newFrame = [](int width, int height, AVPixelFormat format) {
    av::FramePtr frame(av_frame_alloc());
    if (!frame) return frame;
    frame->width = width;
    frame->height = height;
    frame->format = format;
    // A frame whose buffers cannot be allocated is dropped, so callers see null for every
    // allocation failure.
    if (av_frame_get_buffer(frame.get(), 0) < 0) frame.reset();
    return frame;
  };
  const PictureLayout& l = layout_;
  av::FramePtr composed = newFrame(l.frameWidth, l.frameHeight, AV_PIX_FMT_YUV420P);
  if (!composed) {
    error = "out of memory for a picture";
    return nullptr;
  }
  // When the scaled source is exactly the frame, with no crop or offset, the scaler writes
  // straight into it and Compose is skipped.
  const bool direct = l.scaledWidth == l.frameWidth && l.scaledHeight == l.frameHeight && l.pictureX == 0 &&
                      l.pictureY == 0 && l.cropLeft == 0 && l.cropTop == 0;
  if (direct) {
    if (!ScaleSource(source, *composed, error)) return nullptr;
  } else {
    // Allocated once per Configure and reused; each picture overwrites it before Compose reads it.
    if (!scaled_) scaled_ = newFrame(l.scaledWidth, l.scaledHeight, AV_PIX_FMT_YUV420P);
    if (!scaled_) {
      error = "out of memory for a picture";
      return nullptr;
    }
    if (!ScaleSource(source, *scaled_, error)) return nullptr;
    Compose(*scaled_, *composed);
  }
  if (outputFormat_ == AV_PIX_FMT_YUV420P) return composed;

  // Encoders that take another pixel format get the composed picture converted.
  converter_.reset(sws_getCachedContext(converter_.release(), l.frameWidth, l.frameHeight, AV_PIX_FMT_YUV420P,
                                        l.frameWidth, l.frameHeight, outputFormat_, SWS_BICUBIC, nullptr, nullptr,
                                        nullptr));
  av::FramePtr converted = newFrame(l.frameWidth, l.frameHeight, outputFormat_);
  if (!converter_ || !converted) {
    error = std::string("cannot convert pictures to ") + av_get_pix_fmt_name(outputFormat_);
    return nullptr;
  }
  sws_scale(converter_.get(), composed->data, composed->linesize, 0, l.frameHeight, converted->data,
            converted->linesize);
  return converted;
}

}  // namespace outside
