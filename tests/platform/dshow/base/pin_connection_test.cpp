/*
 * Tests how CFilterGraph connects and disconnects pins and removes filters. A TestSource offering
 * YUY2 then I420 video is wired to CountingSinks that accept a given major type and subtype. The
 * fixture counts live CUnknown objects before building the graph and again after dropping every
 * reference, so a leaked filter, pin or media type fails the test. Two allocator tests cover
 * CMemAllocator on its own: blocking and release around Decommit, and sample properties that are
 * cleared when a buffer is reused.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/dshow/base/allocator.h"
#include "platform/dshow/base/enumerators.h"
#include "platform/dshow/runtime/filter_graph.h"
#include "tests/platform/dshow/test_filters.h"

namespace {

// A 64 by 48 VIDEOINFOHEADER with every other field zero, enough for a type to be compared and
// accepted.
CMediaType VideoType(const GUID& subtype) {
  CMediaType mt(MEDIATYPE_Video, subtype);
  mt.formattype = FORMAT_VideoInfo;
  VIDEOINFOHEADER vih{};
  vih.bmiHeader.biWidth = 64;
  vih.bmiHeader.biHeight = 48;
  mt.SetFormat(&vih, sizeof vih);
  return mt;
}

class PinConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The count is taken before anything is created, so only objects built by the test itself are
    // counted.
    baseline_ = CUnknown::LiveObjects();
    graph_ = ComPtr<IFilterGraph>(static_cast<IFilterGraph2*>(new CFilterGraph()));
    source_ = new TestSource({VideoType(MEDIASUBTYPE_YUY2), VideoType(MEDIASUBTYPE_I420)});
    // sourceRef_ owns the source, while source_ keeps the concrete type for calls like Output.
    sourceRef_ = ComPtr<IBaseFilter>(source_);
    graph_->AddFilter(source_, L"source");
  }
  void TearDown() override {
    // Every reference the fixture holds is dropped before the count is compared. An object still
    // alive then shows as a count above the baseline.
    sinkRefs_.clear();
    sourceRef_.Reset();
    graph_.Reset();
    EXPECT_EQ(CUnknown::LiveObjects(), baseline_);
  }
  // The fixture keeps a reference to each sink, so it outlives RemoveFilter and can still be used
  // afterwards.
  CountingSink* AddSink(const GUID& major, const GUID& subtype) {
    auto* sink = new CountingSink(major, subtype);
    sinkRefs_.emplace_back(sink);
    graph_->AddFilter(sink, L"sink");
    return sink;
  }

  long baseline_ = 0;
  ComPtr<IFilterGraph> graph_;
  TestSource* source_ = nullptr;
  ComPtr<IBaseFilter> sourceRef_;
  std::vector<ComPtr<IBaseFilter>> sinkRefs_;
};

// The sink accepts only I420 while the source offers YUY2 first, so the connection lands on the
// second offered type.
TEST_F(PinConnectionTest, OutputOffersItsTypesInOrderAndTheInputPicksTheFirstItAccepts) {
  CountingSink* sink = AddSink(MEDIATYPE_Video, MEDIASUBTYPE_I420);
  ASSERT_EQ(graph_->ConnectDirect(source_->Output(), sink->InputPin(), nullptr), S_OK);

  CMediaType connected;
  ASSERT_EQ(sink->InputPin()->ConnectionMediaType(&connected), S_OK);
  EXPECT_EQ(connected.subtype, MEDIASUBTYPE_I420);
  ComPtr<IPin> peer;
  ASSERT_EQ(source_->Output()->ConnectedTo(peer.Put()), S_OK);
  EXPECT_TRUE(IsSameObject(peer.Get(), static_cast<IPin*>(sink->InputPin())));

  auto offered = ListMediaTypes(source_->Output());
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0].subtype, MEDIASUBTYPE_YUY2);

  PIN_INFO info{};
  ASSERT_EQ(sink->InputPin()->QueryPinInfo(&info), S_OK);
  EXPECT_EQ(info.dir, PINDIR_INPUT);
  EXPECT_TRUE(IsSameObject(info.pFilter, static_cast<IBaseFilter*>(sink)));
  // QueryPinInfo returns the filter with a reference held, which must be released or the leak
  // check fails.
  info.pFilter->Release();
}

TEST_F(PinConnectionTest, RefusedTypesLeaveBothPinsUnconnected) {
  // RGB32 matches neither offered type, so every proposal is refused.
  CountingSink* sink = AddSink(MEDIATYPE_Video, MEDIASUBTYPE_RGB32);
  EXPECT_TRUE(FAILED(graph_->ConnectDirect(source_->Output(), sink->InputPin(), nullptr)));
  ComPtr<IPin> peer;
  EXPECT_EQ(source_->Output()->ConnectedTo(peer.Put()), VFW_E_NOT_CONNECTED);
  EXPECT_EQ(sink->InputPin()->ConnectedTo(peer.Put()), VFW_E_NOT_CONNECTED);
  CMediaType none;
  EXPECT_EQ(sink->InputPin()->ConnectionMediaType(&none), VFW_E_NOT_CONNECTED);
}

TEST_F(PinConnectionTest, AGivenPartialTypeNarrowsTheChoice) {
  // This sink accepts any video subtype. Only the partial type given to ConnectDirect steers the
  // choice past the YUY2 offered first.
  CountingSink* sink = AddSink(MEDIATYPE_Video, GUID_NULL);
  CMediaType wanted(MEDIATYPE_Video, MEDIASUBTYPE_I420);
  ASSERT_EQ(graph_->ConnectDirect(source_->Output(), sink->InputPin(), &wanted), S_OK);
  EXPECT_EQ(sink->InputPin()->CurrentMediaType().subtype, MEDIASUBTYPE_I420);
}

TEST_F(PinConnectionTest, ConnectionRulesAreEnforced) {
  CountingSink* sink = AddSink(MEDIATYPE_Video, GUID_NULL);
  CountingSink* other = AddSink(MEDIATYPE_Video, GUID_NULL);
  // Arguments with input and output reversed are refused by direction before any type is tried.
  EXPECT_EQ(graph_->ConnectDirect(sink->InputPin(), source_->Output(), nullptr), VFW_E_INVALID_DIRECTION);
  ASSERT_EQ(graph_->ConnectDirect(source_->Output(), sink->InputPin(), nullptr), S_OK);
  EXPECT_EQ(graph_->ConnectDirect(source_->Output(), other->InputPin(), nullptr), VFW_E_ALREADY_CONNECTED);

  auto control = graph_.As<IMediaControl>();
  ASSERT_EQ(control->Pause(), S_OK);
  // A connected pin cannot be disconnected while the graph is paused; after Stop it can, and a
  // second disconnect reports S_FALSE.
  EXPECT_EQ(source_->Output()->Disconnect(), VFW_E_NOT_STOPPED);
  ASSERT_EQ(control->Stop(), S_OK);
  EXPECT_EQ(graph_->Disconnect(source_->Output()), S_OK);
  EXPECT_EQ(graph_->Disconnect(source_->Output()), S_FALSE);
}

TEST_F(PinConnectionTest, RemovingAFilterDisconnectsItsPeers) {
  CountingSink* sink = AddSink(MEDIATYPE_Video, GUID_NULL);
  ASSERT_EQ(graph_->ConnectDirect(source_->Output(), sink->InputPin(), nullptr), S_OK);
  // Removal breaks the connection on the source side as well, and removing the same filter again
  // reports VFW_E_NOT_FOUND.
  ASSERT_EQ(graph_->RemoveFilter(sink), S_OK);
  EXPECT_FALSE(source_->Output()->IsConnected());
  EXPECT_EQ(ListFilters(graph_.Get()).size(), 1u);
  EXPECT_EQ(graph_->RemoveFilter(sink), VFW_E_NOT_FOUND);
}

TEST(AllocatorTest, DecommitReleasesAThreadWaitingForABuffer) {
  ComPtr<IMemAllocator> allocator(new CMemAllocator());
  // One 16-byte buffer with alignment 1 and no prefix. Once the main thread holds it, the waiter's
  // GetBuffer has nothing to take.
  ALLOCATOR_PROPERTIES request{1, 16, 1, 0}, actual{};
  ASSERT_EQ(allocator->SetProperties(&request, &actual), S_OK);
  ComPtr<IMediaSample> sample;
  EXPECT_EQ(allocator->GetBuffer(sample.Put(), nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
  ASSERT_EQ(allocator->Commit(), S_OK);
  ASSERT_EQ(allocator->GetBuffer(sample.Put(), nullptr, nullptr, 0), S_OK);

  HRESULT waited = S_OK;
  std::thread waiter([&] {
    ComPtr<IMediaSample> second;
    waited = allocator->GetBuffer(second.Put(), nullptr, nullptr, 0);
  });
  // Whether the waiter is already blocked or calls GetBuffer after Decommit, it gets
  // VFW_E_NOT_COMMITTED, so the test does not depend on timing.
  allocator->Decommit();
  waiter.join();
  EXPECT_EQ(waited, VFW_E_NOT_COMMITTED);
  sample.Reset();  // returning the last buffer after decommit frees it
}

TEST(AllocatorTest, SampleTimesAndFlagsReportWhatWasSet) {
  ComPtr<IMemAllocator> allocator(new CMemAllocator());
  ALLOCATOR_PROPERTIES request{1, 8, 1, 0}, actual{};
  allocator->SetProperties(&request, &actual);
  allocator->Commit();
  ComPtr<IMediaSample> sample;
  ASSERT_EQ(allocator->GetBuffer(sample.Put(), nullptr, nullptr, 0), S_OK);
  REFERENCE_TIME start = 0, stop = 0;
  EXPECT_EQ(sample->GetTime(&start, &stop), VFW_E_SAMPLE_TIME_NOT_SET);
  // 400 000 units of 100 ns, that is 40 ms, set with no stop time.
  REFERENCE_TIME t = 400'000;
  sample->SetTime(&t, nullptr);
  EXPECT_EQ(sample->GetTime(&start, &stop), VFW_S_NO_STOP_TIME);
  EXPECT_EQ(start, 400'000);
  // The buffer holds 8 bytes, so a data length of 9 is refused.
  EXPECT_EQ(sample->SetActualDataLength(9), E_INVALIDARG);
  EXPECT_EQ(sample->SetActualDataLength(8), S_OK);
  sample->SetDiscontinuity(TRUE);
  EXPECT_EQ(sample->IsDiscontinuity(), S_OK);

  // A buffer handed back comes out again with its properties cleared.
  sample.Reset();
  ASSERT_EQ(allocator->GetBuffer(sample.Put(), nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(sample->GetTime(&start, &stop), VFW_E_SAMPLE_TIME_NOT_SET);
  EXPECT_EQ(sample->IsDiscontinuity(), S_FALSE);
  EXPECT_EQ(sample->GetActualDataLength(), 0);
}

}  // namespace
