/*
 * Checks the kit audio decoder filter both inside a graph and on its own. KitDecoderGraph builds a
 * graph of file source, splitter, the registered decoder ranked first for the splitter's audio
 * type, and a counting sink, with no reference clock. The parameterised tests make a three-second
 * tone for each codec, run it to the end (or after a seek) and check the chosen class id, the PCM
 * output format and the blocks the sink collected. The last test checks each decoder's input-type
 * check and which class the registry ranks first for types outside these four codecs.
 */
#include <gtest/gtest.h>

#include "platform/com/class_registry.h"
#include "platform/com/wide_text.h"
#include "platform/dshow/kit/async_file_source.h"
#include "platform/dshow/av/av_splitter.h"
#include "platform/dshow/base/enumerators.h"
#include "platform/dshow/runtime/filter_graph.h"
#include "platform/dshow/filter_kit.h"
#include "platform/dshow/runtime/filter_registry.h"
#include "platform/dshow/kit/kit_audio_decoder_filter.h"
#include "tests/platform/dshow/test_filters.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using dshow::AudioCodec;

// One second in reference-time units; block times are divided by it to compare them in seconds.
constexpr REFERENCE_TIME kSecond = kUnitsPerSecond;
// Upper bound for WaitForCompletion, so a stalled graph ends the test instead of hanging it.
constexpr LONG kCompletionGuardMs = 60'000;
constexpr double kToneSeconds = 3.0;

// A tone file name paired with the codec whose kit decoder the registry should rank first for it.
struct Clip {
  const char* fileName;
  AudioCodec codec;
};

// file -> source -> splitter -> the kit decoder the registry ranks first -> sink.
class KitDecoderGraph {
 public:
  // Returns the first failing HRESULT: VFW_E_NOT_FOUND when no splitter output's first type is
  // audio, and VFW_E_CANNOT_CONNECT when the registry has no candidate. Only the decoder's output
  // type is read back; the sink's format comes from that connection.
  HRESULT Open(const std::string& path, CountingSink* sink) {
    RegisterMediaGraphClasses();
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IFilterGraph::kIid, graph_.PutVoid());
    if (FAILED(hr)) return hr;
    control_ = graph_.As<IMediaControl>();
    events_ = graph_.As<IMediaEventEx>();
    seeking_ = graph_.As<IMediaSeeking>();
    // With no sync source the graph has no reference clock, so the sink takes each sample as soon
    // as it is decoded and the run is not paced in real time.
    graph_.As<IMediaFilter>()->SetSyncSource(nullptr);
    ComPtr<IBaseFilter> source, splitter;
    CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_ALL, IBaseFilter::kIid, source.PutVoid());
    CoCreateInstance(CLSID_AvSplitter, nullptr, CLSCTX_ALL, IBaseFilter::kIid, splitter.PutVoid());
    hr = source.As<IFileSourceFilter>()->Load(Utf8ToWide(path).c_str(), nullptr);
    if (FAILED(hr)) return hr;
    graph_->AddFilter(source.Get(), L"source");
    graph_->AddFilter(splitter.Get(), L"splitter");
    // The splitter's first pin is wired to the source before its pins are searched for an audio
    // output.
    hr = graph_->ConnectDirect(ListPins(source.Get())[0].Get(), ListPins(splitter.Get())[0].Get(), nullptr);
    if (FAILED(hr)) return hr;
    ComPtr<IPin> audioOut;
    for (const ComPtr<IPin>& pin : ListPins(splitter.Get())) {
      PIN_DIRECTION dir;
      pin->QueryDirection(&dir);
      // Each match overwrites audioOut, so if several outputs carry audio the last one listed is
      // used.
      if (dir == PINDIR_OUTPUT && ListMediaTypes(pin.Get())[0].majortype == MEDIATYPE_Audio) audioOut = pin;
    }
    if (!audioOut) return VFW_E_NOT_FOUND;
    // The decoder as intelligent connect would choose it: highest merit first.
    CMediaType offered = ListMediaTypes(audioOut.Get())[0];
    // The minimum merit of MERIT_DO_NOT_USE + 1 leaves out filters registered as not for automatic
    // use.
    auto candidates = FilterRegistry::Instance().MatchingFilters({offered.majortype, offered.subtype}, true,
                                                                 MERIT_DO_NOT_USE + 1, true);
    if (candidates.empty()) return VFW_E_CANNOT_CONNECT;
    // Kept so the test can compare it with the class id expected for the clip's codec.
    chosen_ = candidates.front().clsid;
    hr = CoCreateInstance(chosen_, nullptr, CLSCTX_ALL, IBaseFilter::kIid, decoder_.PutVoid());
    if (FAILED(hr)) return hr;
    graph_->AddFilter(decoder_.Get(), L"audio decoder");
    graph_->AddFilter(sink, L"audio sink");
    // The decoder's first pin is taken as its input and its second as its output.
    auto decoderPins = ListPins(decoder_.Get());
    hr = graph_->ConnectDirect(audioOut.Get(), decoderPins[0].Get(), nullptr);
    if (SUCCEEDED(hr)) hr = graph_->ConnectDirect(decoderPins[1].Get(), sink->InputPin(), nullptr);
    // The first type the connected output lists is kept for the PCM format checks.
    if (SUCCEEDED(hr)) output_ = ListMediaTypes(decoderPins[1].Get()).front();
    return hr;
  }

  // Returns -1 if Run fails, otherwise the event code. The code starts at 0, so a guard timeout
  // that leaves it unset reads as 0, never as EC_COMPLETE.
  LONG RunToCompletion() {
    if (FAILED(control_->Run())) return -1;
    LONG code = 0;
    events_->WaitForCompletion(kCompletionGuardMs, &code);
    return code;
  }
  void Stop() { control_->Stop(); }
  // Both positions are absolute reference times; the seek test calls this before running.
  HRESULT SeekTo(LONGLONG start, LONGLONG stop) {
    return seeking_->SetPositions(&start, AM_SEEKING_AbsolutePositioning, &stop, AM_SEEKING_AbsolutePositioning);
  }
  const CLSID& Chosen() const { return chosen_; }
  const CMediaType& Output() const { return output_; }

 private:
  ComPtr<IFilterGraph> graph_;
  ComPtr<IMediaControl> control_;
  ComPtr<IMediaEventEx> events_;
  ComPtr<IMediaSeeking> seeking_;
  ComPtr<IBaseFilter> decoder_;
  CLSID chosen_{};
  CMediaType output_;
};

class KitAudioDecoderGraphTest : public ::testing::TestWithParam<Clip> {};

// Each instantiation carries one Clip through GetParam.
TEST_P(KitAudioDecoderGraphTest, DeliversTheWholeToneInOrder) {
  TempFolder folder;
  std::string clip = MakeMediaClip(folder.Path(), GetParam().fileName, ClipKind::kAudioOnly, kToneSeconds);
  ASSERT_FALSE(clip.empty());
  // The raw sink is owned by sinkRef at once; the graph also holds it while the filter is added.
  auto* sink = new CountingSink(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
  ComPtr<IBaseFilter> sinkRef(sink);
  {
    KitDecoderGraph g;
    ASSERT_EQ(g.Open(clip, sink), S_OK);
    EXPECT_EQ(g.Chosen(), CKitAudioDecoderFilter::ClassIdFor(GetParam().codec));
    const WAVEFORMATEX* wfx = g.Output().FormatAs<WAVEFORMATEX>();
    ASSERT_NE(wfx, nullptr);
    // 16-bit stereo makes one frame 4 bytes; the loop below counts frames as length / 4 and
    // requires whole frames per block.
    EXPECT_EQ(wfx->wBitsPerSample, 16);
    EXPECT_EQ(wfx->nChannels, 2);
    EXPECT_EQ(wfx->nSamplesPerSec, 44100u);
    ASSERT_EQ(g.RunToCompletion(), EC_COMPLETE);

    auto blocks = sink->Samples();
    ASSERT_FALSE(blocks.empty());
    long long frames = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_LE(blocks[i].length, CKitAudioDecoderFilter::kMaxBlockBytes);
      EXPECT_EQ(blocks[i].length % 4, 0);
      EXPECT_LT(blocks[i].start, blocks[i].stop);
      if (i > 0) {
        // Strictly rising absolute times mean no block is repeated or out of order.
        EXPECT_GT(blocks[i].absolute, blocks[i - 1].absolute) << "block " << i;
      }
      frames += blocks[i].length / 4;
    }
    // The first block must start within 0.1 s of zero.
    EXPECT_NEAR(static_cast<double>(blocks.front().absolute) / kSecond, 0.0, 0.1);
    // The whole tone: within a couple of codec frames of encoder delay.
    EXPECT_NEAR(static_cast<double>(frames) / 44100, kToneSeconds, 0.1);
    // Times follow the sample count.
    const auto& last = blocks.back();
    // Three seconds at 44100 Hz is 132300 frames, so the last block should stop near 3.0 s.
    EXPECT_NEAR(static_cast<double>(last.stop) / kSecond, kToneSeconds, 0.15);
    g.Stop();
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, KitAudioDecoderGraphTest,
                         ::testing::Values(Clip{"tone.mp3", AudioCodec::kMpegAudio}, Clip{"tone.ac3", AudioCodec::kAc3},
                                           Clip{"tone.m4a", AudioCodec::kAac}, Clip{"tone.ogg", AudioCodec::kVorbis}),
                         [](const auto& info) {
                           // The test name is the extension: "tone.m4a" gives "m4a". With no dot,
                           // find returns npos and npos + 1 wraps to 0, giving the whole name.
                           std::string name = info.param.fileName;
                           return name.substr(name.find('.') + 1);
                         });

// A seek flushes the decoder: only the asked second comes out, from its start.
TEST_P(KitAudioDecoderGraphTest, SeekingYieldsOnlyTheAskedRange) {
  TempFolder folder;
  std::string clip = MakeMediaClip(folder.Path(), GetParam().fileName, ClipKind::kAudioOnly, kToneSeconds);
  ASSERT_FALSE(clip.empty());
  auto* sink = new CountingSink(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
  ComPtr<IBaseFilter> sinkRef(sink);
  KitDecoderGraph g;
  ASSERT_EQ(g.Open(clip, sink), S_OK);
  // Seek before running: start at 1 s, stop at 2 s.
  ASSERT_EQ(g.SeekTo(1 * kSecond, 2 * kSecond), S_OK);
  ASSERT_EQ(g.RunToCompletion(), EC_COMPLETE);
  auto blocks = sink->Samples();
  ASSERT_FALSE(blocks.empty());
  long long frames = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (i > 0) {
      EXPECT_GT(blocks[i].absolute, blocks[i - 1].absolute) << "block " << i;
    }
    frames += blocks[i].length / 4;
  }
  EXPECT_GE(blocks.front().absolute, 1 * kSecond);
  // The last block's absolute start plus its own length must end by 2 s.
  EXPECT_LE(blocks.back().absolute + (blocks.back().stop - blocks.back().start), 2 * kSecond);
  // One second is 44100 frames; 0.05 s allows 2205 frames either way.
  EXPECT_NEAR(static_cast<double>(frames) / 44100, 1.0, 0.05);
  g.Stop();
}

// Decoders are built directly for three codecs, and the registry's ranking is checked for two
// types no such decoder takes.
TEST(KitAudioDecoderFilterTest, TakesOnlyItsCodecsTypes) {
  RegisterMediaGraphClasses();
  auto* mpeg = new CKitAudioDecoderFilter(AudioCodec::kMpegAudio);
  auto* ac3 = new CKitAudioDecoderFilter(AudioCodec::kAc3);
  auto* vorbis = new CKitAudioDecoderFilter(AudioCodec::kVorbis);
  // The ComPtrs take over the raw filters so they are released at the end of the test.
  ComPtr<IBaseFilter> refs[] = {ComPtr<IBaseFilter>(mpeg), ComPtr<IBaseFilter>(ac3), ComPtr<IBaseFilter>(vorbis)};
  CMediaType mt(MEDIATYPE_Audio, MEDIASUBTYPE_MP3);
  mt.formattype = FORMAT_WaveFormatEx;
  // The format block is a bare WAVEFORMATEX whose cbSize is 0, so it carries no extra bytes after
  // the header.
  auto* wfx = reinterpret_cast<WAVEFORMATEX*>(mt.AllocFormatBuffer(sizeof(WAVEFORMATEX)));
  *wfx = WAVEFORMATEX{0x55, 2, 44100, 16000, 1, 0, 0};
  EXPECT_EQ(mpeg->CheckInputType(mt), S_OK);
  mt.subtype = MEDIASUBTYPE_DOLBY_AC3;
  // Changing only the subtype moves the type from the MPEG audio decoder to the AC-3 one.
  EXPECT_EQ(mpeg->CheckInputType(mt), VFW_E_TYPE_NOT_ACCEPTED);
  EXPECT_EQ(ac3->CheckInputType(mt), S_OK);
  // Vorbis needs its headers in the format block.
  mt.subtype = MEDIASUBTYPE_Vorbis;
  // With cbSize 0 the block holds no Vorbis headers, so the type is refused.
  EXPECT_EQ(vorbis->CheckInputType(mt), VFW_E_TYPE_NOT_ACCEPTED);
  // The libavcodec decoder keeps what the kit's own do not take.
  EXPECT_FALSE(CKitAudioDecoderFilter::CodecForMediaType(CMediaType(MEDIATYPE_Audio, MEDIASUBTYPE_WMAUDIO2)));
  auto wma = FilterRegistry::Instance().MatchingFilters({MEDIATYPE_Audio, MEDIASUBTYPE_WMAUDIO2}, true,
                                                        MERIT_DO_NOT_USE + 1, true);
  ASSERT_FALSE(wma.empty());
  // WMA is ranked to the libavcodec-based decoder.
  EXPECT_EQ(wma.front().clsid, CLSID_AvAudioDecoder);
  auto dts = FilterRegistry::Instance().MatchingFilters({MEDIATYPE_Audio, MEDIASUBTYPE_DTS}, true,
                                                        MERIT_DO_NOT_USE + 1, true);
  ASSERT_FALSE(dts.empty());
  // DTS is ranked first to a kit DTS decoder class, not to the libavcodec-based one.
  EXPECT_EQ(dts.front().clsid, CLSID_KitDtsDecoder);
}

}  // namespace
