/*
 * Checks the adjustments made before an encoder opens, using real encoders from the linked FFmpeg.
 * Frame sizes are moved to ones the codec takes, and MPEG frame rates are snapped to a legal rate.
 * Sample rates are moved to one that both the codec and the container accept, and audio bit rates
 * to ones the encoder codes.
 */
#include "platform/outside/encoder_limits.h"

#include <gtest/gtest.h>

namespace {

// A codec name, the size asked for, and the size expected back.
struct SizeCase {
  const char* codec;
  int width, height;
  int expectedWidth, expectedHeight;
};

TEST(ConstrainFrameSizeTest, EncodersGetSizesTheyTake) {
  // H.263 takes only its fixed picture sizes, so 320x240 goes up to 352x288, 100x80 to 128x96 and
  // 720x480 to 704x576, while 176x144 stays. By these rows, libx264 and flv drop an odd side to
  // the even one below it, rv20 rounds up to a multiple of 4 and rv10 up to a multiple of 16 (330
  // to 336, 250 to 256).
  for (const SizeCase& c : {SizeCase{"h263", 320, 240, 352, 288}, SizeCase{"h263", 176, 144, 176, 144},
                            SizeCase{"h263", 100, 80, 128, 96}, SizeCase{"h263", 720, 480, 704, 576},
                            SizeCase{"libx264", 321, 241, 320, 240}, SizeCase{"flv", 399, 300, 398, 300},
                            SizeCase{"rv20", 322, 242, 324, 244}, SizeCase{"rv10", 330, 250, 336, 256}}) {
    const AVCodec* codec = avcodec_find_encoder_by_name(c.codec);
    ASSERT_NE(codec, nullptr) << c.codec;
    int width = c.width, height = c.height;
    // Width and height are changed in place.
    outside::ConstrainFrameSize(*codec, width, height);
    EXPECT_EQ(width, c.expectedWidth) << c.codec << " " << c.width << "x" << c.height;
    EXPECT_EQ(height, c.expectedHeight) << c.codec << " " << c.width << "x" << c.height;
  }
}

TEST(ChooseFrameRateTest, MpegVideoGetsALegalRate) {
  const AVCodec* mpeg1 = avcodec_find_encoder_by_name("mpeg1video");
  const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
  ASSERT_TRUE(mpeg1 && x264);
  // av_cmp_q returns 0 only for equal rationals, so the exact fraction is checked. MPEG-1 has no
  // rate as low as 15, which goes up to 24000/1001, and 26 goes to the nearest, 25. libx264 keeps
  // 15 as it is and returns 23.976 as the exact 24000/1001.
  EXPECT_EQ(av_cmp_q(outside::ChooseFrameRate(*mpeg1, 29.97), AVRational{30000, 1001}), 0);
  EXPECT_EQ(av_cmp_q(outside::ChooseFrameRate(*mpeg1, 15), AVRational{24000, 1001}), 0);
  EXPECT_EQ(av_cmp_q(outside::ChooseFrameRate(*mpeg1, 26), AVRational{25, 1}), 0);
  EXPECT_EQ(av_cmp_q(outside::ChooseFrameRate(*x264, 15), AVRational{15, 1}), 0);
  EXPECT_EQ(av_cmp_q(outside::ChooseFrameRate(*x264, 23.976), AVRational{24000, 1001}), 0);
}

TEST(ChooseSampleRateTest, NearestSupportedRate) {
  const AVCodec* ac3 = avcodec_find_encoder_by_name("ac3");
  const AVCodec* mp3 = avcodec_find_encoder_by_name("libmp3lame");
  const AVCodec* aac = avcodec_find_encoder_by_name("aac");
  ASSERT_TRUE(ac3 && mp3 && aac);
  EXPECT_EQ(outside::ChooseSampleRate(*ac3, 44100, "ac3"), 44100);
  // 22050 is below every AC-3 rate, so the nearest, 32000, is chosen. The third argument is the
  // container, which can narrow the codec's list.
  EXPECT_EQ(outside::ChooseSampleRate(*ac3, 22050, "ac3"), 32000);
  // FLV stores MP3 at 44100, 22050 and 11025 Hz only; AAC at any rate.
  EXPECT_EQ(outside::ChooseSampleRate(*mp3, 48000, "flv"), 44100);
  EXPECT_EQ(outside::ChooseSampleRate(*mp3, 48000, "mp3"), 48000);
  EXPECT_EQ(outside::ChooseSampleRate(*aac, 48000, "flv"), 48000);
}

TEST(ChooseAudioBitRateTest, RatesTheEncodersRefuseAreMovedToOnesTheyTake) {
  const AVCodec* mp2 = avcodec_find_encoder_by_name("mp2");
  const AVCodec* wma = avcodec_find_encoder_by_name("wmav2");
  const AVCodec* aac = avcodec_find_encoder_by_name("aac");
  ASSERT_TRUE(mp2 && wma && aac);
  // At 44100 Hz, 100000 moves to 96000; at 22050 Hz, 150000 moves to 144000, so the allowed bit
  // rates depend on the sample rate. 16000 is below what wmav2 takes at 22050 Hz and goes up to
  // 24000. AAC keeps any rate, and 0 stays 0.
  EXPECT_EQ(outside::ChooseAudioBitRate(*mp2, 100000, 44100), 96000);
  EXPECT_EQ(outside::ChooseAudioBitRate(*mp2, 150000, 22050), 144000);
  EXPECT_EQ(outside::ChooseAudioBitRate(*wma, 16000, 22050), 24000);
  EXPECT_EQ(outside::ChooseAudioBitRate(*aac, 40000, 22050), 40000);
  EXPECT_EQ(outside::ChooseAudioBitRate(*aac, 0, 22050), 0);
}

}  // namespace
