/*
 * Checks the AVI2AC3 filter, which accepts audio typed by an AC-3 or DTS wave format tag and
 * offers it downstream under the stream subtype with the format block unchanged. The first test
 * connects a TestSource to the filter's input for each media type, then checks which connect, what
 * the output pin offers, and that a sink forcing a changed format is refused. The second runs a
 * graph of file reader, splitter, this filter and a RecordingSink over an ffmpeg-made AVI and
 * compares the received bytes and times with the AC-3 ffmpeg copies out of the same AVI.
 */
#include "platform/dshow/kit/avi2ac3_filter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/com/class_registry.h"
#include "platform/com/wide_text.h"
#include "platform/dshow/base/enumerators.h"
#include "platform/dshow/filter_kit.h"
#include "platform/dshow/runtime/filter_graph.h"
#include "tests/platform/dshow/test_filters.h"
#include "tests/support/temp_folder.h"

namespace {

// Guards against a dead-lock hanging the run; not a speed limit.
constexpr LONG kCompletionGuardMs = 60'000;

// The wave format tag is taken from Data1 of the subtype GUID, where the wave-derived subtypes
// carry it; nBlockAlign is 1 and every other field zero.
CMediaType AudioType(const GUID& subtype, int channels, int rate) {
  CMediaType mt(MEDIATYPE_Audio, subtype);
  mt.formattype = FORMAT_WaveFormatEx;
  WAVEFORMATEX wfx{};
  wfx.wFormatTag = static_cast<WORD>(subtype.Data1);
  wfx.nChannels = static_cast<WORD>(channels);
  wfx.nSamplesPerSec = static_cast<DWORD>(rate);
  wfx.nBlockAlign = 1;
  mt.SetFormat(&wfx, sizeof(wfx));
  return mt;
}

// An unreadable path yields an empty vector, which the caller asserts against.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AviToAc3FilterTest, RetypesAviAc3AndDtsAndNothingElse) {
  // Called first so the CoCreateInstance calls below can resolve the filter class IDs.
  RegisterMediaGraphClasses();
  const struct {
    const char* what;
    CMediaType in;
    bool accepted;
    GUID out;
  } cases[] = {
      {"AC-3 by wave tag", AudioType(MEDIASUBTYPE_WAVE_AC3, 6, 48000), true, MEDIASUBTYPE_DOLBY_AC3},
      {"DTS by wave tag", AudioType(MEDIASUBTYPE_WAVE_DTS, 2, 44100), true, MEDIASUBTYPE_DTS},
      {"AC-3 as a stream type already", AudioType(MEDIASUBTYPE_DOLBY_AC3, 2, 48000), false, GUID_NULL},
      {"PCM", AudioType(MEDIASUBTYPE_PCM, 2, 48000), false, GUID_NULL},
      {"no channels", AudioType(MEDIASUBTYPE_WAVE_AC3, 0, 48000), false, GUID_NULL},
      {"no format block", CMediaType(MEDIATYPE_Audio, MEDIASUBTYPE_WAVE_AC3), false, GUID_NULL},
  };
  // A fresh filter is created for each case, so a refused connection leaves nothing behind for the
  // next case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IBaseFilter> filter;
    ASSERT_EQ(CoCreateInstance(CLSID_AVI2AC3Filter, nullptr, CLSCTX_ALL, IBaseFilter::kIid, filter.PutVoid()), S_OK);
    CLSID clsid{};
    filter->GetClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_AVI2AC3Filter);
    // sourceRef takes hold of the new source at once, so it is released when the iteration ends,
    // also when the loop continues early.
    auto* source = new TestSource({c.in});
    ComPtr<IBaseFilter> sourceRef(source);
    // pins[0] is used as the filter's input and pins[1] as its output.
    const auto pins = ListPins(filter.Get());
    ASSERT_EQ(pins.size(), 2u);
    // With no preferred type the pins settle on the source's single type; whether that succeeds
    // must match the case's verdict.
    EXPECT_EQ(source->Output()->Connect(pins[0].Get(), nullptr) == S_OK, c.accepted);
    if (!c.accepted) continue;
    // The output is the stream type, the format block unchanged.
    const auto offered = ListMediaTypes(pins[1].Get());
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].majortype, MEDIATYPE_Audio);
    EXPECT_EQ(offered[0].subtype, c.out);
    ASSERT_EQ(offered[0].cbFormat, c.in.cbFormat);
    EXPECT_EQ(std::memcmp(offered[0].pbFormat, c.in.pbFormat, c.in.cbFormat), 0);
    // A downstream that wants the sound changed is refused.
    auto* wrong = new CountingSink(MEDIATYPE_Audio, c.out);
    ComPtr<IBaseFilter> wrongRef(wrong);
    CMediaType other = offered[0];
    // One extra channel in a copy of the offered format makes a type the filter must refuse, as it
    // passes the sound through untouched.
    reinterpret_cast<WAVEFORMATEX*>(other.pbFormat)->nChannels += 1;
    EXPECT_NE(pins[1]->Connect(wrong->InputPin(), &other), S_OK);
    auto* sink = new CountingSink(MEDIATYPE_Audio, c.out);
    ComPtr<IBaseFilter> sinkRef(sink);
    // Without a forced type the same kind of sink connects and takes the offered type.
    EXPECT_EQ(pins[1]->Connect(sink->InputPin(), nullptr), S_OK);
    // Both sides of each link are disconnected explicitly before the filters go out of scope.
    pins[1]->Disconnect();
    sink->InputPin()->Disconnect();
    source->Output()->Disconnect();
    pins[0]->Disconnect();
  }
}

// An AVI's AC-3 comes out of the transform byte for byte as the file holds
// it, typed for the decoders, with the splitter's times.
TEST(AviToAc3FilterTest, PassesTheAviSoundThroughUnchanged) {
  RegisterMediaGraphClasses();
  TempFolder folder;
  const std::string avi = folder.File("tone.avi"), ac3 = folder.File("tone.ac3");
  // A 2-second 440 Hz stereo tone at 48 kHz, encoded as AC-3 inside an AVI that holds only this
  // one stream.
  const std::string make = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                           "'sine=frequency=440:sample_rate=48000:duration=2' -ac 2 -c:a ac3 '" + avi + "'";
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  // Stream copy pulls the same AC-3 out of the AVI without re-encoding, giving the exact bytes the
  // sink should receive.
  const std::string copy =
      "ffmpeg -nostdin -hide_banner -loglevel error -y -i '" + avi + "' -c:a copy -f ac3 '" + ac3 + "'";
  ASSERT_EQ(std::system(copy.c_str()), 0) << copy;
  const std::vector<std::uint8_t> expected = ReadFile(ac3);
  ASSERT_FALSE(expected.empty());

  ComPtr<IFilterGraph> graph;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IFilterGraph::kIid, graph.PutVoid()), S_OK);
  // Without a reference clock the graph pushes samples as fast as it can instead of in real time.
  graph.As<IMediaFilter>()->SetSyncSource(nullptr);
  ComPtr<IBaseFilter> source, splitter, transform;
  CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_ALL, IBaseFilter::kIid, source.PutVoid());
  CoCreateInstance(CLSID_AvSplitter, nullptr, CLSCTX_ALL, IBaseFilter::kIid, splitter.PutVoid());
  CoCreateInstance(CLSID_AVI2AC3Filter, nullptr, CLSCTX_ALL, IBaseFilter::kIid, transform.PutVoid());
  auto* sink = new RecordingSink(MEDIATYPE_Audio, MEDIASUBTYPE_DOLBY_AC3);
  ComPtr<IBaseFilter> sinkRef(sink);
  ASSERT_EQ(source.As<IFileSourceFilter>()->Load(Utf8ToWide(avi).c_str(), nullptr), S_OK);
  graph->AddFilter(source.Get(), L"source");
  graph->AddFilter(splitter.Get(), L"splitter");
  graph->AddFilter(transform.Get(), L"AVI<->AC3/DTS");
  graph->AddFilter(sink, L"sink");
  // The splitter's pins are listed only after its input is connected, when the test expects two:
  // the input and one output for the tone.
  ASSERT_EQ(graph->ConnectDirect(ListPins(source.Get())[0].Get(), ListPins(splitter.Get())[0].Get(), nullptr), S_OK);
  const auto splitterPins = ListPins(splitter.Get());
  ASSERT_EQ(splitterPins.size(), 2u);
  // AVI names its AC-3 by wave format tag.
  EXPECT_EQ(ListMediaTypes(splitterPins[1].Get()).at(0).subtype, MEDIASUBTYPE_WAVE_AC3);
  const auto transformPins = ListPins(transform.Get());
  ASSERT_EQ(graph->ConnectDirect(splitterPins[1].Get(), transformPins[0].Get(), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(transformPins[1].Get(), sink->InputPin(), nullptr), S_OK);

  ASSERT_EQ(graph.As<IMediaControl>()->Run(), S_OK);
  LONG code = 0;
  // code starts at 0, so a wait that ends without completion fails the check below.
  graph.As<IMediaEventEx>()->WaitForCompletion(kCompletionGuardMs, &code);
  EXPECT_EQ(code, EC_COMPLETE);
  // The graph is stopped before the sink's data is read, so nothing more arrives during the
  // comparison.
  graph.As<IMediaControl>()->Stop();
  EXPECT_TRUE(sink->Data() == expected) << sink->Data().size() << " bytes against " << expected.size();
  const auto samples = sink->Samples();
  ASSERT_FALSE(samples.empty());
  // The first sample starts at zero and each later one strictly after its predecessor.
  EXPECT_EQ(samples.front().start, 0);
  for (std::size_t i = 1; i < samples.size(); ++i) EXPECT_GT(samples[i].start, samples[i - 1].start) << i;
}

}  // namespace
