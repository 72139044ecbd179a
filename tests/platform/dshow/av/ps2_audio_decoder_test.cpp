/*
 * Tests the PS2 ADPCM audio decoder filter: which input types it takes, the block size it finds in
 * them, its registration, and its decoding in real filter graphs. One graph reads an ADS file
 * through a file source and a splitter, and compares the PCM with what the ffmpeg command-line
 * tool decodes from the same file. Another graph feeds hand-built MPEG-2 PES packets from a test
 * source. Both check the sound against the tone it was encoded from, and check the time stamps of
 * the decoded samples.
 */
#include "platform/dshow/av/av_ps2_audio_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/com/class_registry.h"
#include "platform/com/wide_text.h"
#include "platform/dshow/base/enumerators.h"
#include "platform/dshow/filter_kit.h"
#include "platform/dshow/runtime/filter_graph.h"
#include "platform/dshow/runtime/filter_registry.h"
#include "tests/platform/dshow/av/psx_adpcm.h"
#include "tests/platform/dshow/test_filters.h"
#include "tests/support/temp_folder.h"

namespace {

// Guards against a dead-lock hanging the run; not a speed limit.
constexpr LONG kCompletionGuardMs = 60'000;

// Builds a PS2 ADPCM media type with a WAVEFORMATEX format block. A nonzero interleave adds cbSize
// bytes after the structure to hold it; zero leaves the block as the bare structure.
CMediaType Ps2Type(const GUID& major, int channels, int rate, WORD blockAlign, std::uint32_t interleave = 0) {
  CMediaType mt(major, MEDIASUBTYPE_PS2_ADPCM);
  mt.formattype = FORMAT_WaveFormatEx;
  WAVEFORMATEX wfx{};
  wfx.wFormatTag = 0xF521;
  wfx.nChannels = static_cast<WORD>(channels);
  wfx.nSamplesPerSec = static_cast<DWORD>(rate);
  wfx.nBlockAlign = blockAlign;
  wfx.wBitsPerSample = 4;
  // The PS2 format block: the WAVEFORMATEX, then one channel's interleave.
  if (interleave) wfx.cbSize = sizeof(std::uint32_t);
  std::vector<std::uint8_t> block(sizeof(WAVEFORMATEX) + wfx.cbSize);
  std::memcpy(block.data(), &wfx, sizeof(wfx));
  if (interleave) std::memcpy(block.data() + sizeof(wfx), &interleave, sizeof(interleave));
  mt.SetFormat(block.data(), block.size());
  return mt;
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, which the callers assert against.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::int16_t> AsSamples(const std::vector<std::uint8_t>& bytes) {
  // An odd last byte is dropped, and the bytes are read as 16-bit samples in the host's byte
  // order.
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// Signal to noise of the decoded sound against the tone it was made from.
double SignalToNoiseDb(const std::vector<std::int16_t>& tone, const std::vector<std::int16_t>& decoded) {
  // Only as many samples as both vectors hold are compared, and noise is floored at 1 so identical
  // sound gives a finite value; for example, signal 1e6 over noise 1e4 gives 10·log10(100) = 20
  // dB.
  double signal = 0, noise = 0;
  for (std::size_t i = 0; i < tone.size() && i < decoded.size(); ++i) {
    signal += double(tone[i]) * tone[i];
    noise += std::pow(double(tone[i]) - decoded[i], 2);
  }
  return 10 * std::log10(signal / std::max(noise, 1.0));
}

// A graph run without a clock: as fast as the sink takes the sound.
struct Ps2Graph {
  ComPtr<IFilterGraph> graph;
  ComPtr<IBaseFilter> decoder;

  HRESULT Create() {
    RegisterMediaGraphClasses();
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IFilterGraph::kIid, graph.PutVoid());
    if (FAILED(hr)) return hr;
    graph.As<IMediaFilter>()->SetSyncSource(nullptr);
    hr = CoCreateInstance(CLSID_KitPs2AudioDecoder, nullptr, CLSCTX_ALL, IBaseFilter::kIid, decoder.PutVoid());
    if (FAILED(hr)) return hr;
    return graph->AddFilter(decoder.Get(), L"PS2 Audio Decoder");
  }
  // Indexes the decoder's pins in ListPins order; the tests connect pin 0 as the input and pin 1
  // as the output.
  IPin* DecoderPin(int n) { return ListPins(decoder.Get())[n].Get(); }
  LONG Run() {
    if (FAILED(graph.As<IMediaControl>()->Run())) return -1;
    // A failed Run returns -1 without waiting; otherwise the code from WaitForCompletion is
    // returned, starting from 0.
    LONG code = 0;
    graph.As<IMediaEventEx>()->WaitForCompletion(kCompletionGuardMs, &code);
    return code;
  }
  void Stop() { graph.As<IMediaControl>()->Stop(); }
};

TEST(Ps2AudioDecoderTest, TakesPs2AudioOnlyWithAUsableInterleave) {
  CPs2AudioDecoder decoder;
  // BlockBytesOf gives the bytes of one interleave block across all channels. Mono with no layout
  // gives 16. Stereo takes its block alignment or, when present, the interleave word times two:
  // 0x800 gives 0x1000, and 0x40 beats an alignment of 0x20 to give 0x80. A block that is not a
  // whole number of frames, or one over 64 KiB (0x8000 × 2 = 0x10000), gives 0. A missing rate or
  // a video major type leaves the block size as it is, yet makes CheckInputType refuse the type.
  const struct {
    const char* what;
    CMediaType type;
    long blockBytes;
    bool accepted;
  } cases[] = {
      {"mono, nothing about interleave", Ps2Type(MEDIATYPE_Audio, 1, 22050, 0), 16, true},
      {"stereo by block alignment", Ps2Type(MEDIATYPE_Audio, 2, 48000, 0x80), 0x80, true},
      {"stereo by the PS2 format block", Ps2Type(MEDIATYPE_MPEG2_PES, 2, 48000, 0, 0x800), 0x1000, true},
      {"the interleave word wins", Ps2Type(MEDIATYPE_MPEG2_PACK, 2, 48000, 0x20, 0x40), 0x80, true},
      {"stereo without a layout", Ps2Type(MEDIATYPE_Audio, 2, 48000, 0), 0, false},
      {"interleave not whole frames", Ps2Type(MEDIATYPE_Audio, 2, 48000, 0, 24), 0, false},
      {"blocks past 64 KiB", Ps2Type(MEDIATYPE_Audio, 2, 48000, 0, 0x8000), 0, false},
      {"block alignment not whole frames", Ps2Type(MEDIATYPE_Audio, 2, 48000, 48), 0, false},
      {"no rate", Ps2Type(MEDIATYPE_Audio, 1, 0, 0), 16, false},
      {"too many channels", Ps2Type(MEDIATYPE_Audio, 9, 48000, 9 * 16), 0, false},
      {"a video major type", Ps2Type(MEDIATYPE_Video, 1, 22050, 0), 16, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CPs2AudioDecoder::BlockBytesOf(c.type), c.blockBytes);
    EXPECT_EQ(decoder.CheckInputType(c.type), c.accepted ? S_OK : VFW_E_TYPE_NOT_ACCEPTED);
  }
  // A valid stereo layout still needs the PS2 subtype, and a type with no format block is refused.
  CMediaType ac3 = Ps2Type(MEDIATYPE_Audio, 2, 48000, 0x80);
  ac3.subtype = MEDIASUBTYPE_DOLBY_AC3;
  EXPECT_EQ(decoder.CheckInputType(ac3), VFW_E_TYPE_NOT_ACCEPTED);
  CMediaType bare(MEDIATYPE_Audio, MEDIASUBTYPE_PS2_ADPCM);
  EXPECT_EQ(decoder.CheckInputType(bare), VFW_E_TYPE_NOT_ACCEPTED);
}

TEST(Ps2AudioDecoderTest, IsRegisteredForThePs2SubtypeWithPcmOut) {
  RegisterMediaGraphClasses();
  // Exactly one registered filter must match the PS2 subtype on audio.
  const auto decoders = FilterRegistry::Instance().MatchingFilters({MEDIATYPE_Audio, MEDIASUBTYPE_PS2_ADPCM}, true,
                                                                  MERIT_DO_NOT_USE + 1, true);
  ASSERT_EQ(decoders.size(), 1u);
  EXPECT_EQ(decoders[0].clsid, CLSID_KitPs2AudioDecoder);
  EXPECT_EQ(decoders[0].name, L"PS2 Audio Decoder");
}

struct AdsCase {
  int channels;
  int rate;
  int interleave;
};

class Ps2FileTest : public ::testing::TestWithParam<AdsCase> {};

// ADS file -> source -> splitter -> PS2 decoder -> sink: the same sound as
// the ffmpeg tool decodes from the file, and close to the tone it holds.
TEST_P(Ps2FileTest, DecodesAnAdsFileAsTheFfmpegToolDoes) {
  const AdsCase c = GetParam();
  TempFolder folder;
  const std::vector<std::int16_t> tone = psx::Tone(c.channels, c.rate, 1.5);
  // The tone is encoded and written as an ADS file, then decoded by the ffmpeg tool to raw 16-bit
  // little-endian PCM as the reference, so ffmpeg must be reachable through the shell's PATH.
  const std::string ads =
      psx::WriteAds(folder.File("tone.ads"), psx::Encode(tone, c.channels, c.interleave), c.channels, c.rate, c.interleave);
  const std::string raw = folder.File("tone.raw");
  const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -i '" + ads +
                              "' -f s16le -acodec pcm_s16le '" + raw + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::vector<std::uint8_t> reference = ReadFile(raw);
  ASSERT_FALSE(reference.empty());

  auto* sink = new RecordingSink(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
  // The raw pointer reaches RecordingSink's own methods, while sinkRef holds the filter as a COM
  // reference for the length of the test.
  ComPtr<IBaseFilter> sinkRef(sink);
  Ps2Graph g;
  ASSERT_EQ(g.Create(), S_OK);
  ComPtr<IBaseFilter> source, splitter;
  ASSERT_EQ(CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_ALL, IBaseFilter::kIid, source.PutVoid()), S_OK);
  ASSERT_EQ(CoCreateInstance(CLSID_AvSplitter, nullptr, CLSCTX_ALL, IBaseFilter::kIid, splitter.PutVoid()), S_OK);
  ASSERT_EQ(source.As<IFileSourceFilter>()->Load(Utf8ToWide(ads).c_str(), nullptr), S_OK);
  g.graph->AddFilter(source.Get(), L"source");
  g.graph->AddFilter(splitter.Get(), L"splitter");
  g.graph->AddFilter(sink, L"sink");
  ASSERT_EQ(g.graph->ConnectDirect(ListPins(source.Get())[0].Get(), ListPins(splitter.Get())[0].Get(), nullptr), S_OK);
  const auto splitterPins = ListPins(splitter.Get());
  // The splitter has its input pin plus one output for the file's audio stream. That output offers
  // the PS2 subtype with blocks of interleave × channels bytes, for example 0x40 × 2 = 0x80 in the
  // stereo 48 kHz case.
  ASSERT_EQ(splitterPins.size(), 2u);
  const CMediaType offered = ListMediaTypes(splitterPins[1].Get()).at(0);
  EXPECT_EQ(offered.subtype, MEDIASUBTYPE_PS2_ADPCM);
  EXPECT_EQ(CPs2AudioDecoder::BlockBytesOf(offered), c.interleave * c.channels);
  ASSERT_EQ(g.graph->ConnectDirect(splitterPins[1].Get(), g.DecoderPin(0), nullptr), S_OK);
  ASSERT_EQ(g.graph->ConnectDirect(g.DecoderPin(1), sink->InputPin(), nullptr), S_OK);
  CMediaType out;
  ASSERT_EQ(g.DecoderPin(1)->ConnectionMediaType(&out), S_OK);
  const WAVEFORMATEX* wfx = out.FormatAs<WAVEFORMATEX>();
  ASSERT_NE(wfx, nullptr);
  EXPECT_EQ(wfx->nChannels, c.channels);
  EXPECT_EQ(static_cast<int>(wfx->nSamplesPerSec), c.rate);
  EXPECT_EQ(wfx->wBitsPerSample, 16);

  ASSERT_EQ(g.Run(), EC_COMPLETE);
  g.Stop();
  const std::vector<std::uint8_t> decoded = sink->Data();
  EXPECT_EQ(decoded.size(), reference.size());
  // The bytes must match the tool's exactly; the signal-to-noise bound then ties both to the tone,
  // not only to each other.
  EXPECT_TRUE(decoded == reference) << "the decoded sound differs from the ffmpeg tool's";
  EXPECT_GT(SignalToNoiseDb(tone, AsSamples(decoded)), 20.0);
  const auto blocks = sink->Samples();
  ASSERT_FALSE(blocks.empty());
  EXPECT_EQ(blocks.front().start, 0);
  // Each sample takes two bytes per channel, so 384000 bytes of stereo at 48 kHz last 2 s, and the
  // last stop must land within 1 ms of that.
  const double seconds = double(decoded.size()) / (2.0 * c.channels * c.rate);
  EXPECT_NEAR(double(blocks.back().stop) / kUnitsPerSecond, seconds, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Layouts, Ps2FileTest,
                         ::testing::Values(AdsCase{1, 22050, 16}, AdsCase{2, 48000, 0x40}, AdsCase{2, 44100, 0x800}),
                         [](const auto& info) {
                           return std::to_string(info.param.channels) + "ch_" + std::to_string(info.param.rate) +
                                  "_interleave" + std::to_string(info.param.interleave);
                         });

// One MPEG-2 PES packet of private stream 1 with a time stamp: its payload
// is the substream byte and the audio bytes.
std::vector<std::uint8_t> PesPacket(const std::uint8_t* payload, std::size_t size, REFERENCE_TIME start) {
  // REFERENCE_TIME counts 100 ns units, and ×9/1000 turns them into 90 kHz ticks, so 1 s
  // (10,000,000) becomes 90,000.
  const std::uint64_t pts = static_cast<std::uint64_t>(start) * 9 / 1000;  // 90 kHz
  std::vector<std::uint8_t> packet = {0x00, 0x00, 0x01, 0xBD, 0, 0, 0x81, 0x80, 5};
  // The time stamp's bits are spread over five bytes. Bits 32–30 go into bits 3–1 of the first
  // byte. The rest follow as groups of 8, 7, 8 and 7 bits, and each 7-bit group sits above a set
  // low bit.
  packet.push_back(static_cast<std::uint8_t>(0x21 | ((pts >> 29) & 0x0E)));
  packet.push_back(static_cast<std::uint8_t>(pts >> 22));
  packet.push_back(static_cast<std::uint8_t>(0x01 | ((pts >> 14) & 0xFE)));
  packet.push_back(static_cast<std::uint8_t>(pts >> 7));
  packet.push_back(static_cast<std::uint8_t>(0x01 | ((pts << 1) & 0xFE)));
  packet.push_back(0xA0);  // substream
  packet.insert(packet.end(), payload, payload + size);
  // The length field counts every byte after the first six, big-endian in bytes 4 and 5: a
  // 1000-byte payload makes a 1015-byte packet with length 1009.
  const std::size_t length = packet.size() - 6;
  packet[4] = static_cast<std::uint8_t>(length >> 8);
  packet[5] = static_cast<std::uint8_t>(length);
  return packet;
}

// PES samples that split the interleave blocks anywhere decode to the same
// sound as the whole stream, on one unbroken clock.
TEST(Ps2AudioDecoderTest, DecodesPesPacketsThatSplitBlocksOnOneClock) {
  constexpr int kChannels = 2, kRate = 48000, kInterleave = 0x40;
  const std::vector<std::int16_t> tone = psx::Tone(kChannels, kRate, 1.0);
  const std::vector<std::uint8_t> stream = psx::Encode(tone, kChannels, kInterleave);

  // The type declares PES with an interleave word of 0x40, so blocks are 0x40 × 2 = 128 bytes.
  auto* source = new TestSource({Ps2Type(MEDIATYPE_MPEG2_PES, kChannels, kRate, 0, kInterleave)});
  ComPtr<IBaseFilter> sourceRef(source);
  auto* sink = new RecordingSink(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
  ComPtr<IBaseFilter> sinkRef(sink);
  Ps2Graph g;
  ASSERT_EQ(g.Create(), S_OK);
  g.graph->AddFilter(source, L"source");
  g.graph->AddFilter(sink, L"sink");
  ASSERT_EQ(g.graph->ConnectDirect(source->Output(), g.DecoderPin(0), nullptr), S_OK);
  ASSERT_EQ(g.graph->ConnectDirect(g.DecoderPin(1), sink->InputPin(), nullptr), S_OK);
  // Run is called directly rather than through Ps2Graph::Run, because that wait would block before
  // any packet is pushed; the wait comes after the last push.
  ASSERT_EQ(g.graph.As<IMediaControl>()->Run(), S_OK);
  source->Output()->DeliverNewSegment(0, INT64_MAX, 1.0);

  // 1000 bytes a packet: never a whole number of 128-byte blocks.
  constexpr std::size_t kPayload = 1000;
  const std::size_t frameBytes = psx::kFrameBytes * kChannels;
  // Each packet's start is its offset rounded down to whole frames, times the samples in a frame,
  // in 100 ns units at 48 kHz. Only packets that begin on a frame boundary are marked timed, so
  // the decoder must carry its own clock through the others.
  for (std::size_t at = 0; at < stream.size(); at += kPayload) {
    const std::size_t size = std::min(kPayload, stream.size() - at);
    // The packet's time is that of its first byte (a whole frame or not).
    const REFERENCE_TIME start = static_cast<REFERENCE_TIME>(at / frameBytes) * psx::kFrameSamples * kUnitsPerSecond / kRate;
    QueuedPacket packet;
    packet.data = PesPacket(stream.data() + at, size, start);
    packet.timed = (at % frameBytes) == 0;
    packet.start = start;
    packet.discontinuity = at == 0;
    source->Output()->Push(std::move(packet));
  }
  QueuedPacket end;
  end.endOfStream = true;
  // An end-of-stream sample after the data lets the graph report EC_COMPLETE.
  source->Output()->Push(std::move(end));
  LONG code = 0;
  g.graph.As<IMediaEventEx>()->WaitForCompletion(kCompletionGuardMs, &code);
  EXPECT_EQ(code, EC_COMPLETE);
  g.Stop();

  // Every frame of the stream, the padding of its last block included.
  const std::size_t expected = stream.size() / psx::kFrameBytes * psx::kFrameSamples;
  const std::vector<std::int16_t> decoded = AsSamples(sink->Data());
  EXPECT_EQ(decoded.size(), expected);
  EXPECT_GT(SignalToNoiseDb(tone, decoded), 20.0);
  const auto blocks = sink->Samples();
  ASSERT_FALSE(blocks.empty());
  EXPECT_EQ(blocks.front().start, 0);
  // Each block must start within one 100 ns unit of the previous block's stop: rounding is
  // allowed, but a gap or an overlap is not.
  for (std::size_t i = 1; i < blocks.size(); ++i) EXPECT_LE(std::llabs(blocks[i].start - blocks[i - 1].stop), 1) << i;
  // expected / kChannels samples per channel at kRate give the length in seconds, which the last
  // stop must match to within 0.1 ms.
  EXPECT_NEAR(double(blocks.back().stop) / kUnitsPerSecond, double(expected / kChannels) / kRate, 0.0001);
}

}  // namespace
