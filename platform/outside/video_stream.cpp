#include "platform/outside/video_stream.h"

#include <algorithm>

extern "C" {
#include <libavutil/opt.h>
}

#include "platform/av/av_time.h"
#include "platform/outside/coded_side_data.h"
#include "platform/outside/encoder_limits.h"

namespace outside {
namespace {


// The RealMedia muxer refuses a video packet above 64 kB. A decoder buffer
// a little smaller than that bounds every coded picture: the encoder codes
// one that comes out larger again, coarser, until it fits.
constexpr int kRealMediaPictureBits = 60'000 * 8;

// A gap longer than this is a broken time stamp, not a slow source: it is
// not filled with repeated pictures.
constexpr double kLongestFilledGapSeconds = 10.0;

}  // namespace

void VideoStream::ConfigureEncoder(const AVCodec& codec, const std::string& muxer, const EncodeOptions& options) {
  AVCodecContext& encoder = *encoder_;
  if (options.videoBitRate > 0) encoder.bit_rate = options.videoBitRate;
  if (codec.id == AV_CODEC_ID_H264 && encoder.priv_data) {
    // Portable players decode Baseline up to 640x480 and Main above it;
    // x264's default High profile plays on neither.
    const bool small = encoder.width * encoder.height <= 640 * 480;
    av_opt_set(encoder.priv_data, "profile", small ? "baseline" : "main", 0);
    if (options.videoBitRate > 0) {
      // Devices have small decoder buffers: keep the peaks near the average.
      encoder.rc_max_rate = options.videoBitRate * 3 / 2;
      encoder.rc_buffer_size = int(std::min<int64_t>(options.videoBitRate * 2, INT32_MAX));
    }
  }
  if (codec.id == AV_CODEC_ID_MPEG4) {
    // Simple profile as Xvid players expect it: no B-frames, no quarter
    // pixels or global motion, a key frame at least every ten seconds.
    encoder.max_b_frames = 0;
    encoder.gop_size = std::clamp(int(av_q2d(frameRate_) * 10), 12, 300);
  }
  if (muxer == "rm" && encoder.bit_rate > 0 &&
      av_rescale_q(encoder.bit_rate, encoder.time_base, AVRational{1, 1}) <= kRealMediaPictureBits) {
    // Key pictures of HD sizes at the HD profiles' rates come to 80 kB and more.
    encoder.rc_buffer_size = kRealMediaPictureBits;
    encoder.rc_max_rate = encoder.bit_rate * 4;
  }
  if (codec.id == AV_CODEC_ID_MPEG2VIDEO && (muxer == "vob" || muxer == "dvd")) {
    // The DVD decoder buffer, so that set-top players accept the stream.
    encoder.rc_buffer_size = 224 * 1024 * 8;
    encoder.rc_max_rate = std::max<int64_t>(encoder.bit_rate, 9'800'000);
  }
}

bool VideoStream::Open(AVFormatContext& output, const AVCodec& codec, const std::string& muxer,
                       const EncodeOptions& options, int sourceWidth, int sourceHeight, double frameRate,
                       std::string& error) {
  PictureLayout layout;
  if (!PlanPicture(options, sourceWidth, sourceHeight, layout, error)) return false;
  int width = layout.frameWidth, height = layout.frameHeight;
  ConstrainFrameSize(codec, width, height);
  layout = ResizeLayout(layout, width, height);
  const AVPixelFormat pixelFormat = ChoosePixelFormat(codec);
  fitter_.Configure(layout, pixelFormat, options.padColor);
  frameRate_ = ChooseFrameRate(codec, frameRate);
  // The RealMedia muxer stamps each picture by its number at the stream's
  // rate, whatever its time: a source slower than that rate would play
  // short and fast unless its pictures fill every tick.
  fillsGaps_ = muxer == "rm";
  lastSent_.reset();

  encoder_.reset(avcodec_alloc_context3(&codec));
  AVStream* stream = avformat_new_stream(&output, nullptr);
  if (!encoder_ || !stream || !packet_) {
    error = "out of memory for the video stream";
    return false;
  }
  streamIndex_ = stream->index;
  AVCodecContext& encoder = *encoder_;
  encoder.width = width;
  encoder.height = height;
  encoder.pix_fmt = pixelFormat;
  encoder.sample_aspect_ratio = AVRational{1, 1};
  encoder.time_base = av_inv_q(frameRate_);
  encoder.framerate = frameRate_;
  if (output.oformat->flags & AVFMT_GLOBALHEADER) encoder.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  ConfigureEncoder(codec, muxer, options);

  int result = avcodec_open2(&encoder, &codec, nullptr);
  if (result < 0) {
    error = std::string("cannot open the ") + codec.name + " encoder for " + std::to_string(width) + "x" +
            std::to_string(height) + ": " + av::ErrorText(result);
    return false;
  }
  result = avcodec_parameters_from_context(stream->codecpar, &encoder);
  if (result < 0) {
    error = "cannot describe the video stream: " + av::ErrorText(result);
    return false;
  }
  CopyCodedSideData(encoder, *stream);
  // AVI players pick their MPEG-4 decoder by this tag.
  if (muxer == "avi" && codec.id == AV_CODEC_ID_MPEG4) stream->codecpar->codec_tag = MKTAG('X', 'V', 'I', 'D');
  stream->time_base = encoder.time_base;
  stream->avg_frame_rate = frameRate_;
  stream->sample_aspect_ratio = encoder.sample_aspect_ratio;
  return true;
}

bool VideoStream::Drain(PacketSink& sink, std::string& error) {
  for (;;) {
    const int result = avcodec_receive_packet(encoder_.get(), packet_.get());
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result < 0) {
      error = "video encoding failed: " + av::ErrorText(result);
      return false;
    }
    const bool written = sink.WritePacket(*packet_, encoder_->time_base, streamIndex_, error);
    av_packet_unref(packet_.get());
    if (!written) return false;
  }
}

bool VideoStream::Encode(const AVFrame& picture, int64_t start, PacketSink& sink, std::string& error) {
  if (!encoder_) {
    error = "the video stream is not open";
    return false;
  }
  const int64_t pts =
      av_rescale_q_rnd(std::max<int64_t>(start, 0), av::kReferenceTimeBase, encoder_->time_base,
                       static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
  if (pts <= lastPts_) {
    ++dropped_;
    return true;
  }
  av::FramePtr fitted = fitter_.Fit(picture, error);
  if (!fitted) return false;
  if (fillsGaps_ && lastSent_ && lastPts_ != INT64_MIN) {
    const int64_t longest = int64_t(kLongestFilledGapSeconds * av_q2d(frameRate_));
    if (pts - lastPts_ - 1 <= longest) {
      for (int64_t tick = lastPts_ + 1; tick < pts; ++tick) {
        if (!Send(*lastSent_, tick, sink, error)) return false;
        ++repeated_;
      }
    }
  }
  if (!Send(*fitted, pts, sink, error)) return false;
  if (fillsGaps_) lastSent_ = std::move(fitted);
  return true;
}

bool VideoStream::Send(AVFrame& frame, int64_t pts, PacketSink& sink, std::string& error) {
  // The encoder keeps its own reference to the frame's buffers: the same
  // picture may go again with another time.
  frame.pts = pts;
  frame.pict_type = AV_PICTURE_TYPE_NONE;
  const int result = avcodec_send_frame(encoder_.get(), &frame);
  if (result < 0) {
    error = "video encoding failed: " + av::ErrorText(result);
    return false;
  }
  lastPts_ = pts;
  return Drain(sink, error);
}

bool VideoStream::Flush(PacketSink& sink, std::string& error) {
  if (!encoder_) return true;
  const int result = avcodec_send_frame(encoder_.get(), nullptr);
  if (result < 0 && result != AVERROR_EOF) {
    error = "video encoding failed: " + av::ErrorText(result);
    return false;
  }
  return Drain(sink, error);
}

double VideoStream::EndSeconds() const {
  if (!encoder_ || lastPts_ == INT64_MIN) return 0;
  return double(lastPts_ + 1) * av_q2d(encoder_->time_base);
}

}  // namespace outside
