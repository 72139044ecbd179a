#include "platform/dshow/av/av_udp_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <iterator>

#include "platform/com/class_registry.h"
#include "platform/com/wide_text.h"
#include "platform/dshow/av/av_audio_decoder.h"
#include "platform/dshow/av/av_splitter.h"
#include "platform/dshow/av/av_video_decoder.h"
#include "platform/dshow/base/enumerators.h"
#include "platform/dshow/filter_kit.h"
#include "platform/dshow/runtime/filter_graph.h"
#include "tests/platform/dshow/test_filters.h"
#include "tests/support/loopback_sender.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

// Guards against a hang; not speed limits.
constexpr LONG kCompletionGuardMs = 60'000;
// Bounds the read loop and the wait for a flushed read, so a reader that never ends or never lets
// go fails the test instead of hanging it.
constexpr auto kReadGuard = std::chrono::seconds(60);
// The receiver's idle limit in these tests: the stream ends this long after
// the last datagram.
constexpr const char* kShortIdle = "?timeout=300000";

// The options are appended verbatim, so passing "" gives a bare address and the reader falls back
// to its default idle limit.
std::wstring Address(int port, const char* options = kShortIdle) {
  return Utf8ToWide("udp://127.0.0.1:" + std::to_string(port) + options);
}

// The classes are registered before creation so CLSID_UDPReader resolves. EXPECT rather than
// ASSERT, since gtest's ASSERT macros only work in functions returning void; a failed creation
// returns a null pointer and the caller fails on first use.
ComPtr<IBaseFilter> NewReader() {
  RegisterMediaGraphClasses();
  ComPtr<IBaseFilter> reader;
  EXPECT_EQ(CoCreateInstance(CLSID_UDPReader, nullptr, CLSCTX_ALL, IBaseFilter::kIid, reader.PutVoid()), S_OK);
  return reader;
}

// The pin is held in a thread_local static so the returned raw pointer outlives the call. Each
// call replaces the one before, so only the latest pointer per thread stays valid. at(0) throws on
// a filter with no pins, as an unloaded reader has.
IAsyncReader* ReaderPin(IBaseFilter* filter) {
  static thread_local ComPtr<IAsyncReader> pin;
  pin = QueryAs<IAsyncReader>(ListPins(filter).at(0).Get());
  return pin.Get();
}

// Every refused address must also leave the filter pinless, so a failed Load creates no output
// pin.
TEST(UdpReaderTest, LoadsOnlyUdpAddresses) {
  ComPtr<IBaseFilter> reader = NewReader();
  auto loader = QueryAs<IFileSourceFilter>(reader.Get());
  ASSERT_TRUE(loader);
  const wchar_t* refused[] = {L"http://127.0.0.1:8080/clip.ts", L"file:///etc/hostname", L"/etc/hostname",
                              L"rtp://127.0.0.1:5004", L"tcp://127.0.0.1:5004", L"udpx://127.0.0.1:5004",
                              L"udp:/127.0.0.1:5004", L"udp://", L""};
  for (const wchar_t* url : refused) {
    SCOPED_TRACE(WideToUtf8(url));
    EXPECT_EQ(loader->Load(url, nullptr), E_INVALIDARG);
    EXPECT_TRUE(ListPins(reader.Get()).empty());
  }
  EXPECT_EQ(loader->Load(nullptr, nullptr), E_POINTER);

  const int port = FreeLoopbackUdpPort();
  ASSERT_NE(port, 0);
  // The protocol in any case, as a user may type it.
  const std::wstring url = L"UDP://127.0.0.1:" + std::to_wstring(port) + L"?timeout=300000";
  ASSERT_EQ(loader->Load(url.c_str(), nullptr), S_OK);
  // A reader that is already loaded refuses a second Load, even of the same address.
  EXPECT_EQ(loader->Load(url.c_str(), nullptr), E_UNEXPECTED);
  LPWSTR current = nullptr;
  CMediaType type;
  // GetCurFile hands back a task-allocated copy of the address, freed at once after the
  // comparison.
  ASSERT_EQ(loader->GetCurFile(&current, &type), S_OK);
  EXPECT_EQ(std::wstring(current), url);
  CoTaskMemFree(current);
  EXPECT_EQ(type.majortype, MEDIATYPE_Stream);
  const auto pins = ListPins(reader.Get());
  ASSERT_EQ(pins.size(), 1u);
  const auto offered = ListMediaTypes(pins[0].Get());
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].majortype, MEDIATYPE_Stream);
  // The one offered type is a bare byte stream with no subtype, whatever the datagrams carry.
  EXPECT_EQ(offered[0].subtype, GUID_NULL);
  auto flags = QueryAs<IAMFilterMiscFlags>(reader.Get());
  ASSERT_TRUE(flags);
  EXPECT_EQ(flags->GetMiscFlags(), AM_FILTER_MISC_FLAGS_IS_SOURCE);
}

TEST(UdpReaderTest, IdleLimitComesFromTheAddress) {
  const struct {
    const char* url;
    std::int64_t limit;
  } cases[] = {
      {"udp://127.0.0.1:1234", CUDPReader::kDefaultIdleMicroseconds},
      {"udp://127.0.0.1:1234?timeout=250000", 250000},
      {"udp://127.0.0.1:1234?pkt_size=1316&timeout=5", 5},
      {"udp://127.0.0.1:1234?timeout=0", CUDPReader::kDefaultIdleMicroseconds},
      {"udp://127.0.0.1:1234?timeout=soon", CUDPReader::kDefaultIdleMicroseconds},
      {"udp://127.0.0.1:1234?mytimeout=5", CUDPReader::kDefaultIdleMicroseconds},
  };
  // The timeout option is in microseconds and may follow other options. Zero, a non-number or a
  // key that only ends in "timeout" all fall back to the default.
  for (const auto& c : cases) EXPECT_EQ(CUDPReader::IdleLimitOf(c.url), c.limit) << c.url;
}

// What arrives is read back in order; once nothing has come for the idle
// limit the stream ends.
TEST(UdpReaderTest, ReadsTheDatagramsInOrderAndEndsWhenTheyStop) {
  ComPtr<IBaseFilter> reader = NewReader();
  const int port = FreeLoopbackUdpPort();
  ASSERT_NE(port, 0);
  ASSERT_EQ(QueryAs<IFileSourceFilter>(reader.Get())->Load(Address(port).c_str(), nullptr), S_OK);
  // The pattern makes any dropped, doubled or reordered chunk change the bytes. The i/251 term
  // breaks the 256-byte period of i*7: byte 0 is 0, while byte 256 is 1792 mod 256 plus 1, which
  // is 1.
  std::vector<std::uint8_t> sent(300 * 1000);
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  LoopbackSender sender(port, sent);

  IAsyncReader* pin = ReaderPin(reader.Get());
  std::vector<std::uint8_t> received;
  std::vector<std::uint8_t> chunk(50'000);
  const auto until = std::chrono::steady_clock::now() + kReadGuard;
  for (;;) {
    LONG read = 0;
    // Each read asks at the offset already received, so the loop walks the stream once. A read of
    // 0 bytes comes only after the 300 ms idle limit, and inserting those 0 bytes before the break
    // is harmless.
    const HRESULT hr = pin->ReadAt(static_cast<LONGLONG>(received.size()), static_cast<LONG>(chunk.size()),
                                   chunk.data(), &read);
    ASSERT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
    received.insert(received.end(), chunk.begin(), chunk.begin() + read);
    if (read == 0) break;
    ASSERT_LT(std::chrono::steady_clock::now(), until);
  }
  EXPECT_TRUE(received == sent) << received.size() << " of " << sent.size() << " bytes";
  LONGLONG total = 0, available = 0;
  ASSERT_EQ(pin->Length(&total, &available), S_OK);
  // A live stream has no known total, so total is -1 while available counts the bytes buffered so
  // far.
  EXPECT_EQ(total, -1);
  EXPECT_EQ(available, static_cast<LONGLONG>(sent.size()));
  // Earlier bytes can be read again; a whole read past the end says so.
  std::vector<std::uint8_t> again(100);
  // Received bytes stay buffered, so an offset already passed can be read again.
  EXPECT_EQ(pin->SyncRead(1000, 100, again.data()), S_OK);
  EXPECT_TRUE(std::equal(again.begin(), again.end(), sent.begin() + 1000));
  // This read starts 10 bytes before the end, so it cannot be filled and reports S_FALSE.
  EXPECT_EQ(pin->SyncRead(static_cast<LONGLONG>(sent.size()) - 10, 100, again.data()), S_FALSE);
  EXPECT_EQ(pin->SyncRead(-1, 10, again.data()), E_INVALIDARG);
}

// A read waiting for data lets go at the reader's flush: a stopping graph
// never waits on the network.
TEST(UdpReaderTest, FlushReleasesAWaitingRead) {
  ComPtr<IBaseFilter> reader = NewReader();
  const int port = FreeLoopbackUdpPort();
  ASSERT_NE(port, 0);
  // The default idle limit: far longer than the guard below.
  ASSERT_EQ(QueryAs<IFileSourceFilter>(reader.Get())->Load(Address(port, "").c_str(), nullptr), S_OK);
  IAsyncReader* pin = ReaderPin(reader.Get());
  std::vector<std::uint8_t> buffer(16);
  // The read runs on another thread because with no data it blocks; the 200 ms check confirms it
  // really waits.
  auto waiting = std::async(std::launch::async, [&] {
    LONG read = 0;
    return pin->ReadAt(0, 16, buffer.data(), &read);
  });
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout) << "no data yet";
  ASSERT_EQ(pin->BeginFlush(), S_OK);
  ASSERT_EQ(waiting.wait_for(kReadGuard), std::future_status::ready);
  // Both the released read and a fresh read during the flush fail with VFW_E_WRONG_STATE.
  EXPECT_EQ(waiting.get(), VFW_E_WRONG_STATE);
  LONG read = 0;
  EXPECT_EQ(pin->ReadAt(0, 16, buffer.data(), &read), VFW_E_WRONG_STATE);
  ASSERT_EQ(pin->EndFlush(), S_OK);
  // The sender starts only after EndFlush, so the SyncRead below proves reads block and succeed
  // again once the flush is over.
  LoopbackSender sender(port, std::vector<std::uint8_t>(16, 0x47));
  EXPECT_EQ(pin->SyncRead(0, 16, buffer.data()), S_OK);
  EXPECT_EQ(buffer, std::vector<std::uint8_t>(16, 0x47));
}

// A transport stream sent over the loopback plays through the splitter
// and decoders: every picture and the sound arrive.
TEST(UdpReaderTest, TransportStreamPlaysThroughTheSplitter) {
  TempFolder folder;
  const std::string clip = MakeMediaClip(folder.Path(), "clip.ts", ClipKind::kVideoAudio, 2.0);
  ASSERT_FALSE(clip.empty());
  std::ifstream in(clip, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

  RegisterMediaGraphClasses();
  ComPtr<IFilterGraph> graph;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IFilterGraph::kIid, graph.PutVoid()), S_OK);
  // With no reference clock the graph is not paced to presentation times, so it finishes as soon
  // as the data is through.
  graph.As<IMediaFilter>()->SetSyncSource(nullptr);
  ComPtr<IBaseFilter> reader = NewReader(), splitter, videoDecoder, audioDecoder;
  // These results go unchecked; a missing filter shows up as a failed AddFilter below.
  CoCreateInstance(CLSID_AvSplitter, nullptr, CLSCTX_ALL, IBaseFilter::kIid, splitter.PutVoid());
  CoCreateInstance(CLSID_AvVideoDecoder, nullptr, CLSCTX_ALL, IBaseFilter::kIid, videoDecoder.PutVoid());
  CoCreateInstance(CLSID_AvAudioDecoder, nullptr, CLSCTX_ALL, IBaseFilter::kIid, audioDecoder.PutVoid());
  // The new sinks are owned by videoRef and audioRef. The raw pointers are kept for InputPin and
  // Samples.
  auto* video = new CountingSink(MEDIATYPE_Video);
  auto* audio = new CountingSink(MEDIATYPE_Audio);
  ComPtr<IBaseFilter> videoRef(video), audioRef(audio);
  const int port = FreeLoopbackUdpPort();
  ASSERT_NE(port, 0);
  ASSERT_EQ(QueryAs<IFileSourceFilter>(reader.Get())->Load(Address(port).c_str(), nullptr), S_OK);
  LoopbackSender sender(port, bytes);
  for (auto& [filter, name] : {std::pair{reader.Get(), L"udp"}, {splitter.Get(), L"splitter"},
                               {videoDecoder.Get(), L"video decoder"}, {audioDecoder.Get(), L"audio decoder"},
                               {static_cast<IBaseFilter*>(video), L"video"}, {static_cast<IBaseFilter*>(audio), L"audio"}})
    ASSERT_EQ(graph->AddFilter(filter, name), S_OK);
  // The splitter reads the stream's start while it connects.
  ASSERT_EQ(graph->ConnectDirect(ListPins(reader.Get())[0].Get(), ListPins(splitter.Get())[0].Get(), nullptr), S_OK);
  // Each splitter output goes to the decoder matching the major type of its first offered type. A
  // decoder's pin 0 is taken as its input and pin 1 as its output.
  int streams = 0;
  for (const ComPtr<IPin>& out : ListPins(splitter.Get())) {
    PIN_DIRECTION dir;
    out->QueryDirection(&dir);
    if (dir != PINDIR_OUTPUT) continue;
    ++streams;
    const bool isVideo = ListMediaTypes(out.Get()).at(0).majortype == MEDIATYPE_Video;
    IBaseFilter* decoder = isVideo ? videoDecoder.Get() : audioDecoder.Get();
    ASSERT_EQ(graph->ConnectDirect(out.Get(), ListPins(decoder)[0].Get(), nullptr), S_OK);
    ASSERT_EQ(graph->ConnectDirect(ListPins(decoder)[1].Get(), isVideo ? video->InputPin() : audio->InputPin(), nullptr),
              S_OK);
  }
  EXPECT_EQ(streams, 2);
  ASSERT_EQ(graph.As<IMediaControl>()->Run(), S_OK);
  LONG code = 0;
  // EC_COMPLETE arrives only after the reader ends the stream, 300 ms after the sender's last
  // datagram.
  graph.As<IMediaEventEx>()->WaitForCompletion(kCompletionGuardMs, &code);
  EXPECT_EQ(code, EC_COMPLETE);
  graph.As<IMediaControl>()->Stop();
  EXPECT_EQ(sender.Sent(), static_cast<long long>(bytes.size()));
  EXPECT_EQ(video->Samples().size(), 50u);  // 2 s at 25 pictures a second
  long long audioBytes = 0;
  for (const auto& s : audio->Samples()) audioBytes += s.length;
  // Four bytes per sample frame at 44100 Hz: 2 s of sound is 352 800 bytes, within 0.1 s either
  // way.
  EXPECT_NEAR(static_cast<double>(audioBytes) / 4 / 44100, 2.0, 0.1);
}

}  // namespace
