// The system filter graph building graphs on its own: RenderFile,
// AddSourceFilter, Connect and Render over the registered-filter data.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>

#include "platform/com/class_registry.h"
#include "platform/com/wide_text.h"
#include "platform/dshow/av/av_video_decoder.h"
#include "platform/dshow/base/enumerators.h"
#include "platform/dshow/base/queued_output_pin.h"
#include "platform/dshow/base/transform_filter.h"
#include "platform/dshow/filter_kit.h"
#include "platform/dshow/preview/preview_audio_renderer.h"
#include "platform/dshow/preview/preview_filters.h"
#include "platform/dshow/preview/preview_video_renderer.h"
#include "platform/dshow/runtime/filter_graph.h"
#include "platform/dshow/runtime/filter_registry.h"
#include "tests/platform/dshow/test_filters.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

// Guards against a dead-lock hanging the run; not a speed limit.
constexpr LONG kCompletionGuardMs = 60'000;

// Types only the test's registered filters know.
constexpr GUID kTypeA = MakeGuid("{5E1F2001-0000-4000-8000-00000000C0DE}");
constexpr GUID kTypeB = MakeGuid("{5E1F2002-0000-4000-8000-00000000C0DE}");
constexpr GUID kTypeC = MakeGuid("{5E1F2003-0000-4000-8000-00000000C0DE}");
constexpr GUID kTypeD = MakeGuid("{5E1F2004-0000-4000-8000-00000000C0DE}");
constexpr GUID kTypeE = MakeGuid("{5E1F2005-0000-4000-8000-00000000C0DE}");
// Class ids of the four filters, each tied by TestFilters and SetUpTestSuite to the types its name
// reads as. kCSink is the only one with a renderer pin. kDToE's output type kTypeE is taken by no
// registered filter, so any path through it is a dead end.
constexpr CLSID kAToB = MakeGuid("{5E1F2101-0000-4000-8000-00000000C0DE}");
constexpr CLSID kBToC = MakeGuid("{5E1F2102-0000-4000-8000-00000000C0DE}");
constexpr CLSID kCSink = MakeGuid("{5E1F2103-0000-4000-8000-00000000C0DE}");
constexpr CLSID kDToE = MakeGuid("{5E1F2104-0000-4000-8000-00000000C0DE}");

// g_made counts every Retyper constructed and g_alive the ones not yet destroyed. The Render tests
// compare both before and after a call to show that a filter was tried and then released.
std::atomic<int> g_made{0}, g_alive{0};

// A transform filter that accepts exactly one input subtype and offers exactly one audio output
// subtype. Receive returns S_OK for every sample and passes nothing on, so these filters only ever
// take part in building graphs, never in playback.
class Retyper final : public CTransformFilter {
 public:
  // Both counters rise on construction; only g_alive falls in the destructor, so g_made never
  // decreases.
  Retyper(const CLSID& clsid, const GUID& in, const GUID& out) : CTransformFilter(clsid), in_(in), out_(out) {
    ++g_made;
    ++g_alive;
  }
  ~Retyper() override { --g_alive; }
  // Only the subtype is compared; the major type of the offered input is not checked.
  HRESULT CheckInputType(const CMediaType& mt) override { return mt.subtype == in_ ? S_OK : VFW_E_TYPE_NOT_ACCEPTED; }
  HRESULT CheckTransform(const CMediaType&, const CMediaType& out) override {
    return out.subtype == out_ ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  // Only position 0 yields a type, so the output pin proposes exactly one: audio with the out_
  // subtype. Any later position ends the enumeration.
  HRESULT GetMediaType(int pos, CMediaType* mt) override {
    if (pos != 0) return VFW_S_NO_MORE_ITEMS;
    *mt = CMediaType(MEDIATYPE_Audio, out_);
    return S_OK;
  }
  // Asks for one 16-byte buffer with alignment 1 and no prefix. The downstream proposal passed as
  // the second argument is ignored, and the allocator's SetProperties result decides the outcome.
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES*) override {
    ALLOCATOR_PROPERTIES request{1, 16, 1, 0}, actual{};
    return alloc->SetProperties(&request, &actual);
  }
  HRESULT Receive(IMediaSample*) override { return S_OK; }

 private:
  GUID in_, out_;
};

// Flags 0 mark an input pin and REG_PINFLAG_B_OUTPUT an output pin. Each pin carries the single
// audio type with the given subtype.
RegisteredPin In(const GUID& subtype) { return {0, {{MEDIATYPE_Audio, subtype}}}; }
RegisteredPin Out(const GUID& subtype) { return {REG_PINFLAG_B_OUTPUT, {{MEDIATYPE_Audio, subtype}}}; }

// The registry data the graph searches. A→B, B→C and the C sink form one complete chain from
// kTypeA to a renderer, while D→E leads nowhere. All four have MERIT_NORMAL, so merit does not
// order them.
std::vector<RegisteredFilter> TestFilters() {
  return {{kAToB, L"A to B", MERIT_NORMAL, {In(kTypeA), Out(kTypeB)}},
          {kBToC, L"B to C", MERIT_NORMAL, {In(kTypeB), Out(kTypeC)}},
          {kCSink, L"C sink", MERIT_NORMAL, {{REG_PINFLAG_B_RENDERER, {{MEDIATYPE_Audio, kTypeC}}}}},
          {kDToE, L"D to E", MERIT_NORMAL, {In(kTypeD), Out(kTypeE)}}};
}

// Counts the filters in the graph that answer QueryAs<I>. The tests count video renderers through
// IPreviewPicture and audio renderers through IBasicAudio.
template <class I>
int CountFiltersWith(IFilterGraph* graph) {
  int n = 0;
  for (const ComPtr<IBaseFilter>& f : ListFilters(graph))
    if (QueryAs<I>(f.Get())) ++n;
  return n;
}

// A null filter yields the value-initialised CLSID rather than a crash.
CLSID ClassOf(IBaseFilter* filter) {
  CLSID clsid{};
  if (filter) filter->GetClassID(&clsid);
  return clsid;
}

// Returns the owner of the peer of the first connected input pin, or an empty pointer when no
// input is connected. QueryPinInfo hands back pFilter with a reference already added, and Attach
// adopts that reference without adding another.
ComPtr<IBaseFilter> UpstreamOf(IBaseFilter* filter) {
  for (const ComPtr<IPin>& pin : ListPins(filter)) {
    PIN_DIRECTION dir;
    pin->QueryDirection(&dir);
    ComPtr<IPin> peer;
    if (dir == PINDIR_INPUT && SUCCEEDED(pin->ConnectedTo(peer.Put()))) {
      PIN_INFO info{};
      peer->QueryPinInfo(&info);
      ComPtr<IBaseFilter> owner;
      owner.Attach(info.pFilter);
      return owner;
    }
  }
  return {};
}

// A source with output pins of fixed types, one stream each.
class PinSource final : public CBaseFilter {
 public:
  // An output pin fixed to one media type. A mismatch is reported as S_FALSE, not as an error
  // code, and GetMediaType offers that single type at position 0 only.
  class Pin final : public CQueuedOutputPin {
   public:
    Pin(PinSource* source, std::wstring name, CMediaType type)
        : CQueuedOutputPin(source, std::move(name)), type_(std::move(type)) {}
    HRESULT CheckMediaType(const CMediaType& mt) override {
      return mt.majortype == type_.majortype && mt.subtype == type_.subtype ? S_OK : S_FALSE;
    }
    HRESULT GetMediaType(int pos, CMediaType* mt) override {
      if (pos != 0) return VFW_S_NO_MORE_ITEMS;
      *mt = type_;
      return S_OK;
    }

   private:
    CMediaType type_;
  };

  // The pins live in pins_ as unique_ptrs, so they exist as long as the filter does.
  PinSource() : CBaseFilter(kTestSourceClass) {}
  // The returned IPin pointer is owned by the source and must not be released by the caller.
  IPin* Add(const std::wstring& name, CMediaType type) {
    pins_.push_back(std::make_unique<Pin>(this, name, std::move(type)));
    return pins_.back().get();
  }
  int GetPinCount() override { return static_cast<int>(pins_.size()); }
  // Out-of-range indices, negative ones included, give nullptr.
  CBasePin* GetPin(int n) override { return n >= 0 && n < GetPinCount() ? pins_[n].get() : nullptr; }

 private:
  std::vector<std::unique_ptr<Pin>> pins_;
};

class GraphBuildingTest : public ::testing::Test {
 protected:
  // Registers both halves each test filter needs. The FilterRegistry entry lets the graph find the
  // class by its pin types, and the ClassRegistry factory lets the graph create it. With only the
  // first, a found filter could not be instantiated.
  static void SetUpTestSuite() {
    RegisterMediaGraphClasses();
    folder_ = new TempFolder();
    for (RegisteredFilter& f : TestFilters()) FilterRegistry::Instance().RegisterFilter(std::move(f));
    ClassRegistry& classes = ClassRegistry::Instance();
    classes.Register(kAToB, [](IUnknown*, HRESULT* hr) -> CUnknown* {
      *hr = S_OK;
      return new Retyper(kAToB, kTypeA, kTypeB);
    });
    classes.Register(kBToC, [](IUnknown*, HRESULT* hr) -> CUnknown* {
      *hr = S_OK;
      return new Retyper(kBToC, kTypeB, kTypeC);
    });
    classes.Register(kDToE, [](IUnknown*, HRESULT* hr) -> CUnknown* {
      *hr = S_OK;
      return new Retyper(kDToE, kTypeD, kTypeE);
    });
    // The sink is a CountingSink, not a Retyper, so creating it moves neither g_made nor g_alive.
    classes.Register(kCSink, [](IUnknown*, HRESULT* hr) -> CUnknown* {
      *hr = S_OK;
      return new CountingSink(MEDIATYPE_Audio, kTypeC);
    });
  }
  // The shared registry cannot forget an entry: ours become inert.
  static void TearDownTestSuite() {
    // Each factory is removed, and each registry entry is overwritten with MERIT_DO_NOT_USE and no
    // pins. Later suites in the same process then cannot pick these filters, even though their
    // entries remain.
    for (const CLSID& clsid : {kAToB, kBToC, kCSink, kDToE}) {
      ClassRegistry::Instance().Unregister(clsid);
      FilterRegistry::Instance().RegisterFilter({clsid, L"", MERIT_DO_NOT_USE, {}});
    }
    delete folder_;
    folder_ = nullptr;
  }
  // The baseline is taken after the graph exists, so Extra() counts only objects a test call
  // leaves behind.
  void SetUp() override {
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IGraphBuilder::kIid, graph_.PutVoid()), S_OK);
    baseline_ = CUnknown::LiveObjects();
  }
  void TearDown() override {
    // The graph is stopped before its last reference is dropped, so a test that left it running is
    // halted first.
    if (graph_) graph_.As<IMediaControl>()->Stop();
    graph_.Reset();
  }
  // Objects beyond the graph itself and what the test holds.
  long Extra() const { return CUnknown::LiveObjects() - baseline_; }

  static TempFolder* folder_;
  ComPtr<IGraphBuilder> graph_;
  long baseline_ = 0;
};
TempFolder* GraphBuildingTest::folder_ = nullptr;

// A file renders through the registered splitter and decoders into the
// registered renderers, and the graph plays every picture.
TEST_F(GraphBuildingTest, RenderFilePlaysThroughRegisteredFilters) {
  // Each case pairs a generated file with the streams it holds. The six containers cover video
  // with audio, audio only and video only.
  const struct {
    const char* file;
    ClipKind kind;
  } cases[] = {
      {"clip.mp4", ClipKind::kVideoAudio}, {"clip.avi", ClipKind::kVideoAudio}, {"clip.mpg", ClipKind::kVideoAudio},
      {"clip.ogv", ClipKind::kVideoAudio}, {"tone.wav", ClipKind::kAudioOnly},  {"silent.mkv", ClipKind::kVideoOnly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Makes a 2-second clip; an empty path means generation failed.
    const std::string path = MakeMediaClip(folder_->Path(), c.file, c.kind, 2.0);
    ASSERT_FALSE(path.empty());
    // A fresh local graph per case, not graph_, so each file is rendered into an empty graph.
    ComPtr<IGraphBuilder> graph;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IGraphBuilder::kIid, graph.PutVoid()), S_OK);
    // The second argument, the playlist, is null.
    ASSERT_EQ(graph->RenderFile(Utf8ToWide(path).c_str(), nullptr), S_OK);
    // The source goes by the file's name.
    ComPtr<IBaseFilter> source;
    // RenderFile names the source filter after the exact path it was given, so the same wide path
    // finds it.
    ASSERT_EQ(graph->FindFilterByName(Utf8ToWide(path).c_str(), source.Put()), S_OK);
    EXPECT_EQ(ClassOf(source.Get()), CLSID_AsyncReader);
    // Video is expected unless the clip is audio only, and audio unless it is video only.
    const bool video = c.kind != ClipKind::kAudioOnly, audio = c.kind != ClipKind::kVideoOnly;
    EXPECT_EQ(CountFiltersWith<IPreviewPicture>(graph.Get()), video ? 1 : 0);
    EXPECT_EQ(CountFiltersWith<IBasicAudio>(graph.Get()), audio ? 1 : 0);
    ComPtr<IPreviewPicture> picture;
    CPreviewAudioRenderer* sound = nullptr;
    // Remembers the video renderer by its IPreviewPicture and the audio renderer by class id. The
    // static_cast relies on that class id identifying a CPreviewAudioRenderer.
    for (const ComPtr<IBaseFilter>& f : ListFilters(graph.Get())) {
      if (auto p = QueryAs<IPreviewPicture>(f.Get())) picture = p;
      if (ClassOf(f.Get()) == CLSID_PreviewAudioRenderer) sound = static_cast<CPreviewAudioRenderer*>(f.Get());
    }
    // With no reference clock, samples are rendered as they arrive, so the 2-second clip need not
    // take 2 seconds of wall time.
    graph.As<IMediaFilter>()->SetSyncSource(nullptr);
    ASSERT_EQ(graph.As<IMediaControl>()->Run(), S_OK);
    LONG code = 0;
    graph.As<IMediaEventEx>()->WaitForCompletion(kCompletionGuardMs, &code);
    EXPECT_EQ(code, EC_COMPLETE);
    graph.As<IMediaControl>()->Stop();
    if (video) {
      ULONG frames = 0;
      ASSERT_EQ(picture->GetFrameCount(&frames), S_OK);
      EXPECT_EQ(frames, 50u);  // 2 s at 25 pictures a second
    }
    if (audio) {
      ASSERT_NE(sound, nullptr);
      // Divides by 4 bytes per frame for 16-bit stereo, then by the rate. For example, 352800
      // bytes / 4 / 44100 = 2.0 s.
      EXPECT_NEAR(static_cast<double>(sound->RenderedBytes()) / 4 / 44100, 2.0, 0.1);
    }
  }
}

TEST_F(GraphBuildingTest, RenderFileLeavesOutStreamsWithoutAWay) {
  // 24-bit big-endian PCM: no registered decoder takes it.
  const std::string path = folder_->File("odd-sound.mkv");
  // Builds a 1-second Matroska file with MPEG-4 video and 24-bit big-endian PCM audio. The path is
  // single-quoted for the shell.
  const std::string make = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                           "testsrc=size=160x120:rate=25:duration=1 -f lavfi -i sine=duration=1 "
                           "-map 0:v -map 1:a -c:v mpeg4 -c:a pcm_s24be '" + path + "'";
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  // VFW_S_PARTIAL_RENDER is a success code: the video stream was rendered and the audio stream was
  // not.
  ASSERT_EQ(graph_->RenderFile(Utf8ToWide(path).c_str(), nullptr), VFW_S_PARTIAL_RENDER);
  EXPECT_EQ(CountFiltersWith<IPreviewPicture>(graph_.Get()), 1);
  EXPECT_EQ(CountFiltersWith<IBasicAudio>(graph_.Get()), 0);
  // Source, splitter, video decoder, video renderer: the attempts for the
  // sound left nothing behind.
  EXPECT_EQ(ListFilters(graph_.Get()).size(), 4u);
}

TEST_F(GraphBuildingTest, FailedRendersLeaveNothingBehind) {
  // 20000 copies of one byte value, content that no splitter recognises.
  const std::string garbage = folder_->Write("noise.avi", std::string(20000, '\x5a'));
  // The cases cover a missing file, a folder, an empty name, unrecognisable content and a URL.
  // Each must fail with its own code.
  const struct {
    std::string path;
    HRESULT expected;
  } cases[] = {
      {folder_->File("missing.mp4"), VFW_E_NOT_FOUND},
      {folder_->Path().string(), VFW_E_NOT_FOUND},
      {"", VFW_E_NOT_FOUND},
      {garbage, VFW_E_CANNOT_RENDER},
      // No URL reader on this system: nothing is fetched.
      {"http://127.0.0.1:1/clip.mp4", VFW_E_CANNOT_LOAD_SOURCE_FILTER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(graph_->RenderFile(Utf8ToWide(c.path).c_str(), nullptr), c.expected);
    // After every failure the graph has no filters and no extra live objects. Whatever a partial
    // build created was removed and freed.
    EXPECT_TRUE(ListFilters(graph_.Get()).empty());
    EXPECT_EQ(Extra(), 0);
  }
  // A null file name is rejected with E_POINTER before any work is done.
  EXPECT_EQ(graph_->RenderFile(nullptr, nullptr), E_POINTER);
}

TEST_F(GraphBuildingTest, AddSourceFilterLoadsTheFileTypedByItsKind) {
  const std::string mkv = MakeMediaClip(folder_->Path(), "kind.mkv", ClipKind::kVideoOnly, 1.0);
  ASSERT_FALSE(mkv.empty());
  ComPtr<IBaseFilter> named, unnamed;
  // The same file is added twice. With a name given, that name is used; with nullptr, the path
  // becomes the filter's name, and both sources coexist.
  ASSERT_EQ(graph_->AddSourceFilter(Utf8ToWide(mkv).c_str(), L"the source", named.Put()), S_OK);
  ASSERT_EQ(graph_->AddSourceFilter(Utf8ToWide(mkv).c_str(), nullptr, unnamed.Put()), S_OK);
  ComPtr<IBaseFilter> found;
  ASSERT_EQ(graph_->FindFilterByName(L"the source", found.Put()), S_OK);
  EXPECT_TRUE(IsSameObject(found.Get(), named.Get()));
  ASSERT_EQ(graph_->FindFilterByName(Utf8ToWide(mkv).c_str(), found.Put()), S_OK);
  EXPECT_TRUE(IsSameObject(found.Get(), unnamed.Get()));
  LPWSTR file = nullptr;
  CMediaType type;
  // GetCurFile allocates the returned name with the COM task allocator, hence the CoTaskMemFree
  // below. The reported type shows the source classified the file as a Matroska stream.
  ASSERT_EQ(QueryAs<IFileSourceFilter>(named.Get())->GetCurFile(&file, &type), S_OK);
  EXPECT_EQ(std::wstring(file), Utf8ToWide(mkv));
  CoTaskMemFree(file);
  EXPECT_EQ(type.majortype, MEDIATYPE_Stream);
  EXPECT_EQ(type.subtype, MEDIASUBTYPE_Matroska);
  // Nothing is connected: only the source was asked for.
  EXPECT_EQ(ListFilters(graph_.Get()).size(), 2u);

  // Failed calls leave the out pointer empty and add no filter, so the count stays at the two
  // sources.
  ComPtr<IBaseFilter> none;
  EXPECT_EQ(graph_->AddSourceFilter(Utf8ToWide(folder_->File("gone.mkv")).c_str(), nullptr, none.Put()),
            VFW_E_NOT_FOUND);
  EXPECT_FALSE(none);
  EXPECT_EQ(graph_->AddSourceFilter(L"http://127.0.0.1:1/a.mkv", nullptr, none.Put()),
            VFW_E_CANNOT_LOAD_SOURCE_FILTER);
  // A null out pointer gives E_POINTER even for a file that exists.
  EXPECT_EQ(graph_->AddSourceFilter(Utf8ToWide(mkv).c_str(), nullptr, nullptr), E_POINTER);
  EXPECT_EQ(ListFilters(graph_.Get()).size(), 2u);
}

// Connect joins two pins through whatever registered filter they need.
TEST_F(GraphBuildingTest, ConnectPutsADecoderBetweenTwoPins) {
  const std::string mp4 = MakeMediaClip(folder_->Path(), "pair.mp4", ClipKind::kVideoAudio, 1.0);
  ASSERT_FALSE(mp4.empty());
  ComPtr<IBaseFilter> source, splitter;
  ASSERT_EQ(graph_->AddSourceFilter(Utf8ToWide(mp4).c_str(), nullptr, source.Put()), S_OK);
  ASSERT_EQ(CoCreateInstance(CLSID_AvSplitter, nullptr, CLSCTX_ALL, IBaseFilter::kIid, splitter.PutVoid()), S_OK);
  ASSERT_EQ(graph_->AddFilter(splitter.Get(), L"splitter"), S_OK);
  // Index 0 is taken as the source's output pin and the splitter's input pin. Once connected, the
  // splitter exposes output pins for the file's streams.
  ASSERT_EQ(graph_->Connect(ListPins(source.Get())[0].Get(), ListPins(splitter.Get())[0].Get()), S_OK);
  // Two identical I420 video sinks, held by picturesRef and otherRef for the whole test.
  auto* pictures = new CountingSink(MEDIATYPE_Video, MEDIASUBTYPE_I420);
  auto* other = new CountingSink(MEDIATYPE_Video, MEDIASUBTYPE_I420);
  ComPtr<IBaseFilter> picturesRef(pictures), otherRef(other);
  graph_->AddFilter(pictures, L"pictures");
  graph_->AddFilter(other, L"other");
  IPin* videoOut = nullptr;
  IPin* audioOut = nullptr;
  // Output pins are sorted by the major type of their first offered type. Any pin that is not
  // video lands in audioOut.
  for (const ComPtr<IPin>& pin : ListPins(splitter.Get())) {
    PIN_DIRECTION dir;
    pin->QueryDirection(&dir);
    if (dir != PINDIR_OUTPUT) continue;
    (ListMediaTypes(pin.Get()).at(0).majortype == MEDIATYPE_Video ? videoOut : audioOut) = pin.Get();
  }
  ASSERT_TRUE(videoOut && audioOut);
  const std::size_t before = ListFilters(graph_.Get()).size();

  // The splitter's compressed video is not I420, so Connect must insert a decoder. The count of
  // before + 1 below shows that exactly one filter was added.
  ASSERT_EQ(graph_->Connect(videoOut, pictures->InputPin()), S_OK);
  ComPtr<IBaseFilter> decoder = UpstreamOf(pictures);
  ASSERT_TRUE(decoder);
  EXPECT_EQ(ClassOf(decoder.Get()), CLSID_AvVideoDecoder);
  ComPtr<IBaseFilter> named;
  // The inserted decoder is found under this name in the graph.
  EXPECT_EQ(graph_->FindFilterByName(L"FFmpeg Video Decoder", named.Put()), S_OK);
  EXPECT_EQ(ListFilters(graph_.Get()).size(), before + 1);

  // Each misuse has its own code: an already-connected output pin, an input pin given as the
  // output, and a null pin.
  EXPECT_EQ(graph_->Connect(videoOut, other->InputPin()), VFW_E_ALREADY_CONNECTED);
  EXPECT_EQ(graph_->Connect(other->InputPin(), audioOut), VFW_E_INVALID_DIRECTION);
  EXPECT_EQ(graph_->Connect(nullptr, other->InputPin()), E_POINTER);
  // Sound never becomes pictures: every attempt is undone.
  EXPECT_EQ(graph_->Connect(audioOut, other->InputPin()), VFW_E_CANNOT_CONNECT);
  EXPECT_EQ(ListFilters(graph_.Get()).size(), before + 1);
}

// Render goes down registered filters by their types to a filter without
// outputs; a way that ends nowhere is taken back whole.
TEST_F(GraphBuildingTest, RenderChainsRegisteredFiltersAndUndoesDeadEnds) {
  auto* source = new PinSource();
  ComPtr<IBaseFilter> sourceRef(source);
  // Two outputs: A has a complete registered chain to a renderer, and D only a dead end through D
  // to E.
  IPin* a = source->Add(L"A", CMediaType(MEDIATYPE_Audio, kTypeA));
  IPin* d = source->Add(L"D", CMediaType(MEDIATYPE_Audio, kTypeD));
  ASSERT_EQ(graph_->AddFilter(source, L"source"), S_OK);

  // Render(a) adds the three registered filters. They are found under their registered names and
  // checked link by link back to the source.
  ASSERT_EQ(graph_->Render(a), S_OK);
  ComPtr<IBaseFilter> aToB, bToC, sink;
  ASSERT_EQ(graph_->FindFilterByName(L"A to B", aToB.Put()), S_OK);
  ASSERT_EQ(graph_->FindFilterByName(L"B to C", bToC.Put()), S_OK);
  ASSERT_EQ(graph_->FindFilterByName(L"C sink", sink.Put()), S_OK);
  EXPECT_TRUE(IsSameObject(UpstreamOf(sink.Get()).Get(), bToC.Get()));
  EXPECT_TRUE(IsSameObject(UpstreamOf(bToC.Get()).Get(), aToB.Get()));
  EXPECT_TRUE(IsSameObject(UpstreamOf(aToB.Get()).Get(), source));

  const std::size_t filters = ListFilters(graph_.Get()).size();
  // Render(d) creates one D to E filter (g_made + 1), finds nothing that takes kTypeE, and removes
  // it. g_alive and the filter count return to their earlier values, and d stays unconnected.
  const int made = g_made, alive = g_alive;
  EXPECT_EQ(graph_->Render(d), VFW_E_CANNOT_RENDER);
  EXPECT_EQ(g_made, made + 1) << "the D to E filter was tried";
  EXPECT_EQ(g_alive, alive) << "and let go";
  EXPECT_EQ(ListFilters(graph_.Get()).size(), filters);
  ComPtr<IPin> peer;
  EXPECT_TRUE(FAILED(d->ConnectedTo(peer.Put())));
}

TEST_F(GraphBuildingTest, RenderExTakesOnlyRenderersAlreadyInTheGraph) {
  auto* source = new PinSource();
  ComPtr<IBaseFilter> sourceRef(source);
  IPin* pcm = source->Add(L"PCM", Pcm16MediaType(2, 44100));
  IPin* a = source->Add(L"A", CMediaType(MEDIATYPE_Audio, kTypeA));
  auto* sink = new CountingSink(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
  ComPtr<IBaseFilter> sinkRef(sink);
  graph_->AddFilter(source, L"source");
  graph_->AddFilter(sink, L"sink");
  auto graph2 = graph_.As<IFilterGraph2>();
  ASSERT_TRUE(graph2);
  DWORD context = 0;
  // An unrecognised flag value and a non-null reserved context each give E_INVALIDARG.
  EXPECT_EQ(graph2->RenderEx(pcm, 2, nullptr), E_INVALIDARG);
  EXPECT_EQ(graph2->RenderEx(pcm, 0, &context), E_INVALIDARG);
  const int made = g_made;
  // A registered chain would take A, but no renderer in the graph does.
  EXPECT_EQ(graph2->RenderEx(a, AM_RENDEREX_RENDERTOEXISTINGRENDERERS, nullptr), VFW_E_CANNOT_RENDER);
  EXPECT_EQ(g_made, made);
  // The PCM pin connects straight to the sink already in the graph, and still only two filters
  // exist.
  EXPECT_EQ(graph2->RenderEx(pcm, AM_RENDEREX_RENDERTOEXISTINGRENDERERS, nullptr), S_OK);
  EXPECT_TRUE(IsSameObject(UpstreamOf(sink).Get(), source));
  EXPECT_EQ(ListFilters(graph_.Get()).size(), 2u);
}

// Filters already in the graph come before registered ones.
TEST_F(GraphBuildingTest, RenderPrefersAFilterAlreadyInTheGraph) {
  auto* source = new PinSource();
  ComPtr<IBaseFilter> sourceRef(source);
  IPin* pcm = source->Add(L"PCM", Pcm16MediaType(2, 44100));
  IPin* late = source->Add(L"late", Pcm16MediaType(1, 8000));
  auto* sink = new CountingSink(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
  ComPtr<IBaseFilter> sinkRef(sink);
  graph_->AddFilter(source, L"source");
  graph_->AddFilter(sink, L"sink");
  // The sink already in the graph takes the PCM pin directly. No filter exposing IBasicAudio was
  // added from the registry.
  ASSERT_EQ(graph_->Render(pcm), S_OK);
  EXPECT_TRUE(IsSameObject(UpstreamOf(sink).Get(), source));
  EXPECT_EQ(CountFiltersWith<IBasicAudio>(graph_.Get()), 0) << "no registered renderer was added";
  graph_.As<IMediaFilter>()->SetSyncSource(nullptr);
  ASSERT_EQ(graph_.As<IMediaControl>()->Run(), S_OK);
  // A running graph refuses Render with VFW_E_NOT_STOPPED, so the second pin is never connected.
  EXPECT_EQ(graph_->Render(late), VFW_E_NOT_STOPPED);
  graph_.As<IMediaControl>()->Stop();
}

}  // namespace
