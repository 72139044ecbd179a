/*
 * Declares the COM interfaces of a filter graph as abstract structs, each carrying its IID as
 * kIid, along with the enums, records and constants they take. Filters expose pins, and two pins
 * connect and agree on a media type through IPin. Samples made by an IMemAllocator then travel
 * through IMemInputPin::Receive. The graph interfaces build and run the graph, seek within it and
 * report events, while IMediaEventSink carries a filter's events up to the graph.
 */
#pragma once

#include "platform/com/unknown.h"
#include "platform/dshow/base/media_type.h"

using LPCWSTR = const wchar_t*;
using LPWSTR = wchar_t*;
using OAHWND = LONG_PTR;
using HEVENT = LONG_PTR;

// Declared ahead so that interfaces defined earlier can take pointers to ones defined later, such
// as IEnumPins handing out IPin.
struct IBaseFilter;
struct IPin;
struct IFilterGraph;
struct IReferenceClock;
struct IMemAllocator;
struct IMediaSample;
struct IEnumMediaTypes;
struct IEnumPins;
struct IEnumFilters;
struct IMoniker;

// Stopped is 0, Paused 1 and Running 2; IMediaFilter::GetState reports one of these.
enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };
enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

// Counts of wchar_t including the terminator, so a name fits in PIN_INFO or FILTER_INFO only up to
// 127 characters.
constexpr int MAX_PIN_NAME = 128;
constexpr int MAX_FILTER_NAME = 128;

struct PIN_INFO {
  IBaseFilter* pFilter;  // one reference, released by the caller
  PIN_DIRECTION dir;
  wchar_t achName[MAX_PIN_NAME];
};

struct FILTER_INFO {
  wchar_t achName[MAX_FILTER_NAME];
  IFilterGraph* pGraph;  // one reference when not null
};

// Goes to IMemAllocator::SetProperties twice, once as the request and once for what the allocator
// actually set. CBaseOutputPin::DecideBufferSize receives one to fill in.
struct ALLOCATOR_PROPERTIES {
  LONG cBuffers;
  LONG cbBuffer;
  LONG cbAlign;
  LONG cbPrefix;
};

// CEnumPins answers S_FALSE from Next and Skip when the list ends before count items.
struct IEnumPins : IUnknown {
  static constexpr IID kIid = MakeGuid("{56A86892-0AD4-11CE-B03A-0020AF0BA770}");
  virtual HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumPins** out) = 0;
};

struct IEnumMediaTypes : IUnknown {
  static constexpr IID kIid = MakeGuid("{89C31040-846B-11CE-97D3-00AA0055595A}");
  // Each type is CreateMediaType'd; the caller frees it with DeleteMediaType.
  virtual HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumMediaTypes** out) = 0;
};

struct IEnumFilters : IUnknown {
  static constexpr IID kIid = MakeGuid("{56A86893-0AD4-11CE-B03A-0020AF0BA770}");
  virtual HRESULT Next(ULONG count, IBaseFilter** filters, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumFilters** out) = 0;
};

struct IPin : IUnknown {
  static constexpr IID kIid = MakeGuid("{56A86891-0AD4-11CE-B03A-0020AF0BA770}");
  // Called on one pin with the other as receivePin, which is offered the chosen type through
  // ReceiveConnection.
  virtual HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) = 0;
  virtual HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) = 0;
  virtual HRESULT Disconnect() = 0;
  virtual HRESULT ConnectedTo(IPin** pin) = 0;
  virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE* mt) = 0;
  virtual HRESULT QueryPinInfo(PIN_INFO* info) = 0;
  virtual HRESULT QueryDirection(PIN_DIRECTION* dir) = 0;
  virtual HRESULT QueryId(LPWSTR* id) = 0;
  virtual HRESULT QueryAccept(const AM_MEDIA_TYPE* mt) = 0;
  virtual HRESULT EnumMediaTypes(IEnumMediaTypes** types) = 0;
  virtual HRESULT QueryInternalConnections(IPin** pins, ULONG* count) = 0;
  // These stream calls are answered by input pins; CBaseOutputPin refuses them with E_UNEXPECTED.
  virtual HRESULT EndOfStream() = 0;
  virtual HRESULT BeginFlush() = 0;
  virtual HRESULT EndFlush() = 0;
  // NewSegment tells the receiving pin the start, stop and rate of the samples that follow.
  virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) = 0;
};

struct IPersist : IUnknown {
  static constexpr IID kIid = MakeGuid("{0000010C-0000-0000-C000-000000000046}");
  virtual HRESULT GetClassID(CLSID* clsid) = 0;
};

struct IMediaFilter : IPersist {
  static constexpr IID kIid = MakeGuid("{56A86899-0AD4-11CE-B03A-0020AF0BA770}");
  // The state calls move a filter among the three FILTER_STATE values; Run's start is the
  // reference-clock time that the stream's zero maps to.
  virtual HRESULT Stop() = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT Run(REFERENCE_TIME start) = 0;
  // GetState waits up to msTimeout for a state change still in progress.
  virtual HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) = 0;
  // SetSyncSource gives the filter the reference clock it times samples against.
  virtual HRESULT SetSyncSource(IReferenceClock* clock) = 0;
  virtual HRESULT GetSyncSource(IReferenceClock** clock) = 0;
};

struct IBaseFilter : IMediaFilter {
  static constexpr IID kIid = MakeGuid("{56A86895-0AD4-11CE-B03A-0020AF0BA770}");
  virtual HRESULT EnumPins(IEnumPins** pins) = 0;
  // FindPin looks a pin up by the id that IPin::QueryId gives.
  virtual HRESULT FindPin(LPCWSTR id, IPin** pin) = 0;
  virtual HRESULT QueryFilterInfo(FILTER_INFO* info) = 0;
  // JoinFilterGraph tells the filter which graph holds it and under what name; QueryFilterInfo
  // reports both back.
  virtual HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) = 0;
  virtual HRESULT QueryVendorInfo(LPWSTR* info) = 0;
};

struct IReferenceClock : IUnknown {
  static constexpr IID kIid = MakeGuid("{56A86897-0AD4-11CE-B03A-0020AF0BA770}");
  // GetTime reads the clock's current time as a REFERENCE_TIME.
  virtual HRESULT GetTime(REFERENCE_TIME* time) = 0;
  // The event and the semaphore are ClockSignal handles (clock_signal.h):
  // the clock raises the first once when base + offset is reached, the
  // second at start and every period after it, until unadvised.
  virtual HRESULT AdviseTime(REFERENCE_TIME base, REFERENCE_TIME offset, HEVENT event, DWORD* cookie) = 0;
  virtual HRESULT AdvisePeriodic(REFERENCE_TIME start, REFERENCE_TIME period, HEVENT semaphore, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;
};

struct IMediaSample : IUnknown {
  static constexpr IID kIid = MakeGuid("{56A8689A-0AD4-11CE-B03A-0020AF0BA770}");
  // GetPointer gives the buffer. GetSize is the buffer's capacity, and GetActualDataLength is the
  // number of bytes that hold data.
  virtual HRESULT GetPointer(BYTE** buffer) = 0;
  virtual LONG GetSize() = 0;
  virtual HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) = 0;
  virtual HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) = 0;
  // IsSyncPoint, IsPreroll and IsDiscontinuity answer yes or no through the HRESULT, S_OK or
  // S_FALSE, rather than through a BOOL.
  virtual HRESULT IsSyncPoint() = 0;
  virtual HRESULT SetSyncPoint(BOOL sync) = 0;
  virtual HRESULT IsPreroll() = 0;
  virtual HRESULT SetPreroll(BOOL preroll) = 0;
  virtual LONG GetActualDataLength() = 0;
  virtual HRESULT SetActualDataLength(LONG length) = 0;
  // S_FALSE and null when the type did not change with this sample.
  virtual HRESULT GetMediaType(AM_MEDIA_TYPE** mt) = 0;
  virtual HRESULT SetMediaType(AM_MEDIA_TYPE* mt) = 0;
  virtual HRESULT IsDiscontinuity() = 0;
  virtual HRESULT SetDiscontinuity(BOOL discontinuity) = 0;
  virtual HRESULT GetMediaTime(LONGLONG* start, LONGLONG* end) = 0;
  virtual HRESULT SetMediaTime(LONGLONG* start, LONGLONG* end) = 0;
};

struct IMemAllocator : IUnknown {
  static constexpr IID kIid = MakeGuid("{56A8689C-0AD4-11CE-B03A-0020AF0BA770}");
  // SetProperties takes the request and fills actual with what the allocator settled on, which may
  // differ from it.
  virtual HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) = 0;
  virtual HRESULT GetProperties(ALLOCATOR_PROPERTIES* props) = 0;
  // Commit comes before GetBuffer can hand out samples, and Decommit ends that.
  virtual HRESULT Commit() = 0;
  virtual HRESULT Decommit() = 0;
  virtual HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags) = 0;
  virtual HRESULT ReleaseBuffer(IMediaSample* sample) = 0;
};

struct IMemInputPin : IUnknown {
  static constexpr IID kIid = MakeGuid("{56A8689D-0AD4-11CE-B03A-0020AF0BA770}");
  // During connection the output pin asks GetAllocator for this pin's allocator and reports its
  // choice through NotifyAllocator. readOnly says whether the receiver may change the buffers.
  virtual HRESULT GetAllocator(IMemAllocator** allocator) = 0;
  virtual HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) = 0;
  virtual HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) = 0;
  // Receive takes one sample; ReceiveMultiple takes a batch and reports in *processed how many it
  // took.
  virtual HRESULT Receive(IMediaSample* sample) = 0;
  virtual HRESULT ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) = 0;
  virtual HRESULT ReceiveCanBlock() = 0;
};

// Pull-model reads of a byte stream (the file source's output pin).
struct IAsyncReader : IUnknown {
  static constexpr IID kIid = MakeGuid("{56A868AA-0AD4-11CE-B03A-0020AF0BA770}");
  // RequestAllocator proposes preferred and props, and returns the allocator the reader will fill.
  virtual HRESULT RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* props, IMemAllocator** actual) = 0;
  // S_FALSE when fewer than `length` bytes were read (end of the stream).
  virtual HRESULT SyncRead(LONGLONG position, LONG length, BYTE* buffer) = 0;
  // Reads up to length bytes; *read gets the count; S_FALSE at the end.
  virtual HRESULT ReadAt(LONGLONG position, LONG length, BYTE* buffer, LONG* read) = 0;
  // Length gives the stream's total size and how much of it can be read now.
  virtual HRESULT Length(LONGLONG* total, LONGLONG* available) = 0;
  virtual HRESULT BeginFlush() = 0;
  virtual HRESULT EndFlush() = 0;
};

struct IFileSourceFilter : IUnknown {
  static constexpr IID kIid = MakeGuid("{56A868A6-0AD4-11CE-B03A-0020AF0BA770}");
  virtual HRESULT Load(LPCWSTR fileName, const AM_MEDIA_TYPE* mt) = 0;
  // *fileName is CoTaskMemAlloc'd.
  virtual HRESULT GetCurFile(LPWSTR* fileName, AM_MEDIA_TYPE* mt) = 0;
};

struct IFilterGraph : IUnknown {
  static constexpr IID kIid = MakeGuid("{56A8689F-0AD4-11CE-B03A-0020AF0BA770}");
  virtual HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) = 0;
  virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;
  virtual HRESULT EnumFilters(IEnumFilters** filters) = 0;
  virtual HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) = 0;
  // ConnectDirect joins two pins with no filters put between them, using mt as the type when one
  // is given.
  virtual HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt) = 0;
  virtual HRESULT Reconnect(IPin* pin) = 0;
  virtual HRESULT Disconnect(IPin* pin) = 0;
  virtual HRESULT SetDefaultSyncSource() = 0;
};

struct IGraphBuilder : IFilterGraph {
  static constexpr IID kIid = MakeGuid("{56A868A9-0AD4-11CE-B03A-0020AF0BA770}");
  // Connect may add filters between out and in; Render adds filters downstream of out until it
  // reaches a renderer.
  virtual HRESULT Connect(IPin* out, IPin* in) = 0;
  virtual HRESULT Render(IPin* out) = 0;
  virtual HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) = 0;
  virtual HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR filterName, IBaseFilter** filter) = 0;
  virtual HRESULT SetLogFile(LONG_PTR file) = 0;
  virtual HRESULT Abort() = 0;
  virtual HRESULT ShouldOperationContinue() = 0;
};

// RenderEx flag: only renderers already in the graph may take the pin.
constexpr DWORD AM_RENDEREX_RENDERTOEXISTINGRENDERERS = 0x1;

struct IFilterGraph2 : IGraphBuilder {
  static constexpr IID kIid = MakeGuid("{36B73882-C2C8-11CF-8B46-00805F6CEF60}");
  virtual HRESULT AddSourceFilterForMoniker(IMoniker* moniker, IUnknown* ctx, LPCWSTR filterName,
                                            IBaseFilter** filter) = 0;
  virtual HRESULT ReconnectEx(IPin* pin, const AM_MEDIA_TYPE* mt) = 0;
  // RenderEx takes flags such as AM_RENDEREX_RENDERTOEXISTINGRENDERERS, and ReconnectEx reconnects
  // a pin with the given type.
  virtual HRESULT RenderEx(IPin* out, DWORD flags, DWORD* context) = 0;
};

struct IMediaControl : IUnknown {
  static constexpr IID kIid = MakeGuid("{56A868B1-0AD4-11CE-B03A-0020AF0BA770}");
  virtual HRESULT Run() = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT Stop() = 0;
  // GetState gives the graph state as a FILTER_STATE number in a LONG, waiting up to msTimeout.
  virtual HRESULT GetState(LONG msTimeout, LONG* state) = 0;
  virtual HRESULT StopWhenReady() = 0;
};

// Seeking capabilities and position flags.
constexpr DWORD AM_SEEKING_CanSeekAbsolute = 0x1;
constexpr DWORD AM_SEEKING_CanSeekForwards = 0x2;
constexpr DWORD AM_SEEKING_CanSeekBackwards = 0x4;
constexpr DWORD AM_SEEKING_CanGetCurrentPos = 0x8;
constexpr DWORD AM_SEEKING_CanGetStopPos = 0x10;
constexpr DWORD AM_SEEKING_CanGetDuration = 0x20;
// The positioning values are not capability bits: they fill the low two bits of SetPositions'
// flags and are read back with AM_SEEKING_PositioningBitsMask. Example: 0x3 masked with 0x3 is
// IncrementalPositioning, while 0x1 is AbsolutePositioning.
constexpr DWORD AM_SEEKING_NoPositioning = 0x0;
constexpr DWORD AM_SEEKING_AbsolutePositioning = 0x1;
constexpr DWORD AM_SEEKING_RelativePositioning = 0x2;
constexpr DWORD AM_SEEKING_IncrementalPositioning = 0x3;
constexpr DWORD AM_SEEKING_PositioningBitsMask = 0x3;
// The only time format named here; IsFormatSupported, SetTimeFormat and ConvertTimeFormat take
// GUIDs of this kind.
inline constexpr GUID TIME_FORMAT_MEDIA_TIME = MakeGuid("{7B785574-8C82-11CF-BC0C-00AA00AC74F6}");

struct IMediaSeeking : IUnknown {
  static constexpr IID kIid = MakeGuid("{36B73880-C2C8-11CF-8B46-00805F6CEF60}");
  // GetCapabilities answers with the AM_SEEKING_Can bits ORed together; CheckCapabilities clears
  // from *caps the bits that are not supported.
  virtual HRESULT GetCapabilities(DWORD* caps) = 0;
  virtual HRESULT CheckCapabilities(DWORD* caps) = 0;
  virtual HRESULT IsFormatSupported(const GUID* format) = 0;
  virtual HRESULT QueryPreferredFormat(GUID* format) = 0;
  virtual HRESULT GetTimeFormat(GUID* format) = 0;
  virtual HRESULT IsUsingTimeFormat(const GUID* format) = 0;
  virtual HRESULT SetTimeFormat(const GUID* format) = 0;
  virtual HRESULT GetDuration(LONGLONG* duration) = 0;
  virtual HRESULT GetStopPosition(LONGLONG* stop) = 0;
  virtual HRESULT GetCurrentPosition(LONGLONG* current) = 0;
  virtual HRESULT ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                    const GUID* sourceFormat) = 0;
  // Each position takes its own flags, so the stop can stay put with NoPositioning while the
  // current position moves.
  virtual HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) = 0;
  virtual HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) = 0;
  virtual HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) = 0;
  virtual HRESULT SetRate(double rate) = 0;
  virtual HRESULT GetRate(double* rate) = 0;
  virtual HRESULT GetPreroll(LONGLONG* preroll) = 0;
};

// Graph event codes.
constexpr LONG EC_COMPLETE = 0x01;
// The DVD interfaces' event codes arrive through the same GetEvent as these.
constexpr LONG EC_USERABORT = 0x02;
constexpr LONG EC_ERRORABORT = 0x03;
constexpr LONG EC_STREAM_ERROR_STOPPED = 0x06;

struct IMediaEvent : IUnknown {
  static constexpr IID kIid = MakeGuid("{56A868B6-0AD4-11CE-B03A-0020AF0BA770}");
  // GetEventHandle gives a handle to wait on before calling GetEvent.
  virtual HRESULT GetEventHandle(OAHWND* handle) = 0;
  // E_ABORT when no event arrived within the timeout.
  virtual HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) = 0;
  virtual HRESULT WaitForCompletion(LONG msTimeout, LONG* code) = 0;
  virtual HRESULT CancelDefaultHandling(LONG code) = 0;
  virtual HRESULT RestoreDefaultHandling(LONG code) = 0;
  // The parameters of an event read through GetEvent are released by passing them here with the
  // same code.
  virtual HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;
};

struct IMediaEventEx : IMediaEvent {
  static constexpr IID kIid = MakeGuid("{56A868C0-0AD4-11CE-B03A-0020AF0BA770}");
  // SetNotifyWindow has message posted to window, carrying instanceData, when events are queued.
  virtual HRESULT SetNotifyWindow(OAHWND window, LONG message, LONG_PTR instanceData) = 0;
  virtual HRESULT SetNotifyFlags(LONG flags) = 0;
  virtual HRESULT GetNotifyFlags(LONG* flags) = 0;
};

// Filters report to their graph through this.
struct IMediaEventSink : IUnknown {
  static constexpr IID kIid = MakeGuid("{56A868A2-0AD4-11CE-B03A-0020AF0BA770}");
  // Notify queues code and its two parameters as a graph event.
  virtual HRESULT Notify(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;
};

// Bits that GetMiscFlags ORs together, so one filter can report both.
constexpr ULONG AM_FILTER_MISC_FLAGS_IS_RENDERER = 0x1;
constexpr ULONG AM_FILTER_MISC_FLAGS_IS_SOURCE = 0x2;
struct IAMFilterMiscFlags : IUnknown {
  static constexpr IID kIid = MakeGuid("{2DD74950-A890-11D1-ABE8-00A0C905F375}");
  virtual ULONG GetMiscFlags() = 0;
};

// The playback-window interfaces the opener insists on; the converter's
// graphs draw into no window, so they answer with what is known.
struct IBasicAudio : IUnknown {
  static constexpr IID kIid = MakeGuid("{56A868B3-0AD4-11CE-B03A-0020AF0BA770}");
  virtual HRESULT put_Volume(LONG volume) = 0;
  virtual HRESULT get_Volume(LONG* volume) = 0;
  virtual HRESULT put_Balance(LONG balance) = 0;
  virtual HRESULT get_Balance(LONG* balance) = 0;
};

// Boolean values of the window properties (OATRUE is -1, as automation has it).
constexpr LONG OATRUE = -1;
// put_Visible and get_Visible exchange these two values.
constexpr LONG OAFALSE = 0;

// The window a video renderer draws into: a child of the owner, placed in
// the owner's client coordinates, forwarding its input to the message drain.
struct IVideoWindow : IUnknown {
  static constexpr IID kIid = MakeGuid("{56A868B4-0AD4-11CE-B03A-0020AF0BA770}");
  // The VIDEO_WS_ constants name bits that travel through these two calls.
  virtual HRESULT put_WindowStyle(LONG style) = 0;
  virtual HRESULT get_WindowStyle(LONG* style) = 0;
  virtual HRESULT put_Visible(LONG visible) = 0;
  virtual HRESULT get_Visible(LONG* visible) = 0;
  virtual HRESULT put_Left(LONG left) = 0;
  virtual HRESULT get_Left(LONG* left) = 0;
  virtual HRESULT put_Width(LONG width) = 0;
  virtual HRESULT get_Width(LONG* width) = 0;
  virtual HRESULT put_Top(LONG top) = 0;
  virtual HRESULT get_Top(LONG* top) = 0;
  virtual HRESULT put_Height(LONG height) = 0;
  virtual HRESULT get_Height(LONG* height) = 0;
  virtual HRESULT put_Owner(OAHWND owner) = 0;
  virtual HRESULT get_Owner(OAHWND* owner) = 0;
  virtual HRESULT put_MessageDrain(OAHWND drain) = 0;
  virtual HRESULT get_MessageDrain(OAHWND* drain) = 0;
  // SetWindowPosition sets left, top, width and height in one call, where each put_ method sets
  // only one.
  virtual HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) = 0;
  virtual HRESULT GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) = 0;
};

struct IBasicVideo : IUnknown {
  static constexpr IID kIid = MakeGuid("{56A868B5-0AD4-11CE-B03A-0020AF0BA770}");
  // GetVideoSize gives the native video size in pixels, and get_AvgTimePerFrame gives the frame
  // duration.
  virtual HRESULT GetVideoSize(LONG* width, LONG* height) = 0;
  virtual HRESULT get_AvgTimePerFrame(REFERENCE_TIME* time) = 0;
};

// Aliases for code that names an interface's IID in the IID_ form; each equals the struct's kIid.
inline constexpr IID IID_IBaseFilter = IBaseFilter::kIid;
inline constexpr IID IID_IPin = IPin::kIid;
inline constexpr IID IID_IMediaFilter = IMediaFilter::kIid;
inline constexpr IID IID_IFilterGraph = IFilterGraph::kIid;
inline constexpr IID IID_IGraphBuilder = IGraphBuilder::kIid;
inline constexpr IID IID_IFilterGraph2 = IFilterGraph2::kIid;
inline constexpr IID IID_IMediaControl = IMediaControl::kIid;
inline constexpr IID IID_IMediaSeeking = IMediaSeeking::kIid;
inline constexpr IID IID_IMediaEventEx = IMediaEventEx::kIid;
inline constexpr IID IID_IMediaEventSink = IMediaEventSink::kIid;
inline constexpr IID IID_IMemInputPin = IMemInputPin::kIid;
inline constexpr IID IID_IMemAllocator = IMemAllocator::kIid;
inline constexpr IID IID_IMediaSample = IMediaSample::kIid;
inline constexpr IID IID_IAsyncReader = IAsyncReader::kIid;
inline constexpr IID IID_IFileSourceFilter = IFileSourceFilter::kIid;
inline constexpr IID IID_IReferenceClock = IReferenceClock::kIid;
inline constexpr IID IID_IAMFilterMiscFlags = IAMFilterMiscFlags::kIid;
inline constexpr IID IID_IBasicAudio = IBasicAudio::kIid;
inline constexpr IID IID_IVideoWindow = IVideoWindow::kIid;
inline constexpr IID IID_IBasicVideo = IBasicVideo::kIid;

