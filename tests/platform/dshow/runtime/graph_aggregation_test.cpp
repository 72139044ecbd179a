/*
 * Checks that the filter graph can be aggregated and that it counts completion events. Manager
 * creates the graph with itself as the outer object and forwards every interface it does not
 * answer to the inner graph. Filters added through it therefore report Manager as their graph, and
 * the live object count returns to its starting value once every reference is dropped. The events
 * test runs two source/renderer pairs without a clock. It shows that EC_COMPLETE is posted once,
 * only after each renderer has reported end of stream, and only while the graph runs.
 */
#include <gtest/gtest.h>

#include "platform/com/class_registry.h"
#include "platform/dshow/base/enumerators.h"
#include "platform/dshow/filter_kit.h"
#include "tests/platform/dshow/test_filters.h"

namespace {

// Answered only by Manager itself, so reaching it shows that a query went through the outer
// object.
struct IManagerMarker : IUnknown {
  static constexpr IID kIid = MakeGuid("{5E1F0003-0000-4000-8000-00000000C0DE}");
};

// Stands for a graph manager: aggregates the filter graph and answers
// whatever it does not know itself through it.
class Manager final : public CUnknown, public IManagerMarker {
 public:
  Manager() : CUnknown(nullptr) {
    // GetOwner() is passed as the outer object, so the graph forwards its IUnknown to Manager and
    // the objects share one identity.
    created = CoCreateInstance(CLSID_FilterGraph, GetOwner(), CLSCTX_ALL, IID_IUnknown, inner_.PutVoid());
  }
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IManagerMarker::kIid) return GetInterface(static_cast<IManagerMarker*>(this), ppv);
    // IUnknown is never taken from the inner object, so that identity stays with the outer object.
    // Other interfaces are tried on the graph before the base class.
    if (riid != IID_IUnknown && inner_) {
      HRESULT hr = inner_->QueryInterface(riid, ppv);
      if (SUCCEEDED(hr)) return hr;
    }
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  HRESULT created = E_FAIL;

 private:
  ComPtr<IUnknown> inner_;
};

TEST(GraphAggregationTest, FiltersSeeTheOuterObjectAsTheirGraph) {
  RegisterMediaGraphClasses();
  // Everything is made inside the block below, so that after the block the count must be back at
  // this baseline.
  long baseline = CUnknown::LiveObjects();
  {
    auto* manager = new Manager();
    ComPtr<IManagerMarker> hold(manager);
    ASSERT_EQ(manager->created, S_OK);
    auto graph = hold.As<IFilterGraph>();
    auto control = hold.As<IMediaControl>();
    ASSERT_TRUE(graph && control);
    // An interface taken from the aggregated graph has the same identity as the manager.
    EXPECT_TRUE(IsSameObject(graph.Get(), hold.Get()));

    auto* sink = new CountingSink(MEDIATYPE_Video);
    ComPtr<IBaseFilter> sinkRef(sink);
    ASSERT_EQ(graph->AddFilter(sink, L"sink"), S_OK);
    FILTER_INFO info{};
    ASSERT_EQ(sink->QueryFilterInfo(&info), S_OK);
    ASSERT_NE(info.pGraph, nullptr);
    EXPECT_TRUE(IsSameObject(info.pGraph, hold.Get()));
    // QueryFilterInfo returns the graph pointer with a reference held, which the test releases.
    info.pGraph->Release();
    EXPECT_EQ(std::wstring(info.achName), L"sink");

    // A second filter of the same name gets a name of its own.
    auto* other = new CountingSink(MEDIATYPE_Video);
    ComPtr<IBaseFilter> otherRef(other);
    EXPECT_EQ(graph->AddFilter(other, L"sink"), VFW_S_DUPLICATE_NAME);
    ComPtr<IBaseFilter> found;
    // The renamed filter is found under the given name with " 0001" added.
    EXPECT_EQ(graph->FindFilterByName(L"sink 0001", found.Put()), S_OK);
    EXPECT_TRUE(IsSameObject(found.Get(), static_cast<IBaseFilter*>(other)));
    EXPECT_EQ(ListFilters(graph.Get()).size(), 2u);
  }
  EXPECT_EQ(CUnknown::LiveObjects(), baseline);
}

TEST(GraphEventsTest, CompletionWaitsForEveryRendererOnce) {
  RegisterMediaGraphClasses();
  ComPtr<IFilterGraph> graph;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IFilterGraph::kIid, graph.PutVoid()), S_OK);
  auto events = graph.As<IMediaEventEx>();
  std::vector<ComPtr<IBaseFilter>> refs;
  std::vector<CountingSink*> renderers;
  for (int i = 0; i < 2; ++i) {
    auto* source = new TestSource({CMediaType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM)});
    auto* renderer = new CountingSink(MEDIATYPE_Audio);
    refs.emplace_back(source);
    refs.emplace_back(renderer);
    graph->AddFilter(source, L"source");
    graph->AddFilter(renderer, L"renderer");
    ASSERT_EQ(graph->ConnectDirect(source->Output(), renderer->InputPin(), nullptr), S_OK);
    renderers.push_back(renderer);
  }
  // No clock, so the graph's run does not depend on time.
  graph.As<IMediaFilter>()->SetSyncSource(nullptr);
  ASSERT_EQ(graph.As<IMediaControl>()->Run(), S_OK);

  LONG code = 0;
  LONG_PTR p1 = 0, p2 = 0;
  renderers[0]->InputPin()->EndOfStream();
  renderers[0]->InputPin()->EndOfStream();  // the same renderer counts once
  // A zero timeout returns E_ABORT at once while no event is waiting.
  EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 0), E_ABORT);
  renderers[1]->InputPin()->EndOfStream();
  ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 0), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
  // Only one EC_COMPLETE is queued for the run.
  EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 0), E_ABORT);
  ASSERT_EQ(events->WaitForCompletion(0, &code), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);

  // A new run starts counting afresh; a paused renderer holds its report.
  graph.As<IMediaControl>()->Stop();
  ASSERT_EQ(graph.As<IMediaControl>()->Pause(), S_OK);
  renderers[0]->InputPin()->EndOfStream();
  renderers[1]->InputPin()->EndOfStream();
  // Both reports came while the graph was paused, so no completion is reported yet.
  EXPECT_EQ(events->WaitForCompletion(0, &code), E_ABORT);
  ASSERT_EQ(graph.As<IMediaControl>()->Run(), S_OK);
  // Running the graph releases the held reports, and completion follows at once.
  EXPECT_EQ(events->WaitForCompletion(0, &code), S_OK);
  graph.As<IMediaControl>()->Stop();
}

}  // namespace
