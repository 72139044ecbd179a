#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/av/av_handles.h"

namespace outside {

// Brings sound blocks of any sample format, channel layout and rate to the
// one format an encoder takes, applies the volume and queues the result so
// that the encoder can be given frames of its own size.
class SoundConverter {
 public:
  SoundConverter() = default;
  ~SoundConverter();
  SoundConverter(const SoundConverter&) = delete;
  SoundConverter& operator=(const SoundConverter&) = delete;

  // volume: 256 leaves the level as it is, 128 halves it.
  bool Configure(AVSampleFormat format, const AVChannelLayout& layout, int sampleRate, int volume,
                 std::string& error);

  // Converts one block and queues it. The block's ch_layout may be of
  // unspecified order; its channel count decides then.
  bool Push(const AVFrame& block, std::string& error);
  // Queues what the resampler still holds back; for the end of the sound.
  bool Drain(std::string& error);
  // Queues count samples of silence in the encoder's format.
  bool PushSilence(int count, std::string& error);

  int Queued() const;
  // A frame of count samples from the head of the queue, or of what is
  // left when fewer are queued; null when the queue is empty.
  av::FramePtr Pop(int count);

  AVSampleFormat Format() const { return format_; }
  int SampleRate() const { return sampleRate_; }
  int Channels() const { return layout_.nb_channels; }

 private:
  bool Prepare(const AVChannelLayout& layout, AVSampleFormat format, int sampleRate, std::string& error);
  bool Convert(const uint8_t* const* input, int count, std::string& error);

  AVSampleFormat format_ = AV_SAMPLE_FMT_NONE;
  AVChannelLayout layout_{};
  int sampleRate_ = 0;
  int volume_ = 256;

  // The input the resampler is set up for.
  AVChannelLayout inputLayout_{};
  AVSampleFormat inputFormat_ = AV_SAMPLE_FMT_NONE;
  int inputRate_ = 0;
  av::ResamplerPtr resampler_;
  av::AudioFifoPtr queue_;
  std::vector<uint8_t> scratch_;
};

// Multiplies every sample by volume / 256, clipping to the format's range.
void ApplyVolume(uint8_t* const* data, int samples, int channels, AVSampleFormat format, int volume);

}  // namespace outside
