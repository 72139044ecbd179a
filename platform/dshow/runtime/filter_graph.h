#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/dshow/runtime/graph_events.h"
#include "platform/dshow/base/interfaces.h"
#include "platform/dshow/base/video_window_forwarder.h"

// The filter graph: membership, direct connections, state changes (sinks
// first, so nothing upstream waits on a stopped sink), the event queue, and
// seeking handed to the renderers, which pass it upstream to the source.
// Stream time is the reference clock's time less the start given to the
// filters' Run; it stands still while paused: Run after a pause continues
// from the stream time the pause reached. A stop or a seek starts it at 0.
// Building (Connect, Render, RenderFile, AddSourceFilter) is the system's
// own small intelligent connect over the registered-filter data (see
// intelligent_connect.h and source_search.h); it needs a stopped graph.
// Aggregatable: the converter's graph manager wraps it and builds graphs
// its own way, so only a graph used on its own (the preview's) builds here.
class CFilterGraph final : public CUnknown,
                           public IFilterGraph2,
                           public IMediaControl,
                           public IMediaSeeking,
                           public IMediaEventEx,
                           public IMediaEventSink,
                           public IMediaFilter,
                           public IBasicAudio,
                           public CVideoWindowForwarder,
                           public IBasicVideo {
 public:
  explicit CFilterGraph(IUnknown* outer = nullptr, HRESULT* hr = nullptr);
  ~CFilterGraph() override;
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IFilterGraph / IGraphBuilder / IFilterGraph2
  HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override;
  HRESULT RemoveFilter(IBaseFilter* filter) override;
  HRESULT EnumFilters(IEnumFilters** filters) override;
  HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) override;
  HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt) override;
  HRESULT Reconnect(IPin* pin) override;
  HRESULT Disconnect(IPin* pin) override;
  HRESULT SetDefaultSyncSource() override;
  // Directly, else through filters in the graph and registered ones; with
  // no input pin, renders the output pin.
  HRESULT Connect(IPin* out, IPin* in) override;
  HRESULT Render(IPin* out) override;
  // Adds the source for the file or URL and renders its outputs: S_OK,
  // VFW_S_PARTIAL_RENDER when some streams found no way, else the failure
  // (VFW_E_NOT_FOUND for a missing file, VFW_E_CANNOT_LOAD_SOURCE_FILTER
  // when no source takes it, VFW_E_CANNOT_RENDER); the play list is unused.
  HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) override;
  // Adds the first source that loads the file, under the given name (the
  // file's when none).
  HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR filterName, IBaseFilter** filter) override;
  HRESULT SetLogFile(LONG_PTR) override { return S_OK; }
  HRESULT Abort() override;
  HRESULT ShouldOperationContinue() override;
  HRESULT AddSourceFilterForMoniker(IMoniker*, IUnknown*, LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
  HRESULT ReconnectEx(IPin* pin, const AM_MEDIA_TYPE* mt) override;
  // Flags 0: Render; AM_RENDEREX_RENDERTOEXISTINGRENDERERS: only into
  // renderers already in the graph.
  HRESULT RenderEx(IPin* out, DWORD flags, DWORD* context) override;

  // IMediaControl (Stop and Pause also serve IMediaFilter)
  HRESULT Run() override;
  HRESULT Pause() override;
  HRESULT Stop() override;
  HRESULT GetState(LONG msTimeout, LONG* state) override;
  HRESULT StopWhenReady() override { return Stop(); }

  // IMediaFilter
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT Run(REFERENCE_TIME start) override;
  HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) override;
  HRESULT SetSyncSource(IReferenceClock* clock) override;
  HRESULT GetSyncSource(IReferenceClock** clock) override;

  // IMediaSeeking
  HRESULT GetCapabilities(DWORD* caps) override;
  HRESULT CheckCapabilities(DWORD* caps) override;
  HRESULT IsFormatSupported(const GUID* format) override;
  HRESULT QueryPreferredFormat(GUID* format) override;
  HRESULT GetTimeFormat(GUID* format) override;
  HRESULT IsUsingTimeFormat(const GUID* format) override;
  HRESULT SetTimeFormat(const GUID* format) override;
  HRESULT GetDuration(LONGLONG* duration) override;
  HRESULT GetStopPosition(LONGLONG* stop) override;
  HRESULT GetCurrentPosition(LONGLONG* current) override;
  HRESULT ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                            const GUID* sourceFormat) override;
  HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
  HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;
  HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
  HRESULT SetRate(double rate) override;
  HRESULT GetRate(double* rate) override;
  HRESULT GetPreroll(LONGLONG* preroll) override;

  // IMediaEventEx
  HRESULT GetEventHandle(OAHWND* handle) override;
  HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) override;
  HRESULT WaitForCompletion(LONG msTimeout, LONG* code) override;
  HRESULT CancelDefaultHandling(LONG code) override;
  HRESULT RestoreDefaultHandling(LONG code) override;
  HRESULT FreeEventParams(LONG, LONG_PTR, LONG_PTR) override { return S_OK; }
  HRESULT SetNotifyWindow(OAHWND window, LONG message, LONG_PTR instanceData) override;
  HRESULT SetNotifyFlags(LONG flags) override;
  HRESULT GetNotifyFlags(LONG* flags) override;

  // IMediaEventSink
  HRESULT Notify(LONG code, LONG_PTR param1, LONG_PTR param2) override;

  // IBasicAudio: handed to the first filter that has a volume.
  HRESULT put_Volume(LONG volume) override;
  HRESULT get_Volume(LONG* volume) override;
  HRESULT put_Balance(LONG balance) override;
  HRESULT get_Balance(LONG* balance) override;
  // IBasicVideo: from the video renderer's connection.
  HRESULT GetVideoSize(LONG* width, LONG* height) override;
  HRESULT get_AvgTimePerFrame(REFERENCE_TIME* time) override;

 private:
  struct Entry {
    ComPtr<IBaseFilter> filter;
    std::wstring name;
  };
  // IVideoWindow is handed to the first filter that has a window (the
  // converter's own renderers have none: E_NOINTERFACE then).
  ComPtr<IVideoWindow> VideoWindowTarget() override;
  std::vector<ComPtr<IBaseFilter>> SinksFirst();
  std::vector<ComPtr<IBaseFilter>> Renderers();
  ComPtr<IMediaSeeking> Seeker();
  // The reference clock's time; 0 without a clock.
  REFERENCE_TIME ClockNow();
  template <class I>
  ComPtr<I> FirstFilterWith();
  bool VideoInfo(LONG* width, LONG* height, REFERENCE_TIME* frame);
  void DetachFilter(IBaseFilter* filter);
  std::wstring UniqueName(LPCWSTR name) const;
  // Creates, adds and loads the first candidate source that takes the file.
  HRESULT LoadSource(const std::wstring& file, const std::wstring& name, bool render, IBaseFilter** filter);

  std::recursive_mutex lock_;
  std::vector<Entry> filters_;
  FILTER_STATE state_ = State_Stopped;
  ComPtr<IReferenceClock> clock_;
  bool clockChosen_ = false;  // SetSyncSource was called (NULL included)
  // The stream time origin given to the last Run, and the stream time
  // reached when a run was paused: Run after that pause goes on from there.
  REFERENCE_TIME start_ = 0;
  REFERENCE_TIME pausedStreamTime_ = 0;
  bool pausedFromRun_ = false;
  GraphEvents events_;
};
