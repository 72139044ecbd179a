/*
 * Tests the sound conversion helpers. ApplyVolume scales samples in place by a factor out of 256,
 * clipping to the sample format. SoundConverter is configured with a target format, layout and
 * rate, takes frames of any format through Push, is flushed with Drain, reports its buffered
 * sample count with Queued, and hands out frames of at most a requested size through Pop.
 * AmrNbEncoder chooses a mode from a bit rate and encodes one frame of speech.
 */
#include "platform/outside/sound_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/outside/amr_nb_encoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace {

using outside::ApplyVolume;

TEST(ApplyVolumeTest, ScalesAndClipsSixteenBitSamples) {
  std::vector<int16_t> samples = {1000, -1000, 20000, -20000, 3};
  uint8_t* planes[] = {reinterpret_cast<uint8_t*>(samples.data())};
  // 128/256 halves each sample, and 3 becomes 2, so 1.5 rounds up.
  ApplyVolume(planes, 5, 1, AV_SAMPLE_FMT_S16, 128);
  EXPECT_EQ(samples, (std::vector<int16_t>{500, -500, 10000, -10000, 2}));
  // 1024/256 multiplies by 4: 500 becomes 2000, while 10000 × 4 = 40000 clips to 32767 and -40000
  // clips to -32768.
  ApplyVolume(planes, 5, 1, AV_SAMPLE_FMT_S16, 1024);
  EXPECT_EQ(samples, (std::vector<int16_t>{2000, -2000, 32767, -32768, 8}));
}

TEST(ApplyVolumeTest, EightBitSamplesScaleAroundTheirMiddle) {
  std::vector<uint8_t> samples = {128, 228, 28, 255};
  uint8_t* planes[] = {samples.data()};
  // Unsigned 8-bit samples are scaled as offsets from 128: 228 becomes 128 + 50 = 178, 28 becomes
  // 78, and 255 becomes 128 + 63.5, rounded to 192.
  ApplyVolume(planes, 4, 1, AV_SAMPLE_FMT_U8, 128);
  EXPECT_EQ(samples, (std::vector<uint8_t>{128, 178, 78, 192}));
}

TEST(ApplyVolumeTest, EveryPlaneOfPlanarFloats) {
  std::vector<float> left = {0.5f, -0.25f}, right = {1.0f, 0.0f};
  uint8_t* planes[] = {reinterpret_cast<uint8_t*>(left.data()), reinterpret_cast<uint8_t*>(right.data())};
  // 384/256 = 1.5 is applied to both planes, so each channel's pointer must be given.
  ApplyVolume(planes, 2, 2, AV_SAMPLE_FMT_FLTP, 384);
  EXPECT_EQ(left, (std::vector<float>{0.75f, -0.375f}));
  EXPECT_EQ(right, (std::vector<float>{1.5f, 0.0f}));
}

TEST(SoundConverterTest, ResamplesDownmixesAndCutsIntoFrames) {
  outside::SoundConverter converter;
  AVChannelLayout mono{};
  av_channel_layout_default(&mono, 1);
  std::string error;
  // The target is 8000 Hz mono 16-bit, so one second of input should come out as about 8000
  // samples.
  ASSERT_TRUE(converter.Configure(AV_SAMPLE_FMT_S16, mono, 8000, 256, error)) << error;

  // One second of 44.1 kHz stereo float, in two blocks of different formats.
  const auto block = [](AVSampleFormat format, int samples) {
    AVFrame* frame = av_frame_alloc();
    frame->format = format;
    frame->sample_rate = 44100;
    frame->nb_samples = samples;
    av_channel_layout_default(&frame->ch_layout, 2);
    av_frame_get_buffer(frame, 0);
    av_samples_set_silence(frame->extended_data, 0, samples, 2, format);
    return av::FramePtr(frame);
  };
  // Two halves of one second in different sample formats, 22050 samples each, go into the same
  // converter.
  ASSERT_TRUE(converter.Push(*block(AV_SAMPLE_FMT_FLTP, 22050), error)) << error;
  ASSERT_TRUE(converter.Push(*block(AV_SAMPLE_FMT_S16, 22050), error)) << error;
  ASSERT_TRUE(converter.Drain(error)) << error;
  // After Drain, about 8000 samples should be queued; the tolerance of 16 allows for the
  // resampler's edges.
  EXPECT_NEAR(converter.Queued(), 8000, 16);

  int total = 0;
  // Pop hands out frames of at most kFrameSamples and null once empty, which ends the loop. The
  // last frame may be shorter.
  while (av::FramePtr frame = converter.Pop(outside::AmrNbEncoder::kFrameSamples)) {
    EXPECT_EQ(frame->ch_layout.nb_channels, 1);
    EXPECT_EQ(frame->format, AV_SAMPLE_FMT_S16);
    EXPECT_LE(frame->nb_samples, outside::AmrNbEncoder::kFrameSamples);
    total += frame->nb_samples;
  }
  EXPECT_NEAR(total, 8000, 16);
  EXPECT_EQ(converter.Queued(), 0);
}

TEST(SoundConverterTest, ABlockWithoutChannelsIsRefused) {
  outside::SoundConverter converter;
  AVChannelLayout stereo{};
  av_channel_layout_default(&stereo, 2);
  std::string error;
  ASSERT_TRUE(converter.Configure(AV_SAMPLE_FMT_FLTP, stereo, 44100, 256, error));
  // The frame has no channel layout and no buffer, so Push must fail and fill in the error instead
  // of converting.
  av::FramePtr frame(av_frame_alloc());
  frame->format = AV_SAMPLE_FMT_S16;
  frame->sample_rate = 44100;
  frame->nb_samples = 16;
  EXPECT_FALSE(converter.Push(*frame, error));
  EXPECT_FALSE(error.empty());
}

TEST(AmrNbEncoderTest, ModeFollowsTheBitRate) {
  // MR475 ... MR122 are modes 0 ... 7.
  EXPECT_EQ(outside::AmrNbEncoder::ModeForBitRate(0), 7);
  // Rates between modes take the highest mode not above them. 10199 falls just short of mode 6, so
  // it gets mode 5. Zero and anything above 12200 map to mode 7, and anything at or below 4750
  // maps to mode 0.
  EXPECT_EQ(outside::AmrNbEncoder::ModeForBitRate(12200), 7);
  EXPECT_EQ(outside::AmrNbEncoder::ModeForBitRate(64000), 7);
  EXPECT_EQ(outside::AmrNbEncoder::ModeForBitRate(10199), 5);
  EXPECT_EQ(outside::AmrNbEncoder::ModeForBitRate(4750), 0);
  EXPECT_EQ(outside::AmrNbEncoder::ModeForBitRate(1000), 0);
}

TEST(AmrNbEncoderTest, FramesCarryTheModeInTheirHeader) {
  outside::AmrNbEncoder encoder;
  std::string error;
  // 7950 bit/s is exactly the MR795 rate, so the encoder runs in mode 5 and reports that rate
  // back.
  ASSERT_TRUE(encoder.Open(7950, error)) << error;
  EXPECT_EQ(encoder.BitRate(), 7950);
  std::vector<int16_t> speech(outside::AmrNbEncoder::kFrameSamples);
  // A 4000-amplitude sine, stepping 0.3 radians per sample, gives the encoder one full frame of
  // non-silent input.
  for (size_t i = 0; i < speech.size(); ++i) speech[i] = int16_t(4000 * std::sin(i * 0.3));
  uint8_t frame[outside::AmrNbEncoder::kMaxFrameBytes];
  // MR795 frames are 21 bytes with the mode (5) in bits 3-6 of the first.
  EXPECT_EQ(encoder.Encode(speech.data(), frame), 21);
  EXPECT_EQ((frame[0] >> 3) & 0x0F, 5);
}

}  // namespace
