/*
 * Checks the preview filters made by class id: splitter, three video decoders, audio decoder and
 * the audio and video renderers. Small helpers create a filter, read class ids, list pins by
 * direction, find a splitter's output by major type and read a pixel. The fixture makes one
 * two-colour mp4 for the whole suite and compares live COM objects before and after each test.
 * Tests cover how the splitter loads, refuses and orders its streams, how the audio decoder picks
 * and replaces the decoder inside it by input type, which types the audio renderer takes, the size
 * and colours the video renderer draws, and how the graph forwards IVideoWindow calls.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/com/class_registry.h"
#include "platform/com/wide_text.h"
#include "platform/dshow/av/av_media_types.h"
#include "platform/dshow/base/enumerators.h"
#include "platform/dshow/filter_kit.h"
#include "platform/dshow/kit/kit_audio_decoder_filter.h"
#include "platform/dshow/preview/preview_audio_renderer.h"
#include "platform/dshow/preview/preview_filters.h"
#include "platform/dshow/preview/preview_video_renderer.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

// Guards against a stalled stream hanging the run; not a speed limit.
constexpr auto kFrameGuard = std::chrono::seconds(60);


// A failed creation is recorded without stopping the test, with the class id in the message, and
// an empty pointer is returned so callers can assert on it.
ComPtr<IBaseFilter> Create(const CLSID& clsid) {
  ComPtr<IBaseFilter> filter;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IBaseFilter::kIid, filter.PutVoid()), S_OK)
      << FormatGuid(clsid);
  return filter;
}

// Returns the all-zero CLSID if GetClassID fails.
CLSID ClassOf(IPersist* object) {
  CLSID clsid{};
  EXPECT_EQ(object->GetClassID(&clsid), S_OK);
  return clsid;
}

// If QueryDirection fails, dir stays PINDIR_INPUT, so such a pin is counted as an input.
std::vector<ComPtr<IPin>> PinsOf(IBaseFilter* filter, PIN_DIRECTION direction) {
  std::vector<ComPtr<IPin>> result;
  for (ComPtr<IPin>& pin : ListPins(filter)) {
    PIN_DIRECTION dir = PINDIR_INPUT;
    pin->QueryDirection(&dir);
    if (dir == direction) result.push_back(pin);
  }
  return result;
}

// The filter object a pin reports as its own (for an aggregated filter:
// the working one inside, whose class id tells which it is).
ComPtr<IBaseFilter> ReportedFilter(IPin* pin) {
  PIN_INFO info{};
  EXPECT_EQ(pin->QueryPinInfo(&info), S_OK);
  ComPtr<IBaseFilter> filter;
  // Attach takes over the reference QueryPinInfo added to pFilter, so the ComPtr releases it
  // without adding another.
  filter.Attach(info.pFilter);
  return filter;
}

// Returns the first output whose first listed type has the given major type; outputs with no types
// are skipped, and an empty pointer means none matched.
ComPtr<IPin> StreamPin(IBaseFilter* splitter, const GUID& major) {
  for (ComPtr<IPin>& pin : PinsOf(splitter, PINDIR_OUTPUT)) {
    auto types = ListMediaTypes(pin.Get());
    if (!types.empty() && types[0].majortype == major) return pin;
  }
  return {};
}

struct Rgb {
  int r, g, b;
};
// Pixels are row-major with `width` per row: width 320 and (160, 60) gives index 60 * 320 + 160 =
// 19360. Bits 16 to 23 are red, 8 to 15 green and 0 to 7 blue.
Rgb PixelAt(const std::vector<std::uint32_t>& pixels, LONG width, LONG x, LONG y) {
  std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

class PreviewFiltersTest : public ::testing::Test {
 protected:
  // Runs once for the suite: registers the classes and makes the shared mp4 in a folder kept on
  // the heap until TearDownTestSuite deletes it.
  static void SetUpTestSuite() {
    RegisterMediaGraphClasses();
    folder_ = new TempFolder();
    mp4_ = MakeTwoColourClip(folder_->Path(), "clip.mp4", "-c:v libx264 -preset ultrafast -c:a aac");
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    // If the shared clip could not be made, every test stops here.
    ASSERT_FALSE(mp4_.empty());
    baseline_ = CUnknown::LiveObjects();
  }
  void TearDown() override { EXPECT_EQ(CUnknown::LiveObjects(), baseline_) << "objects leaked"; }

  static TempFolder* folder_;
  static std::string mp4_;
  long baseline_ = 0;
};
// Definitions of the suite's static members.
TempFolder* PreviewFiltersTest::folder_ = nullptr;
std::string PreviewFiltersTest::mp4_;

TEST_F(PreviewFiltersTest, EachClassIdMakesAFilterThatAnswersIt) {
  // Every preview class id in turn must make a filter reporting that same id.
  for (const CLSID& clsid : {CLSID_PreviewSplitter, CLSID_PreviewVideoDecoderA, CLSID_PreviewVideoDecoderB,
                             CLSID_PreviewVideoDecoderC, CLSID_PreviewAudioDecoder, CLSID_PreviewAudioRenderer,
                             CLSID_PreviewVideoRenderer}) {
    SCOPED_TRACE(FormatGuid(clsid));
    ComPtr<IBaseFilter> filter = Create(clsid);
    ASSERT_TRUE(filter);
    EXPECT_EQ(ClassOf(filter.Get()), clsid);
    // Whatever pin a filter shows leads back to the same object.
    for (ComPtr<IPin>& pin : ListPins(filter.Get())) EXPECT_TRUE(IsSameObject(ReportedFilter(pin.Get()).Get(), filter.Get()));
  }
}

TEST_F(PreviewFiltersTest, SplitterOffersTheFileStreamsAsItsOnlyPins) {
  ComPtr<IBaseFilter> splitter = Create(CLSID_PreviewSplitter);
  // No pins exist before a file is loaded.
  EXPECT_TRUE(ListPins(splitter.Get()).empty());
  auto source = splitter.As<IFileSourceFilter>();
  ASSERT_TRUE(source);
  const std::wstring path = Utf8ToWide(mp4_);
  ASSERT_EQ(source->Load(path.c_str(), nullptr), S_OK);

  // After a load the splitter shows two outputs, one video and one audio, and no input.
  EXPECT_EQ(ListPins(splitter.Get()).size(), 2u);
  EXPECT_TRUE(PinsOf(splitter.Get(), PINDIR_INPUT).empty());
  EXPECT_TRUE(StreamPin(splitter.Get(), MEDIATYPE_Video));
  EXPECT_TRUE(StreamPin(splitter.Get(), MEDIATYPE_Audio));

  LPWSTR loaded = nullptr;
  // The returned name is allocated with the task allocator and must be freed with CoTaskMemFree.
  ASSERT_EQ(source->GetCurFile(&loaded, nullptr), S_OK);
  EXPECT_EQ(std::wstring(loaded), path);
  CoTaskMemFree(loaded);
  // One file per filter.
  EXPECT_TRUE(FAILED(source->Load(path.c_str(), nullptr)));
}

TEST_F(PreviewFiltersTest, SplitterShowsPicturesBeforeSoundWhateverTheFileOrder) {
  // The map options write the audio stream first in the file; the splitter must still list the
  // video pin at index 0.
  const std::string clip =
      MakeTwoColourClip(folder_->Path(), "audio-first.mkv", "-map 1:a -map 0:v -c:v libx264 -preset ultrafast -c:a mp2");
  ASSERT_FALSE(clip.empty());
  ComPtr<IBaseFilter> splitter = Create(CLSID_PreviewSplitter);
  ASSERT_EQ(splitter.As<IFileSourceFilter>()->Load(Utf8ToWide(clip).c_str(), nullptr), S_OK);
  auto pins = ListPins(splitter.Get());
  ASSERT_EQ(pins.size(), 2u);
  EXPECT_EQ(ListMediaTypes(pins[0].Get())[0].majortype, MEDIATYPE_Video);
  EXPECT_EQ(ListMediaTypes(pins[1].Get())[0].majortype, MEDIATYPE_Audio);
}

TEST_F(PreviewFiltersTest, SplitterRefusesFilesItCannotReadAndStaysUsable) {
  // The bad inputs are a missing file, 4096 'x' bytes, an empty file and a folder path.
  const std::string garbage = folder_->Write("garbage.mp4", std::string(4096, 'x'));
  const std::string empty = folder_->Write("empty.mpg", "");
  for (const std::string& bad : {folder_->File("missing.mp4"), garbage, empty, folder_->Path().string()}) {
    SCOPED_TRACE(bad);
    ComPtr<IBaseFilter> splitter = Create(CLSID_PreviewSplitter);
    auto source = splitter.As<IFileSourceFilter>();
    EXPECT_TRUE(FAILED(source->Load(Utf8ToWide(bad).c_str(), nullptr)));
    EXPECT_TRUE(ListPins(splitter.Get()).empty());
    LPWSTR loaded = nullptr;
    // A failed load leaves no current file to report.
    EXPECT_TRUE(FAILED(source->GetCurFile(&loaded, nullptr)));
    // A failed load leaves nothing behind: a good file loads next.
    EXPECT_EQ(source->Load(Utf8ToWide(mp4_).c_str(), nullptr), S_OK);
    EXPECT_EQ(ListPins(splitter.Get()).size(), 2u);
  }
}

struct AudioCase {
  const char* file;
  const char* codecs;
  CLSID decoder;  // the kit filter that should do the work
};

TEST_F(PreviewFiltersTest, AudioDecoderPicksTheKitDecoderByTheInputType) {
  // Each clip's audio codec should lead to the listed inner decoder; flac has no kit decoder here
  // and goes to the libavcodec-based one.
  const AudioCase cases[] = {
      {"mp2.mpg", "-c:v mpeg2video -c:a mp2", CLSID_KitMpegAudioDecoder},
      {"aac.mp4", "-c:v libx264 -preset ultrafast -c:a aac", CLSID_KitAacDecoder},
      {"ac3.mkv", "-c:v libx264 -preset ultrafast -c:a ac3", CLSID_KitAc3Decoder},
      {"vorbis.mkv", "-c:v libx264 -preset ultrafast -c:a libvorbis", CLSID_KitVorbisDecoder},
      {"flac.mkv", "-c:v libx264 -preset ultrafast -c:a flac", CLSID_AvAudioDecoder},
  };
  for (const AudioCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string clip = MakeTwoColourClip(folder_->Path(), c.file, c.codecs);
    ASSERT_FALSE(clip.empty());
    ComPtr<IGraphBuilder> graph;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IGraphBuilder::kIid, graph.PutVoid()), S_OK);
    ComPtr<IBaseFilter> splitter = Create(CLSID_PreviewSplitter);
    ComPtr<IBaseFilter> decoder = Create(CLSID_PreviewAudioDecoder);
    ComPtr<IBaseFilter> renderer = Create(CLSID_PreviewAudioRenderer);
    ASSERT_EQ(graph->AddFilter(splitter.Get(), L"splitter"), S_OK);
    ASSERT_EQ(graph->AddFilter(decoder.Get(), L"decoder"), S_OK);
    ASSERT_EQ(graph->AddFilter(renderer.Get(), L"renderer"), S_OK);
    ASSERT_EQ(splitter.As<IFileSourceFilter>()->Load(Utf8ToWide(clip).c_str(), nullptr), S_OK);

    // Before a connection there is only the input, which takes no video.
    auto inputs = PinsOf(decoder.Get(), PINDIR_INPUT);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_TRUE(PinsOf(decoder.Get(), PINDIR_OUTPUT).empty());
    CMediaType video(MEDIATYPE_Video, MEDIASUBTYPE_I420);
    // S_FALSE is the refusal for a video type.
    EXPECT_EQ(inputs[0]->QueryAccept(&video), S_FALSE);

    ComPtr<IPin> audio = StreamPin(splitter.Get(), MEDIATYPE_Audio);
    ASSERT_TRUE(audio);
    ASSERT_EQ(graph->Connect(audio.Get(), inputs[0].Get()), S_OK);
    // The output pin appears only once the input has connected.
    auto outputs = PinsOf(decoder.Get(), PINDIR_OUTPUT);
    ASSERT_EQ(outputs.size(), 1u);
    // The output reports the inner decoder as its filter, while the outer filter keeps its own
    // class id.
    EXPECT_EQ(ClassOf(ReportedFilter(outputs[0].Get()).Get()), c.decoder);
    EXPECT_EQ(ClassOf(decoder.Get()), CLSID_PreviewAudioDecoder);
    ComPtr<IPin> upstream;
    // ConnectedTo adds a reference that the ComPtr takes over through Put.
    ASSERT_EQ(inputs[0]->ConnectedTo(upstream.Put()), S_OK);
    EXPECT_EQ(upstream.Get(), audio.Get());

    ASSERT_EQ(graph->Connect(outputs[0].Get(), PinsOf(renderer.Get(), PINDIR_INPUT)[0].Get()), S_OK);
    auto control = graph.As<IMediaControl>();
    ASSERT_EQ(control->Run(), S_OK);
    auto* sound = static_cast<CPreviewAudioRenderer*>(renderer.Get());
    // Polls every 10 ms until any byte is rendered or the guard ends.
    auto until = std::chrono::steady_clock::now() + kFrameGuard;
    while (sound->RenderedBytes() == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(sound->RenderedBytes(), 0);
    EXPECT_EQ(control->Stop(), S_OK);
  }
}

// Undoes a connection as the graph's builder does after a dead end: both sides.
void Undo(IFilterGraph* graph, IPin* out, IPin* in) {
  EXPECT_EQ(graph->Disconnect(in), S_OK);
  EXPECT_EQ(graph->Disconnect(out), S_OK);
}

// A connection that was made and undone leaves no reference behind, even
// after the decoder inside was swapped for one that takes the next type
// while someone still held a pin of the first one.
TEST_F(PreviewFiltersTest, AudioDecoderLeaksNothingWhenItsDecoderIsReplaced) {
  const std::string mp3 = MakeMediaClip(folder_->Path(), "tone.mp3", ClipKind::kAudioOnly, 1.0);
  ASSERT_FALSE(mp3.empty());
  {
    ComPtr<IGraphBuilder> graph;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IGraphBuilder::kIid, graph.PutVoid()), S_OK);
    ComPtr<IBaseFilter> splitter = Create(CLSID_PreviewSplitter);
    ComPtr<IBaseFilter> decoder = Create(CLSID_PreviewAudioDecoder);
    // A second preview audio decoder turns the MP3 into PCM for the first one.
    ComPtr<IBaseFilter> upstreamDecoder = Create(CLSID_PreviewAudioDecoder);
    ComPtr<IBaseFilter> renderer = Create(CLSID_PreviewAudioRenderer);
    ASSERT_EQ(graph->AddFilter(splitter.Get(), L"splitter"), S_OK);
    ASSERT_EQ(graph->AddFilter(decoder.Get(), L"decoder"), S_OK);
    ASSERT_EQ(graph->AddFilter(upstreamDecoder.Get(), L"upstream decoder"), S_OK);
    ASSERT_EQ(graph->AddFilter(renderer.Get(), L"renderer"), S_OK);
    ASSERT_EQ(splitter.As<IFileSourceFilter>()->Load(Utf8ToWide(mp3).c_str(), nullptr), S_OK);
    ComPtr<IPin> audio = StreamPin(splitter.Get(), MEDIATYPE_Audio);
    ASSERT_TRUE(audio);
    ComPtr<IPin> input = PinsOf(decoder.Get(), PINDIR_INPUT)[0];
    ComPtr<IPin> sound = PinsOf(renderer.Get(), PINDIR_INPUT)[0];

    // MP3 in, PCM out to the renderer; then undone.
    ASSERT_EQ(graph->Connect(audio.Get(), input.Get()), S_OK);
    // Kept across the swap so a pin of the replaced decoder is still held.
    ComPtr<IPin> mp3Output = PinsOf(decoder.Get(), PINDIR_OUTPUT)[0];
    EXPECT_EQ(ClassOf(ReportedFilter(mp3Output.Get()).Get()), CLSID_KitMpegAudioDecoder);
    ASSERT_EQ(graph->Connect(mp3Output.Get(), sound.Get()), S_OK);
    Undo(graph.Get(), mp3Output.Get(), sound.Get());
    Undo(graph.Get(), audio.Get(), input.Get());

    // PCM from another decoder: the MPEG audio decoder inside gives way.
    ASSERT_EQ(graph->Connect(audio.Get(), PinsOf(upstreamDecoder.Get(), PINDIR_INPUT)[0].Get()), S_OK);
    ComPtr<IPin> pcm = PinsOf(upstreamDecoder.Get(), PINDIR_OUTPUT)[0];
    // The same outer input now takes PCM, so the MPEG audio decoder inside is replaced.
    ASSERT_EQ(graph->Connect(pcm.Get(), input.Get()), S_OK);
    auto outputs = PinsOf(decoder.Get(), PINDIR_OUTPUT);
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(ClassOf(ReportedFilter(outputs[0].Get()).Get()), CLSID_AvAudioDecoder);
    // The first decoder's output, still held, answers for its own filter.
    EXPECT_EQ(ClassOf(ReportedFilter(mp3Output.Get()).Get()), CLSID_KitMpegAudioDecoder);
    // After the swap the outer filter still shows one output, the new one.
    EXPECT_EQ(PinsOf(decoder.Get(), PINDIR_OUTPUT).size(), 1u);
    ASSERT_EQ(graph->Connect(outputs[0].Get(), sound.Get()), S_OK);
    Undo(graph.Get(), outputs[0].Get(), sound.Get());
    Undo(graph.Get(), pcm.Get(), input.Get());
  }
  // Checked here, after the graph's scope, as well as in TearDown.
  EXPECT_EQ(CUnknown::LiveObjects(), baseline_) << "objects leaked";
}

TEST_F(PreviewFiltersTest, AudioRendererTakesOnly16BitPcm) {
  // Starts from a 16-bit stereo PCM type and changes its subtype and bit depth; the const_cast
  // writes into the type's own format block.
  auto pcm = [](int bits, const GUID& subtype) {
    CMediaType mt = Pcm16MediaType(2, 44100);
    mt.subtype = subtype;
    const_cast<WAVEFORMATEX*>(mt.FormatAs<WAVEFORMATEX>())->wBitsPerSample = static_cast<WORD>(bits);
    return mt;
  };
  // This type has no format block at all.
  CMediaType noFormat(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
  const struct {
    const char* what;
    CMediaType type;
    bool accepted;
  } cases[] = {
      {"16-bit PCM", pcm(16, MEDIASUBTYPE_PCM), true},
      {"8-bit PCM", pcm(8, MEDIASUBTYPE_PCM), false},
      {"32-bit PCM", pcm(32, MEDIASUBTYPE_PCM), false},
      {"compressed", pcm(16, MEDIASUBTYPE_MPEG1AudioPayload), false},
      {"no format block", noFormat, false},
      {"video", CMediaType(MEDIATYPE_Video, MEDIASUBTYPE_I420), false},
  };
  ComPtr<IBaseFilter> renderer = Create(CLSID_PreviewAudioRenderer);
  auto* sound = static_cast<CPreviewAudioRenderer*>(renderer.Get());
  // Only the S_OK result counts as acceptance.
  for (const auto& c : cases) EXPECT_EQ(sound->CheckMediaType(c.type) == S_OK, c.accepted) << c.what;
}

// splitter -> video decoder -> preview renderer, run until pictures arrive.
class PreviewVideoChain {
 public:
  // Uses video decoder B. Failures are recorded without stopping; with no video pin the
  // constructor returns early and leaves picture null, which callers assert on.
  explicit PreviewVideoChain(const std::string& clip) {
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IGraphBuilder::kIid, graph.PutVoid()), S_OK);
    splitter = Create(CLSID_PreviewSplitter);
    decoder = Create(CLSID_PreviewVideoDecoderB);
    renderer = Create(CLSID_PreviewVideoRenderer);
    graph->AddFilter(splitter.Get(), L"splitter");
    graph->AddFilter(decoder.Get(), L"decoder");
    graph->AddFilter(renderer.Get(), L"renderer");
    EXPECT_EQ(splitter.As<IFileSourceFilter>()->Load(Utf8ToWide(clip).c_str(), nullptr), S_OK);
    ComPtr<IPin> video = StreamPin(splitter.Get(), MEDIATYPE_Video);
    EXPECT_TRUE(video);
    if (!video) return;
    EXPECT_EQ(graph->Connect(video.Get(), PinsOf(decoder.Get(), PINDIR_INPUT)[0].Get()), S_OK);
    EXPECT_EQ(graph->Connect(PinsOf(decoder.Get(), PINDIR_OUTPUT)[0].Get(),
                             PinsOf(renderer.Get(), PINDIR_INPUT)[0].Get()),
              S_OK);
    picture = renderer.As<IPreviewPicture>();
  }
  ~PreviewVideoChain() {
    // Stops the graph only if it was created.
    if (auto control = graph.As<IMediaControl>()) control->Stop();
  }
  // Runs the graph until `frames` pictures were drawn.
  bool RunUntil(ULONG frames) {
    // The wait ends when GetFrameCount fails, the count reaches `frames`, or the guard runs out.
    if (FAILED(graph.As<IMediaControl>()->Run())) return false;
    auto until = std::chrono::steady_clock::now() + kFrameGuard;
    ULONG count = 0;
    while (picture->GetFrameCount(&count) == S_OK && count < frames && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return count >= frames;
  }

  ComPtr<IGraphBuilder> graph;
  ComPtr<IBaseFilter> splitter, decoder, renderer;
  ComPtr<IPreviewPicture> picture;
};

TEST_F(PreviewFiltersTest, VideoRendererDrawsAtTheOwnerSizeOrTheSourceSize) {
  const struct {
    const char* what;
    OAHWND owner;
    LONG width, height;  // put through IVideoWindow
    LONG expectWidth, expectHeight;
  } cases[] = {
      {"no owner: source size", 0, 160, 100, 320, 240},
      {"owner with a client size", 0x5150, 160, 100, 160, 100},
      {"owner without a size yet", 0x5150, 0, 0, 320, 240},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PreviewVideoChain chain(mp4_);
    ASSERT_TRUE(chain.picture);
    ULONG frames = 0;
    LONG width = -1, height = -1;
    std::vector<std::uint32_t> pixels;
    // Before any frame is drawn, GetPicture returns S_FALSE and leaves the pixels empty.
    EXPECT_EQ(chain.picture->GetPicture(&width, &height, &pixels), S_FALSE);
    EXPECT_TRUE(pixels.empty());

    // Through the graph, which hands the window calls to the renderer.
    auto window = chain.graph.As<IVideoWindow>();
    // Set through the graph, not on the renderer directly.
    ASSERT_EQ(window->put_Owner(c.owner), S_OK);
    ASSERT_EQ(window->put_Width(c.width), S_OK);
    ASSERT_EQ(window->put_Height(c.height), S_OK);
    ASSERT_TRUE(chain.RunUntil(3));

    ASSERT_EQ(chain.picture->GetPicture(&width, &height, &pixels), S_OK);
    ASSERT_EQ(width, c.expectWidth);
    ASSERT_EQ(height, c.expectHeight);
    // One 32-bit value per pixel.
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width) * height);
    // Red above, blue below: the picture is upright and its colours right.
    Rgb top = PixelAt(pixels, width, width / 2, height / 4);
    Rgb bottom = PixelAt(pixels, width, width / 2, height * 3 / 4);
    EXPECT_GT(top.r, 200);
    EXPECT_LT(top.g, 60);
    EXPECT_LT(top.b, 60);
    EXPECT_LT(bottom.r, 60);
    EXPECT_LT(bottom.g, 60);
    EXPECT_GT(bottom.b, 200);
    EXPECT_EQ(chain.picture->GetFrameCount(&frames), S_OK);
    EXPECT_GE(frames, 3u);
  }
}

TEST_F(PreviewFiltersTest, GraphHandsWindowCallsToTheRendererOrAnswersNoInterface) {
  ComPtr<IGraphBuilder> graph;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IGraphBuilder::kIid, graph.PutVoid()), S_OK);
  auto window = graph.As<IVideoWindow>();
  ASSERT_TRUE(window);
  LONG value = 0;
  // With no renderer in the graph, window calls answer E_NOINTERFACE.
  EXPECT_EQ(window->put_Visible(OATRUE), E_NOINTERFACE);
  EXPECT_EQ(window->get_Visible(&value), E_NOINTERFACE);

  ComPtr<IBaseFilter> audio = Create(CLSID_PreviewAudioRenderer);
  ComPtr<IBaseFilter> video = Create(CLSID_PreviewVideoRenderer);
  ASSERT_EQ(graph->AddFilter(audio.Get(), L"audio"), S_OK);
  ASSERT_EQ(graph->AddFilter(video.Get(), L"video"), S_OK);
  // With both renderers added, the graph passes window calls to the video renderer.
  EXPECT_EQ(window->put_Owner(0x1234), S_OK);
  EXPECT_EQ(window->put_MessageDrain(0x1235), S_OK);
  EXPECT_EQ(window->put_WindowStyle(0x46000000), S_OK);
  EXPECT_EQ(window->SetWindowPosition(4, 5, 200, 150), S_OK);
  EXPECT_EQ(window->put_Visible(1), S_OK);
  // A negative width is refused.
  EXPECT_EQ(window->put_Width(-1), E_INVALIDARG);

  // Reading from the video renderer's own interface shows each forwarded value arrived.
  auto own = video.As<IVideoWindow>();
  OAHWND handle = 0;
  LONG left = 0, top = 0, width = 0, height = 0;
  EXPECT_EQ(own->get_Owner(&handle), S_OK);
  EXPECT_EQ(handle, 0x1234);
  EXPECT_EQ(own->get_MessageDrain(&handle), S_OK);
  EXPECT_EQ(handle, 0x1235);
  EXPECT_EQ(own->get_WindowStyle(&value), S_OK);
  EXPECT_EQ(value, 0x46000000);
  EXPECT_EQ(own->get_Visible(&value), S_OK);
  EXPECT_EQ(value, OATRUE);
  EXPECT_EQ(own->GetWindowPosition(&left, &top, &width, &height), S_OK);
  EXPECT_EQ(left, 4);
  EXPECT_EQ(top, 5);
  EXPECT_EQ(width, 200);
  EXPECT_EQ(height, 150);
}

}  // namespace
