#include "platform/outside/encoder_limits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace outside {
namespace {

struct Size {
  int width, height;
};

constexpr Size kH263Sizes[] = {{128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}};

int RoundTo(int value, int multiple) {
  const int rounded = (value + multiple / 2) / multiple * multiple;
  return std::max(rounded, multiple);
}

}  // namespace

void ConstrainFrameSize(const AVCodec& codec, int& width, int& height) {
  if (codec.id == AV_CODEC_ID_H263) {
    // H.263 baseline has no custom picture sizes. Rather than refusing the
    // profile's size, the nearest standard size is encoded and the fitted
    // picture is scaled to it.
    const Size* best = &kH263Sizes[0];
    long bestDistance = std::numeric_limits<long>::max();
    for (const Size& size : kH263Sizes) {
      const long distance = std::labs(long(size.width) - width) + std::labs(long(size.height) - height);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = &size;
      }
    }
    width = best->width;
    height = best->height;
    return;
  }
  const int multiple = codec.id == AV_CODEC_ID_RV10 ? 16 : codec.id == AV_CODEC_ID_RV20 ? 4 : 2;
  if (multiple == 2) {
    width = std::max(width & ~1, 2);
    height = std::max(height & ~1, 2);
  } else {
    width = RoundTo(width, multiple);
    height = RoundTo(height, multiple);
  }
}

AVRational ChooseFrameRate(const AVCodec& codec, double rate) {
  if (!(rate > 0) || !std::isfinite(rate)) rate = 25;
  AVRational chosen = av_d2q(rate, 65535);
  // Rates that stand for the NTSC ones (23.976, 29.97, 59.94) get their exact value.
  for (int base : {24, 30, 60}) {
    const double ntsc = base * 1000.0 / 1001.0;
    if (std::fabs(rate - ntsc) < 0.005) chosen = AVRational{base * 1000, 1001};
  }
  // MPEG-1 and MPEG-2 video code the rate as an index into eight standard
  // rates; FFmpeg's list adds unofficial ones that its encoder then refuses.
  static constexpr AVRational kMpegRates[] = {{24000, 1001}, {24, 1},    {25, 1}, {30000, 1001},
                                              {30, 1},       {50, 1},    {60000, 1001}, {60, 1}, {0, 0}};
  const AVRational* rates = codec.supported_framerates;
  if (codec.id == AV_CODEC_ID_MPEG1VIDEO || codec.id == AV_CODEC_ID_MPEG2VIDEO) rates = kMpegRates;
  if (rates) chosen = rates[av_find_nearest_q_idx(chosen, rates)];
  return chosen;
}

AVPixelFormat ChoosePixelFormat(const AVCodec& codec) {
  if (!codec.pix_fmts) return AV_PIX_FMT_YUV420P;
  for (const AVPixelFormat* format = codec.pix_fmts; *format != AV_PIX_FMT_NONE; ++format) {
    if (*format == AV_PIX_FMT_YUV420P) return AV_PIX_FMT_YUV420P;
  }
  return codec.pix_fmts[0];
}

int ChooseSampleRate(const AVCodec& codec, int wanted, const std::string& muxer) {
  static constexpr int kFlvRates[] = {44100, 22050, 11025, 0};
  const int* rates = codec.supported_samplerates;
  if (muxer == "flv" && codec.id != AV_CODEC_ID_AAC) rates = kFlvRates;
  if (!rates) return wanted;
  int best = rates[0];
  for (const int* rate = rates; *rate; ++rate) {
    if (std::abs(*rate - wanted) < std::abs(best - wanted)) best = *rate;
  }
  return best;
}

void ChooseChannelLayout(const AVCodec& codec, int channels, AVChannelLayout& layout) {
  av_channel_layout_uninit(&layout);
  // Nearest channel count; between two equally near, the smaller one (a
  // downmix loses less than an invented channel adds).
  const auto better = [channels](const AVChannelLayout& candidate, const AVChannelLayout& best) {
    const int distance = std::abs(candidate.nb_channels - channels);
    const int bestDistance = std::abs(best.nb_channels - channels);
    return distance < bestDistance || (distance == bestDistance && candidate.nb_channels < best.nb_channels);
  };
  const AVChannelLayout* best = nullptr;
  if (codec.ch_layouts) {
    for (const AVChannelLayout* candidate = codec.ch_layouts; candidate->nb_channels; ++candidate) {
      if (!best || better(*candidate, *best)) best = candidate;
    }
  }
  if (best) {
    av_channel_layout_copy(&layout, best);
  } else {
    av_channel_layout_default(&layout, std::clamp(channels, 1, 8));
  }
}

AVSampleFormat ChooseSampleFormat(const AVCodec& codec) {
  return codec.sample_fmts ? codec.sample_fmts[0] : AV_SAMPLE_FMT_S16;
}

int64_t ChooseAudioBitRate(const AVCodec& codec, int64_t wanted, int sampleRate) {
  if (wanted <= 0) return 0;
  if (codec.id == AV_CODEC_ID_MP2) {
    // MPEG-1 layer II rates, and MPEG-2's for its half sample rates.
    static constexpr int kFull[] = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
    static constexpr int kHalf[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    const int* table = sampleRate >= 32000 ? kFull : kHalf;
    int64_t best = table[0] * 1000;
    for (int i = 0; i < 14; ++i) {
      const int64_t rate = table[i] * 1000;
      if (std::llabs(rate - wanted) < std::llabs(best - wanted)) best = rate;
    }
    return best;
  }
  if (codec.id == AV_CODEC_ID_WMAV1 || codec.id == AV_CODEC_ID_WMAV2) return std::max<int64_t>(wanted, 24000);
  return wanted;
}

}  // namespace outside
