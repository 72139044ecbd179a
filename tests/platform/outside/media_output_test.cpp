/*
 * Drives MediaOutput end to end. Open takes EncodeOptions and a SourceFormat, then receives timed
 * decoded frames or raw YUV and PCM blocks, and Close finishes the file, which is then read back
 * with Inspect and decoded to look for errors. The cases cover format conversion, values moved to
 * what the encoder or container takes, and refusals made before any file exists. They also cover
 * sound-only formats, existing files, empty outputs, a stream that never arrives, codec-specific
 * timing and packet limits, and write failures in a full folder. Times are in kSecond units.
 */
#include "platform/outside/media_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include "platform/av/av_handles.h"
#include "tests/support/encoded_media.h"
#include "tests/support/limited_folders.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace encoded_media;
using outside::EncodeOptions;
using outside::MediaOutput;
using outside::SourceFormat;

using Frame = av::FramePtr;

// A picture as a decoder may hand it: packed RGB, a colour that moves.
Frame RgbPicture(int width, int height, int index) {
  // Red stays at 200, green follows column plus index so consecutive pictures differ, and blue
  // follows the row. Each row is found through linesize because rows may be padded.
  Frame frame(av_frame_alloc());
  frame->format = AV_PIX_FMT_RGB24;
  frame->width = width;
  frame->height = height;
  // An alignment of 0 lets libavutil choose the alignment for the CPU.
  av_frame_get_buffer(frame.get(), 0);
  for (int row = 0; row < height; ++row) {
    uint8_t* line = frame->data[0] + row * frame->linesize[0];
    for (int column = 0; column < width; ++column) {
      line[3 * column] = uint8_t(200);
      line[3 * column + 1] = uint8_t((column + index) % 256);
      line[3 * column + 2] = uint8_t(row % 256);
    }
  }
  return frame;
}

// Planar float sound at 48 kHz, as AAC and Vorbis decoders give it.
Frame FloatBlock(int channels, int sampleRate, int64_t firstSample, int samples) {
  Frame frame(av_frame_alloc());
  frame->format = AV_SAMPLE_FMT_FLTP;
  frame->sample_rate = sampleRate;
  frame->nb_samples = samples;
  // The default layout for the channel count: 2 gives stereo.
  av_channel_layout_default(&frame->ch_layout, channels);
  av_frame_get_buffer(frame.get(), 0);
  for (int c = 0; c < channels; ++c) {
    auto* plane = reinterpret_cast<float*>(frame->extended_data[c]);
    // A 440 Hz sine at quarter scale. Its phase comes from firstSample, so consecutive blocks join
    // without a jump.
    for (int i = 0; i < samples; ++i) plane[i] = 0.25f * float(std::sin(2 * M_PI * 440 * (firstSample + i) / sampleRate));
  }
  return frame;
}

class MediaOutputTest : public testing::Test {
 protected:
  // Runs once for the suite, before any test.
  static void SetUpTestSuite() { QuietFfmpeg(); }

  // Every test gets overwriting on and a file in the fixture's own temporary folder.
  EncodeOptions Options(const std::string& name) const {
    EncodeOptions options;
    options.overwrite = true;
    options.outputPath = folder_.File(name);
    return options;
  }

  // seconds of 25 fps RGB pictures and 48 kHz stereo float sound, merged by time.
  void Feed(MediaOutput& output, double seconds, int width, int height) {
    constexpr int kBlock = 960;  // 20 ms
    // 25 pictures a second and 48000 / 960 = 50 blocks a second, so 2 seconds give 50 frames and
    // 100 blocks.
    const int frames = int(seconds * 25), blocks = int(seconds * 48000 / kBlock);
    int frame = 0, block = 0;
    std::string error;
    while (frame < frames || block < blocks) {
      const int64_t videoStart = frame * kSecond / 25;
      const int64_t audioStart = int64_t(block) * kBlock * kSecond / 48000;
      // The earlier of the two next starts goes first, and the picture wins a tie: frame 1 and
      // block 2 both start at 40 ms, so the picture is written first. Once one stream is used up,
      // the other fills the rest.
      if (frame < frames && (block >= blocks || videoStart <= audioStart)) {
        ASSERT_TRUE(output.WriteVideoFrame(RgbPicture(width, height, frame).get(), videoStart, error)) << error;
        ++frame;
      } else {
        ASSERT_TRUE(output.WriteAudioFrame(FloatBlock(2, 48000, int64_t(block) * kBlock, kBlock).get(), audioStart,
                                           error))
            << error;
        ++block;
      }
    }
  }

  // Holds each test's output files.
  TempFolder folder_;
};

TEST_F(MediaOutputTest, DecodedFramesOfAnyFormatAreConverted) {
  EncodeOptions options = Options("front.mp4");
  options.videoCodec = "libx264";
  options.audioCodec = "libfaac";
  options.width = 320;
  options.height = 240;
  options.sampleRate = 44100;
  options.channels = 1;
  options.title = "Holiday";
  // The source is 640x480 stereo at 48 kHz and the options ask for 320x240 mono at 44.1 kHz, so
  // Feed's RGB frames and float blocks must be scaled, resampled and mixed down.
  SourceFormat source{.width = 640, .height = 480, .frameRate = 25, .channels = 2, .sampleRate = 48000};
  MediaOutput output;
  std::string error;
  ASSERT_TRUE(output.Open(options, source, error)) << error;
  EXPECT_TRUE(output.HasVideo());
  EXPECT_TRUE(output.HasAudio());
  Feed(output, 4, 640, 480);
  // Before Close only more than 3 of the 4 seconds are required, since some frames may still be
  // inside the encoders; after Close the full 4 are counted.
  EXPECT_GT(output.EncodedSeconds(), 3.0);
  ASSERT_TRUE(output.Close(error)) << error;
  EXPECT_FALSE(output.IsOpen());
  // After Close, BytesWritten matches the size of the finished file.
  EXPECT_EQ(output.BytesWritten(), int64_t(std::filesystem::file_size(options.outputPath)));
  EXPECT_NEAR(output.EncodedSeconds(), 4, 0.1);

  const FileFacts facts = Inspect(options.outputPath);
  ASSERT_TRUE(facts.opened);
  // The title from the options is read back from the file's metadata.
  EXPECT_EQ(facts.title, "Holiday");
  EXPECT_NEAR(facts.seconds, 4, 0.5);
  ASSERT_NE(facts.First(AVMEDIA_TYPE_VIDEO), nullptr);
  EXPECT_EQ(facts.First(AVMEDIA_TYPE_VIDEO)->width, 320);
  ASSERT_NE(facts.First(AVMEDIA_TYPE_AUDIO), nullptr);
  EXPECT_EQ(facts.First(AVMEDIA_TYPE_AUDIO)->sampleRate, 44100);
  EXPECT_EQ(facts.First(AVMEDIA_TYPE_AUDIO)->channels, 1);
}

// One case: the container, the codecs, the values asked for, and the values expected in the
// finished file.
struct AdjustCase {
  const char* name;
  const char* container;
  const char* videoCodec;
  const char* audioCodec;
  int width, height, sampleRate;
  double frameRate;
  int expectedWidth, expectedHeight, expectedSampleRate;
  double expectedFrameRate;
};

void PrintTo(const AdjustCase& c, std::ostream* out) { *out << c.name; }

class MediaOutputAdjustTest : public MediaOutputTest, public testing::WithParamInterface<AdjustCase> {};

// Values a profile asks for that the encoder or the container refuses are
// moved to the nearest they take instead of failing the job.
TEST_P(MediaOutputAdjustTest, TakesTheNearestValueTheEncoderAccepts) {
  const AdjustCase& c = GetParam();
  // The extension is the container name, and the container is also set explicitly.
  EncodeOptions options = Options(std::string("adjusted.") + c.container);
  options.container = c.container;
  options.videoCodec = c.videoCodec;
  options.audioCodec = c.audioCodec;
  options.width = c.width;
  options.height = c.height;
  options.sampleRate = c.sampleRate;
  options.frameRate = c.frameRate;
  MediaOutput output;
  std::string error;
  ASSERT_TRUE(output.Open(options, SourceFormat{}, error)) << error;
  // Feed always sends 320x240 pictures, whatever size the case asks for.
  Feed(output, 2, 320, 240);
  ASSERT_TRUE(output.Close(error)) << error;
  const FileFacts facts = Inspect(options.outputPath);
  ASSERT_NE(facts.First(AVMEDIA_TYPE_VIDEO), nullptr);
  ASSERT_NE(facts.First(AVMEDIA_TYPE_AUDIO), nullptr);
  EXPECT_EQ(facts.First(AVMEDIA_TYPE_VIDEO)->width, c.expectedWidth);
  EXPECT_EQ(facts.First(AVMEDIA_TYPE_VIDEO)->height, c.expectedHeight);
  EXPECT_NEAR(facts.First(AVMEDIA_TYPE_VIDEO)->frameRate, c.expectedFrameRate, 0.01);
  EXPECT_EQ(facts.First(AVMEDIA_TYPE_AUDIO)->sampleRate, c.expectedSampleRate);
}

// In 3gp, h263 moves 320x240 up to 352x288, and mpeg1video moves 15 fps up to 24000/1001. flv
// drops 321x241 to 320x240 while libmp3lame in FLV moves 48000 to 44100. ac3 moves 22050 up to
// 32000.
INSTANTIATE_TEST_SUITE_P(
    Limits, MediaOutputAdjustTest,
    testing::Values(AdjustCase{"h263_size", "3gp", "h263", "libfaac", 320, 240, 44100, 15, 352, 288, 44100, 15},
                    AdjustCase{"mpeg1_rate", "mpg", "mpeg1video", "mp2", 352, 240, 44100, 15, 352, 240, 44100,
                               24000.0 / 1001},
                    AdjustCase{"flv_odd_size_mp3_rate", "flv", "flv", "libmp3lame", 321, 241, 48000, 25, 320, 240,
                               44100, 25},
                    AdjustCase{"ac3_rate", "vob", "mpeg2video", "ac3", 720, 480, 22050, 25, 720, 480, 32000, 25}),
    [](const testing::TestParamInfo<AdjustCase>& info) { return std::string(info.param.name); });

// words is a part that the error message must contain.
struct RefusalCase {
  const char* name;
  const char* container;
  const char* videoCodec;
  const char* audioCodec;
  const char* fileName;
  const char* words;  // in the message
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class MediaOutputRefusalTest : public MediaOutputTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(MediaOutputRefusalTest, RefusesBeforeMakingAFile) {
  const RefusalCase& c = GetParam();
  EncodeOptions options = Options(c.fileName);
  options.container = c.container;
  options.videoCodec = c.videoCodec;
  options.audioCodec = c.audioCodec;
  MediaOutput output;
  std::string error;
  EXPECT_FALSE(output.Open(options, SourceFormat{}, error));
  EXPECT_FALSE(output.IsOpen());
  EXPECT_NE(error.find(c.words), std::string::npos) << error;
  // A refused Open leaves nothing at the path.
  EXPECT_FALSE(std::filesystem::exists(options.outputPath));
}

// An unknown container name and an unknown extension fail with different messages. An audio
// encoder's name given as the video codec counts as no video encoder, and "ogg" becomes libvorbis,
// which FLV cannot hold.
INSTANTIATE_TEST_SUITE_P(
    Names, MediaOutputRefusalTest,
    testing::Values(RefusalCase{"unknown_container", "nosuchformat", "", "", "x.out", "unknown output format"},
                    RefusalCase{"unknown_extension", "", "", "", "x.nosuch", "no output format"},
                    RefusalCase{"unknown_video_codec", "avi", "nosuch264", "", "x.avi", "no video encoder 'nosuch264'"},
                    RefusalCase{"audio_name_for_video", "avi", "libmp3lame", "", "x.avi", "no video encoder"},
                    RefusalCase{"container_refuses_codec", "flv", "", "ogg", "x.flv", "cannot hold libvorbis"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The in-process vector has no "-vn": a sound profile fed from a film must
// not grow a picture stream from its muxer's default (cover art in MP3,
// H.264 in M4A, Theora in Ogg, which this FFmpeg cannot even encode).
TEST_F(MediaOutputTest, SoundFormatsTakeNoPicturesFromAFilm) {
  // Only the file name is set, so the extension alone picks the container. The source has a frame
  // rate, as a film would.
  for (const char* name : {"film.mp3", "film.m4a", "film.ogg", "film.wma", "film.wav"}) {
    EncodeOptions options = Options(name);
    MediaOutput output;
    std::string error;
    ASSERT_TRUE(output.Open(options, SourceFormat{.frameRate = 25}, error)) << name << ": " << error;
    // Video is left out at Open, before any frame arrives; Feed's pictures still write without
    // error.
    EXPECT_FALSE(output.HasVideo()) << name;
    Feed(output, 1, 320, 240);
    ASSERT_TRUE(output.Close(error)) << name << ": " << error;
    const FileFacts facts = Inspect(options.outputPath);
    EXPECT_EQ(facts.Count(AVMEDIA_TYPE_VIDEO), 0) << name;
    EXPECT_EQ(facts.Count(AVMEDIA_TYPE_AUDIO), 1) << name;
  }
}

TEST_F(MediaOutputTest, AnExistingFileIsKeptUnlessOverwritingIsAsked) {
  EncodeOptions options = Options("kept.wav");
  // Puts 8 bytes ("precious") at the path before Open.
  const std::string path = folder_.Write("kept.wav", "precious");
  options.overwrite = false;
  MediaOutput output;
  std::string error;
  // hasVideo false makes this a sound-only source.
  EXPECT_FALSE(output.Open(options, SourceFormat{.hasVideo = false}, error));
  EXPECT_NE(error.find("already exists"), std::string::npos) << error;
  // The refused Open leaves the file at its 8 bytes.
  EXPECT_EQ(std::filesystem::file_size(path), 8u);
  options.overwrite = true;
  // The same MediaOutput object opens after a failed Open.
  EXPECT_TRUE(output.Open(options, SourceFormat{.hasVideo = false}, error)) << error;
}

TEST_F(MediaOutputTest, AnOutputThatGotNothingLeavesNoFile) {
  EncodeOptions options = Options("empty.mp4");
  MediaOutput output;
  std::string error;
  ASSERT_TRUE(output.Open(options, SourceFormat{}, error)) << error;
  // Open has already created the file.
  EXPECT_TRUE(std::filesystem::exists(options.outputPath));
  // Close fails when no frame was given, and it removes the file.
  EXPECT_FALSE(output.Close(error));
  EXPECT_NE(error.find("no pictures or sound"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(options.outputPath));
  // Closing again, or a closed output, is harmless.
  EXPECT_TRUE(output.Close(error));
}

TEST_F(MediaOutputTest, AStreamThatNeverComesIsLeftOut) {
  // Pictures only, though sound was expected: after a few seconds without
  // sound the file is written with the picture stream alone.
  EncodeOptions options = Options("silent.avi");
  options.videoCodec = "mpeg4";
  MediaOutput output;
  std::string error;
  ASSERT_TRUE(output.Open(options, SourceFormat{.frameRate = 25}, error)) << error;
  // 150 frames at 25 fps make 6 seconds, and HasAudio is already false before Close, so sound is
  // given up while writing.
  for (int frame = 0; frame < 150; ++frame) {
    ASSERT_TRUE(output.WriteVideoFrame(RgbPicture(320, 240, frame).get(), frame * kSecond / 25, error)) << error;
  }
  EXPECT_FALSE(output.HasAudio());
  ASSERT_TRUE(output.Close(error)) << error;
  const FileFacts facts = Inspect(options.outputPath);
  EXPECT_EQ(facts.Count(AVMEDIA_TYPE_VIDEO), 1);
  EXPECT_EQ(facts.Count(AVMEDIA_TYPE_AUDIO), 0);
  EXPECT_NEAR(facts.seconds, 6, 0.5);
}

// Vorbis takes only part of the rates the profiles offer at a low sample
// rate or in mono: the output opens at the nearest lower rate it takes, with
// the channels asked for, instead of failing.
TEST_F(MediaOutputTest, VorbisRefusingTheRateOpensAtTheNearestLowerOne) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    // One file per channel count.
    EncodeOptions options = Options("sound" + std::to_string(channels) + ".ogg");
    options.audioCodec = "ogg";
    options.channels = channels;
    options.sampleRate = 22050;
    options.audioBitRate = 256'000;  // more than libvorbis codes at 22.05 kHz
    MediaOutput output;
    std::string error;
    // The source is mono at 44.1 kHz, so the output needs resampling to 22050 and, for two
    // channels, the mono input spread over both.
    ASSERT_TRUE(output.Open(options, SourceFormat{.channels = 1, .sampleRate = 44100, .hasVideo = false}, error))
        << error;
    for (int block = 0; block < 100; ++block) {
      // 882 samples at 44100 Hz are 20 ms, so 100 blocks make the expected 2 seconds, with block b
      // starting at b x kSecond / 50.
      std::vector<uint8_t> pcm = SineBlock(1, 44100, int64_t(block) * 882, 882);
      ASSERT_TRUE(output.WriteAudioPcm16(pcm.data(), int(pcm.size()), 1, 44100, block * kSecond / 50, error)) << error;
    }
    ASSERT_TRUE(output.Close(error)) << error;
    const FileFacts facts = Inspect(options.outputPath);
    const StreamFacts* sound = facts.First(AVMEDIA_TYPE_AUDIO);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->codec, "vorbis");
    EXPECT_EQ(sound->channels, channels);
    // The sample rate and the channels asked for are kept.
    EXPECT_EQ(sound->sampleRate, 22050);
    EXPECT_NEAR(facts.seconds, 2.0, 0.1);
    // The decoded file must yield an empty list of errors.
    EXPECT_EQ(FfmpegDecodeErrors(options.outputPath), std::vector<std::string>{});
  }
}

// FLV stamps in milliseconds and starts the file at the sound's first
// packet, which the MP3 encoder's priming puts before the first sample. The
// pictures must still fall on whole ticks of their clock from there, or a
// reader that re-times them at 29.97 finds two pictures on one tick.
TEST_F(MediaOutputTest, FlvPicturesStayOnTheirFrameClockAfterTheSoundsPriming) {
  for (int sampleRate : {22050, 44100}) {
    SCOPED_TRACE(sampleRate);
    EncodeOptions options = Options("clock" + std::to_string(sampleRate) + ".flv");
    options.container = "flv";
    options.videoCodec = "flv";
    options.audioCodec = "libmp3lame";
    options.width = 320;
    options.height = 240;
    options.sampleRate = sampleRate;
    MediaOutput output;
    std::string error;
    SourceFormat source{.width = 320, .height = 240, .frameRate = 30000.0 / 1001, .channels = 2, .sampleRate = 48000};
    ASSERT_TRUE(output.Open(options, source, error)) << error;
    // 60 frames at 29.97 fps and 100 blocks of 20 ms each give about 2 seconds.
    constexpr int kBlock = 960, kFrames = 60, kBlocks = 100;
    int frame = 0, block = 0;
    while (frame < kFrames || block < kBlocks) {
      // Frame n starts at n x 1001 / 30000 seconds; frame 1 is about 33.37 ms, between two
      // millisecond ticks.
      const int64_t videoStart = int64_t(frame) * 1001 * kSecond / 30000;
      const int64_t audioStart = int64_t(block) * kBlock * kSecond / 48000;
      if (frame < kFrames && (block >= kBlocks || videoStart <= audioStart)) {
        ASSERT_TRUE(output.WriteVideoFrame(RgbPicture(320, 240, frame).get(), videoStart, error)) << error;
        ++frame;
      } else {
        ASSERT_TRUE(output.WriteAudioFrame(FloatBlock(2, 48000, int64_t(block) * kBlock, kBlock).get(), audioStart,
                                           error))
            << error;
        ++block;
      }
    }
    ASSERT_TRUE(output.Close(error)) << error;
    const FileFacts facts = Inspect(options.outputPath);
    ASSERT_NE(facts.First(AVMEDIA_TYPE_VIDEO), nullptr);
    // The finished file must report the source's 29.97 fps.
    EXPECT_NEAR(facts.First(AVMEDIA_TYPE_VIDEO)->frameRate, 30000.0 / 1001, 0.01);
    EXPECT_EQ(FfmpegDecodeErrors(options.outputPath), std::vector<std::string>{});
  }
}

// A detailed planar 4:2:0 picture: grain of +-24 around mid grey, the same
// for a given index.
std::vector<uint8_t> GrainPicture(int width, int height, int index) {
  // A luma plane of width x height is followed by two chroma planes of a quarter each, 1.5 bytes
  // per pixel. Only luma is filled, so chroma stays at 128.
  std::vector<uint8_t> picture(size_t(width) * height * 3 / 2, 128);
  // A xorshift state seeded from the index, so each index gives its own picture and the same index
  // always gives the same one.
  uint32_t state = 2463534242u + uint32_t(index);
  for (size_t i = 0; i < size_t(width) * height; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // state % 49 lies in 0..48, so luma lies in 104..152, which is 128 plus or minus 24.
    picture[i] = uint8_t(104 + state % 49);
  }
  return picture;
}

// RealVideo 2.0 codes a 1920x1080 picture (its sides need only be
// multiples of 4), but the RealMedia muxer takes no packet above 64 kB, and
// a detailed key picture at the HD profile's rate comes well above that.
TEST_F(MediaOutputTest, RealMediaHdPicturesFitTheMuxersPacketLimit) {
  EncodeOptions options = Options("hd.rm");
  options.container = "rm";
  options.videoCodec = "rv20";
  options.audioCodec = "ac3";
  options.width = 1920;
  options.height = 1080;
  options.frameRate = 25;
  options.videoBitRate = 5'616'000;
  options.audioBitRate = 384'000;
  MediaOutput output;
  std::string error;
  SourceFormat source{.width = 1920, .height = 1080, .frameRate = 25, .channels = 2, .sampleRate = 44100};
  ASSERT_TRUE(output.Open(options, source, error)) << error;
  for (int frame = 0; frame < 10; ++frame) {
    const std::vector<uint8_t> picture = GrainPicture(1920, 1080, frame);
    // The picture goes in as raw planar 4:2:0 bytes, with its size, width and height.
    ASSERT_TRUE(output.WriteVideoYuv420(picture.data(), int(picture.size()), 1920, 1080, frame * kSecond / 25, error))
        << error;
    // 1764 samples at 44100 Hz are one 25 fps frame (40 ms), so the sound keeps pace with the
    // pictures.
    const std::vector<uint8_t> pcm = SineBlock(2, 44100, int64_t(frame) * 1764, 1764);
    ASSERT_TRUE(output.WriteAudioPcm16(pcm.data(), int(pcm.size()), 2, 44100, frame * kSecond / 25, error)) << error;
  }
  ASSERT_TRUE(output.Close(error)) << error;
  const FileFacts facts = Inspect(options.outputPath);
  ASSERT_NE(facts.First(AVMEDIA_TYPE_VIDEO), nullptr);
  EXPECT_EQ(facts.First(AVMEDIA_TYPE_VIDEO)->codec, "rv20");
  EXPECT_EQ(facts.First(AVMEDIA_TYPE_VIDEO)->width, 1920);
  EXPECT_EQ(facts.First(AVMEDIA_TYPE_VIDEO)->height, 1080);
  // 10 frames at 25 fps make 0.4 seconds.
  EXPECT_NEAR(facts.seconds, 0.4, 0.1);
  EXPECT_EQ(FfmpegDecodeErrors(options.outputPath), std::vector<std::string>{});
}

TEST_F(MediaOutputTest, SoundBlocksOfOddSizesAndChangingFormats) {
  // AMR takes 160-sample frames of 8 kHz mono; the blocks fit none of that.
  EncodeOptions options = Options("speech.amr");
  options.audioCodec = "libamr_nb";
  MediaOutput output;
  std::string error;
  ASSERT_TRUE(output.Open(options, SourceFormat{.hasVideo = false}, error)) << error;
  int64_t sample = 0;
  for (int block = 0; block < 100; ++block) {
    // Blocks cycle through 337 to 343 samples, and none is a multiple of 160.
    const int samples = 337 + block % 7;
    std::vector<uint8_t> pcm = SineBlock(2, 22050, sample, samples);
    // Each start comes from the running sample count, so the blocks join without gaps.
    ASSERT_TRUE(output.WriteAudioPcm16(pcm.data(), int(pcm.size()), 2, 22050, sample * kSecond / 22050, error))
        << error;
    sample += samples;
  }
  ASSERT_TRUE(output.Close(error)) << error;
  const FileFacts facts = Inspect(options.outputPath);
  ASSERT_NE(facts.First(AVMEDIA_TYPE_AUDIO), nullptr);
  EXPECT_EQ(facts.First(AVMEDIA_TYPE_AUDIO)->codec, "amr_nb");
  const std::optional<double> peak = AudioPeak(options.outputPath);
  ASSERT_TRUE(peak.has_value());
  // The decoded peak must be above 2000.
  EXPECT_GT(*peak, 2000) << "the tone survives the speech codec";
  // "#!AMR\n", then 32-byte frames of 20 ms at 12.2 kbit/s, the default mode.
  const double seconds = double(std::filesystem::file_size(options.outputPath) - 6) / 32 * 0.02;
  // The running count at 22050 Hz gives the length fed in; the file's frame count must match it
  // within 50 ms.
  EXPECT_NEAR(seconds, double(sample) / 22050, 0.05);
}

}  // namespace

namespace {

// A folder that fills up early: the writes fail, whichever of the output's
// threads makes them.
class MediaOutputFullDiskTest : public MediaOutputTest, public testing::WithParamInterface<bool> {};

TEST_P(MediaOutputFullDiskTest, AWriteThatFailsIsReportedAndNeverTakenForSuccess) {
  // true writes pictures and sound to an .mp4 path, and false writes sound only to an .m4a path;
  // both use the mp4 container.
  const bool withPictures = GetParam();
  // Made before the folder: the limit it may set holds for this process.
  const Frame picture = RgbPicture(320, 240, 0);
  constexpr int kBlock = 960;
  // The folder has 200 x 1024 bytes of room.
  FullOutputFolder full(200 * 1024);
  EncodeOptions options;
  options.overwrite = true;
  options.outputPath = (full.Path() / (withPictures ? "film.mp4" : "sound.m4a")).string();
  options.container = "mp4";
  // noVideo follows the parameter, as does SourceFormat.hasVideo.
  options.noVideo = !withPictures;
  MediaOutput output;
  std::string error;
  ASSERT_TRUE(output.Open(options, SourceFormat{.frameRate = 25, .hasVideo = withPictures}, error)) << error;
  // Thirty seconds: far more than the folder takes.
  bool allWritten = true;
  for (int block = 0; block < 1500 && allWritten; ++block) {
    const int64_t start = int64_t(block) * kBlock * kSecond / 48000;
    // A picture every other block is one every 40 ms, 25 fps, beside 20 ms sound blocks.
    if (withPictures && block % 2 == 0) {
      allWritten = output.WriteVideoFrame(picture.get(), start, error);
      if (!allWritten) break;
    }
    // The loop condition stops at the first failed sound write.
    allWritten = output.WriteAudioFrame(FloatBlock(2, 48000, int64_t(block) * kBlock, kBlock).get(), start, error);
  }
  std::string closeError;
  const bool closed = output.Close(closeError);
  EXPECT_FALSE(allWritten && closed) << "a file in a full folder was reported written";
  // A failed write is reported again when the output is closed.
  EXPECT_FALSE(closed);
  // If every write succeeded, the failure can only have shown at Close, so that message is
  // checked; otherwise the failed write's message is.
  const std::string& reported = allWritten ? closeError : error;
  EXPECT_TRUE(reported.find("No space left") != std::string::npos || reported.find("too large") != std::string::npos)
      << reported;
}

// Names the two runs after what they write.
INSTANTIATE_TEST_SUITE_P(Streams, MediaOutputFullDiskTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("pictures_and_sound") : std::string("sound_only");
                         });

}  // namespace
