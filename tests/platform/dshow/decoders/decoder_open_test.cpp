/*
 * Checks that each decoder from CreateAudioDecoder opens only its own codec and names a refused
 * codec in its error, that malformed codec private data makes Open fail with a message and leaves
 * Decode refusing input without output, and that SplitVorbisHeaders splits both the Xiph-laced and
 * the 16-bit length-prefixed header layouts.
 */
#include <gtest/gtest.h>

#include "platform/dshow/decoders/audio_decoder.h"
#include "platform/dshow/decoders/tremor_decoder.h"

namespace {

using dshow::AudioCodec;

// Every codec is tried against every codec, so each decoder sees five Open calls: one it must
// accept and four it must refuse.
const AudioCodec kAllCodecs[] = {AudioCodec::kMpegAudio, AudioCodec::kAc3, AudioCodec::kDts, AudioCodec::kAac,
                                 AudioCodec::kVorbis};

TEST(DecoderOpenTest, EachDecoderTakesItsOwnCodecOnly) {
  for (AudioCodec codec : kAllCodecs) {
    auto decoder = dshow::CreateAudioDecoder(codec);
    ASSERT_NE(decoder, nullptr);
    for (AudioCodec other : kAllCodecs) {
      std::string error;
      dshow::AudioStreamInfo info;
      info.codec = other;
      // Rate and channel count are the same for every pairing, so the codec field alone decides
      // whether Open succeeds.
      info.sampleRate = 48000;
      info.channels = 2;
      if (other == AudioCodec::kAac) info.codecPrivate = {0x11, 0x90};  // AAC-LC, 48 kHz, stereo
      const bool opened = decoder->Open(info, error);
      // Vorbis without codec private data waits for its header packets.
      EXPECT_EQ(opened, codec == other) << dshow::AudioCodecName(codec) << " given " << dshow::AudioCodecName(other);
      if (!opened) {
        // A refusal must mention the name of the codec it was offered, so a log shows what was
        // turned away.
        EXPECT_NE(error.find(dshow::AudioCodecName(other)), std::string::npos) << error;
      }
    }
  }
}

// The name becomes the generated test's suffix, so each case needs a distinct name that is a valid
// identifier.
struct BadPrivateCase {
  const char* name;
  AudioCodec codec;
  std::vector<uint8_t> codecPrivate;
};

class BadCodecPrivateTest : public ::testing::TestWithParam<BadPrivateCase> {};

TEST_P(BadCodecPrivateTest, OpenFailsWithAMessageAndDecodeStaysSafe) {
  auto decoder = dshow::CreateAudioDecoder(GetParam().codec);
  std::string error;
  // The info is built in order as codec, 44100 Hz, two channels, then the bad private bytes.
  EXPECT_FALSE(decoder->Open({GetParam().codec, 44100, 2, GetParam().codecPrivate}, error));
  EXPECT_FALSE(error.empty());
  const uint8_t packet[64] = {0x20, 0x11};
  std::vector<dshow::PcmBlock> out;
  error.clear();
  // After a failed Open, Decode of a 64-byte packet must still report failure and append no blocks
  // to out.
  EXPECT_FALSE(decoder->Decode(packet, sizeof packet, 0, out, error));
  EXPECT_TRUE(out.empty());
}

const BadPrivateCase kBadPrivateCases[] = {
    {"AacObjectTypeZero", AudioCodec::kAac, {0x00, 0x00}},
    {"VorbisLacingPastTheEnd", AudioCodec::kVorbis, {0x02, 0xFF, 0xFF, 0x10, 0x01}},
    {"VorbisNotAHeader", AudioCodec::kVorbis, {0x02, 0x02, 0x02, 'a', 'b', 'c', 'd', 'e', 'f'}},
    {"VorbisShortLengthPrefix", AudioCodec::kVorbis, {0x00, 0x1E, 0x01}},
};

// The lambda names each instance after its case, giving names such as
// Decoders/BadCodecPrivateTest.VorbisNotAHeader.
INSTANTIATE_TEST_SUITE_P(Decoders, BadCodecPrivateTest, ::testing::ValuesIn(kBadPrivateCases),
                         [](const ::testing::TestParamInfo<BadPrivateCase>& info) { return info.param.name; });

TEST(VorbisHeadersTest, SplitsBothCodecPrivateLayouts) {
  // Xiph lacing: sizes 300 (255 + 45) and 2, the rest is the third packet.
  std::vector<uint8_t> laced = {0x02, 0xFF, 45, 2};
  for (int i = 0; i < 300; ++i) laced.push_back(1);
  laced.insert(laced.end(), {3, 3, 5, 5, 5});
  std::vector<std::vector<uint8_t>> headers;
  ASSERT_TRUE(dshow::SplitVorbisHeaders(laced, headers));
  ASSERT_EQ(headers.size(), 3u);
  EXPECT_EQ(headers[0].size(), 300u);
  EXPECT_EQ(headers[1], (std::vector<uint8_t>{3, 3}));
  EXPECT_EQ(headers[2], (std::vector<uint8_t>{5, 5, 5}));

  // Three packets each behind a 16-bit length; the identification header is 30 bytes.
  std::vector<uint8_t> prefixed = {0x00, 30};
  for (int i = 0; i < 30; ++i) prefixed.push_back(1);
  prefixed.insert(prefixed.end(), {0x00, 1, 3, 0x00, 2, 5, 5});
  // The same headers vector is passed again, so the size check also shows that a second split
  // replaces the earlier three packets instead of appending to them.
  ASSERT_TRUE(dshow::SplitVorbisHeaders(prefixed, headers));
  ASSERT_EQ(headers.size(), 3u);
  EXPECT_EQ(headers[0].size(), 30u);
  EXPECT_EQ(headers[1], (std::vector<uint8_t>{3}));
  EXPECT_EQ(headers[2], (std::vector<uint8_t>{5, 5}));

  prefixed.pop_back();  // the last packet is a byte short
  EXPECT_FALSE(dshow::SplitVorbisHeaders(prefixed, headers));
}

}  // namespace
