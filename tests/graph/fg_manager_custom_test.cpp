/*
 * Tests check how CFGManagerCustom fills its source and transform lists from the internal
 * registry, and that a registered filter with a blocked class id is never created during Render
 * while the same registration under another id is. They also check that text streams end in the
 * null text renderer and that AddFilter adjusts DMO wrappers and audio switchers as they are
 * added. Each test builds a small graph of TestSource filters and reads the outcome from Render's
 * result and from the filters it connected or adjusted.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "graph/fg_manager_custom.h"
#include "graph/internal_filter_registry.h"
#include "graph/queried_interfaces.h"
#include "platform/com/class_registry.h"
#include "platform/dshow/av/av_ps2_audio_decoder.h"
#include "platform/dshow/runtime/filter_registry.h"
#include "tests/graph/graph_manager_fixture.h"

namespace {

// The class id the manager refuses to create; the other class id has the identical registration
// and is used.
constexpr CLSID kBlockedByTheConverter = MakeGuid("{99EC0C72-4D1B-411B-AB1F-D561EE049D94}");
constexpr CLSID kAllowedRegistered = MakeGuid("{5E1F1301-0000-4000-8000-00000000C0DE}");
constexpr GUID kRegisteredOnlyType = MakeGuid("{5E1F1302-0000-4000-8000-00000000C0DE}");

struct CustomHolder {
  // The manager is used through the raw pointer only while graph keeps the object alive.
  CustomHolder() : manager(new CFGManagerCustom()), graph(static_cast<IGraphBuilder2*>(manager)) {}
  CFGManagerCustom* manager;
  ComPtr<IGraphBuilder2> graph;
};

class FGManagerCustomTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterMediaGraphClasses(); }
};

TEST_F(FGManagerCustomTest, FillsTheListsFromTheInternalRegistry) {
  CustomHolder h;
  InternalFilterRegistry registry;
  const auto& sources = h.manager->SourceDescriptors();
  // The only source descriptor is for the udp protocol, with no extensions or check bytes.
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0]->Protocols(), std::vector<std::wstring>{L"udp"});
  EXPECT_TRUE(sources[0]->Extensions().empty());
  EXPECT_TRUE(sources[0]->CheckBytes().empty());

  const auto& transforms = h.manager->TransformDescriptors();
  // Transforms match the registry entries one to one and in order. Registry-kind entries become
  // CFGFilterRegistry and skip the name and type checks; every other descriptor lists twice as
  // many types as its entry.
  ASSERT_EQ(transforms.size(), registry.Transforms().size());
  for (std::size_t i = 0; i < transforms.size(); ++i) {
    const InternalFilterEntry& entry = registry.Transforms()[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(transforms[i]->GetCLSID(), entry.clsid);
    EXPECT_EQ(transforms[i]->GetMerit(), entry.merit);
    const bool blocked = entry.kind == InternalFilterEntry::Kind::kRegistry;
    EXPECT_EQ(dynamic_cast<CFGFilterRegistry*>(transforms[i].get()) != nullptr, blocked);
    if (blocked) continue;
    EXPECT_EQ(transforms[i]->GetFilterName(), entry.name);
    EXPECT_EQ(transforms[i]->GetTypes().size(), entry.types.size() * 2);
  }

  // Internal descriptors make the kit's filter.
  auto byName = [&](const std::wstring& name) -> CFGFilter* {
    for (const auto& d : transforms)
      if (d->GetFilterName() == name) return d.get();
    return nullptr;
  };
  std::vector<ComPtr<IUnknown>> companions;
  ComPtr<IBaseFilter> decoder;
  ASSERT_NE(byName(L"MPEG-2 Video Decoder (low merit)"), nullptr);
  EXPECT_EQ(byName(L"MPEG-2 Video Decoder (low merit)")->CreateFilter(decoder.Put(), companions), S_OK);
  EXPECT_TRUE(decoder);
  ComPtr<IBaseFilter> ps2;
  EXPECT_EQ(byName(L"PS2 Audio Decoder (low merit)")->CreateFilter(ps2.Put(), companions), S_OK);
  ASSERT_TRUE(ps2);
  CLSID clsid{};
  ps2->GetClassID(&clsid);
  EXPECT_EQ(clsid, CLSID_KitPs2AudioDecoder);
  ComPtr<IBaseFilter> udp;
  EXPECT_EQ(sources[0]->CreateFilter(udp.Put(), companions), S_OK);
  ASSERT_TRUE(udp);
  EXPECT_TRUE(QueryAs<IFileSourceFilter>(udp.Get()));
  // None of the three filters made here adds a companion object.
  EXPECT_TRUE(companions.empty());
}

// Count how often each factory runs, so a blocked class can be shown never to be constructed.
std::atomic<int> g_blockedMade{0}, g_allowedMade{0};

TEST_F(FGManagerCustomTest, BlockedRegisteredFilterIsNeverCreated) {
  // Both registered for a type only they take, at a merit the mapper offers.
  for (const CLSID& clsid : {kBlockedByTheConverter, kAllowedRegistered}) {
    std::atomic<int>* counter = clsid == kBlockedByTheConverter ? &g_blockedMade : &g_allowedMade;
    ClassRegistry::Instance().Register(clsid, [counter](IUnknown*, HRESULT* hr) -> CUnknown* {
      ++*counter;
      *hr = S_OK;
      return new CountingSink(MEDIATYPE_Video, kRegisteredOnlyType);
    });
  }
  FilterRegistry::Instance().RegisterFilter(
      {kBlockedByTheConverter, L"blocked", MERIT_PREFERRED, {{0, {{MEDIATYPE_Video, kRegisteredOnlyType}}}}});

  g_blockedMade = 0;
  {
    CustomHolder h;
    auto* source = AddToGraph(h.graph.Get(), new TestSource({CMediaType(MEDIATYPE_Video, kRegisteredOnlyType)}), L"s");
    // The only candidate is blocked, so Render fails; the zero count shows the filter was never
    // constructed, not constructed and then rejected.
    EXPECT_EQ(h.graph->Render(source->Output()), VFW_E_CANNOT_RENDER);
  }
  EXPECT_EQ(g_blockedMade, 0);

  // The same registration under another class id is used.
  FilterRegistry::Instance().RegisterFilter(
      {kAllowedRegistered, L"allowed", MERIT_PREFERRED, {{0, {{MEDIATYPE_Video, kRegisteredOnlyType}}}}});
  g_allowedMade = 0;
  {
    CustomHolder h;
    auto* source = AddToGraph(h.graph.Get(), new TestSource({CMediaType(MEDIATYPE_Video, kRegisteredOnlyType)}), L"s");
    // S_FALSE: the stream ended in a filter without outputs.
    EXPECT_EQ(h.graph->Render(source->Output()), S_FALSE);
  }
  // The allowed filter was created exactly once and the blocked one still never.
  EXPECT_EQ(g_allowedMade, 1);
  EXPECT_EQ(g_blockedMade, 0);
  // Removes the factories so later tests cannot create these classes.
  ClassRegistry::Instance().Unregister(kBlockedByTheConverter);
  ClassRegistry::Instance().Unregister(kAllowedRegistered);
}

TEST_F(FGManagerCustomTest, SubtitleStreamEndsInTheTextNullRenderer) {
  CustomHolder h;
  auto* source = AddToGraph(h.graph.Get(), new TestSource({CMediaType(MEDIATYPE_Text, kSubC)}), L"subtitles");
  ASSERT_EQ(h.graph->Render(source->Output()), S_FALSE);
  // The peer of the source's output belongs to the filter named NullTextRenderer.
  EXPECT_EQ(FilterNameOf(FilterOfPin(PeerOfPin(source->Output()).Get()).Get()), L"NullTextRenderer");

  // A byte stream is not text: the text renderer refuses it.
  auto* bytes = AddToGraph(h.graph.Get(), new TestSource({CMediaType(MEDIATYPE_Stream, GUID_NULL)}), L"bytes");
  EXPECT_EQ(h.graph->Render(bytes->Output()), VFW_E_CANNOT_RENDER);
}

// Records what AddFilter tells the filters it adjusts.
class AdjustableFilter final : public CBaseFilter, public IPropertyBag, public IAudioSwitcherFilter {
 public:
  // Has no pins; IAudioSwitcherFilter is offered only when switcher is true, so one class covers
  // both a plain property bag and a switcher.
  AdjustableFilter(const CLSID& clsid, bool switcher) : CBaseFilter(clsid), switcher_(switcher) {}
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IPropertyBag::kIid) return GetInterface(static_cast<IPropertyBag*>(this), ppv);
    if (riid == IAudioSwitcherFilter::kIid && switcher_)
      return GetInterface(static_cast<IAudioSwitcherFilter*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
  }
  int GetPinCount() override { return 0; }
  CBasePin* GetPin(int) override { return nullptr; }

  HRESULT Read(LPCOLESTR, VARIANT*, IErrorLog*) override { return E_INVALIDARG; }
  HRESULT Write(LPCOLESTR name, VARIANT* value) override {
    // Records name=variant type:boolVal, e.g. _HIRESOUTPUT=11:-1 for a VT_BOOL true.
    calls.push_back(std::wstring(name) + L"=" + std::to_wstring(value->vt) + L":" + std::to_wstring(value->boolVal));
    return S_OK;
  }
  HRESULT EnableDownSamplingTo441(bool enable) override {
    calls.push_back(L"441=" + std::to_wstring(enable));
    return S_OK;
  }
  // Records the OR of all matrix entries, so 0 means every entry was zero.
  HRESULT SetSpeakerConfig(bool custom, DWORD map[kAudioSwitcherSpeakers][kAudioSwitcherSpeakers]) override {
    DWORD sum = 0;
    for (int i = 0; i < kAudioSwitcherSpeakers; ++i)
      for (int j = 0; j < kAudioSwitcherSpeakers; ++j) sum |= map[i][j];
    calls.push_back(L"speakers=" + std::to_wstring(custom) + L":" + std::to_wstring(sum));
    return S_OK;
  }
  HRESULT SetAudioTimeShift(REFERENCE_TIME shift) override {
    calls.push_back(L"shift=" + std::to_wstring(shift));
    return S_OK;
  }
  HRESULT SetNormalizeBoost(bool normalize, bool recover, float boost) override {
    calls.push_back(L"normalize=" + std::to_wstring(normalize) + L":" + std::to_wstring(recover) + L":" +
                    std::to_wstring(boost));
    return S_OK;
  }
  std::vector<std::wstring> calls;

 private:
  bool switcher_;
};

TEST_F(FGManagerCustomTest, AddFilterAdjustsDmoWrappersAndAudioSwitchers) {
  // Expected calls per filter: the DMO wrapper class gets one boolean property written as true,
  // another property bag gets nothing, and a switcher gets four settings, all off or zero.
  struct Case {
    const char* what;
    CLSID clsid;
    bool switcher;
    std::vector<std::wstring> calls;
  } cases[] = {
      {"DMO wrapper", CLSID_DMOWrapperFilter, false, {L"_HIRESOUTPUT=11:-1"}},
      {"other property bag", kTransformX, false, {}},
      {"audio switcher",
       kTransformX,
       true,
       {L"441=0", L"speakers=0:0", L"shift=0", L"normalize=0:0:0.000000"}},
  };
  for (const Case& c : cases) {
    CustomHolder h;
    auto* filter = AddToGraph(h.graph.Get(), new AdjustableFilter(c.clsid, c.switcher), L"f");
    EXPECT_EQ(filter->calls, c.calls) << c.what;
  }
}

}  // namespace
