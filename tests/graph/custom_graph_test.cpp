/*
 * Tests drive CCustomGraph through its whole life: building the preview chain from generated
 * clips, placing its video window, playing and checking the picture's colours, changing state, and
 * releasing. The chain is a splitter, a video decoder picked by index, an audio decoder and the
 * two renderers. FakeGraph wraps a real system graph but replaces RenderFile, IMediaControl and
 * IVideoWindow with recording versions, so tests can see which of these calls CCustomGraph makes,
 * in what order, and how it reacts when one fails. The fixture makes the clips once per suite and
 * installs a client-rect query for kWindow in each test. It compares live object counts before and
 * after each test to catch leaks.
 */
#include "graph/custom_graph.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/moniker.h"
#include "platform/com/wide_text.h"
#include "platform/dshow/runtime/filter_graph.h"
#include "platform/dshow/filter_kit.h"
#include "platform/dshow/preview/preview_audio_renderer.h"
#include "platform/dshow/preview/preview_filters.h"
#include "platform/dshow/preview/preview_video_renderer.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

// The rect query installed in SetUp answers only for this handle, so only a placement for kWindow
// reads kClientRect; any other handle, 0 included, makes the query return false.
constexpr OAHWND kWindow = 0x7A10;
// With 200x150 the pixel checks sample rows 150/4 = 37 and 150*3/4 = 112 at column 200/2 = 100.
constexpr RECT kClientRect{0, 0, 200, 150};
// Guards against a stalled stream hanging the run; not a speed limit.
constexpr auto kFrameGuard = std::chrono::seconds(20);


// What the running object table holds under the preview graph's name.
ComPtr<IUnknown> PublishedGraph(IUnknown* graph) {
  // The lookup finds a graph only if it was registered under exactly this text, which joins the
  // graph's pointer with the process id.
  wchar_t name[128];
  std::swprintf(name, 128, L"FilterGraph %08p pid %08x", static_cast<void*>(graph), static_cast<unsigned>(::getpid()));
  ComPtr<IMoniker> moniker;
  ComPtr<IRunningObjectTable> table;
  ComPtr<IUnknown> found;
  if (SUCCEEDED(CreateItemMoniker(L"!", name, moniker.Put())) && SUCCEEDED(GetRunningObjectTable(0, table.Put())))
    table->GetObject(moniker.Get(), found.Put());
  return found;
}

// If GetClassID fails, a test failure is recorded and the value-initialised CLSID is returned,
// which then fails the comparison with the expected decoder.
CLSID ClassOf(IBaseFilter* filter) {
  CLSID clsid{};
  EXPECT_EQ(filter->GetClassID(&clsid), S_OK);
  return clsid;
}

// A system filter graph with its control, window and RenderFile replaced:
// the rest (filters, connections, events, seeking) is the real graph,
// aggregated inside.
class FakeGraph final : public CUnknown, public IGraphBuilder, public IMediaControl, public IVideoWindow {
 public:
  // The real graph is aggregated with this object as its outer unknown; this single non-delegating
  // reference keeps it alive until the destructor releases it.
  FakeGraph() {
    HRESULT hr = S_OK;
    inner_ = new CFilterGraph(GetOwner(), &hr);
    inner_->NonDelegatingAddRef();
  }
  ~FakeGraph() override { inner_->NonDelegatingRelease(); }
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IFilterGraph::kIid || riid == IGraphBuilder::kIid)
      return GetInterface(static_cast<IGraphBuilder*>(this), ppv);
    if (riid == IMediaControl::kIid) return GetInterface(static_cast<IMediaControl*>(this), ppv);
    if (riid == IVideoWindow::kIid) return GetInterface(static_cast<IVideoWindow*>(this), ppv);
    if (riid == IID_IUnknown) return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    return inner_->NonDelegatingQueryInterface(riid, ppv);
  }

  // IGraphBuilder: the real graph's, but RenderFile answers as told.
  HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override { return inner_->AddFilter(filter, name); }
  HRESULT RemoveFilter(IBaseFilter* filter) override { return inner_->RemoveFilter(filter); }
  HRESULT EnumFilters(IEnumFilters** filters) override { return inner_->EnumFilters(filters); }
  HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) override {
    return inner_->FindFilterByName(name, filter);
  }
  HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt) override {
    return inner_->ConnectDirect(out, in, mt);
  }
  HRESULT Reconnect(IPin* pin) override { return inner_->Reconnect(pin); }
  HRESULT Disconnect(IPin* pin) override { return inner_->Disconnect(pin); }
  HRESULT SetDefaultSyncSource() override { return inner_->SetDefaultSyncSource(); }
  HRESULT Connect(IPin* out, IPin* in) override { return inner_->Connect(out, in); }
  HRESULT Render(IPin* out) override { return inner_->Render(out); }
  // Nothing is built: the file is recorded (null as an empty string), a play list is only noted as
  // present, and the preset result is returned. After a "successful" fallback the graph therefore
  // holds only what CCustomGraph added itself.
  HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) override {
    renderedFiles.push_back(file ? file : L"");
    renderedWithPlayList = renderedWithPlayList || playList;
    return renderFileResult;
  }
  HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** filter) override {
    return inner_->AddSourceFilter(file, name, filter);
  }
  HRESULT SetLogFile(LONG_PTR file) override { return inner_->SetLogFile(file); }
  HRESULT Abort() override { return inner_->Abort(); }
  HRESULT ShouldOperationContinue() override { return inner_->ShouldOperationContinue(); }

  // IMediaControl: counts the calls and keeps a state of its own.
  HRESULT Run() override { return Change(&runs, State_Running); }
  HRESULT Pause() override { return Change(&pauses, State_Paused); }
  HRESULT Stop() override { return Change(&stops, State_Stopped); }
  // The wait time is ignored; setting getStateResult to a failure makes the state unreadable to
  // the caller.
  HRESULT GetState(LONG, LONG* current) override {
    if (FAILED(getStateResult)) return getStateResult;
    *current = state;
    return S_OK;
  }
  // Counted as a stop, since it goes through Stop.
  HRESULT StopWhenReady() override { return Stop(); }

  // IVideoWindow: records every call; the one named in failAt fails.
  HRESULT put_WindowStyle(LONG v) override { return Put("put_WindowStyle", v); }
  // Getters are not implemented: the fake only records what is put, and tests read the real
  // renderer's window instead.
  HRESULT get_WindowStyle(LONG*) override { return E_NOTIMPL; }
  HRESULT put_Visible(LONG v) override { return Put("put_Visible", v); }
  HRESULT get_Visible(LONG*) override { return E_NOTIMPL; }
  HRESULT put_Left(LONG v) override { return Put("put_Left", v); }
  HRESULT get_Left(LONG*) override { return E_NOTIMPL; }
  HRESULT put_Width(LONG v) override { return Put("put_Width", v); }
  HRESULT get_Width(LONG*) override { return E_NOTIMPL; }
  HRESULT put_Top(LONG v) override { return Put("put_Top", v); }
  HRESULT get_Top(LONG*) override { return E_NOTIMPL; }
  HRESULT put_Height(LONG v) override { return Put("put_Height", v); }
  HRESULT get_Height(LONG*) override { return E_NOTIMPL; }
  HRESULT put_Owner(OAHWND v) override { return Put("put_Owner", v); }
  HRESULT get_Owner(OAHWND*) override { return E_NOTIMPL; }
  HRESULT put_MessageDrain(OAHWND v) override { return Put("put_MessageDrain", v); }
  HRESULT get_MessageDrain(OAHWND*) override { return E_NOTIMPL; }
  // Recorded with 0 because the record keeps only one value; the expected sequences in the tests
  // contain no SetWindowPosition entry, so placement goes through the four put calls.
  HRESULT SetWindowPosition(LONG, LONG, LONG, LONG) override { return Put("SetWindowPosition", 0); }
  HRESULT GetWindowPosition(LONG*, LONG*, LONG*, LONG*) override { return E_NOTIMPL; }

  // Defaults to failure, so a fallback the test did not arrange for does not succeed.
  HRESULT renderFileResult = E_FAIL;
  std::vector<std::wstring> renderedFiles;
  bool renderedWithPlayList = false;
  // Starts stopped, like a fresh graph; tests overwrite it to set the starting state.
  LONG state = State_Stopped;
  HRESULT getStateResult = S_OK, changeResult = S_OK;
  // One counter per IMediaControl change; tests pick one through a pointer to member.
  int runs = 0, pauses = 0, stops = 0;
  // Name of the window call that fails; tests leave it empty when no call should fail.
  std::string failAt;
  // Each entry reads name(value), e.g. put_Width(200) or put_Visible(-1) for OATRUE.
  std::vector<std::string> windowCalls;

 private:
  // Every attempt is counted, even a refused one, but the state only moves when changeResult
  // succeeds. The same result is returned to the caller.
  HRESULT Change(int* counter, LONG next) {
    ++*counter;
    if (SUCCEEDED(changeResult)) state = next;
    return changeResult;
  }
  // The call is recorded before the failure is decided, so the failing call is the last entry in
  // windowCalls.
  HRESULT Put(const std::string& call, LONG_PTR value) {
    windowCalls.push_back(call + "(" + std::to_string(value) + ")");
    return call == failAt ? E_FAIL : S_OK;
  }
  // Owned through the non-delegating reference taken in the constructor.
  CFilterGraph* inner_ = nullptr;
};

class CustomGraphTest : public ::testing::Test {
 protected:
  // Clips are made once for the whole suite. The pixel checks rely on each two-colour clip showing
  // red in its upper half and blue in its lower half. audio-first.mkv maps the audio stream ahead
  // of the video. A clip that could not be made leaves an empty path, which SetUp rejects.
  static void SetUpTestSuite() {
    RegisterMediaGraphClasses();
    folder_ = new TempFolder();
    mp4_ = MakeTwoColourClip(folder_->Path(), "clip.mp4", "-c:v libx264 -preset ultrafast -c:a aac");
    mpg_ = MakeTwoColourClip(folder_->Path(), "clip.mpg", "-c:v mpeg2video -q:v 2 -c:a mp2");
    videoOnly_ = MakeTwoColourClip(folder_->Path(), "silent.mp4", "-c:v libx264 -preset ultrafast", false);
    audioFirst_ = MakeTwoColourClip(folder_->Path(), "audio-first.mkv", "-map 1:a -map 0:v -c:v libx264 -preset ultrafast -c:a mp2");
    soundOnly_ = MakeMediaClip(folder_->Path(), "tone.mp3", ClipKind::kAudioOnly, 2.0);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  // The baseline is taken after the query is installed, so every object the test body creates and
  // keeps counts as a leak in TearDown.
  void SetUp() override {
    ASSERT_FALSE(mp4_.empty());
    ASSERT_FALSE(mpg_.empty());
    ASSERT_FALSE(videoOnly_.empty());
    ASSERT_FALSE(audioFirst_.empty());
    ASSERT_FALSE(soundOnly_.empty());
    SetPreviewClientRectQuery([](OAHWND window, RECT* client) {
      if (window != kWindow) return false;
      *client = kClientRect;
      return true;
    });
    baseline_ = CUnknown::LiveObjects();
  }
  // Runs after the test body's locals are destroyed, so any COM object still alive here was leaked
  // by the code under test or by the test itself.
  void TearDown() override {
    SetPreviewClientRectQuery(nullptr);
    EXPECT_EQ(CUnknown::LiveObjects(), baseline_) << "objects leaked";
  }
  // A fake graph with one reference held by the test.
  static ComPtr<FakeGraph> MakeFake() {
    // Attach adopts the new object without counting a reference, and the AddRef brings the count
    // to 1. Later checks expect RefCount to return to that 1 once the preview has let go.
    ComPtr<FakeGraph> fake;
    fake.Attach(new FakeGraph());
    fake->AddRef();
    return fake;
  }

  static TempFolder* folder_;
  static std::string mp4_, mpg_, videoOnly_, audioFirst_, soundOnly_;
  // Live object count at the start of each test.
  long baseline_ = 0;
};
TempFolder* CustomGraphTest::folder_ = nullptr;
std::string CustomGraphTest::mp4_, CustomGraphTest::mpg_, CustomGraphTest::videoOnly_, CustomGraphTest::audioFirst_,
    CustomGraphTest::soundOnly_;

TEST_F(CustomGraphTest, PlaysTheSourceIntoThePreviewPicture) {
  // Indexed by the decoder choice passed to Init: choice 1 must put CLSID_PreviewVideoDecoderB
  // under kVideoDecoderNames[1].
  const CLSID decoders[3] = {CLSID_PreviewVideoDecoderA, CLSID_PreviewVideoDecoderB, CLSID_PreviewVideoDecoderC};
  const struct {
    const std::string* clip;
    int choice;
  } cases[] = {{&mp4_, 0}, {&mpg_, 1}, {&mpg_, 2}, {&audioFirst_, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(*c.clip + " with decoder " + std::to_string(c.choice));
    auto preview = std::make_unique<CCustomGraph>();
    ASSERT_TRUE(preview->Init(c.choice));
    // Init publishes the graph in the running object table: the cookie is nonzero and a lookup by
    // name finds the same object.
    EXPECT_NE(preview->RotCookie(), 0u);
    EXPECT_TRUE(IsSameObject(PublishedGraph(preview->Graph()).Get(), preview->Graph()));
    ASSERT_TRUE(preview->BuildGraph(*c.clip));

    // The fixed chain, each filter under its name.
    for (const wchar_t* name : {CCustomGraph::kSplitterName, CCustomGraph::kAudioDecoderName,
                                CCustomGraph::kAudioRendererName, CCustomGraph::kVideoRendererName}) {
      ComPtr<IBaseFilter> filter;
      EXPECT_EQ(preview->Graph()->FindFilterByName(name, filter.Put()), S_OK);
    }
    ComPtr<IBaseFilter> decoder;
    ASSERT_EQ(preview->Graph()->FindFilterByName(CCustomGraph::kVideoDecoderNames[c.choice], decoder.Put()), S_OK);
    EXPECT_EQ(ClassOf(decoder.Get()), decoders[c.choice]);

    // The values below are read back through the real renderer's own window, so they show what
    // SetVideoWindow actually applied. The position equals kClientRect because the query answers
    // for kWindow.
    ASSERT_TRUE(preview->SetVideoWindow(kWindow));
    auto window = QueryAs<IVideoWindow>(preview->VideoRenderer());
    ASSERT_TRUE(window);
    OAHWND handle = 0;
    LONG value = 0, left = -1, top = -1, width = 0, height = 0;
    EXPECT_EQ(window->get_Owner(&handle), S_OK);
    EXPECT_EQ(handle, kWindow);
    EXPECT_EQ(window->get_MessageDrain(&handle), S_OK);
    EXPECT_EQ(handle, kWindow);
    EXPECT_EQ(window->get_WindowStyle(&value), S_OK);
    EXPECT_EQ(value, CCustomGraph::kVideoWindowStyle);
    EXPECT_EQ(window->get_Visible(&value), S_OK);
    EXPECT_EQ(value, OATRUE);
    EXPECT_EQ(window->GetWindowPosition(&left, &top, &width, &height), S_OK);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 150);

    EXPECT_TRUE(preview->IsStopped());
    ASSERT_TRUE(preview->Play());
    EXPECT_TRUE(preview->IsRunning());
    EXPECT_FALSE(preview->IsPaused());
    auto picture = QueryAs<IPreviewPicture>(preview->VideoRenderer());
    ULONG frames = 0;
    // Polling stops at three frames, at the first failing GetFrameCount, or when the guard
    // expires; the frame count is checked after the loop.
    auto until = std::chrono::steady_clock::now() + kFrameGuard;
    while (picture->GetFrameCount(&frames) == S_OK && frames < 3 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(frames, 3u);
    std::vector<std::uint32_t> pixels;
    ASSERT_EQ(picture->GetPicture(&width, &height, &pixels), S_OK);
    ASSERT_EQ(width, 200);  // the window's client size
    ASSERT_EQ(height, 150);
    // Index is row * width + column: 37 * 200 + 100 = 7500 for the upper sample and 112 * 200 +
    // 100 = 22500 for the lower. Red is read from bits 16 to 23 and blue from the low byte.
    const std::uint32_t top_ = pixels[static_cast<std::size_t>(height / 4) * width + width / 2];
    const std::uint32_t bottom = pixels[static_cast<std::size_t>(height * 3 / 4) * width + width / 2];
    // Loose bounds: any channel above 200 with the other below 60 counts as the expected colour.
    EXPECT_GT((top_ >> 16) & 0xFF, 200u) << std::hex << top_;  // red
    EXPECT_LT(top_ & 0xFF, 60u) << std::hex << top_;
    EXPECT_GT(bottom & 0xFF, 200u) << std::hex << bottom;  // blue
    EXPECT_LT((bottom >> 16) & 0xFF, 60u) << std::hex << bottom;

    ASSERT_TRUE(preview->Pause());
    EXPECT_TRUE(preview->IsPaused());
    EXPECT_FALSE(preview->IsRunning());
    ASSERT_TRUE(preview->Play());
    EXPECT_TRUE(preview->IsRunning());
    ASSERT_TRUE(preview->Stop());
    EXPECT_TRUE(preview->IsStopped());
    EXPECT_FALSE(preview->IsRunning());

    // Releasing hides the picture and lets go of the windows first.
    ComPtr<IUnknown> graph(preview->Graph());
    // The graph and the renderer's window outlive the preview through the test's references, so
    // the release can be observed. The picture is hidden, both window handles are cleared, and the
    // ROT entry is gone.
    preview.reset();
    EXPECT_EQ(window->get_Visible(&value), S_OK);
    EXPECT_EQ(value, OAFALSE);
    EXPECT_EQ(window->get_Owner(&handle), S_OK);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(window->get_MessageDrain(&handle), S_OK);
    EXPECT_EQ(handle, 0);
    EXPECT_FALSE(PublishedGraph(graph.Get()));
  }
}

// A second Init fails and leaves the first graph, its ROT cookie and its decoder choice in place.
TEST_F(CustomGraphTest, SecondInitKeepsTheFirstGraph) {
  CCustomGraph preview;
  ASSERT_TRUE(preview.Init(0));
  IGraphBuilder* first = preview.Graph();
  DWORD cookie = preview.RotCookie();
  EXPECT_FALSE(preview.Init(1));
  EXPECT_EQ(preview.Graph(), first);
  EXPECT_EQ(preview.RotCookie(), cookie);
  EXPECT_EQ(preview.VideoDecoderChoice(), 0);
}

// Init accepts any index; only BuildGraph rejects one outside 0 to 2. It then drops the graph, its
// interfaces and its ROT entry, and with no graph left Play and IsStopped both report false.
TEST_F(CustomGraphTest, DecoderChoiceOutsideTheThreeReleasesEverything) {
  for (int choice : {3, -1}) {
    SCOPED_TRACE(choice);
    CCustomGraph preview;
    ASSERT_TRUE(preview.Init(choice));
    EXPECT_FALSE(preview.BuildGraph(mp4_));
    EXPECT_EQ(preview.Graph(), nullptr);
    EXPECT_EQ(preview.MediaEvent(), nullptr);
    EXPECT_EQ(preview.VideoWindow(), nullptr);
    EXPECT_EQ(preview.RotCookie(), 0u);
    // Nothing at all is held any more, the graph's filters included.
    EXPECT_EQ(CUnknown::LiveObjects(), baseline_);
    EXPECT_FALSE(preview.Play());
    EXPECT_FALSE(preview.IsStopped());
  }
}

TEST_F(CustomGraphTest, SourcesThatCannotBeReadFailWithoutHanging) {
  // 100000 identical bytes that no splitter can read; the loop also tries a missing file and an
  // empty path.
  const std::string garbage = folder_->Write("garbage.avi", std::string(100000, '\x5a'));
  for (const std::string& path : {folder_->File("missing.mp4"), garbage, std::string()}) {
    SCOPED_TRACE(path);
    CCustomGraph preview;
    ASSERT_TRUE(preview.Init(0));
    EXPECT_FALSE(preview.BuildGraph(path));
    // The partly built graph stays until the object goes; it still answers.
    EXPECT_TRUE(preview.IsStopped());
  }
  CCustomGraph empty;
  // BuildGraph before any Init fails.
  EXPECT_FALSE(empty.BuildGraph(mp4_));
}

TEST_F(CustomGraphTest, ChainThatDoesNotConnectFallsBackToRenderFile) {
  const struct {
    const char* what;
    HRESULT renderFile;
    bool built;
  } cases[] = {{"render succeeds", S_OK, true}, {"render fails", E_FAIL, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<FakeGraph> fake = MakeFake();
    fake->renderFileResult = c.renderFile;
    CCustomGraph preview;
    ASSERT_TRUE(preview.Attach(fake.Get()));
    // Attaching a graph publishes it in the running object table just as Init does.
    EXPECT_NE(preview.RotCookie(), 0u);
    // No sound in the file: the splitter has nothing for the audio decoder.
    EXPECT_EQ(preview.BuildGraph(videoOnly_), c.built);
    // The chain was tried first and failed, so RenderFile ran exactly once, with the clip's path
    // converted to UTF-16 and no play list.
    ASSERT_EQ(fake->renderedFiles.size(), 1u);
    EXPECT_EQ(fake->renderedFiles[0], Utf8ToWide(videoOnly_));
    EXPECT_FALSE(fake->renderedWithPlayList);
    if (c.built) {
      EXPECT_EQ(preview.Graph(), static_cast<IGraphBuilder*>(fake.Get()));
      ComPtr<IBaseFilter> splitter;
      EXPECT_EQ(fake->FindFilterByName(CCustomGraph::kSplitterName, splitter.Put()), S_OK);
    } else {
      // After a failed fallback the preview drops the graph, its ROT entry and all of its
      // references.
      EXPECT_EQ(preview.Graph(), nullptr);
      EXPECT_EQ(preview.RotCookie(), 0u);
      EXPECT_EQ(fake->RefCount(), 1u) << "only the test's reference is left";
    }
  }
}

// Where the fixed chain does not connect, the system graph's RenderFile
// builds the rest, and the preview plays into its own picture and sound.
TEST_F(CustomGraphTest, FallbackPlaysTheSourceThroughTheSystemGraph) {
  // For each clip, whether a picture and whether sound are expected from the fallback.
  const struct {
    const std::string* clip;
    bool picture, sound;
  } cases[] = {
      {&videoOnly_, true, false},  // nothing for the MPEG audio decoder
      {&soundOnly_, false, true},  // nothing for the video decoder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(*c.clip);
    auto preview = std::make_unique<CCustomGraph>();
    ASSERT_TRUE(preview->Init(0));
    ASSERT_TRUE(preview->BuildGraph(*c.clip));
    ASSERT_NE(preview->Graph(), nullptr);
    // The chain's splitter stays; the file's own source joined it.
    ComPtr<IBaseFilter> splitter, source;
    EXPECT_EQ(preview->Graph()->FindFilterByName(CCustomGraph::kSplitterName, splitter.Put()), S_OK);
    // A file source named after the clip's path is found in the graph next to the chain's
    // splitter.
    ASSERT_EQ(preview->Graph()->FindFilterByName(Utf8ToWide(*c.clip).c_str(), source.Put()), S_OK);
    EXPECT_TRUE(QueryAs<IFileSourceFilter>(source.Get()));

    ASSERT_TRUE(preview->SetVideoWindow(kWindow));
    ASSERT_TRUE(preview->Play());
    EXPECT_TRUE(preview->IsRunning());
    auto picture = QueryAs<IPreviewPicture>(preview->VideoRenderer());
    ASSERT_TRUE(picture);
    ComPtr<IBaseFilter> soundFilter;
    ASSERT_EQ(preview->Graph()->FindFilterByName(CCustomGraph::kAudioRendererName, soundFilter.Put()), S_OK);
    // The cast assumes that the filter under the audio renderer's name is the preview's own
    // renderer.
    auto* sound = static_cast<CPreviewAudioRenderer*>(soundFilter.Get());
    ULONG frames = 0;
    auto until = std::chrono::steady_clock::now() + kFrameGuard;
    // Polling continues while an expected picture has fewer than three frames or expected sound
    // has rendered no bytes.
    auto waiting = [&] {
      return (c.picture && frames < 3) || (c.sound && sound->RenderedBytes() == 0);
    };
    while (picture->GetFrameCount(&frames) == S_OK && waiting() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Sound is rendered exactly when the case expects it; the video-only clip renders none.
    EXPECT_EQ(sound->RenderedBytes() > 0, c.sound);
    if (!c.picture) {
      // The sound-only clip must deliver no frames at all.
      EXPECT_EQ(frames, 0u);
    } else {
      ASSERT_GE(frames, 3u);
      LONG width = 0, height = 0;
      std::vector<std::uint32_t> pixels;
      ASSERT_EQ(picture->GetPicture(&width, &height, &pixels), S_OK);
      ASSERT_EQ(width, 200);
      ASSERT_EQ(height, 150);
      const std::uint32_t top = pixels[static_cast<std::size_t>(height / 4) * width + width / 2];
      const std::uint32_t bottom = pixels[static_cast<std::size_t>(height * 3 / 4) * width + width / 2];
      EXPECT_GT((top >> 16) & 0xFF, 200u) << std::hex << top;  // red
      EXPECT_GT(bottom & 0xFF, 200u) << std::hex << bottom;    // blue
    }
    ASSERT_TRUE(preview->Stop());
    EXPECT_TRUE(preview->IsStopped());
  }
}

// For each of Play, Pause and Stop from each of the three states, the graph is called only when
// its state differs from the target. Play from Running leaves runs at 0, Play from Stopped makes
// it 1, and in every case the state ends at the target.
TEST_F(CustomGraphTest, StateChangesCallTheGraphOnlyWhenTheStateDiffers) {
  using Operation = bool (CCustomGraph::*)();
  const struct {
    const char* what;
    Operation operation;
    LONG target;
    int FakeGraph::*counter;
  } operations[] = {{"Play", &CCustomGraph::Play, State_Running, &FakeGraph::runs},
                    {"Pause", &CCustomGraph::Pause, State_Paused, &FakeGraph::pauses},
                    {"Stop", &CCustomGraph::Stop, State_Stopped, &FakeGraph::stops}};
  for (const auto& op : operations) {
    for (LONG initial : {State_Stopped, State_Paused, State_Running}) {
      SCOPED_TRACE(std::string(op.what) + " from state " + std::to_string(initial));
      ComPtr<FakeGraph> fake = MakeFake();
      fake->state = initial;
      CCustomGraph preview;
      ASSERT_TRUE(preview.Attach(fake.Get()));
      EXPECT_TRUE((preview.*op.operation)());
      EXPECT_EQ((*fake).*op.counter, initial == op.target ? 0 : 1);
      EXPECT_EQ(fake->state, op.target);
    }
  }
  // A refused change is reported; a state that cannot be read is no state.
  ComPtr<FakeGraph> fake = MakeFake();
  CCustomGraph preview;
  ASSERT_TRUE(preview.Attach(fake.Get()));
  // With changes refused, Play reports failure even though the call was made.
  fake->changeResult = E_FAIL;
  EXPECT_FALSE(preview.Play());
  // With GetState failing, none of the three predicates holds.
  fake->getStateResult = E_FAIL;
  EXPECT_FALSE(preview.IsStopped());
  EXPECT_FALSE(preview.IsRunning());
  EXPECT_FALSE(preview.IsPaused());
  // Stop still reaches the graph, adding one stop, because an unreadable state is never taken as
  // already stopped.
  fake->changeResult = S_OK;
  EXPECT_TRUE(preview.Stop());
  EXPECT_EQ(fake->stops, 1);
}

TEST_F(CustomGraphTest, SetVideoWindowStopsAtTheFirstFailingCall) {
  // kWindow is 31248; the style is 0x46000000.
  const std::vector<std::string> all = {"put_Visible(0)",   "put_Owner(31248)",           "put_Left(0)",
                                        "put_Top(0)",       "put_Width(200)",             "put_Height(150)",
                                        "put_WindowStyle(1174405120)", "put_MessageDrain(31248)",
                                        "put_Visible(-1)"};
  // An empty entry means no call fails; for each name the expected record is cut after that call.
  // For "put_Owner" it keeps put_Visible(0) and put_Owner(31248).
  const char* failing[] = {"", "put_Owner", "put_Width", "put_WindowStyle", "put_MessageDrain"};
  for (const char* failAt : failing) {
    SCOPED_TRACE(failAt);
    ComPtr<FakeGraph> fake = MakeFake();
    CCustomGraph preview;
    ASSERT_TRUE(preview.Attach(fake.Get()));
    fake->failAt = failAt;
    bool done = preview.SetVideoWindow(kWindow);
    std::vector<std::string> expected = all;
    if (*failAt) {
      // rfind(failAt, 0) == 0 is a prefix test, and find_if takes the first entry that matches.
      auto last = std::find_if(all.begin(), all.end(), [&](const std::string& call) { return call.rfind(failAt, 0) == 0; });
      expected.assign(all.begin(), last + 1);
    }
    // SetVideoWindow reports success only when no call failed.
    EXPECT_EQ(done, !*failAt);
    EXPECT_EQ(fake->windowCalls, expected);
  }
  // No window: an empty placement and the picture stays hidden.
  ComPtr<FakeGraph> fake = MakeFake();
  CCustomGraph preview;
  ASSERT_TRUE(preview.Attach(fake.Get()));
  // Handle 0 gets no client rect, so the size put is 0. The last call hides the picture instead of
  // showing it, and still counts as success.
  EXPECT_TRUE(preview.SetVideoWindow(0));
  EXPECT_EQ(fake->windowCalls.back(), "put_Visible(0)");
  EXPECT_EQ(fake->windowCalls[4], "put_Width(0)");
  CCustomGraph nothing;
  // With no graph there is no window to set.
  EXPECT_FALSE(nothing.SetVideoWindow(kWindow));
}

TEST_F(CustomGraphTest, ReleaseAllHidesTheWindowAndClearsItBeforeLettingGo) {
  ComPtr<FakeGraph> fake = MakeFake();
  CCustomGraph preview;
  ASSERT_TRUE(preview.Attach(fake.Get()));
  preview.ReleaseAll();
  // ReleaseAll hides the picture first, then clears the drain and the owner, and only then
  // releases the graph, leaving just the test's reference.
  EXPECT_EQ(fake->windowCalls, (std::vector<std::string>{"put_Visible(0)", "put_MessageDrain(0)", "put_Owner(0)"}));
  EXPECT_EQ(fake->RefCount(), 1u);
  EXPECT_EQ(preview.RotCookie(), 0u);
  // Attaching nothing leaves the object empty.
  EXPECT_TRUE(preview.Attach(nullptr));
  EXPECT_EQ(preview.Graph(), nullptr);
}

TEST_F(CustomGraphTest, FilterFunctionsReportWhatTheyCouldNotDo) {
  ComPtr<IGraphBuilder> graph;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IGraphBuilder::kIid, graph.PutVoid()), S_OK);
  // A null out pointer is rejected with E_POINTER.
  EXPECT_EQ(AddFilterByClsid(CLSID_PreviewSplitter, graph.Get(), nullptr, L"x"), E_POINTER);
  ComPtr<IBaseFilter> filter;
  const CLSID unknown = MakeGuid("{0BADC1A5-0000-4000-8000-000000000001}");
  // An unregistered class id fails and leaves the out pointer empty.
  EXPECT_TRUE(FAILED(AddFilterByClsid(unknown, graph.Get(), filter.Put(), L"x")));
  EXPECT_FALSE(filter);

  ComPtr<IBaseFilter> splitter, renderer;
  ASSERT_EQ(AddFilterByClsid(CLSID_PreviewSplitter, graph.Get(), splitter.Put(), L"splitter"), S_OK);
  ASSERT_EQ(AddFilterByClsid(CLSID_PreviewVideoRenderer, graph.Get(), renderer.Put(), L"renderer"), S_OK);
  ComPtr<IBaseFilter> found;
  EXPECT_EQ(graph->FindFilterByName(L"splitter", found.Put()), S_OK);
  EXPECT_TRUE(IsSameObject(found.Get(), splitter.Get()));

  ComPtr<IPin> pin;
  // Nothing loaded yet: the splitter has no pins; a renderer has no output.
  EXPECT_EQ(FindUnconnectedPin(splitter.Get(), PINDIR_OUTPUT, pin.Put()), E_FAIL);
  EXPECT_EQ(FindUnconnectedPin(renderer.Get(), PINDIR_OUTPUT, pin.Put()), E_FAIL);
  ASSERT_EQ(FindUnconnectedPin(renderer.Get(), PINDIR_INPUT, pin.Put()), S_OK);
  // With no free output on the splitter the pair cannot connect (E_FAIL), and a null pin or filter
  // gives E_POINTER.
  EXPECT_EQ(ConnectFilterPair(graph.Get(), splitter.Get(), renderer.Get()), E_FAIL);
  EXPECT_EQ(ConnectPinToFilter(graph.Get(), nullptr, renderer.Get()), E_POINTER);
  EXPECT_EQ(ConnectFilterPair(graph.Get(), splitter.Get(), nullptr), E_POINTER);

  // Once the renderer's only input is taken, it has no free input left.
  ASSERT_EQ(splitter.As<IFileSourceFilter>()->Load(Utf8ToWide(videoOnly_).c_str(), nullptr), S_OK);
  ComPtr<IBaseFilter> decoder;
  ASSERT_EQ(AddFilterByClsid(CLSID_PreviewVideoDecoderA, graph.Get(), decoder.Put(), L"decoder"), S_OK);
  ASSERT_EQ(ConnectFilterPair(graph.Get(), splitter.Get(), decoder.Get()), S_OK);
  ASSERT_EQ(ConnectFilterPair(graph.Get(), decoder.Get(), renderer.Get()), S_OK);
  EXPECT_EQ(FindUnconnectedPin(renderer.Get(), PINDIR_INPUT, pin.Put()), E_FAIL);
  // The video-only clip gives the splitter one output, and that output is now taken by the
  // decoder.
  EXPECT_EQ(FindUnconnectedPin(splitter.Get(), PINDIR_OUTPUT, pin.Put()), E_FAIL);
}

}  // namespace
