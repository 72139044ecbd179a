/*
 * Converts sound to an encoder's own format. Configure fixes the target sample format, layout and
 * rate and makes the queue. Push keeps or rebuilds a resampler to suit each block's format,
 * converts the block into scratch_, scales it by the volume and appends it to the queue. Pop
 * returns queued samples as frames of the size asked for. Configure must come first, and Drain
 * flushes what the resampler holds back.
 */
#include "platform/outside/sound_converter.h"

#include <algorithm>
#include <cmath>
#include <limits>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

namespace outside {
namespace {

// Scales in 64 bits around the zero level (128 for unsigned 8-bit) and clamps to T's range. For
// int16 at volume 512, 20000 becomes 40000 and is clamped to 32767. At volume 128, -3 becomes
// -((384 + 128) / 256) = -2.
template <typename T>
void ScaleIntegers(T* samples, size_t count, int volume, int64_t zero = 0) {
  constexpr int64_t kMin = std::numeric_limits<T>::min(), kMax = std::numeric_limits<T>::max();
  for (size_t i = 0; i < count; ++i) {
    const int64_t centred = int64_t(samples[i]) - zero;
    // Rounded to the nearest step, away from zero on halves.
    const int64_t scaled = centred >= 0 ? (centred * volume + 128) / 256 : -((-centred * volume + 128) / 256);
    samples[i] = T(std::clamp(scaled + zero, kMin, kMax));
  }
}

template <typename T>
void ScaleReals(T* samples, size_t count, int volume) {
  // Volume 128 gives a factor of 0.5.
  const T factor = T(volume) / T(256);
  for (size_t i = 0; i < count; ++i) samples[i] *= factor;
}

}  // namespace

void ApplyVolume(uint8_t* const* data, int samples, int channels, AVSampleFormat format, int volume) {
  if (volume == 256 || samples <= 0) return;
  const bool planar = av_sample_fmt_is_planar(format);
  const int planes = planar ? channels : 1;
  // Planar data has one plane per channel, each holding samples values; packed data has one
  // interleaved plane. For example, 1024 stereo samples are two planes of 1024 values, or one
  // plane of 2048.
  const size_t perPlane = size_t(samples) * (planar ? 1 : channels);
  for (int plane = 0; plane < planes; ++plane) {
    uint8_t* bytes = data[plane];
    // The packed twin of a planar format selects the case, so one case covers both layouts. Any
    // other format is left unscaled.
    switch (av_get_packed_sample_fmt(format)) {
      case AV_SAMPLE_FMT_U8: ScaleIntegers(bytes, perPlane, volume, 128); break;
      case AV_SAMPLE_FMT_S16: ScaleIntegers(reinterpret_cast<int16_t*>(bytes), perPlane, volume); break;
      case AV_SAMPLE_FMT_S32: ScaleIntegers(reinterpret_cast<int32_t*>(bytes), perPlane, volume); break;
      case AV_SAMPLE_FMT_S64: {
        // No wider type to scale in: go through double.
        auto* values = reinterpret_cast<int64_t*>(bytes);
        for (size_t i = 0; i < perPlane; ++i) values[i] = int64_t(double(values[i]) * volume / 256);
        break;
      }
      case AV_SAMPLE_FMT_FLT: ScaleReals(reinterpret_cast<float*>(bytes), perPlane, volume); break;
      case AV_SAMPLE_FMT_DBL: ScaleReals(reinterpret_cast<double*>(bytes), perPlane, volume); break;
      default: break;
    }
  }
}

SoundConverter::~SoundConverter() {
  av_channel_layout_uninit(&layout_);
  av_channel_layout_uninit(&inputLayout_);
}

bool SoundConverter::Configure(AVSampleFormat format, const AVChannelLayout& layout, int sampleRate, int volume,
                               std::string& error) {
  // All input-side state is reset, so the next Push builds a new resampler for the new target.
  resampler_.reset();
  av_channel_layout_uninit(&inputLayout_);
  inputFormat_ = AV_SAMPLE_FMT_NONE;
  inputRate_ = 0;
  av_channel_layout_uninit(&layout_);
  if (av_channel_layout_copy(&layout_, &layout) < 0 || layout_.nb_channels <= 0 || sampleRate <= 0) {
    error = "an invalid sound format for the encoder";
    return false;
  }
  format_ = format;
  sampleRate_ = sampleRate;
  volume_ = std::max(volume, 0);
  // 4096 samples is only the starting size; av_audio_fifo_write grows the queue when it fills up.
  queue_.reset(av_audio_fifo_alloc(format_, layout_.nb_channels, 4096));
  if (!queue_) {
    error = "out of memory for the sound queue";
    return false;
  }
  return true;
}

bool SoundConverter::Prepare(const AVChannelLayout& layout, AVSampleFormat format, int sampleRate,
                             std::string& error) {
  // Same layout, format and rate as the current resampler: keep it, together with any samples it
  // is holding back.
  if (resampler_ && av_channel_layout_compare(&layout, &inputLayout_) == 0 && format == inputFormat_ &&
      sampleRate == inputRate_) {
    return true;
  }
  // A new input format: what the old resampler holds belongs before it.
  if (resampler_ && !Drain(error)) return false;
  SwrContext* created = nullptr;
  // This FFmpeg's declaration takes the layouts without const; they are only read.
  int result = swr_alloc_set_opts2(&created, &layout_, format_, sampleRate_, const_cast<AVChannelLayout*>(&layout),
                                   format, sampleRate, 0, nullptr);
  // Wrapped at once, so the context is freed on the failure path below as well.
  av::ResamplerPtr resampler(created);
  if (result >= 0) result = swr_init(resampler.get());
  if (result < 0) {
    error = "cannot convert sound of " + std::to_string(layout.nb_channels) + " channels at " +
            std::to_string(sampleRate) + " Hz: " + av::ErrorText(result);
    return false;
  }
  resampler_ = std::move(resampler);
  av_channel_layout_uninit(&inputLayout_);
  av_channel_layout_copy(&inputLayout_, &layout);
  inputFormat_ = format;
  inputRate_ = sampleRate;
  return true;
}

bool SoundConverter::Convert(const uint8_t* const* input, int count, std::string& error) {
  // The bound covers count new samples plus the buffered ones, so scratch_ sized from it holds the
  // whole conversion.
  const int room = swr_get_out_samples(resampler_.get(), count);
  if (room < 0) {
    error = "sound conversion failed: " + av::ErrorText(room);
    return false;
  }
  if (room == 0) return true;
  const int channels = layout_.nb_channels;
  const int bytes = av_samples_get_buffer_size(nullptr, channels, room, format_, 1);
  if (bytes < 0) {
    error = "sound conversion failed: " + av::ErrorText(bytes);
    return false;
  }
  scratch_.resize(size_t(bytes));
  // A fixed array holds the plane pointers for up to AV_NUM_DATA_POINTERS channels, and a vector
  // takes over beyond that.
  uint8_t* planes[AV_NUM_DATA_POINTERS] = {};
  std::vector<uint8_t*> manyPlanes;
  uint8_t** output = planes;
  if (channels > AV_NUM_DATA_POINTERS) {
    manyPlanes.resize(size_t(channels));
    output = manyPlanes.data();
  }
  av_samples_fill_arrays(output, nullptr, scratch_.data(), channels, room, format_, 1);
  // When Drain passes null and 0, swr_convert flushes the samples it held back.
  const int converted = swr_convert(resampler_.get(), output, room, const_cast<const uint8_t**>(input), count);
  if (converted < 0) {
    error = "sound conversion failed: " + av::ErrorText(converted);
    return false;
  }
  ApplyVolume(output, converted, channels, format_, volume_);
  if (converted > 0 && av_audio_fifo_write(queue_.get(), reinterpret_cast<void**>(output), converted) < converted) {
    error = "out of memory for the sound queue";
    return false;
  }
  return true;
}

bool SoundConverter::Push(const AVFrame& block, std::string& error) {
  if (!queue_) {
    error = "the sound converter is not set up";
    return false;
  }
  if (block.nb_samples <= 0) return true;
  AVChannelLayout layout{};
  // A layout with unspecified order, or one that fails the check, is replaced by the default for
  // its channel count.
  if (block.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&block.ch_layout) == 0) {
    av_channel_layout_default(&layout, block.ch_layout.nb_channels);
  } else {
    av_channel_layout_copy(&layout, &block.ch_layout);
  }
  const bool ready = layout.nb_channels > 0 && block.sample_rate > 0 &&
                     Prepare(layout, static_cast<AVSampleFormat>(block.format), block.sample_rate, error);
  av_channel_layout_uninit(&layout);
  if (!ready) {
    // Prepare writes its own cause; this text covers a block that has no channels or no rate.
    if (error.empty()) error = "a sound block without channels or sample rate";
    return false;
  }
  return Convert(block.extended_data, block.nb_samples, error);
}

bool SoundConverter::Drain(std::string& error) {
  if (!resampler_) return true;
  return Convert(nullptr, 0, error);
}

bool SoundConverter::PushSilence(int count, std::string& error) {
  if (!queue_) {
    error = "the sound converter is not set up";
    return false;
  }
  if (count <= 0) return true;
  const int channels = layout_.nb_channels;
  const int bytes = av_samples_get_buffer_size(nullptr, channels, count, format_, 1);
  if (bytes < 0) {
    error = "cannot make silence: " + av::ErrorText(bytes);
    return false;
  }
  scratch_.resize(size_t(bytes));
  // Holds at least AV_NUM_DATA_POINTERS entries, and one per channel beyond that.
  std::vector<uint8_t*> planes(size_t(std::max(channels, AV_NUM_DATA_POINTERS)));
  av_samples_fill_arrays(planes.data(), nullptr, scratch_.data(), channels, count, format_, 1);
  av_samples_set_silence(planes.data(), 0, count, channels, format_);
  if (av_audio_fifo_write(queue_.get(), reinterpret_cast<void**>(planes.data()), count) < count) {
    error = "out of memory for the sound queue";
    return false;
  }
  return true;
}

int SoundConverter::Queued() const { return queue_ ? av_audio_fifo_size(queue_.get()) : 0; }

av::FramePtr SoundConverter::Pop(int count) {
  const int available = Queued();
  if (available <= 0 || count <= 0) return nullptr;
  av::FramePtr frame(av_frame_alloc());
  if (!frame) return nullptr;
  // For example, Pop(1024) with 300 queued gives a frame of 300 samples.
  frame->nb_samples = std::min(count, available);
  frame->format = format_;
  frame->sample_rate = sampleRate_;
  // av_frame_get_buffer sizes the planes from nb_samples, format and ch_layout, so all three are
  // set first.
  if (av_channel_layout_copy(&frame->ch_layout, &layout_) < 0 || av_frame_get_buffer(frame.get(), 0) < 0) {
    return nullptr;
  }
  av_audio_fifo_read(queue_.get(), reinterpret_cast<void**>(frame->extended_data), frame->nb_samples);
  return frame;
}

}  // namespace outside
