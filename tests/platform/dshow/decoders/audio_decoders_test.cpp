#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "platform/dshow/decoders/audio_decoder.h"
#include "tests/platform/dshow/decoders/decoder_media.h"
#include "tests/platform/dshow/decoders/ogg_packets.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace decoder_media;
using dshow::AudioCodec;

// How the encoded tone reaches the decoder.
enum class Feeding {
  kBytes,        // the file's bytes in odd-sized slices, one stamp on the first
  kPackets,      // libavformat's packets with their times, codec private data at Open
  kOggPackets,   // the Ogg file's packets from the pages, headers first, no times
};

struct ToneCase {
  const char* name;
  const char* file;
  const char* options;
  AudioCodec codec;
  int rate;
  int frameSamples;  // longest frame of the codec: the tolerance for durations
  Feeding feeding;
  int withheldFrames = 0;  // frames whose output the library keeps to itself
};

const ToneCase kToneCases[] = {
    {"Mp2", "tone.mp2", "-c:a mp2 -b:a 192k", AudioCodec::kMpegAudio, 48000, 1152, Feeding::kBytes},
    // Carries an ID3v2 tag and a LAME info frame in front of the sound.
    {"Mp3", "tone.mp3", "-c:a libmp3lame -b:a 128k", AudioCodec::kMpegAudio, 44100, 1152, Feeding::kBytes},
    {"Ac3", "tone.ac3", "-c:a ac3 -b:a 192k", AudioCodec::kAc3, 48000, 1536, Feeding::kBytes},
    {"Dts", "tone.dts", "-c:a dca -strict -2", AudioCodec::kDts, 48000, 512, Feeding::kBytes},
    // FAAD hands out nothing for the first frame (it only primes the overlap).
    {"AacAdts", "tone.aac", "-c:a aac -b:a 128k", AudioCodec::kAac, 48000, 1024, Feeding::kBytes, 1},
    // MP4's durations stop at the sound's last sample, a frame short of the
    // packets' full length: the withheld frame is already left out.
    {"AacMp4", "tone.m4a", "-c:a aac -b:a 128k", AudioCodec::kAac, 44100, 1024, Feeding::kPackets, 0},
    {"VorbisCodecPrivate", "tone.ogg", "-c:a libvorbis -q:a 4", AudioCodec::kVorbis, 44100, 2048, Feeding::kPackets},
    {"VorbisOggHeaders", "tone.ogg", "-c:a libvorbis -q:a 4", AudioCodec::kVorbis, 48000, 2048,
     Feeding::kOggPackets},
};

void PrintTo(const ToneCase& tone, std::ostream* os) { *os << tone.name; }

constexpr size_t kSlice = 317;  // shorter than any frame, so frames straddle slices
constexpr int64_t kFirstStamp = 2 * kSecond;

class ToneTest : public ::testing::TestWithParam<ToneCase> {
 protected:
  void SetUp() override {
    const ToneCase& tone = GetParam();
    path_ = folder_.File(tone.file);
    ASSERT_TRUE(EncodeTone(path_, tone.rate, tone.options)) << tone.options;
    demuxed_ = Demux(path_);
    ASSERT_TRUE(demuxed_.opened);
    ASSERT_FALSE(demuxed_.packets.empty());
    decoder_ = dshow::CreateAudioDecoder(tone.codec);
    ASSERT_NE(decoder_, nullptr);
  }

  dshow::AudioStreamInfo Info() const {
    dshow::AudioStreamInfo info;
    info.codec = GetParam().codec;
    info.sampleRate = demuxed_.sampleRate;
    info.channels = demuxed_.channels;
    if (GetParam().feeding == Feeding::kPackets) info.codecPrivate = demuxed_.extradata;
    return info;
  }

  // Feeds the whole stream the case's way (bytes cut off at keep of the file), then drains.
  Decoded DecodeAll(double keep = 1.0) {
    std::string error;
    EXPECT_TRUE(decoder_->Open(Info(), error)) << error;
    Decoded decoded;
    switch (GetParam().feeding) {
      case Feeding::kBytes: {
        std::vector<uint8_t> bytes = ReadBytes(path_);
        bytes.resize(size_t(double(bytes.size()) * keep));
        for (size_t at = 0; at < bytes.size(); at += kSlice) {
          Feed(*decoder_, &bytes[at], std::min(kSlice, bytes.size() - at), at == 0 ? kFirstStamp : dshow::kNoTime,
               decoded);
        }
        break;
      }
      case Feeding::kPackets:
        for (const Packet& packet : demuxed_.packets) {
          std::vector<uint8_t> data = packet.data;
          data.resize(size_t(double(data.size()) * keep));
          Feed(*decoder_, data.data(), data.size(), packet.start, decoded);
        }
        break;
      case Feeding::kOggPackets:
        for (std::vector<uint8_t> packet : OggPackets(ReadBytes(path_))) {
          if (keep < 1.0 && packet.size() > 0 && (packet[0] & 1) == 0) packet.resize(size_t(double(packet.size()) * keep));
          Feed(*decoder_, packet.data(), packet.size(), dshow::kNoTime, decoded);
        }
        break;
    }
    decoder_->Drain(decoded.blocks);
    return decoded;
  }

  double FrameSeconds() const { return double(GetParam().frameSamples) / GetParam().rate; }

  TempFolder folder_;
  std::string path_;
  Demuxed demuxed_;
  std::unique_ptr<dshow::AudioDecoder> decoder_;
};

TEST_P(ToneTest, DecodesTheToneWithItsRateLengthAndTimes) {
  const ToneCase& tone = GetParam();
  const Decoded decoded = DecodeAll();
  EXPECT_EQ(decoded.errors, 0);
  ExpectWellFormed(decoded);
  ASSERT_FALSE(decoded.blocks.empty());
  for (const dshow::PcmBlock& block : decoded.blocks) {
    ASSERT_EQ(block.sampleRate, tone.rate);
    ASSERT_EQ(block.channels, 2);
  }
  // As long as the frames the demuxer found, and never shorter than the tone.
  EXPECT_NEAR(decoded.Seconds(), demuxed_.packetSeconds - tone.withheldFrames * FrameSeconds(), FrameSeconds() / 2);
  EXPECT_GE(decoded.Seconds(), kToneSeconds - FrameSeconds());

  // The time line starts at the first stamp and runs on without gaps.
  const int64_t firstStart = decoded.blocks.front().start;
  if (tone.feeding == Feeding::kBytes) {
    EXPECT_EQ(firstStart, kFirstStamp);
  } else if (tone.feeding == Feeding::kOggPackets) {
    EXPECT_EQ(firstStart, 0);
  }
  for (size_t i = 1; i < decoded.blocks.size(); ++i) {
    ASSERT_NEAR(decoded.blocks[i].start, decoded.blocks[i - 1].stop, 2) << "block " << i;
  }
  const double span = double(decoded.blocks.back().stop - firstStart) / kSecond;
  EXPECT_NEAR(span, decoded.Seconds(), 0.001);

  for (int channel = 0; channel < 2; ++channel) {
    const ToneShape shape = MeasureTone(decoded.Channel(channel), tone.rate, 0.2, 0.8);
    EXPECT_NEAR(shape.hertz, kToneHz, 5) << "channel " << channel;
    EXPECT_NEAR(shape.peak, kTonePeak, kTonePeak * 0.25) << "channel " << channel;
  }
}

TEST_P(ToneTest, CutOffStreamDecodesWhatIsThere) {
  const Decoded decoded = DecodeAll(0.6);
  ExpectWellFormed(decoded);
  if (GetParam().feeding == Feeding::kBytes) {
    // Whole frames before the cut come out; the broken last one does not add noise.
    EXPECT_EQ(decoded.errors, 0);
    EXPECT_GT(decoded.Seconds(), 0.5 * kToneSeconds);
    EXPECT_LT(decoded.Seconds(), 0.65 * demuxed_.packetSeconds + FrameSeconds());
    const ToneShape shape = MeasureTone(decoded.Channel(0), GetParam().rate, 0.1, decoded.Seconds());
    EXPECT_NEAR(shape.hertz, kToneHz, 5);
    EXPECT_LE(shape.peak, kTonePeak * 1.25);
  }
}

std::vector<ToneCase> CasesWhere(bool (*keep)(const ToneCase&)) {
  std::vector<ToneCase> cases;
  for (const ToneCase& tone : kToneCases) {
    if (keep(tone)) cases.push_back(tone);
  }
  return cases;
}

std::string CaseName(const ::testing::TestParamInfo<ToneCase>& info) { return info.param.name; }

// Cases whose packets carry times (libavformat's), so a seek can be replayed.
class SeekTest : public ToneTest {};

TEST_P(SeekTest, ResumesAfterFlushAtTheNewPacketsTime) {
  const ToneCase& tone = GetParam();
  std::string error;
  ASSERT_TRUE(decoder_->Open(Info(), error)) << error;
  Decoded before, after;
  const size_t seekTo = demuxed_.packets.size() * 2 / 3;
  // Half a packet is left in the sync buffer when the seek comes.
  for (size_t i = 0; i < demuxed_.packets.size() / 3; ++i) {
    const Packet& packet = demuxed_.packets[i];
    Feed(*decoder_, packet.data.data(), packet.data.size(), packet.start, before);
  }
  const Packet& partial = demuxed_.packets[demuxed_.packets.size() / 3];
  Feed(*decoder_, partial.data.data(), partial.data.size() / 2, partial.start, before);
  decoder_->Flush();
  double remaining = 0;
  for (size_t i = seekTo; i < demuxed_.packets.size(); ++i) {
    const Packet& packet = demuxed_.packets[i];
    Feed(*decoder_, packet.data.data(), packet.data.size(), packet.start, after);
  }
  decoder_->Drain(after.blocks);
  ExpectWellFormed(after);
  ASSERT_FALSE(after.blocks.empty());
  const int64_t seekTime = demuxed_.packets[seekTo].start;
  ASSERT_NE(seekTime, dshow::kNoTime);
  // Vorbis needs one packet to prime its overlap: allow the first output to start a frame later.
  EXPECT_GE(after.blocks.front().start, seekTime);
  EXPECT_LE(after.blocks.front().start, seekTime + int64_t(FrameSeconds() * kSecond));
  remaining = double(demuxed_.packets.size() - seekTo) / demuxed_.packets.size() * demuxed_.packetSeconds;
  EXPECT_NEAR(after.Seconds(), remaining, 2 * FrameSeconds());
  const ToneShape shape = MeasureTone(after.Channel(0), tone.rate, 0.05, after.Seconds() - 0.05);
  EXPECT_NEAR(shape.hertz, kToneHz, 8);
}

// Byte streams: junk in front of the first frame (a cut-in capture, a
// damaged start) is skipped and the tone comes out as from a clean start.
class ByteStreamTest : public ToneTest {};

TEST_P(ByteStreamTest, FindsTheStreamBehindJunk) {
  std::mt19937 random(99);
  std::vector<uint8_t> bytes(5000);
  for (uint8_t& byte : bytes) byte = uint8_t(random());
  const std::vector<uint8_t> file = ReadBytes(path_);
  bytes.insert(bytes.end(), file.begin(), file.end());
  std::string error;
  ASSERT_TRUE(decoder_->Open(Info(), error)) << error;
  Decoded decoded;
  Feed(*decoder_, bytes.data(), bytes.size(), 0, decoded);
  decoder_->Drain(decoded.blocks);
  ExpectWellFormed(decoded);
  ASSERT_FALSE(decoded.blocks.empty());
  EXPECT_NEAR(decoded.Seconds(), demuxed_.packetSeconds, 2 * FrameSeconds());
  const std::vector<int16_t> left = decoded.Channel(0);
  const double end = decoded.Seconds();
  const ToneShape shape = MeasureTone(left, GetParam().rate, end - 0.8, end - 0.2);
  EXPECT_NEAR(shape.hertz, kToneHz, 5);
  EXPECT_NEAR(shape.peak, kTonePeak, kTonePeak * 0.25);
}

// Packet streams: damaged packets between real ones leave the decoder usable.
class PacketStreamTest : public ToneTest {};

TEST_P(PacketStreamTest, SurvivesRandomPacketsAndDecodesTheRealOnesAfter) {
  std::string error;
  ASSERT_TRUE(decoder_->Open(Info(), error)) << error;
  std::mt19937 random(7);
  Decoded noise;
  for (int i = 0; i < 200; ++i) {
    std::vector<uint8_t> packet(1 + random() % 700);
    for (uint8_t& byte : packet) byte = uint8_t(random() & 0xFE);  // even first bytes: not header packets
    Feed(*decoder_, packet.data(), packet.size(), dshow::kNoTime, noise);
  }
  ExpectWellFormed(noise);
  decoder_->Flush();
  Decoded decoded;
  for (const Packet& packet : demuxed_.packets) Feed(*decoder_, packet.data.data(), packet.data.size(), packet.start, decoded);
  ExpectWellFormed(decoded);
  const ToneShape shape = MeasureTone(decoded.Channel(0), GetParam().rate, 0.2, 0.8);
  EXPECT_NEAR(shape.hertz, kToneHz, 5);
  EXPECT_NEAR(shape.peak, kTonePeak, kTonePeak * 0.25);
}

INSTANTIATE_TEST_SUITE_P(Codecs, ToneTest, ::testing::ValuesIn(kToneCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Codecs, SeekTest,
                         ::testing::ValuesIn(CasesWhere([](const ToneCase& c) { return c.feeding != Feeding::kOggPackets; })),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Codecs, ByteStreamTest,
                         ::testing::ValuesIn(CasesWhere([](const ToneCase& c) { return c.feeding == Feeding::kBytes; })),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Codecs, PacketStreamTest,
                         ::testing::ValuesIn(CasesWhere([](const ToneCase& c) { return c.feeding == Feeding::kPackets; })),
                         CaseName);

// AC-3 frames carry a checksum: a frame damaged in transit becomes silence of
// its length instead of noise, and the time line does not shift.
TEST(Ac3DamageTest, DamagedFrameBecomesSilenceOfItsLength) {
  TempFolder folder;
  const std::string path = folder.File("tone.ac3");
  ASSERT_TRUE(EncodeTone(path, 48000, "-c:a ac3 -b:a 192k"));
  const Demuxed demuxed = Demux(path);
  ASSERT_GT(demuxed.packets.size(), 20u);
  std::vector<uint8_t> bytes;
  size_t damagedFrameStart = 0;
  for (size_t i = 0; i < demuxed.packets.size(); ++i) {
    if (i == 10) damagedFrameStart = bytes.size();
    bytes.insert(bytes.end(), demuxed.packets[i].data.begin(), demuxed.packets[i].data.end());
  }
  bytes[damagedFrameStart + demuxed.packets[10].data.size() / 2] ^= 0x5A;

  auto decoder = dshow::CreateAudioDecoder(AudioCodec::kAc3);
  std::string error;
  ASSERT_TRUE(decoder->Open({AudioCodec::kAc3, 48000, 2, {}}, error)) << error;
  Decoded decoded;
  Feed(*decoder, bytes.data(), bytes.size(), 0, decoded);
  decoder->Drain(decoded.blocks);
  EXPECT_EQ(decoded.errors, 1);
  EXPECT_NEAR(decoded.Seconds(), demuxed.packetSeconds, 1e-6);
  const std::vector<int16_t> left = decoded.Channel(0);
  ASSERT_GE(left.size(), 11u * 1536);
  EXPECT_TRUE(std::all_of(left.begin() + 10 * 1536, left.begin() + 11 * 1536, [](int16_t s) { return s == 0; }));
  const ToneShape after = MeasureTone(left, 48000, 12 * 1536 / 48000.0, 0.9);
  EXPECT_NEAR(after.hertz, kToneHz, 5);
  EXPECT_NEAR(after.peak, kTonePeak, kTonePeak * 0.25);
}

// Random bytes never crash a decoder and never pass for sound.
struct GarbageCase {
  const char* name;
  AudioCodec codec;
  bool silenceGuaranteed;  // the format has checks strong enough that nothing comes out
};

const GarbageCase kGarbageCases[] = {
    {"Mpeg", AudioCodec::kMpegAudio, false},  // no checksum: a lucky header decodes as noise
    {"Ac3", AudioCodec::kAc3, true},
    {"Dts", AudioCodec::kDts, true},
    // FAAD hands out nothing for the first frame (it only primes the overlap).
    {"AacAdts", AudioCodec::kAac, true},
};

void PrintTo(const GarbageCase& garbage, std::ostream* os) { *os << garbage.name; }

class GarbageTest : public ::testing::TestWithParam<GarbageCase> {};

TEST_P(GarbageTest, RandomBytesGiveErrorsOrSilence) {
  std::mt19937 random(1234);
  std::vector<uint8_t> bytes(4 * 1024 * 1024);
  for (uint8_t& byte : bytes) byte = uint8_t(random());
  auto decoder = dshow::CreateAudioDecoder(GetParam().codec);
  std::string error;
  ASSERT_TRUE(decoder->Open({GetParam().codec, 48000, 2, {}}, error)) << error;
  Decoded decoded;
  for (size_t at = 0; at < bytes.size(); at += 10000) {
    Feed(*decoder, &bytes[at], std::min<size_t>(10000, bytes.size() - at), dshow::kNoTime, decoded);
  }
  decoder->Drain(decoded.blocks);
  ExpectWellFormed(decoded);
  if (GetParam().silenceGuaranteed) {
    EXPECT_TRUE(decoded.Silent());
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, GarbageTest, ::testing::ValuesIn(kGarbageCases),
                         [](const ::testing::TestParamInfo<GarbageCase>& info) { return info.param.name; });

}  // namespace
