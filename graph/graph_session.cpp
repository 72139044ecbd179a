#include "graph/graph_session.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <vector>

#include "graph/fg_manager_player.h"
#include "graph/graph_routines.h"
#include "graph/media_session_interfaces.h"
#include "platform/com/class_registry.h"
#include "platform/com/wide_text.h"
#include "platform/dshow/base/enumerators.h"

namespace {

// (pins, connected pins) of a filter.
std::pair<int, int> PinCounts(IBaseFilter* filter) {
  int pins = 0, connected = 0;
  for (const ComPtr<IPin>& pin : ListPins(filter)) {
    ++pins;
    if (PeerOfPin(pin.Get())) ++connected;
  }
  return {pins, connected};
}

bool IsSourceFilter(IBaseFilter* filter) {
  ComPtr<IAMFilterMiscFlags> flags;
  if (SUCCEEDED(filter->QueryInterface(IID_IAMFilterMiscFlags, flags.PutVoid())) && flags &&
      (flags->GetMiscFlags() & AM_FILTER_MISC_FLAGS_IS_SOURCE))
    return true;
  ComPtr<IFileSourceFilter> file;
  return SUCCEEDED(filter->QueryInterface(IID_IFileSourceFilter, file.PutVoid())) && file;
}

std::wstring TakeTaskString(LPWSTR text) {
  std::wstring result = text ? text : L"";
  CoTaskMemFree(text);
  return result;
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& head) {
  if (text.size() < head.size()) return false;
  for (size_t i = 0; i < head.size(); ++i)
    if (std::towlower(text[i]) != std::towlower(head[i])) return false;
  return true;
}

// The user's language as a Windows locale id, from the POSIX locale
// variables; the stream choice compares only its primary language.
LCID UserDefaultLcid() {
  static const std::pair<const char*, LCID> kLanguages[] = {
      {"ar", 0x0401}, {"zh", 0x0804}, {"cs", 0x0405}, {"da", 0x0406}, {"de", 0x0407}, {"el", 0x0408},
      {"en", 0x0409}, {"es", 0x0C0A}, {"fi", 0x040B}, {"fr", 0x040C}, {"he", 0x040D}, {"hu", 0x040E},
      {"it", 0x0410}, {"ja", 0x0411}, {"ko", 0x0412}, {"nl", 0x0413}, {"nb", 0x0414}, {"no", 0x0414},
      {"pl", 0x0415}, {"pt", 0x0416}, {"ru", 0x0419}, {"sv", 0x041D}, {"tr", 0x041F}};
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    const std::string code(value, std::min<size_t>(2, std::strlen(value)));
    for (const auto& [name, lcid] : kLanguages)
      if (code == name) return lcid;
    break;
  }
  return 0x0409;
}

constexpr LCID PrimaryLanguage(LCID lcid) { return lcid & 0x3FF; }

}  // namespace

GraphSession::GraphSession(MediaSessionHost& host) : host_(host) {}

GraphSession::~GraphSession() { CloseMedia(); }

const char* GraphSession::RenderFailureText(HRESULT hr) {
  switch (static_cast<uint32_t>(hr)) {
    case 0x80070057u: return "Invalid file name";
    case 0x8007000Eu: return "Out of memory";
    case 0x80040241u: return "Cannot load any source filter";
    case 0x80040265u: return "Unsupported stream";
    case 0x80040240u: return "Unknown file type";
    case 0x80040218u: return "Cannot render the file";
    case 0x8004022Fu: return "Invalid file format";
    case 0x80040217u: return "Cannot connect the filters";
    case 0x80004004u: return "Opening aborted";
    case 0x80040216u: return "File not found";
    default: return "Failed to render the file";
  }
}

// However an open ends, no session is left half open: an open left by an
// exception is released too. So a session is opening (state 1) only while
// an OpenMedia runs further down this thread's stack.
class GraphSession::OpeningScope {
 public:
  explicit OpeningScope(GraphSession& session) : session_(session) {}
  ~OpeningScope() {
    if (session_.loadState_ == 1) session_.CloseMediaPrivate();
  }
  OpeningScope(const OpeningScope&) = delete;
  OpeningScope& operator=(const OpeningScope&) = delete;

 private:
  GraphSession& session_;
};

bool GraphSession::OpenMedia(const std::string& path, std::string& error) {
  if (loadState_ != 0 && loadState_ != 1) {
    error = "Another source is still open";
    return false;
  }
  loadState_ = 1;
  const OpeningScope opening(*this);
  auto failed = [&](const std::string& text) {
    error = text;
    CloseMediaPrivate();
    if (abort_) {
      // The close that asked for this has found the session open, and
      // left the closing to us: it ends as that close would have.
      abort_ = false;
      host_.SetWindowTitle(kNoMediaTitle);
    }
    return false;
  };
  if (abort_) return failed("Aborted");
  if (!CreateMediaGraph(path, error)) return failed(abort_ ? std::string("Aborted") : error);
  if (abort_ || loadState_ != 1) return failed("Aborted");
  SetupStreams();
  if (abort_) return failed("Aborted");
  SetupAudio();
  if (abort_) return failed("Aborted");
  UpdateMediaTitle(path);
  // A close run from inside the title's setting asked for the session too.
  if (abort_ || loadState_ != 1) return failed("Aborted");
  loadState_ = 2;
  host_.PostCommand(kMediaOpenedCommand);
  return true;
}

bool GraphSession::CreateMediaGraph(const std::string& path, std::string& error) {
  // The open keeps its own reference: a close that runs from a message
  // dispatched inside RenderFile must not free the graph under it.
  ComPtr<IGraphBuilder2> graph;
  if (FAILED(CreateFGManagerPlayer(host_.PictureWindow(), graph.Put())) || !graph) {
    error = "Failed to create the filter graph object";
    return false;
  }
  graph_ = graph;
  graph->RegisterInRot();

  graph->QueryInterface(IID_IMediaControl, control_.PutVoid());
  graph->QueryInterface(IID_IMediaEventEx, events_.PutVoid());
  graph->QueryInterface(IID_IMediaSeeking, seeking_.PutVoid());
  graph->QueryInterface(IID_IVideoWindow, videoWindow_.PutVoid());
  graph->QueryInterface(IID_IBasicVideo, basicVideo_.PutVoid());
  graph->QueryInterface(IID_IBasicAudio, basicAudio_.PutVoid());
  graph->QueryInterface(IID_IMediaFilter, mediaFilter_.PutVoid());
  // Without a reference clock the graph delivers as fast as it decodes.
  if (mediaFilter_) mediaFilter_->SetSyncSource(nullptr);
  if (!control_ || !events_ || !seeking_ || !videoWindow_ || !basicVideo_ || !basicAudio_) {
    error = "Failed to query the needed interfaces for playback";
    return false;
  }
  if (FAILED(events_->SetNotifyWindow(host_.DialogWindow(), WM_GRAPHNOTIFY, 0))) {
    error = "Could not set target window for graph notification";
    return false;
  }

  const HRESULT hr = graph->RenderFile(Utf8ToWide(path).c_str(), nullptr);
  if (FAILED(hr)) {
    error = RenderFailureText(hr);
    return false;
  }
  if (abort_ || loadState_ != 1) {
    error = "Aborted";
    return false;
  }

  for (const ComPtr<IBaseFilter>& filter : ListFilters(graph.Get())) {
    AssignQueryInterface(filter.Get(), videoRenderer_);
    if (videoRenderer_) break;
  }
  for (const ComPtr<IBaseFilter>& filter : ListFilters(graph.Get())) {
    AssignQueryInterface(filter.Get(), audioRenderer_);
    if (audioRenderer_) break;
  }
  // A graph that reaches neither renderer would run and deliver nothing:
  // the open fails instead of a job that waits for samples in vain.
  if (!videoRenderer_ && !audioRenderer_) {
    error = RenderFailureText(VFW_E_CANNOT_RENDER);
    return false;
  }
  fileOpen_ = 1;
  RemoveUnconnectedFilters();
  return true;
}

void GraphSession::RemoveUnconnectedFilters() {
  if (!graph_) return;
  bool removed = true;
  while (removed) {
    removed = false;
    for (const ComPtr<IBaseFilter>& filter : ListFilters(graph_.Get())) {
      if (IsSourceFilter(filter.Get())) continue;
      const auto [pins, connected] = PinCounts(filter.Get());
      if (pins > 0 && connected == 0) {
        graph_->RemoveFilter(filter.Get());
        removed = true;
        break;
      }
    }
  }
}

void GraphSession::SetupStreams() {
  RemoveUnconnectedFilters();
  for (const ComPtr<IBaseFilter>& filter : ListFilters(graph_.Get())) {
    if (!(ClassIdOf(filter.Get()) == CLSID_AudioSwitcher)) continue;
    ComPtr<IAMStreamSelect> select;
    if (FAILED(filter->QueryInterface(IAMStreamSelect::kIid, select.PutVoid())) || !select) continue;
    LCID audioLanguage = UserDefaultLcid();
    LCID subtitleLanguage = audioLanguage;
    bool audioPicked = false, subtitlePicked = false;
    DWORD count = 0;
    if (FAILED(select->Count(&count))) continue;
    for (LONG i = 0; i < static_cast<LONG>(count); ++i) {
      LCID lcid = 0;
      LPWSTR rawName = nullptr;
      if (FAILED(select->Info(i, &lcid, &rawName))) continue;
      const std::wstring name = TakeTaskString(rawName);
      if (!audioPicked && PrimaryLanguage(lcid) == PrimaryLanguage(audioLanguage) && name.size() > 5 &&
          StartsWithNoCase(name, L"Sound")) {
        audioPicked = SUCCEEDED(select->Enable(i, AMSTREAMSELECTENABLE_ENABLE));
      }
      if (!subtitlePicked && PrimaryLanguage(lcid) == PrimaryLanguage(subtitleLanguage) && name.size() > 8 &&
          StartsWithNoCase(name, L"Subtitle")) {
        std::wstring rest = name.substr(8);
        while (!rest.empty() && std::iswspace(rest.back())) rest.pop_back();
        while (!rest.empty() && std::iswspace(rest.front())) rest.erase(rest.begin());
        if (!StartsWithNoCase(rest, L"off") || rest.size() != 3)
          subtitlePicked = SUCCEEDED(select->Enable(i, AMSTREAMSELECTENABLE_ENABLE));
      }
    }
  }
  RemoveUnconnectedFilters();
}

void GraphSession::SetupAudio() {
  if (!basicAudio_) return;
  if (FAILED(basicAudio_->put_Volume(0))) return;
  basicAudio_->put_Balance(0);
}

void GraphSession::UpdateMediaTitle(const std::string& path) {
  std::string title = path;
  for (char& c : title)
    if (c == '\\') c = '/';
  const size_t slash = title.rfind('/');
  if (slash != std::string::npos && slash + 1 < title.size()) title = title.substr(slash + 1);
  for (const ComPtr<IBaseFilter>& filter : ListFilters(graph_.Get())) {
    ComPtr<IAMMediaContent> content;
    if (FAILED(filter->QueryInterface(IAMMediaContent::kIid, content.PutVoid())) || !content) continue;
    LPWSTR raw = nullptr;
    if (FAILED(content->get_Title(&raw))) continue;
    const std::wstring own = TakeTaskString(raw);
    if (!own.empty()) {
      title = WideToUtf8(own);
      break;
    }
  }
  host_.SetWindowTitle(title + " - " + kNoMediaTitle);
}

void GraphSession::CloseMedia() {
  if (loadState_ == 0 || loadState_ == 3) return;
  if (loadState_ == 1) {
    // The open is running further down this thread's stack (the session
    // is the UI thread's alone, and the open dispatches no messages, so
    // only a call the open itself makes gets here). Waiting would wait for
    // ourselves, and closing now would pull the session from under the
    // open: ask the open to stop instead. It checks the flag after each of
    // its steps, then releases what it built, restores the title and
    // reports "Aborted", so the session is closed when the open returns.
    abort_ = true;
    if (graph_) graph_->Abort();
    return;
  }
  abort_ = false;
  loadState_ = 3;
  host_.SetWindowTitle(kNoMediaTitle);
  CloseMediaPrivate();
  // The filter kit loads no filter libraries from files, so there are none
  // to unload here.
}

void GraphSession::CloseMediaPrivate() {
  loadState_ = 3;
  fileOpen_ = 0;
  playbackValue_ = 0;
  control_.Reset();
  events_.Reset();
  seeking_.Reset();
  videoWindow_.Reset();
  basicVideo_.Reset();
  basicAudio_.Reset();
  mediaFilter_.Reset();
  if (graph_) {
    graph_->UnregisterFromRot();
    graph_.Reset();
  }
  // The renderers go with the graph: holding them to the next open would
  // keep every filter of this job's graph alive until then.
  if (videoRenderer_) videoRenderer_->SetStopWaiting(FALSE);
  if (audioRenderer_) audioRenderer_->SetStopWaiting(FALSE);
  videoRenderer_.Reset();
  audioRenderer_.Reset();
  loadState_ = 0;
}

int GraphSession::GetGraphState() const {
  if (loadState_ != 2 || !control_) return -1;
  LONG state = -1;
  if (FAILED(control_->GetState(0, &state))) return -1;
  return state;
}

void GraphSession::AttachSampleCallbacks(bool attach) {
  if (videoRenderer_) videoRenderer_->SetCallback(attach ? OnRendererVideoFrame : nullptr);
  if (audioRenderer_) audioRenderer_->SetCallback(attach ? OnRendererAudioSamples : nullptr);
}

void GraphSession::SetStopWaiting(bool stop) {
  if (videoRenderer_) videoRenderer_->SetStopWaiting(stop ? TRUE : FALSE);
  if (audioRenderer_) audioRenderer_->SetStopWaiting(stop ? TRUE : FALSE);
}

SOURCE_VIDEO_FORMAT GraphSession::GetVideoFormat() {
  SOURCE_VIDEO_FORMAT format;
  if (!videoRenderer_) return format;
  int width = 0, height = 0, bitCount = 0, bitRate = 0, pixelFormat = 0;
  double fps = 0;
  if (FAILED(videoRenderer_->GetVideoFormat(&width, &height, &bitCount, &bitRate, &fps, &pixelFormat)))
    return format;
  format.width = width;
  format.height = height;
  format.bitCount = bitCount;
  format.bitRate = bitRate;
  format.framesPerSecond = fps;
  format.pixelFormat = pixelFormat;
  return format;
}

SOURCE_AUDIO_FORMAT GraphSession::GetAudioFormat() {
  SOURCE_AUDIO_FORMAT format;
  if (!audioRenderer_) return format;
  int tag = 0, channels = 0, rate = 0, bits = 0, bitsPerSecond = 0;
  if (FAILED(audioRenderer_->GetAudioFormat(&tag, &channels, &rate, &bits, &bitsPerSecond))) return format;
  format.formatTag = tag;
  format.channels = channels;
  format.samplesPerSecond = rate;
  format.bitsPerSample = bits;
  format.bitsPerSecond = bitsPerSecond;
  return format;
}

void GraphSession::RunRange(int64_t start, int64_t stop) {
  if (!control_ || !seeking_) return;
  if (mediaFilter_) mediaFilter_->SetSyncSource(nullptr);
  DWORD caps = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanGetDuration;
  seeking_->CheckCapabilities(&caps);
  LONGLONG first = start, last = stop;
  seeking_->SetPositions(&first, AM_SEEKING_AbsolutePositioning, &last, AM_SEEKING_AbsolutePositioning);
  control_->Run();
}

void GraphSession::Stop() {
  if (control_) control_->Stop();
}
