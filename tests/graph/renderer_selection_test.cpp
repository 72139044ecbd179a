/*
 * Tests the renderer descriptor list, the class registration that makes the renderers creatable by
 * class id, and CheckPlayerConnectDirect's rule for demultiplexer output pins. The descriptors are
 * expected in a fixed order, video then audio, with merits above 32 bits. FakeOutputFilter
 * supplies a single output pin whose owning class id, duration and IMediaSeeking support each test
 * chooses.
 */
#include <gtest/gtest.h>

#include "graph/renderer_selection.h"
#include "platform/com/class_registry.h"
#include "platform/com/com_ptr.h"
#include "platform/dshow/runtime/filter_registry.h"
#include "tests/graph/renderer_test_support.h"

namespace {

TEST(RendererSelectionTest, VideoThenAudioAboveEveryRegisteredMerit) {
  const auto& list = TruneRendererDescriptors();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].clsid, CLSID_TruneVideoRenderer);
  EXPECT_STREQ(list[0].name, L"Trune Video Renderer");
  // 0x0001000000000003 ranks the video above the audio's ...0002, and both exceed 0xFFFFFFFF, as
  // the final loop checks.
  EXPECT_EQ(list[0].merit, 0x0001000000000003ULL);
  EXPECT_EQ(list[0].majorType, MEDIATYPE_Video);
  EXPECT_EQ(list[0].subtype, GUID_NULL);
  EXPECT_EQ(list[1].clsid, CLSID_TruneAudioRenderer);
  EXPECT_STREQ(list[1].name, L"Trune Audio Renderer");
  EXPECT_EQ(list[1].merit, 0x0001000000000002ULL);
  EXPECT_EQ(list[1].majorType, MEDIATYPE_Audio);
  for (const auto& d : list) EXPECT_GT(d.merit, uint64_t(0xFFFFFFFF));
}

TEST(RendererSelectionTest, DescriptorsAndRegistryMakeTheRenderers) {
  for (const auto& d : TruneRendererDescriptors()) {
    ComPtr<IBaseFilter> filter;
    // Each descriptor's create function must make a filter that reports that descriptor's class
    // id.
    ASSERT_EQ(d.create(filter.Put()), S_OK);
    CLSID clsid{};
    filter->GetClassID(&clsid);
    EXPECT_EQ(clsid, d.clsid);
  }
  // The second call checks that registering twice still leaves both classes creatable through
  // CoCreateInstance.
  RegisterTruneRendererClasses();
  RegisterTruneRendererClasses();
  ComPtr<ITruneVideoRenderFilter> video;
  ASSERT_EQ(CoCreateInstance(CLSID_TruneVideoRenderer, nullptr, CLSCTX_ALL, IID_ITruneVideoRenderFilter,
                             video.PutVoid()),
            S_OK);
  ComPtr<ITruneAudioRenderFilter> audio;
  ASSERT_EQ(CoCreateInstance(CLSID_TruneAudioRenderer, nullptr, CLSCTX_ALL, IID_ITruneAudioRenderFilter,
                             audio.PutVoid()),
            S_OK);
}

// An output pin on a filter of a chosen class id, with a chosen duration.
class FakeOutputFilter final : public CBaseFilter {
 public:
  // Exposes IMediaSeeking only when seekable_ is set. Of the IMediaSeeking methods only
  // GetDuration gives a value; the others return E_NOTIMPL.
  class Pin final : public CBaseOutputPin, public IMediaSeeking {
   public:
    Pin(FakeOutputFilter* f, LONGLONG duration, bool seekable)
        : CBaseOutputPin(f, L"Out"), duration_(duration), seekable_(seekable) {}
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
      if (riid == IMediaSeeking::kIid && seekable_) return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
      return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
    }
    // Accepts any media type and any buffer size.
    HRESULT CheckMediaType(const CMediaType&) override { return S_OK; }
    HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*) override { return S_OK; }
    HRESULT GetCapabilities(DWORD*) override { return E_NOTIMPL; }
    HRESULT CheckCapabilities(DWORD*) override { return E_NOTIMPL; }
    HRESULT IsFormatSupported(const GUID*) override { return E_NOTIMPL; }
    HRESULT QueryPreferredFormat(GUID*) override { return E_NOTIMPL; }
    HRESULT GetTimeFormat(GUID*) override { return E_NOTIMPL; }
    HRESULT IsUsingTimeFormat(const GUID*) override { return E_NOTIMPL; }
    HRESULT SetTimeFormat(const GUID*) override { return E_NOTIMPL; }
    HRESULT GetDuration(LONGLONG* d) override {
      *d = duration_;
      return S_OK;
    }
    HRESULT GetStopPosition(LONGLONG*) override { return E_NOTIMPL; }
    HRESULT GetCurrentPosition(LONGLONG*) override { return E_NOTIMPL; }
    HRESULT ConvertTimeFormat(LONGLONG*, const GUID*, LONGLONG, const GUID*) override { return E_NOTIMPL; }
    HRESULT SetPositions(LONGLONG*, DWORD, LONGLONG*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetPositions(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
    HRESULT GetAvailable(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
    HRESULT SetRate(double) override { return E_NOTIMPL; }
    HRESULT GetRate(double*) override { return E_NOTIMPL; }
    HRESULT GetPreroll(LONGLONG*) override { return E_NOTIMPL; }

   private:
    LONGLONG duration_;
    bool seekable_;
  };
  FakeOutputFilter(const CLSID& clsid, LONGLONG duration, bool seekable = true)
      : CBaseFilter(clsid), pin_(this, duration, seekable) {}
  int GetPinCount() override { return 1; }
  // The index is ignored because the filter has exactly one pin.
  CBasePin* GetPin(int) override { return &pin_; }
  IPin* Out() { return &pin_; }

 private:
  Pin pin_;
};

// A demultiplexer pin with a zero duration, or without IMediaSeeking, is expected to be refused,
// while one second of duration is accepted. A zero duration on a pin of another class passes, so
// the check applies only to the demultiplexer.
TEST(RendererSelectionTest, DemultiplexerPinWithoutDurationIsRefused) {
  auto* zero = new FakeOutputFilter(CLSID_MPEG2Demultiplexer, 0);
  ComPtr<IBaseFilter> zeroRef(static_cast<IBaseFilter*>(zero));
  EXPECT_EQ(CheckPlayerConnectDirect(zero->Out()), E_FAIL);
  auto* unseekable = new FakeOutputFilter(CLSID_MPEG2Demultiplexer, 100, false);
  ComPtr<IBaseFilter> unseekableRef(static_cast<IBaseFilter*>(unseekable));
  EXPECT_EQ(CheckPlayerConnectDirect(unseekable->Out()), E_FAIL);
  auto* known = new FakeOutputFilter(CLSID_MPEG2Demultiplexer, kUnitsPerSecond);
  ComPtr<IBaseFilter> knownRef(static_cast<IBaseFilter*>(known));
  EXPECT_EQ(CheckPlayerConnectDirect(known->Out()), S_OK);
  auto* other = new FakeOutputFilter(CLSID_AvSplitter, 0);
  ComPtr<IBaseFilter> otherRef(static_cast<IBaseFilter*>(other));
  EXPECT_EQ(CheckPlayerConnectDirect(other->Out()), S_OK);
}

}  // namespace
