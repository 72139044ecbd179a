/*
 * Exercises the player graph manager end to end: each test takes a fresh graph from
 * CreateFGManagerPlayer, renders a generated clip, a UDP address or a bad path with it, and checks
 * which filters were chosen and how they connect. Clips are made with the ffmpeg CLI into one
 * temporary folder shared by the suite. ShapeOf and LeadsToSource walk the built graph from the
 * renderers back upstream, and DescribeGraph is attached as trace text so that a failure shows
 * every pin link and dead end. Each graph lives in an inner scope, so the CUnknown live-object
 * count checked after it shows whether the graph released everything it made. The last two tests
 * read the descriptor list and the pin-connection rules directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "graph/fg_manager_player.h"
#include "graph/graph_routines.h"
#include "graph/renderer_selection.h"
#include "platform/com/class_registry.h"
#include "platform/com/wide_text.h"
#include "platform/dshow/base/enumerators.h"
#include "platform/dshow/av/av_udp_reader.h"
#include "platform/dshow/filter_kit.h"
#include "platform/dshow/kit/avi2ac3_filter.h"
#include "platform/dshow/kit/kit_audio_decoder_filter.h"
#include "tests/graph/graph_manager_fixture.h"
#include "tests/graph/renderer_test_support.h"
#include "tests/support/loopback_sender.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

// Passed to WaitForCompletion in milliseconds; one minute only turns a stuck graph into a failed
// expectation instead of a blocked run.
constexpr LONG kCompletionGuardMs = 60'000;  // against a hang, not a speed limit

// A clip in codecs the shared fixtures do not pick, made with the ffmpeg CLI.
std::string MakeCodecClip(const TempFolder& folder, const std::string& name, const std::string& videoCodec,
                          const std::string& audioCodec) {
  const std::string path = folder.File(name);
  std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y";
  // With a video codec, input 0 is a 320x240 test pattern at 25 frames a second and input 1 the
  // sine tone; without one, the tone is the only input and no -map is needed.
  if (!videoCodec.empty()) command += " -f lavfi -i testsrc=size=320x240:rate=25:duration=2";
  command += " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=2";
  if (!videoCodec.empty()) command += " -map 0:v -c:v " + videoCodec + " -pix_fmt yuv420p -map 1:a";
  // -t 2 with two-second sources bounds the clip, and -ac 2 makes its sound stereo whatever the
  // codec's default.
  command += " -c:a " + audioCodec + " -ac 2 -t 2 '" + path + "'";
  // On a nonzero exit the failure is recorded but the test goes on; the empty return lets the
  // caller's ASSERT_FALSE(path.empty()) stop that case.
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << "cannot make " << path << ": " << command;
    return "";
  }
  return path;
}

// Counts gathered by ShapeOf: how many file sources and renderers the graph holds, and whether a
// renderer's chain of upstream filters reaches a source.
struct GraphShape {
  int sources = 0;
  bool videoRendered = false;  // the video renderer's input leads back to the source
  bool audioRendered = false;
  int videoRenderers = 0, audioRenderers = 0;
};

// Follows each filter's upstream link from the renderer, returning true at the first filter that
// answers to IFileSourceFilter; a filter with no upstream ends the walk with false, and 16 hops
// bound it if the links never reach a source.
bool LeadsToSource(IBaseFilter* renderer) {
  ComPtr<IBaseFilter> filter(renderer);
  for (int hops = 0; filter && hops < 16; ++hops) {
    if (QueryAs<IFileSourceFilter>(filter.Get())) return true;
    filter = UpstreamFilterOf(filter.Get());
  }
  return false;
}

// Classifies each listed filter by the interfaces it answers to, so one filter can count in more
// than one field. With several renderers of one kind, each assignment overwrites the last, so a
// Rendered flag reflects only the last such renderer listed.
GraphShape ShapeOf(IGraphBuilder2* graph) {
  GraphShape shape;
  for (const ComPtr<IBaseFilter>& filter : ListFilters(graph)) {
    if (QueryAs<IFileSourceFilter>(filter.Get())) ++shape.sources;
    if (QueryAs<ITruneVideoRenderFilter>(filter.Get())) {
      ++shape.videoRenderers;
      shape.videoRendered = LeadsToSource(filter.Get());
    }
    if (QueryAs<ITruneAudioRenderFilter>(filter.Get())) {
      ++shape.audioRenderers;
      shape.audioRendered = LeadsToSource(filter.Get());
    }
  }
  return shape;
}

// The filters and where their pins lead, for failure messages.
std::string DescribeGraph(IGraphBuilder2* graph) {
  std::string text;
  for (const ComPtr<IBaseFilter>& filter : ListFilters(graph)) {
    // Each filter becomes one line, "name: [pin -> peer filter]" for every pin, with "-" for an
    // unconnected pin.
    text += WideToUtf8(FilterNameOf(filter.Get())) + ":";
    for (const ComPtr<IPin>& pin : ListPins(filter.Get())) {
      ComPtr<IPin> peer = PeerOfPin(pin.Get());
      text += " [" + WideToUtf8(PinNameOf(pin.Get())) + " -> " +
              (peer ? WideToUtf8(FilterNameOf(FilterOfPin(peer.Get()).Get())) : std::string("-")) + "]";
    }
    text += "\n";
  }
  // A graph without IGraphBuilderDeadEnd adds no dead-end lines; otherwise each dead end prints
  // the path of names where building stopped, and the media types fetched with it are not printed.
  auto deadEnds = QueryAs<IGraphBuilderDeadEnd>(graph);
  for (int i = 0; deadEnds && i < static_cast<int>(deadEnds->GetDeadEndCount()); ++i) {
    std::vector<std::wstring> path;
    std::vector<CMediaType> types;
    deadEnds->GetDeadEnd(i, path, types);
    text += "dead end:";
    for (const std::wstring& step : path) text += " " + WideToUtf8(step);
    text += "\n";
  }
  return text;
}

// Suite-wide state: the media classes are registered once and one temporary folder holds every
// clip the tests make, deleted only after the suite's last test.
class PlayerGraphTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterMediaGraphClasses();
    folder_ = new TempFolder();
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    // Each test starts with empty video and audio captures and reset pacing, so counts from one
    // test never carry into the next.
    ResetPacing();
    VideoCapture.Clear();
    AudioCapture.Clear();
    VideoCapture.keepBytes = AudioCapture.keepBytes = false;
  }
  void TearDown() override { ResetPacing(); }

  static TempFolder* folder_;
};
TempFolder* PlayerGraphTest::folder_ = nullptr;

// One row of the container test: the clip's file name, the codec options handed to ffmpeg, and
// whether the clip has a video stream.
struct ContainerCase {
  const char* file;
  const char* videoCodec;  // "" for the shared fixture's codecs
  const char* audioCodec;
  bool video;
};

TEST_F(PlayerGraphTest, EveryContainerEndsInTheTruneRenderers) {
  const ContainerCase cases[] = {
      {"clip.avi", "", "", true},                    // mpeg4 + mp3
      {"clip.mkv", "", "", true},                    // h264 + aac
      {"clip.mp4", "", "", true},                    // h264 + aac
      {"clip.mov", "", "", true},                    // h264 + aac
      {"clip.mpg", "", "", true},                    // mpeg2 + mp2
      {"clip.ts", "libx264 -preset ultrafast", "ac3", true},
      {"clip-mp2.ts", "", "", true},                 // mpeg2 + mp2
      {"clip.ogv", "", "", true},                    // theora + vorbis
      {"clip.flv", "", "", true},                    // flv1 + mp3
      {"clip-h264.flv", "libx264 -preset ultrafast", "aac", true},
      {"clip.wmv", "", "", true},                    // wmv2 + wmav2
      {"clip.rm", "rv20", "ac3", true},
      {"tone.wav", "", "", false},
      {"tone.mp3", "", "", false},
  };
  for (const ContainerCase& c : cases) {
    SCOPED_TRACE(c.file);
    // A row with any codec string is made by MakeCodecClip; otherwise the shared fixture makes the
    // clip from its file name, with the video flag choosing video-with-audio or audio-only.
    const std::string path =
        *c.videoCodec || *c.audioCodec
            ? MakeCodecClip(*folder_, c.file, c.videoCodec, c.audioCodec)
            : MakeMediaClip(folder_->Path(), c.file, c.video ? ClipKind::kVideoAudio : ClipKind::kAudioOnly, 2.0);
    ASSERT_FALSE(path.empty());

    // Read before the graph exists; the inner scope releases the graph, so the count after it must
    // come back to this value.
    const long baseline = CUnknown::LiveObjects();
    {
      ComPtr<IGraphBuilder2> graph;
      ASSERT_EQ(CreateFGManagerPlayer(0, graph.Put()), S_OK);
      HRESULT hr = graph->RenderFile(Utf8ToWide(path).c_str(), nullptr);
      EXPECT_EQ(hr, S_OK);
      GraphShape shape = ShapeOf(graph.Get());
      // Attached after building so that every expectation below prints the whole filter layout
      // when it fails.
      SCOPED_TRACE(DescribeGraph(graph.Get()));
      EXPECT_EQ(shape.sources, 1);
      EXPECT_EQ(shape.audioRenderers, 1);
      EXPECT_TRUE(shape.audioRendered);
      EXPECT_EQ(shape.videoRenderers, c.video ? 1 : 0);
      EXPECT_EQ(shape.videoRendered, c.video);
      // A dead end marks a pin where building stopped, so a complete render must have none even
      // when RenderFile returned S_OK.
      EXPECT_EQ(graph.As<IGraphBuilderDeadEnd>()->GetDeadEndCount(), 0u);
    }
    EXPECT_EQ(CUnknown::LiveObjects(), baseline) << "the graph left objects behind";
  }
}

TEST_F(PlayerGraphTest, RenderedGraphRunsToCompletion) {
  const std::string path = MakeMediaClip(folder_->Path(), "run.avi", ClipKind::kVideoAudio, 2.0);
  ASSERT_FALSE(path.empty());
  const long baseline = CUnknown::LiveObjects();
  {
    ComPtr<IGraphBuilder2> graph;
    ASSERT_EQ(CreateFGManagerPlayer(0, graph.Put()), S_OK);
    // Registered in the Running Object Table here and revoked explicitly before the scope ends.
    ASSERT_EQ(graph->RegisterInRot(), S_OK);
    ASSERT_EQ(graph->RenderFile(Utf8ToWide(path).c_str(), nullptr), S_OK);
    ComPtr<ITruneVideoRenderFilter> video;
    ComPtr<ITruneAudioRenderFilter> audio;
    for (const ComPtr<IBaseFilter>& filter : ListFilters(graph.Get())) {
      if (!video) video = QueryAs<ITruneVideoRenderFilter>(filter.Get());
      if (!audio) audio = QueryAs<ITruneAudioRenderFilter>(filter.Get());
    }
    ASSERT_TRUE(video && audio);
    // With no reference clock the renderers take samples as they arrive rather than at their
    // presentation times, so two seconds of media need not take two seconds of wall time.
    ASSERT_EQ(graph.As<IMediaFilter>()->SetSyncSource(nullptr), S_OK);
    // The callbacks feed the shared captures counted after Stop and are cleared again before the
    // graph is released.
    video->SetCallback(&CaptureVideo);
    audio->SetCallback(&CaptureAudio);
    video->SetStopWaiting(FALSE);
    audio->SetStopWaiting(FALSE);
    auto control = graph.As<IMediaControl>();
    auto events = graph.As<IMediaEventEx>();
    ASSERT_TRUE(control && events);
    ASSERT_EQ(control->Run(), S_OK);
    LONG code = 0;
    // WaitForCompletion gives S_OK with EC_COMPLETE once the graph signals completion; the
    // one-minute guard turns a hang into a failed expectation.
    EXPECT_EQ(events->WaitForCompletion(kCompletionGuardMs, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    video->SetStopWaiting(TRUE);
    audio->SetStopWaiting(TRUE);
    EXPECT_EQ(control->Stop(), S_OK);
    video->SetCallback(nullptr);
    audio->SetCallback(nullptr);
    EXPECT_EQ(VideoCapture.Items().size(), 50u);
    // Dividing bytes by 4 counts stereo 16-bit frames; two seconds at 44100 Hz is 88200 frames,
    // and up to 2048 frames either way are tolerated.
    EXPECT_NEAR(static_cast<double>(AudioCapture.bytes.load() / 4), 2.0 * 44100, 2048);
    // The opener revokes the registration before it lets the graph go.
    EXPECT_EQ(graph->UnregisterFromRot(), S_OK);
  }
  EXPECT_EQ(CUnknown::LiveObjects(), baseline);
}

// AVI names AC-3 and DTS by wave format tag: the AVI<->AC3/DTS transform
// retypes them for the decoder, and the whole sound reaches the renderer.
TEST_F(PlayerGraphTest, AviAc3AndDtsReachTheirDecoderThroughTheTransform) {
  // Each row: the output file, the ffmpeg audio codec options (ffmpeg's dca encoder needs -strict
  // -2), and the decoder class expected right after the transform.
  const struct {
    const char* file;
    const char* codec;
    CLSID decoder;
  } cases[] = {
      {"ac3.avi", "ac3", CLSID_KitAc3Decoder},
      {"dts.avi", "dca -strict -2", CLSID_KitDtsDecoder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Cleared per row because SetUp clears the capture only once per test while both rows count
    // into it.
    AudioCapture.Clear();
    const std::string path = folder_->File(c.file);
    const std::string make = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                             "'sine=frequency=440:sample_rate=48000:duration=2' -ac 2 -c:a " +
                             std::string(c.codec) + " '" + path + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    const long baseline = CUnknown::LiveObjects();
    {
      ComPtr<IGraphBuilder2> graph;
      ASSERT_EQ(CreateFGManagerPlayer(0, graph.Put()), S_OK);
      ASSERT_EQ(graph->RenderFile(Utf8ToWide(path).c_str(), nullptr), S_OK);
      SCOPED_TRACE(DescribeGraph(graph.Get()));
      ComPtr<IBaseFilter> transform;
      // Found by display name and then checked by class id, so another filter carrying the same
      // name fails the class check.
      ASSERT_EQ(graph->FindFilterByName(L"AVI<->AC3/DTS", transform.Put()), S_OK);
      CLSID clsid{};
      transform->GetClassID(&clsid);
      EXPECT_EQ(clsid, CLSID_AVI2AC3Filter);
      // source -> splitter -> transform -> decoder -> renderer
      ComPtr<ITruneAudioRenderFilter> audio;
      for (const ComPtr<IBaseFilter>& filter : ListFilters(graph.Get()))
        if (!audio) audio = QueryAs<ITruneAudioRenderFilter>(filter.Get());
      ASSERT_TRUE(audio);
      // From the renderer upstream: its direct upstream must be the expected decoder, and the
      // decoder's upstream must be the very transform object found above.
      ComPtr<IBaseFilter> renderer = QueryAs<IBaseFilter>(audio.Get());
      ComPtr<IBaseFilter> decoder = UpstreamFilterOf(renderer.Get());
      ASSERT_TRUE(decoder);
      decoder->GetClassID(&clsid);
      EXPECT_EQ(clsid, c.decoder);
      EXPECT_TRUE(IsSameObject(UpstreamFilterOf(decoder.Get()).Get(), transform.Get()));

      ASSERT_EQ(graph.As<IMediaFilter>()->SetSyncSource(nullptr), S_OK);
      audio->SetCallback(&CaptureAudio);
      audio->SetStopWaiting(FALSE);
      ASSERT_EQ(graph.As<IMediaControl>()->Run(), S_OK);
      LONG code = 0;
      EXPECT_EQ(graph.As<IMediaEventEx>()->WaitForCompletion(kCompletionGuardMs, &code), S_OK);
      EXPECT_EQ(code, EC_COMPLETE);
      audio->SetStopWaiting(TRUE);
      graph.As<IMediaControl>()->Stop();
      audio->SetCallback(nullptr);
      // Two seconds of stereo 16-bit sound, within a codec frame or two.
      EXPECT_NEAR(static_cast<double>(AudioCapture.bytes.load() / 4), 2.0 * 48000, 2 * 1536);
    }
    EXPECT_EQ(CUnknown::LiveObjects(), baseline);
  }
}

// A udp:// address opens through the internal UDP source; its stream is
// split and decoded into both renderers.
TEST_F(PlayerGraphTest, UdpAddressRendersThroughTheUdpSource) {
  // The transport-stream clip is read whole into memory and sent as UDP datagrams to a free
  // loopback port.
  const std::string clip = MakeMediaClip(folder_->Path(), "live.ts", ClipKind::kVideoAudio, 2.0);
  ASSERT_FALSE(clip.empty());
  std::ifstream in(clip, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const int port = FreeLoopbackUdpPort();
  ASSERT_NE(port, 0);
  const long baseline = CUnknown::LiveObjects();
  {
    // The source binds inside RenderFile: the clip goes out again and again
    // (a bounded number of times) so that its start is received.
    LoopbackSender sender(port, bytes, 100);
    ComPtr<IGraphBuilder2> graph;
    ASSERT_EQ(CreateFGManagerPlayer(0, graph.Put()), S_OK);
    // Only the port varies; the query string is passed through to the UDP source as part of the
    // address.
    const std::wstring url = L"udp://127.0.0.1:" + std::to_wstring(port) + L"?timeout=2000000";
    ASSERT_EQ(graph->RenderFile(url.c_str(), nullptr), S_OK);
    SCOPED_TRACE(DescribeGraph(graph.Get()));
    GraphShape shape = ShapeOf(graph.Get());
    EXPECT_EQ(shape.sources, 1);
    EXPECT_TRUE(shape.videoRendered);
    EXPECT_TRUE(shape.audioRendered);
    // Counting by class id ties the single source that ShapeOf found to the internal UDP reader
    // class.
    int udpSources = 0;
    for (const ComPtr<IBaseFilter>& filter : ListFilters(graph.Get())) {
      CLSID clsid{};
      filter->GetClassID(&clsid);
      if (clsid == CLSID_UDPReader) ++udpSources;
    }
    EXPECT_EQ(udpSources, 1);
  }
  EXPECT_EQ(CUnknown::LiveObjects(), baseline);
}

TEST_F(PlayerGraphTest, FilesThatCannotBeRenderedFailCleanly) {
  // 4096 bytes of one repeated value under an .avi name, so the extension names a format the
  // content does not hold.
  const std::string garbage = folder_->Write("noise.avi", std::string(4096, '\x5a'));
  const std::string empty = folder_->Write("empty.mkv", "");
  // Subtitles only: nothing for the renderers, and no stream the splitter offers.
  const std::string srt = folder_->Write("only.srt", "1\n00:00:00,000 --> 00:00:01,000\nHello\n\n");
  const std::string subtitles = folder_->File("subtitles.mkv");
  // ffmpeg turns the SRT file into a Matroska file whose only stream is a subtitle track.
  ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -i '" + srt + "' -c:s srt '" + subtitles + "'").c_str()), 0);
  struct Case {
    std::string path;
    HRESULT expected;  // S_OK: any failure
  } cases[] = {
      {folder_->File("missing.avi"), VFW_E_NOT_FOUND},
      {folder_->File("missing.mkv"), VFW_E_NOT_FOUND},
      {folder_->Path().string(), VFW_E_NOT_FOUND},  // a folder is not a file
      {garbage, S_OK},
      {empty, S_OK},
      {subtitles, VFW_E_CANNOT_RENDER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const long baseline = CUnknown::LiveObjects();
    {
      ComPtr<IGraphBuilder2> graph;
      ASSERT_EQ(CreateFGManagerPlayer(0, graph.Put()), S_OK);
      HRESULT hr = graph->RenderFile(Utf8ToWide(c.path).c_str(), nullptr);
      if (c.expected != S_OK)
        EXPECT_EQ(hr, c.expected);
      else
        EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    }
    // The count must come back even after a failed render, so a partly built graph has to release
    // what it made.
    EXPECT_EQ(CUnknown::LiveObjects(), baseline);
  }
}

TEST(FGManagerPlayerTest, TransformListEndsWithTheTwoRenderers) {
  ComPtr<IGraphBuilder2> graph;
  // 0x1234 is passed as the video window only to check that it is stored and returned unchanged.
  ASSERT_EQ(CreateFGManagerPlayer(0x1234, graph.Put()), S_OK);
  auto* player = static_cast<CFGManagerPlayer*>(graph.Get());
  EXPECT_EQ(player->VideoWindow(), 0x1234);
  const auto& transforms = player->TransformDescriptors();
  ASSERT_GE(transforms.size(), 2u);
  // The renderers must be the last two descriptors, video before audio; each accepts any subtype
  // of its major type through the GUID_NULL minor.
  const CFGFilter& video = *transforms[transforms.size() - 2];
  const CFGFilter& audio = *transforms.back();
  EXPECT_EQ(video.GetCLSID(), CLSID_TruneVideoRenderer);
  EXPECT_EQ(video.GetFilterName(), L"Trune Video Renderer");
  // Video's 0x0001000000000003 is one above audio's 0x0001000000000002, and the loop below
  // requires every earlier descriptor to rank under audio, so both renderers outrank all other
  // transforms.
  EXPECT_EQ(video.GetMerit(), 0x0001000000000003ull);
  EXPECT_EQ(video.GetTypes(), (std::vector<GUID>{MEDIATYPE_Video, GUID_NULL}));
  EXPECT_EQ(audio.GetCLSID(), CLSID_TruneAudioRenderer);
  EXPECT_EQ(audio.GetFilterName(), L"Trune Audio Renderer");
  EXPECT_EQ(audio.GetMerit(), 0x0001000000000002ull);
  EXPECT_EQ(audio.GetTypes(), (std::vector<GUID>{MEDIATYPE_Audio, GUID_NULL}));
  for (std::size_t i = 0; i + 2 < transforms.size(); ++i) EXPECT_LT(transforms[i]->GetMerit(), audio.GetMerit());
}

TEST(FGManagerPlayerTest, DemultiplexerPinsWithoutDurationAreRefused) {
  // A plain TEST has no fixture, so it registers the media classes itself.
  RegisterMediaGraphClasses();
  for (const CLSID& clsid : {CLSID_MPEG2Demultiplexer, kMultiOutputClass}) {
    ComPtr<IGraphBuilder2> graph;
    ASSERT_EQ(CreateFGManagerPlayer(0, graph.Put()), S_OK);
    auto* demux = new MultiOutputFilter(clsid);
    // The pin offers one video type and no seeking interface, which is what the test name calls a
    // pin without duration.
    demux->AddPin(L"Video", {CMediaType(MEDIATYPE_Video, kSubA)});  // a pin without seeking
    AddToGraph(graph.Get(), demux, L"demux");
    auto* sink = AddToGraph(graph.Get(), new CountingSink(MEDIATYPE_Video), L"sink");
    const bool isDemux = clsid == CLSID_MPEG2Demultiplexer;
    // Only the demultiplexer class is refused: ConnectDirect fails with E_FAIL and the pin stays
    // unconnected, while the same pin under the other class connects with S_OK.
    EXPECT_EQ(graph->ConnectDirect(demux->Out(0), sink->InputPin(), nullptr), isDemux ? E_FAIL : S_OK);
    EXPECT_EQ(static_cast<bool>(PeerOfPin(demux->Out(0))), !isDemux);
  }
}

}  // namespace
