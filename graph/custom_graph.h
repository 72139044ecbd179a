#pragma once

#include <functional>
#include <string>

#include "platform/com/com_ptr.h"
#include "platform/dshow/base/interfaces.h"

// The preview graph: plays a job's source so that the user can watch it
// before converting. It drives the system filter graph directly (not the
// converter's graph manager) and builds one fixed chain of registered
// filters loaded by class id:
//
//   splitter -> video decoder (choice 0, 1 or 2) -> video renderer
//            -> MPEG audio decoder -> audio renderer
//
// falling back to the graph's RenderFile when that chain does not connect.
// UI thread only; the graph's own threads run the filters.
class CCustomGraph {
 public:
  // Name of each filter in the graph.
  static constexpr const wchar_t* kSplitterName = L"BDSplitter";
  static constexpr const wchar_t* kVideoDecoderNames[3] = {L"CyberLinkDecoder", L"MicroDvdDecoder",
                                                          L"FfDshowDecoder"};
  static constexpr const wchar_t* kAudioDecoderName = L"MPCMPADecoder";
  static constexpr const wchar_t* kAudioRendererName = L"BDARenderer";
  static constexpr const wchar_t* kVideoRendererName = L"BDVRenderer";
  // WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN: the picture is a child of
  // the owner window.
  static constexpr LONG kVideoWindowStyle = 0x46000000;

  CCustomGraph() = default;
  virtual ~CCustomGraph();
  CCustomGraph(const CCustomGraph&) = delete;
  CCustomGraph& operator=(const CCustomGraph&) = delete;

  // Creates the system filter graph; false when one is held already (it is
  // kept) or when it cannot be created or lacks one of its interfaces.
  virtual bool Init(int videoDecoderChoice);
  // Back to the empty state: hides the video window, releases everything,
  // withdraws the graph from the running object table.
  virtual void ReleaseAll();
  // Adopts an existing graph (after releasing what is held); NULL: true.
  virtual bool Attach(IGraphBuilder* graph);

  bool QueryInterfaces();
  void AddToRot();
  // True when the graph is ready to play.
  bool BuildGraph(const std::string& path);
  bool SetVideoWindow(OAHWND window);

  bool Play();
  bool Stop();
  bool Pause();
  bool IsRunning();
  bool IsStopped();
  bool IsPaused();

  // What the dialog and the window layer reach through the object.
  IGraphBuilder* Graph() const { return graph_.Get(); }
  IMediaEventEx* MediaEvent() const { return mediaEvent_.Get(); }
  IMediaSeeking* MediaSeeking() const { return mediaSeeking_.Get(); }
  IVideoWindow* VideoWindow() const { return videoWindow_.Get(); }
  IBaseFilter* VideoRenderer() const { return videoRenderer_.Get(); }
  DWORD RotCookie() const { return rotCookie_; }
  int VideoDecoderChoice() const { return videoDecoderChoice_; }

 private:
  // True when IMediaControl::GetState answers `state`.
  bool InState(LONG state);

  ComPtr<IGraphBuilder> graph_;
  ComPtr<IMediaControl> mediaControl_;
  ComPtr<IMediaEventEx> mediaEvent_;
  ComPtr<IBasicVideo> basicVideo_;
  ComPtr<IBasicAudio> basicAudio_;
  ComPtr<IVideoWindow> videoWindow_;
  ComPtr<IMediaSeeking> mediaSeeking_;
  ComPtr<IBaseFilter> splitter_;
  ComPtr<IBaseFilter> videoDecoder_;
  ComPtr<IBaseFilter> audioDecoder_;
  ComPtr<IBaseFilter> audioRenderer_;
  ComPtr<IBaseFilter> videoRenderer_;
  DWORD rotCookie_ = 0;
  int videoDecoderChoice_ = 0;
};

// The client rectangle of a window, from the window layer (which the graph
// layer does not link): the preview sizes its picture from it. False when
// the window is unknown. Installed once at start-up; without one, windows
// have an empty client area.
using ClientRectQuery = std::function<bool(OAHWND window, RECT* client)>;
void SetPreviewClientRectQuery(ClientRectQuery query);

// Creates the class in-process and adds it to the graph under the name;
// only a filter that was added is handed out.
HRESULT AddFilterByClsid(REFCLSID clsid, IGraphBuilder* graph, IBaseFilter** filter, LPCWSTR name);
// The filter's first pin of the direction (0 input, 1 output) that is not
// connected; E_FAIL when there is none.
HRESULT FindUnconnectedPin(IBaseFilter* filter, PIN_DIRECTION direction, IPin** pin);
// Connects the output pin to the filter's first free input pin through the
// graph's Connect.
HRESULT ConnectPinToFilter(IGraphBuilder* graph, IPin* output, IBaseFilter* filter);
// Connects the upstream filter's first free output pin to the downstream one.
HRESULT ConnectFilterPair(IGraphBuilder* graph, IBaseFilter* upstream, IBaseFilter* downstream);
