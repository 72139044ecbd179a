/*
 * Builds and drives a DirectShow preview graph of fixed filters loaded by class id, plus helpers
 * that add filters and link their first free pins. Init or Attach obtains the graph, registers it
 * in the running object table and queries its control, event, video, audio, window and seeking
 * interfaces. BuildGraph then adds and links the filters for one file, and Play, Pause and Stop
 * change its state. ReleaseAll undoes all of it and may be called again on an empty object. The
 * window layer supplies client rectangles through a query installed with SetPreviewClientRectQuery
 * and read under a mutex.
 */
#include "graph/custom_graph.h"

#include <unistd.h>

#include <cwchar>
#include <mutex>
#include <utility>

#include "platform/com/class_registry.h"
#include "platform/com/moniker.h"
#include "platform/com/wide_text.h"
#include "platform/dshow/base/enumerators.h"
#include "platform/dshow/preview/preview_filters.h"

namespace {

// Upper bound, in milliseconds, that a state query waits on a changing graph, so the UI thread is
// held only briefly.
constexpr LONG kStateTimeoutMs = 10;

std::mutex g_clientRectLock;
ClientRectQuery g_clientRectQuery;

// The query is copied under the lock and called outside it, so a query that installs a new query
// does not deadlock on the non-recursive mutex. A null window, no query or a failed query yields
// an empty rectangle.
RECT ClientRectOf(OAHWND window) {
  RECT client{0, 0, 0, 0};
  ClientRectQuery query;
  {
    std::lock_guard lock(g_clientRectLock);
    query = g_clientRectQuery;
  }
  if (!window || !query || !query(window, &client)) client = RECT{0, 0, 0, 0};
  return client;
}

// Indexes without a range check: choice must be 0, 1 or 2, which BuildGraph tests before calling.
const CLSID& VideoDecoderClass(int choice) {
  static const CLSID classes[3] = {CLSID_PreviewVideoDecoderA, CLSID_PreviewVideoDecoderB,
                                   CLSID_PreviewVideoDecoderC};
  return classes[choice];
}

}  // namespace

void SetPreviewClientRectQuery(ClientRectQuery query) {
  std::lock_guard lock(g_clientRectLock);
  g_clientRectQuery = std::move(query);
}

HRESULT AddFilterByClsid(REFCLSID clsid, IGraphBuilder* graph, IBaseFilter** filter, LPCWSTR name) {
  // The out pointer is cleared first, so a caller sees null on every failure after it.
  if (!filter) return E_POINTER;
  *filter = nullptr;
  if (!graph) return E_POINTER;
  ComPtr<IBaseFilter> created;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::kIid, created.PutVoid());
  if (FAILED(hr)) return hr;
  if (!created) return E_NOINTERFACE;
  hr = graph->AddFilter(created.Get(), name);
  if (FAILED(hr)) return hr;
  *filter = created.Detach();
  return hr;
}

HRESULT FindUnconnectedPin(IBaseFilter* filter, PIN_DIRECTION direction, IPin** pin) {
  if (!pin) return E_POINTER;
  *pin = nullptr;
  if (!filter) return E_POINTER;
  ComPtr<IEnumPins> pins;
  HRESULT hr = filter->EnumPins(pins.Put());
  if (FAILED(hr)) return hr;
  ComPtr<IPin> candidate;
  while (pins->Next(1, candidate.Put(), nullptr) == S_OK) {
    PIN_DIRECTION dir = PINDIR_INPUT;
    if (FAILED(candidate->QueryDirection(&dir)) || dir != direction) continue;
    ComPtr<IPin> peer;
    // A pin whose ConnectedTo fails is taken as free; a connected pin is skipped and its peer
    // dropped at the end of the loop body.
    if (FAILED(candidate->ConnectedTo(peer.Put()))) {
      *pin = candidate.Detach();
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT ConnectPinToFilter(IGraphBuilder* graph, IPin* output, IBaseFilter* filter) {
  if (!graph || !output || !filter) return E_POINTER;
  ComPtr<IPin> input;
  HRESULT hr = FindUnconnectedPin(filter, PINDIR_INPUT, input.Put());
  if (FAILED(hr)) return hr;
  // Connect may place intermediate filters between the two pins when they cannot link directly.
  return graph->Connect(output, input.Get());
}

HRESULT ConnectFilterPair(IGraphBuilder* graph, IBaseFilter* upstream, IBaseFilter* downstream) {
  if (!graph || !upstream || !downstream) return E_POINTER;
  ComPtr<IPin> output;
  HRESULT hr = FindUnconnectedPin(upstream, PINDIR_OUTPUT, output.Put());
  if (FAILED(hr)) return hr;
  return ConnectPinToFilter(graph, output.Get(), downstream);
}

// Qualified call: during destruction an override in a derived class would not run anyway.
CCustomGraph::~CCustomGraph() { CCustomGraph::ReleaseAll(); }

bool CCustomGraph::Init(int videoDecoderChoice) {
  // A held graph is left untouched; ReleaseAll must come first to start over.
  if (graph_) return false;
  HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::kIid, graph_.PutVoid());
  if (FAILED(hr) || !graph_) {
    graph_.Reset();
    return false;
  }
  videoDecoderChoice_ = videoDecoderChoice;
  AddToRot();
  // The graph stays held even when an interface is missing, so a false result still needs
  // ReleaseAll to clear it.
  return QueryInterfaces();
}

bool CCustomGraph::QueryInterfaces() {
  if (!graph_) return false;
  mediaControl_ = graph_.As<IMediaControl>();
  mediaEvent_ = graph_.As<IMediaEventEx>();
  basicVideo_ = graph_.As<IBasicVideo>();
  basicAudio_ = graph_.As<IBasicAudio>();
  videoWindow_ = graph_.As<IVideoWindow>();
  mediaSeeking_ = graph_.As<IMediaSeeking>();
  if (mediaSeeking_) mediaSeeking_->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
  return mediaControl_ && mediaEvent_ && basicVideo_ && basicAudio_ && videoWindow_ && mediaSeeking_;
}

void CCustomGraph::AddToRot() {
  if (!graph_ || rotCookie_) return;
  wchar_t name[128];
  std::swprintf(name, 128, L"FilterGraph %08p pid %08x", static_cast<void*>(graph_.Get()),
                static_cast<unsigned>(::getpid()));
  ComPtr<IRunningObjectTable> table;
  if (FAILED(GetRunningObjectTable(0, table.Put())) || !table) return;
  ComPtr<IMoniker> moniker;
  if (FAILED(CreateItemMoniker(L"!", name, moniker.Put())) || !moniker) return;
  DWORD cookie = 0;
  // With the keep-alive flag the table holds its own reference to the graph until the cookie is
  // revoked. A zero cookie means not registered, which AddToRot tests to avoid a second
  // registration.
  if (SUCCEEDED(table->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, graph_.Get(), moniker.Get(), &cookie)))
    rotCookie_ = cookie;
}

void CCustomGraph::ReleaseAll() {
  mediaSeeking_.Reset();
  mediaControl_.Reset();
  mediaEvent_.Reset();
  basicVideo_.Reset();
  basicAudio_.Reset();
  if (videoWindow_) {
    // The picture must not outlive the graph inside the owner window.
    videoWindow_->put_Visible(OAFALSE);
    videoWindow_->put_MessageDrain(0);
    videoWindow_->put_Owner(0);
    videoWindow_.Reset();
  }
  splitter_.Reset();
  videoDecoder_.Reset();
  audioDecoder_.Reset();
  audioRenderer_.Reset();
  videoRenderer_.Reset();
  graph_.Reset();
  // Revoked after the graph pointer is dropped; the table's own reference keeps the graph alive
  // until this point.
  if (rotCookie_) {
    ComPtr<IRunningObjectTable> table;
    if (SUCCEEDED(GetRunningObjectTable(0, table.Put())) && table) table->Revoke(rotCookie_);
  }
  rotCookie_ = 0;
}

bool CCustomGraph::Attach(IGraphBuilder* graph) {
  ReleaseAll();
  if (!graph) return true;
  graph_ = graph;
  AddToRot();
  return QueryInterfaces();
}

bool CCustomGraph::BuildGraph(const std::string& path) {
  if (!graph_) {
    ReleaseAll();
    return false;
  }
  const std::wstring widePath = Utf8ToWide(path);

  // The splitter and the chosen video decoder are required; without either the whole object is
  // released.
  if (FAILED(AddFilterByClsid(CLSID_PreviewSplitter, graph_.Get(), splitter_.Put(), kSplitterName))) {
    ReleaseAll();
    return false;
  }
  if (videoDecoderChoice_ < 0 || videoDecoderChoice_ > 2 ||
      FAILED(AddFilterByClsid(VideoDecoderClass(videoDecoderChoice_), graph_.Get(), videoDecoder_.Put(),
                              kVideoDecoderNames[videoDecoderChoice_]))) {
    ReleaseAll();
    return false;
  }
  // Each renderer only when what feeds it is there; a missing video
  // renderer shows up as a failed connection below.
  if (SUCCEEDED(AddFilterByClsid(CLSID_PreviewAudioDecoder, graph_.Get(), audioDecoder_.Put(), kAudioDecoderName)) &&
      SUCCEEDED(AddFilterByClsid(CLSID_PreviewAudioRenderer, graph_.Get(), audioRenderer_.Put(), kAudioRendererName)))
    AddFilterByClsid(CLSID_PreviewVideoRenderer, graph_.Get(), videoRenderer_.Put(), kVideoRendererName);

  auto source = splitter_.As<IFileSourceFilter>();
  if (!source || FAILED(source->Load(widePath.c_str(), nullptr))) return false;

  // The hand-built chain needs the splitter linked to both decoders. A missing audio decoder makes
  // the second link fail with E_POINTER, which sends the build to RenderFile.
  bool chain = SUCCEEDED(ConnectFilterPair(graph_.Get(), splitter_.Get(), videoDecoder_.Get())) &&
               SUCCEEDED(ConnectFilterPair(graph_.Get(), splitter_.Get(), audioDecoder_.Get()));
  if (chain) {
    // Once both decoders are linked, a video renderer that does not connect ends the build without
    // the RenderFile fallback. A failed audio-renderer link or a missing interface falls through
    // to it.
    if (FAILED(ConnectFilterPair(graph_.Get(), videoDecoder_.Get(), videoRenderer_.Get()))) return false;
    if (SUCCEEDED(ConnectFilterPair(graph_.Get(), audioDecoder_.Get(), audioRenderer_.Get())) && QueryInterfaces())
      return true;
  }
  // RenderFile lets the graph add and link whatever filters it finds for the file, next to those
  // already added.
  if (SUCCEEDED(graph_->RenderFile(widePath.c_str(), nullptr))) return true;
  ReleaseAll();
  return false;
}

bool CCustomGraph::SetVideoWindow(OAHWND window) {
  if (!videoWindow_) return false;
  const RECT client = ClientRectOf(window);
  // The picture is hidden, reparented into the window's client rectangle with a child style, and
  // given the window as message drain. It is shown only for a non-null window, and the chain stops
  // at the first failing call.
  return SUCCEEDED(videoWindow_->put_Visible(OAFALSE)) && SUCCEEDED(videoWindow_->put_Owner(window)) &&
         SUCCEEDED(videoWindow_->put_Left(client.left)) && SUCCEEDED(videoWindow_->put_Top(client.top)) &&
         SUCCEEDED(videoWindow_->put_Width(client.right - client.left)) &&
         SUCCEEDED(videoWindow_->put_Height(client.bottom - client.top)) &&
         SUCCEEDED(videoWindow_->put_WindowStyle(kVideoWindowStyle)) &&
         SUCCEEDED(videoWindow_->put_MessageDrain(window)) &&
         SUCCEEDED(videoWindow_->put_Visible(window ? OATRUE : OAFALSE));
}

bool CCustomGraph::InState(LONG state) {
  if (!graph_ || !mediaControl_) return false;
  LONG current = -1;
  // A failed query reads as not in the state.
  if (FAILED(mediaControl_->GetState(kStateTimeoutMs, &current))) return false;
  return current == state;
}

bool CCustomGraph::IsRunning() { return InState(State_Running); }
bool CCustomGraph::IsStopped() { return InState(State_Stopped); }
bool CCustomGraph::IsPaused() { return InState(State_Paused); }

bool CCustomGraph::Play() {
  if (!graph_ || !mediaControl_) return false;
  // A graph that is already running returns true without calling Run again; Stop and Pause below
  // follow the same pattern.
  if (IsRunning()) return true;
  return SUCCEEDED(mediaControl_->Run());
}

bool CCustomGraph::Stop() {
  if (!graph_ || !mediaControl_) return false;
  if (IsStopped()) return true;
  return SUCCEEDED(mediaControl_->Stop());
}

bool CCustomGraph::Pause() {
  if (!graph_ || !mediaControl_) return false;
  if (IsPaused()) return true;
  return SUCCEEDED(mediaControl_->Pause());
}
