/*
 * Tests for the graph manager, which answers as the graph itself, forwards other interfaces to an
 * inner graph, and builds connections from the filter descriptors registered with AddTransform.
 * Each test makes a ManagerHolder, adds test filters with AddToGraph, and drives Connect,
 * ConnectDirect, Render, RenderEx, ConnectFilterOutputs or RemoveDownstream. It then checks the
 * filter list, the pin peers and the dead-end and running-object-table interfaces. The fixture
 * records CUnknown's live-object count before each test and expects the same count afterwards, so
 * every reference a test takes must be released before it ends.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cwchar>
#include <functional>
#include <memory>

#include "graph/graph_manager.h"
#include "graph/queried_interfaces.h"
#include "tests/graph/graph_manager_fixture.h"

namespace {

// Names of the descriptors whose filters were made, in order.
using CreationLog = std::shared_ptr<std::vector<std::wstring>>;

// Builds an internal descriptor whose maker runs make, adds a reference to the result and reports
// S_OK. The types vector is read as major/subtype pairs: {MEDIATYPE_Video, kSubA} adds one type,
// and with three GUIDs the loop condition i + 1 < 3 stops after the first pair, so a trailing GUID
// is ignored. When a log is given, the descriptor's name is appended each time its filter is made,
// which shows which candidates were tried and in what order.
std::unique_ptr<CFGFilter> Descriptor(const std::wstring& name, std::uint64_t merit, std::vector<GUID> types,
                                      std::function<IBaseFilter*()> make, CreationLog log = nullptr,
                                      const CLSID& clsid = kTransformX) {
  auto maker = [name, make, log](HRESULT* hr) -> IBaseFilter* {
    // Logged before creation, so a candidate counts as tried even if it is later refused at
    // connection.
    if (log) log->push_back(name);
    IBaseFilter* filter = make();
    filter->AddRef();
    *hr = S_OK;
    return filter;
  };
  auto descriptor = std::make_unique<CFGFilterInternal>(clsid, name, merit, maker);
  // Steps by two so that each even index is a major type and the following odd index is its
  // subtype.
  for (std::size_t i = 0; i + 1 < types.size(); i += 2) descriptor->AddMediaType(types[i], types[i + 1]);
  return descriptor;
}

// Returns a factory rather than a filter, so each time the descriptor is used a new TestTransform
// is made.
std::function<IBaseFilter*()> MakeTransform(const CLSID& clsid, const GUID& in, const GUID& out) {
  return [=] { return static_cast<IBaseFilter*>(new TestTransform(clsid, in, out)); };
}

// The sink accepts only video of this subtype; if it differs from the offered stream, the sink
// refuses the connection.
std::function<IBaseFilter*()> MakeSink(const GUID& subtype) {
  return [=] { return static_cast<IBaseFilter*>(new CountingSink(MEDIATYPE_Video, subtype)); };
}

class GraphManagerTest : public ::testing::Test {
 protected:
  // Registration runs before the baseline is read, so any objects it creates are already counted
  // in the baseline.
  void SetUp() override {
    RegisterMediaGraphClasses();
    baseline_ = CUnknown::LiveObjects();
  }
  // A mismatch means some test left a COM reference unreleased.
  void TearDown() override { EXPECT_EQ(CUnknown::LiveObjects(), baseline_) << "objects left behind"; }
  long baseline_ = 0;
};

// The four builder interfaces return the manager's own pointer, while IMediaControl comes through
// the inner graph but still has the same COM identity. An unsupported interface gives
// E_NOINTERFACE and a null out pointer gives E_POINTER.
TEST_F(GraphManagerTest, AnswersBuildingItselfAndTheRestThroughTheInnerGraph) {
  ManagerHolder h;
  IGraphBuilder2* self = h.graph.Get();
  for (const IID& iid : {IID_IFilterGraph, IID_IGraphBuilder, IID_IFilterGraph2, IID_IGraphBuilder2}) {
    void* p = nullptr;
    ASSERT_EQ(self->QueryInterface(iid, &p), S_OK);
    EXPECT_EQ(p, static_cast<void*>(self));
    // Each successful QueryInterface added a reference, and this release gives it back so that the
    // teardown count still balances.
    self->Release();
  }
  EXPECT_TRUE(h.graph.As<IGraphBuilderDeadEnd>());
  auto control = h.graph.As<IMediaControl>();
  ASSERT_TRUE(control);
  EXPECT_TRUE(IsSameObject(control.Get(), self));
  void* none = nullptr;
  EXPECT_EQ(self->QueryInterface(IStreamBuilder::kIid, &none), E_NOINTERFACE);
  EXPECT_EQ(self->QueryInterface(IID_IMediaControl, nullptr), E_POINTER);

  // Filters see the manager, not the inner graph, as their graph.
  auto* sink = AddToGraph(self, new CountingSink(MEDIATYPE_Video), L"sink");
  // QueryFilterInfo hands back a referenced pGraph, which is released once the identity check is
  // done.
  FILTER_INFO info{};
  ASSERT_EQ(sink->QueryFilterInfo(&info), S_OK);
  ASSERT_NE(info.pGraph, nullptr);
  EXPECT_EQ(static_cast<IFilterGraph*>(self), info.pGraph);
  info.pGraph->Release();
}

// Each bad pin pair fails with its own code before anything in the graph is touched. The one
// existing connection and all four filters survive every case.
TEST_F(GraphManagerTest, ConnectChecksItsPinsFirst) {
  ManagerHolder h;
  auto* source = AddToGraph(h.graph.Get(), new TestSource({CMediaType(MEDIATYPE_Video, kSubA)}), L"source");
  auto* other = AddToGraph(h.graph.Get(), new TestSource({CMediaType(MEDIATYPE_Video, kSubA)}), L"other");
  auto* sink = AddToGraph(h.graph.Get(), new CountingSink(MEDIATYPE_Video), L"sink");
  auto* spare = AddToGraph(h.graph.Get(), new CountingSink(MEDIATYPE_Video), L"spare");
  // Connecting source to sink first gives the cases an output pin and an input pin that are
  // already in use.
  ASSERT_EQ(h.graph->ConnectDirect(source->Output(), sink->InputPin(), nullptr), S_OK);

  struct Case {
    const char* what;
    IPin* out;
    IPin* in;
    HRESULT expected;
  } cases[] = {
      {"no out pin", nullptr, spare->InputPin(), E_POINTER},
      {"input pin as out pin", spare->InputPin(), nullptr, VFW_E_INVALID_DIRECTION},
      {"output pin as in pin", other->Output(), source->Output(), VFW_E_INVALID_DIRECTION},
      {"connected out pin", source->Output(), spare->InputPin(), VFW_E_ALREADY_CONNECTED},
      {"connected in pin", other->Output(), sink->InputPin(), VFW_E_ALREADY_CONNECTED},
  };
  // The case's description is streamed into the failure message so that a failing case can be
  // identified.
  for (const Case& c : cases) EXPECT_EQ(h.graph->Connect(c.out, c.in), c.expected) << c.what;
  // Nothing changed.
  EXPECT_TRUE(IsSameObject(PeerOfPin(source->Output()).Get(), static_cast<IPin*>(sink->InputPin())));
  EXPECT_FALSE(PeerOfPin(spare->InputPin()));
  EXPECT_EQ(ListFilters(h.graph.Get()).size(), 4u);
}

// Once source, first and second are chained, ConnectDirect refuses to connect a second kTransformX
// filter downstream and leaves second's output free. It also refuses a connection back into first
// with VFW_E_CIRCULAR_GRAPH.
TEST_F(GraphManagerTest, ConnectDirectRefusesLoopsAndRepeatedClasses) {
  ManagerHolder h;
  auto* source = AddToGraph(h.graph.Get(), new TestSource({CMediaType(MEDIATYPE_Video, kSubA)}), L"source");
  auto* first = AddToGraph(h.graph.Get(), new TestTransform(kTransformX, kSubA, kSubB), L"first");
  auto* second = AddToGraph(h.graph.Get(), new TestTransform(kTransformY, kSubB, kSubA), L"second");
  auto* again = AddToGraph(h.graph.Get(), new TestTransform(kTransformX, kSubA, kSubB), L"again");
  ASSERT_EQ(h.graph->ConnectDirect(source->Output(), first->Input(), nullptr), S_OK);
  ASSERT_EQ(h.graph->ConnectDirect(first->Output(), second->Input(), nullptr), S_OK);
  // A second filter of the first one's class behind the chain.
  EXPECT_EQ(h.graph->ConnectDirect(second->Output(), again->Input(), nullptr), VFW_E_CANNOT_CONNECT);
  EXPECT_FALSE(PeerOfPin(second->Output()));
  // Back into a filter of the chain itself.
  EXPECT_EQ(h.graph->ConnectDirect(second->Output(), first->Input(), nullptr), VFW_E_CIRCULAR_GRAPH);
}

// Render offers the source's kSubA output to the descriptors: T takes it and produces kSubB, and
// the sink descriptor takes that. The sink descriptor uses kTransformY so that it is not a second
// kTransformX filter in the chain, which ConnectDirect would refuse.
TEST_F(GraphManagerTest, RenderBuildsThroughTheDescriptors) {
  ManagerHolder h;
  h.manager->AddTransform(Descriptor(L"T", MeritDoUse, {MEDIATYPE_Video, kSubA}, MakeTransform(kTransformX, kSubA, kSubB)));
  h.manager->AddTransform(Descriptor(L"sink", MeritDoUse, {MEDIATYPE_Video, kSubB}, MakeSink(kSubB), nullptr, kTransformY));
  auto* source = AddToGraph(h.graph.Get(), new TestSource({CMediaType(MEDIATYPE_Video, kSubA)}), L"source");
  ASSERT_EQ(h.graph->Render(source->Output()), S_OK);
  EXPECT_EQ(FilterNames(h.graph.Get()), (std::vector<std::wstring>{L"source", L"T", L"sink"}));
  ComPtr<IBaseFilter> t = FilterOfPin(PeerOfPin(source->Output()).Get());
  EXPECT_EQ(FilterNameOf(t.Get()), L"T");
  // A successful render leaves no dead ends recorded.
  EXPECT_EQ(h.graph.As<IGraphBuilderDeadEnd>()->GetDeadEndCount(), 0u);
}

// Every sink refuses kSubA because it only takes kSubC, so the log lists each candidate that was
// tried. "blocked" (MeritDoNotUse) and "other type" (audio) are never made. "high" comes first by
// merit, and "exact" comes before "loose" at equal merit because its subtype matches exactly
// rather than through GUID_NULL.
TEST_F(GraphManagerTest, CandidatesAreTriedByMeritThenExactMatch) {
  ManagerHolder h;
  CreationLog log = std::make_shared<std::vector<std::wstring>>();
  // All refuse the type at connection, so every usable candidate is tried.
  auto refusing = MakeSink(kSubC);
  h.manager->AddTransform(Descriptor(L"blocked", MeritDoNotUse, {MEDIATYPE_Video, kSubA}, refusing, log));
  h.manager->AddTransform(Descriptor(L"loose", MeritDoUse, {MEDIATYPE_Video, GUID_NULL}, refusing, log));
  h.manager->AddTransform(Descriptor(L"exact", MeritDoUse, {MEDIATYPE_Video, kSubA}, refusing, log));
  // As the expected log order shows, this merit ranks above MeritDoUse.
  h.manager->AddTransform(Descriptor(L"high", 0x0000006800000001ull, {MEDIATYPE_Video, GUID_NULL}, refusing, log));
  h.manager->AddTransform(Descriptor(L"other type", MeritAboveDirectShow, {MEDIATYPE_Audio, GUID_NULL}, refusing, log));
  auto* source = AddToGraph(h.graph.Get(), new TestSource({CMediaType(MEDIATYPE_Video, kSubA)}), L"source");
  EXPECT_EQ(h.graph->Render(source->Output()), VFW_E_CANNOT_RENDER);
  EXPECT_EQ(*log, (std::vector<std::wstring>{L"high", L"exact", L"loose"}));
  // Every candidate that failed left the graph again.
  EXPECT_EQ(FilterNames(h.graph.Get()), std::vector<std::wstring>{L"source"});
  EXPECT_FALSE(PeerOfPin(source->Output()));
}

// T takes the source's kSubA output, but nothing takes T's kSubB output. T is therefore removed,
// and its unrendered output is recorded as a dead end with path "T::Out" and type kSubB.
TEST_F(GraphManagerTest, FailedCandidateIsUndoneAndItsStreamRecorded) {
  ManagerHolder h;
  // T takes the stream but nothing takes T's output.
  h.manager->AddTransform(Descriptor(L"T", MeritDoUse, {MEDIATYPE_Video, kSubA}, MakeTransform(kTransformX, kSubA, kSubB)));
  auto* source = AddToGraph(h.graph.Get(), new TestSource({CMediaType(MEDIATYPE_Video, kSubA)}), L"source");
  EXPECT_EQ(h.graph->Render(source->Output()), VFW_E_CANNOT_RENDER);
  EXPECT_EQ(FilterNames(h.graph.Get()), std::vector<std::wstring>{L"source"});
  EXPECT_FALSE(PeerOfPin(source->Output()));

  auto deadEnds = h.graph.As<IGraphBuilderDeadEnd>();
  ASSERT_EQ(deadEnds->GetDeadEndCount(), 1u);
  std::vector<std::wstring> path;
  std::vector<CMediaType> types;
  ASSERT_EQ(deadEnds->GetDeadEnd(0, path, types), S_OK);
  EXPECT_EQ(path, std::vector<std::wstring>{L"T::Out"});
  ASSERT_EQ(types.size(), 1u);
  EXPECT_EQ(types[0].subtype, kSubB);
  // Indices 1 and -1 are both outside the one recorded dead end, so each gives E_FAIL.
  EXPECT_EQ(deadEnds->GetDeadEnd(1, path, types), E_FAIL);
  EXPECT_EQ(deadEnds->GetDeadEnd(-1, path, types), E_FAIL);
}

// A filter that was already in the graph is disconnected on both sides when its output cannot be
// rendered. Unlike a filter Render created, it is not removed, so two filters remain.
TEST_F(GraphManagerTest, FilterInTheGraphThatLeadsNowhereIsLetGoOnBothSides) {
  ManagerHolder h;
  auto* source = AddToGraph(h.graph.Get(), new TestSource({CMediaType(MEDIATYPE_Video, kSubA)}), L"source");
  // Takes the stream, but nothing takes what it makes of it.
  auto* present = AddToGraph(h.graph.Get(), new TestTransform(kTransformY, kSubA, kSubC), L"present");
  EXPECT_EQ(h.graph->Render(source->Output()), VFW_E_CANNOT_RENDER);
  EXPECT_FALSE(PeerOfPin(source->Output()));
  EXPECT_FALSE(PeerOfPin(present->Input())) << "the input pin still believes it is connected";
  EXPECT_EQ(ListFilters(h.graph.Get()).size(), 2u);
}

// Pins whose names start with '~' are skipped. Each case maps the result to how many eligible pins
// rendered: none eligible gives S_FALSE, some gives VFW_S_PARTIAL_RENDER, all gives S_OK and none
// rendered gives VFW_E_CANNOT_RENDER.
TEST_F(GraphManagerTest, ConnectFilterOutputsCountsTheEligiblePins) {
  struct PinSpec {
    std::wstring name;
    GUID subtype;
  };
  struct Case {
    const char* what;
    std::vector<PinSpec> pins;
    HRESULT expected;
    std::size_t deadEnds;
  } cases[] = {
      {"only a hidden pin", {{L"~Hidden", kSubB}}, S_FALSE, 0},
      {"one of two renders", {{L"A", kSubC}, {L"B", kSubB}}, VFW_S_PARTIAL_RENDER, 1},
      {"both render", {{L"A", kSubB}, {L"~Hidden", kSubC}, {L"B", kSubB}}, S_OK, 0},
      {"none renders", {{L"A", kSubC}}, VFW_E_CANNOT_RENDER, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh holder for each case keeps one case's dead ends out of the next case's count.
    ManagerHolder h;
    h.manager->AddTransform(Descriptor(L"sink", MeritDoUse, {MEDIATYPE_Video, kSubB}, MakeSink(kSubB)));
    auto* filter = new MultiOutputFilter();
    for (const PinSpec& pin : c.pins) filter->AddPin(pin.name, {CMediaType(MEDIATYPE_Video, pin.subtype)});
    AddToGraph(h.graph.Get(), filter, L"multi");
    EXPECT_EQ(h.graph->ConnectFilterOutputs(filter, nullptr), c.expected);
    auto deadEnds = h.graph.As<IGraphBuilderDeadEnd>();
    ASSERT_EQ(deadEnds->GetDeadEndCount(), c.deadEnds);
    if (c.deadEnds) {
      std::vector<std::wstring> path;
      std::vector<CMediaType> types;
      deadEnds->GetDeadEnd(0, path, types);
      // The sibling that rendered did not take its neighbour's dead end along.
      EXPECT_EQ(path, std::vector<std::wstring>{L"multi::A"});
    }
    // Passing an output pin as the second argument gives VFW_E_INVALID_DIRECTION.
    EXPECT_EQ(h.graph->ConnectFilterOutputs(filter, filter->Out(0)), VFW_E_INVALID_DIRECTION);
  }
}

// An unrendered MEDIATYPE_Stream with a GUID_NULL subtype records no dead end, while a video
// stream with the same subtype records one.
TEST_F(GraphManagerTest, ByteStreamThatNothingParsesIsNoDeadEnd) {
  for (const GUID& major : {MEDIATYPE_Stream, MEDIATYPE_Video}) {
    ManagerHolder h;
    auto* source = AddToGraph(h.graph.Get(), new TestSource({CMediaType(major, GUID_NULL)}), L"source");
    EXPECT_EQ(h.graph->Render(source->Output()), VFW_E_CANNOT_RENDER);
    EXPECT_EQ(h.graph.As<IGraphBuilderDeadEnd>()->GetDeadEndCount(), major == MEDIATYPE_Stream ? 0u : 1u);
  }
}

// RemoveDownstream removes T and the sink that Render added and disconnects the source, but keeps
// the source itself. An object that is not a filter gives E_INVALIDARG.
TEST_F(GraphManagerTest, RemoveDownstreamTakesEverythingBehindAFilter) {
  ManagerHolder h;
  h.manager->AddTransform(Descriptor(L"T", MeritDoUse, {MEDIATYPE_Video, kSubA}, MakeTransform(kTransformX, kSubA, kSubB)));
  h.manager->AddTransform(Descriptor(L"sink", MeritDoUse, {MEDIATYPE_Video, kSubB}, MakeSink(kSubB), nullptr, kTransformY));
  auto* source = AddToGraph(h.graph.Get(), new TestSource({CMediaType(MEDIATYPE_Video, kSubA)}), L"source");
  ASSERT_EQ(h.graph->Render(source->Output()), S_OK);
  ASSERT_EQ(ListFilters(h.graph.Get()).size(), 3u);
  EXPECT_EQ(h.graph->RemoveDownstream(static_cast<IBaseFilter*>(source)), S_OK);
  EXPECT_EQ(FilterNames(h.graph.Get()), std::vector<std::wstring>{L"source"});
  EXPECT_FALSE(PeerOfPin(source->Output()));
  EXPECT_EQ(h.graph->RemoveDownstream(h.graph.As<IMediaControl>().Get()), E_INVALIDARG);
}

// RenderEx rejects flag 2, a non-null reserved pointer and a null pin with E_INVALIDARG. With flag
// 1 it only renders into renderers already in the graph, so it fails until the sink is added.
// After that it inserts a new T and reaches that sink, giving three filters.
TEST_F(GraphManagerTest, RenderToExistingRenderersOnly) {
  ManagerHolder h;
  h.manager->AddTransform(Descriptor(L"T", MeritDoUse, {MEDIATYPE_Video, kSubA}, MakeTransform(kTransformX, kSubA, kSubB)));
  auto* source = AddToGraph(h.graph.Get(), new TestSource({CMediaType(MEDIATYPE_Video, kSubA)}), L"source");
  DWORD context = 0;
  EXPECT_EQ(h.graph->RenderEx(source->Output(), 2, nullptr), E_INVALIDARG);
  EXPECT_EQ(h.graph->RenderEx(source->Output(), 1, &context), E_INVALIDARG);
  EXPECT_EQ(h.graph->RenderEx(nullptr, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(h.graph->RenderEx(source->Output(), 1, nullptr), VFW_E_CANNOT_RENDER);
  auto* sink = AddToGraph(h.graph.Get(), new CountingSink(MEDIATYPE_Video, kSubB), L"sink");
  // The renderer already in the graph is reached through a new T.
  EXPECT_EQ(h.graph->RenderEx(source->Output(), 1, nullptr), S_OK);
  EXPECT_TRUE(PeerOfPin(sink->InputPin()));
  EXPECT_EQ(ListFilters(h.graph.Get()).size(), 3u);
}

// A descriptor that brings a companion object along with its filter.
struct ICompanionMarker : IUnknown {
  // Interface ID under which Companion is found in the graph.
  static constexpr IID kIid = MakeGuid("{5E1F1201-0000-4000-8000-00000000C0DE}");
};
// A COM object that answers only the marker interface and IUnknown, with no outer unknown.
class Companion final : public CUnknown, public ICompanionMarker {
 public:
  Companion() : CUnknown(nullptr) {}
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == ICompanionMarker::kIid) return GetInterface(static_cast<ICompanionMarker*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
};
// Registers for video with a GUID_NULL subtype, so it is offered any video stream. Its sink
// accepts only subtype_, and each filter it makes brings one Companion with it.
class CompanionDescriptor final : public CFGFilter {
 public:
  explicit CompanionDescriptor(GUID subtype) : CFGFilter(kTransformY, L"with companion"), subtype_(subtype) {
    AddMediaType(MEDIATYPE_Video, GUID_NULL);
  }
  // The companion is pushed before the filter is handed out, so the manager receives it along with
  // every filter this descriptor creates.
  HRESULT CreateFilter(IBaseFilter** filter, std::vector<ComPtr<IUnknown>>& companions) override {
    companions.emplace_back(static_cast<ICompanionMarker*>(new Companion()));
    return ComPtr<IBaseFilter>(new CountingSink(MEDIATYPE_Video, subtype_)).CopyTo(filter);
  }

 private:
  GUID subtype_;
};

// The companion is kept only when its filter ends up connected: with kSubC the sink refuses, and
// no companion can be found. A search with TRUE still finds the companion, but the FALSE search
// that follows finds nothing, so TRUE takes it out of later searches.
TEST_F(GraphManagerTest, CompanionsOfConnectedFiltersAreKept) {
  for (bool connects : {false, true}) {
    ManagerHolder h;
    h.manager->AddTransform(std::make_unique<CompanionDescriptor>(connects ? kSubA : kSubC));
    auto* source = AddToGraph(h.graph.Get(), new TestSource({CMediaType(MEDIATYPE_Video, kSubA)}), L"source");
    EXPECT_EQ(SUCCEEDED(h.graph->Render(source->Output())), connects);
    ComPtr<ICompanionMarker> found;
    EXPECT_EQ(h.graph->FindInterfaceInGraph(ICompanionMarker::kIid, found.PutVoid(), FALSE),
              connects ? S_OK : E_NOINTERFACE);
    EXPECT_EQ(h.graph->FindInterfaceInGraph(ICompanionMarker::kIid, found.PutVoid(), TRUE),
              connects ? S_OK : E_NOINTERFACE);
    EXPECT_EQ(h.graph->FindInterfaceInGraph(ICompanionMarker::kIid, found.PutVoid(), FALSE), E_NOINTERFACE);
    // A null out pointer is reported as E_POINTER.
    EXPECT_EQ(h.graph->FindInterfaceInGraph(ICompanionMarker::kIid, nullptr, FALSE), E_POINTER);
  }
}

// Unregistering before registering gives S_FALSE, and a second registration also gives S_FALSE.
// After registering, the running object table returns an object with the graph's identity under an
// item moniker. That moniker is named from the manager's pointer and the process ID.
TEST_F(GraphManagerTest, RegistersInTheRunningObjectTableOnce) {
  ManagerHolder h;
  EXPECT_EQ(h.graph->UnregisterFromRot(), S_FALSE);
  ASSERT_EQ(h.graph->RegisterInRot(), S_OK);
  EXPECT_EQ(h.graph->RegisterInRot(), S_FALSE);

  // The name must match the format RegisterInRot uses; otherwise GetObject below finds nothing.
  wchar_t name[128];
  std::swprintf(name, 128, L"FilterGraph %08p pid %08x (MPC)", static_cast<void*>(h.manager),
                static_cast<unsigned>(getpid()));
  ComPtr<IMoniker> moniker;
  ASSERT_EQ(CreateItemMoniker(L"!", name, moniker.Put()), S_OK);
  ComPtr<IRunningObjectTable> table;
  ASSERT_EQ(GetRunningObjectTable(0, table.Put()), S_OK);
  ComPtr<IUnknown> published;
  ASSERT_EQ(table->GetObject(moniker.Get(), published.Put()), S_OK);
  EXPECT_TRUE(IsSameObject(published.Get(), h.graph.Get()));
  published.Reset();

  // Only the first unregister succeeds; afterwards the moniker no longer reports as running.
  EXPECT_EQ(h.graph->UnregisterFromRot(), S_OK);
  EXPECT_EQ(h.graph->UnregisterFromRot(), S_FALSE);
  EXPECT_NE(table->IsRunning(moniker.Get()), S_OK);
}

}  // namespace
