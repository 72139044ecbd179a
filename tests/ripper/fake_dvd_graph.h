/*
 * Fake DirectShow DVD graph interfaces that all share one FakeDvdGraphState through a shared_ptr,
 * so a test sees and steers everything through that one object. Logged calls go through Call,
 * which records the call, picks the answer set for its name, and on S_OK lets a scripted disc
 * react. Events wait in a FIFO queue: Post adds one and, once SetNotifyWindow has succeeded, posts
 * the notify message, and FakeMediaEvent::GetEvent drains the queue from the front. FakeDvdInfo
 * reads share the answer map but are not logged. FakeDvdGraphSource builds a fresh set of fakes on
 * its state for each graph it creates.
 */
#pragma once

#include <cwchar>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/com/unknown.h"
#include "platform/dshow/base/dvd_interfaces.h"
#include "platform/win/windows/window.h"
#include "ripper/dvd_graph_source.h"
#include "ripper/dvd_message_port.h"
#include "ripper/dvd_mpc_callback.h"

// A DVD graph made of fakes: every call the core makes goes into one ordered
// log ("Run", "PlayChapterInTitle(2,1,4)"), and answers S_OK unless the test
// set another answer for that call's name. Events are queued and announced
// to the notify window the way a graph does. The owner's notifications and
// the message boxes write into the same log.

struct FakeDvdGraphState {
  // Holds either a bare name ("Run") or a name with its comma-joined arguments ("PlayTitle(2,0)");
  // Note adds message-box and owner entries to the same sequence, so their order against graph
  // calls can be checked.
  std::vector<std::string> log;
  // Keyed by the bare call name without arguments, so one answer applies to every call of that
  // name and also to the FakeDvdInfo read of that name.
  std::map<std::string, HRESULT> answers;

  struct Event {
    LONG code;
    LONG_PTR param1, param2;
  };
  // First in, first out: GetEvent always takes the front entry.
  std::deque<Event> events;
  // Counts FreeEventParams calls only; no parameters are actually freed.
  int freedEvents = 0;
  // While this is 0, Post only queues and sends no message; it is set only by a SetNotifyWindow
  // that succeeded.
  OAHWND notifyWindow = 0;
  LONG notifyMessage = 0;

  // The video window.
  LONG videoStyle = VIDEO_WS_CAPTION | VIDEO_WS_THICKFRAME | 0x10000000;
  OAHWND videoOwner = 0;

  // What the info interface reports.
  ULONG titles = 3;
  // Hours, minutes, seconds, frames; the scripted disc overwrites it with each title's length on
  // EnterTitle.
  DVD_HMSF_TIMECODE titleLength{1, 32, 5, 0};
  // Keyed by 1-based title number; a title missing from the map makes GetNumberOfChapters return
  // E_INVALIDARG.
  std::map<ULONG, ULONG> chapters{{1, 12}, {2, 2}, {3, 1}};
  ULONG audioCount = 2, audioCurrent = 0;
  ULONG subpictureCount = 1, subpictureCurrent = 0;
  BOOL subpictureDisabled = FALSE;
  DVD_VideoAttributes video{16, 9, 25, 720, 576};
  // Indexed by stream number; GetAudioAttributes checks the stream against this vector's size, not
  // against audioCount.
  std::vector<WORD> audioLanguages{MakeDvdLanguageCode('e', 'n'), MakeDvdLanguageCode('f', 'r')};
  std::vector<WORD> subpictureLanguages{MakeDvdLanguageCode('d', 'e')};
  std::wstring directory = L"/media/disc/VIDEO_TS";
  // Zero buttons means no menu is on show; GetCurrentButton hands both values out as they stand.
  ULONG buttons = 0, currentButton = 0;

  // Whatever the last successful SetSyncSource was given; GetSyncSource copies it back out.
  ComPtr<IReferenceClock> clock;

  // Called after each logged call that answers S_OK: a scripted disc
  // (fake_dvd_disc.h) moves on the way a real one would.
  std::function<void(const std::string& name, const std::vector<std::string>& args)> react;

  // The entry is logged before the answer is chosen, so calls given a failing answer still appear
  // in the log. react runs only on exactly S_OK: an answer such as S_FALSE still counts as success
  // to the caller but leaves the disc where it was.
  HRESULT Call(const std::string& name, const std::string& args = "") {
    log.push_back(args.empty() ? name : name + "(" + args + ")");
    auto it = answers.find(name);
    const HRESULT hr = it == answers.end() ? S_OK : it->second;
    if (hr == S_OK && react) react(name, Split(args));
    return hr;
  }
  // Example: "2,1,4" gives {"2","1","4"}; an empty string gives an empty vector, so a react that
  // checks the argument count ignores calls made without arguments.
  static std::vector<std::string> Split(const std::string& args) {
    std::vector<std::string> parts;
    std::stringstream in(args);
    for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
    return parts;
  }
  // Logs only: no answer lookup and no react.
  void Note(const std::string& entry) { log.push_back(entry); }

  // Queues an event and announces it, as the graph's threads do.
  void Post(LONG code, LONG_PTR param1 = 0, LONG_PTR param2 = 0) {
    // One notify message per event, carrying no parameters; the receiver has to drain the queue
    // through GetEvent to see what arrived.
    events.push_back({code, param1, param2});
    if (notifyWindow) win::PostMessage(static_cast<win::WindowHandle>(notifyWindow), notifyMessage, 0, 0);
  }
  // Queues without announcing (the test hands the events over itself).
  void Queue(LONG code, LONG_PTR param1 = 0, LONG_PTR param2 = 0) { events.push_back({code, param1, param2}); }

  // Matches the whole entry including its arguments, so "PlayTitle" does not match
  // "PlayTitle(2,0)".
  bool Logged(const std::string& entry) const {
    for (const std::string& e : log)
      if (e == entry) return true;
    return false;
  }
};

// The fold streams each argument, putting a comma before all but the first because i is 0 only the
// first time; Args_(2, 1, 4) gives "2,1,4", and an empty pack gives "".
template <class... Args>
std::string Args_(const Args&... args) {
  std::ostringstream out;
  int i = 0;
  ((out << (i++ ? "," : "") << args), ...);
  return out.str();
}

class FakeMediaControl final : public CUnknown, public IMediaControl {
 public:
  explicit FakeMediaControl(std::shared_ptr<FakeDvdGraphState> s) : s_(std::move(s)) {}
  DECLARE_IUNKNOWN
  HRESULT Run() override { return s_->Call("Run"); }
  // Logged as "GraphPause" so a log can tell it apart from IDvdControl2::Pause, which logs as
  // "Pause".
  HRESULT Pause() override { return s_->Call("GraphPause"); }
  HRESULT Stop() override { return s_->Call("Stop"); }
  HRESULT GetState(LONG, LONG*) override { return E_NOTIMPL; }
  HRESULT StopWhenReady() override { return E_NOTIMPL; }

 private:
  std::shared_ptr<FakeDvdGraphState> s_;
};

class FakeMediaEvent final : public CUnknown, public IMediaEventEx {
 public:
  explicit FakeMediaEvent(std::shared_ptr<FakeDvdGraphState> s) : s_(std::move(s)) {}
  DECLARE_IUNKNOWN
  HRESULT GetEventHandle(OAHWND*) override { return E_NOTIMPL; }
  // An empty queue returns E_ABORT and leaves the outputs untouched; the timeout argument is
  // ignored, so a call never waits.
  HRESULT GetEvent(LONG* code, LONG_PTR* p1, LONG_PTR* p2, LONG) override {
    if (s_->events.empty()) return E_ABORT;
    *code = s_->events.front().code;
    *p1 = s_->events.front().param1;
    *p2 = s_->events.front().param2;
    s_->events.pop_front();
    return S_OK;
  }
  HRESULT WaitForCompletion(LONG, LONG*) override { return E_NOTIMPL; }
  HRESULT CancelDefaultHandling(LONG) override { return E_NOTIMPL; }
  HRESULT RestoreDefaultHandling(LONG) override { return E_NOTIMPL; }
  HRESULT FreeEventParams(LONG, LONG_PTR, LONG_PTR) override {
    ++s_->freedEvents;
    return S_OK;
  }
  // The window and message are stored only on success, so an answer that fails SetNotifyWindow
  // leaves every later Post unannounced.
  HRESULT SetNotifyWindow(OAHWND window, LONG message, LONG_PTR data) override {
    const HRESULT hr = s_->Call("SetNotifyWindow", Args_(window, message, data));
    if (SUCCEEDED(hr)) {
      s_->notifyWindow = window;
      s_->notifyMessage = message;
    }
    return hr;
  }
  HRESULT SetNotifyFlags(LONG) override { return E_NOTIMPL; }
  HRESULT GetNotifyFlags(LONG*) override { return E_NOTIMPL; }

 private:
  std::shared_ptr<FakeDvdGraphState> s_;
};

class FakeVideoWindow final : public CUnknown, public IVideoWindow {
 public:
  explicit FakeVideoWindow(std::shared_ptr<FakeDvdGraphState> s) : s_(std::move(s)) {}
  DECLARE_IUNKNOWN
  HRESULT put_WindowStyle(LONG style) override {
    const HRESULT hr = s_->Call("put_WindowStyle", Args_(style));
    if (SUCCEEDED(hr)) s_->videoStyle = style;
    return hr;
  }
  HRESULT get_WindowStyle(LONG* style) override {
    *style = s_->videoStyle;
    return S_OK;
  }
  HRESULT put_Visible(LONG) override { return E_NOTIMPL; }
  HRESULT get_Visible(LONG*) override { return E_NOTIMPL; }
  HRESULT put_Left(LONG) override { return E_NOTIMPL; }
  HRESULT get_Left(LONG*) override { return E_NOTIMPL; }
  HRESULT put_Width(LONG) override { return E_NOTIMPL; }
  HRESULT get_Width(LONG*) override { return E_NOTIMPL; }
  HRESULT put_Top(LONG) override { return E_NOTIMPL; }
  HRESULT get_Top(LONG*) override { return E_NOTIMPL; }
  HRESULT put_Height(LONG) override { return E_NOTIMPL; }
  HRESULT get_Height(LONG*) override { return E_NOTIMPL; }
  // Same pattern as the style: stored only on success, read back unlogged by get_Owner.
  HRESULT put_Owner(OAHWND owner) override {
    const HRESULT hr = s_->Call("put_Owner", Args_(owner));
    if (SUCCEEDED(hr)) s_->videoOwner = owner;
    return hr;
  }
  HRESULT get_Owner(OAHWND* owner) override {
    *owner = s_->videoOwner;
    return S_OK;
  }
  HRESULT put_MessageDrain(OAHWND drain) override { return s_->Call("put_MessageDrain", Args_(drain)); }
  HRESULT get_MessageDrain(OAHWND*) override { return E_NOTIMPL; }
  HRESULT SetWindowPosition(LONG l, LONG t, LONG w, LONG h) override {
    return s_->Call("SetWindowPosition", Args_(l, t, w, h));
  }
  HRESULT GetWindowPosition(LONG*, LONG*, LONG*, LONG*) override { return E_NOTIMPL; }

 private:
  std::shared_ptr<FakeDvdGraphState> s_;
};

class FakeDvdControl final : public CUnknown, public IDvdControl2 {
 public:
  explicit FakeDvdControl(std::shared_ptr<FakeDvdGraphState> s) : s_(std::move(s)) {}
  DECLARE_IUNKNOWN
  HRESULT PlayTitle(ULONG title, DWORD flags) override { return s_->Call("PlayTitle", Args_(title, flags)); }
  HRESULT PlayChapterInTitle(ULONG title, ULONG chapter, DWORD flags) override {
    return s_->Call("PlayChapterInTitle", Args_(title, chapter, flags));
  }
  HRESULT PlayChapter(ULONG chapter, DWORD flags) override { return s_->Call("PlayChapter", Args_(chapter, flags)); }
  // The int{} casts make the BYTE fields print as numbers rather than characters; the scripted
  // disc reads the first three arguments as hours, minutes and seconds.
  HRESULT PlayAtTime(const DVD_HMSF_TIMECODE* t, DWORD flags) override {
    return s_->Call("PlayAtTime", Args_(int{t->bHours}, int{t->bMinutes}, int{t->bSeconds}, int{t->bFrames}, flags));
  }
  HRESULT PlayPrevChapter(DWORD flags) override { return s_->Call("PlayPrevChapter", Args_(flags)); }
  HRESULT PlayNextChapter(DWORD flags) override { return s_->Call("PlayNextChapter", Args_(flags)); }
  HRESULT PlayForwards(double speed, DWORD flags) override { return s_->Call("PlayForwards", Args_(speed, flags)); }
  HRESULT PlayBackwards(double speed, DWORD flags) override { return s_->Call("PlayBackwards", Args_(speed, flags)); }
  HRESULT Pause(BOOL pause) override { return s_->Call("Pause", Args_(pause)); }
  HRESULT Resume(DWORD flags) override { return s_->Call("Resume", Args_(flags)); }
  HRESULT StillOff() override { return s_->Call("StillOff"); }
  HRESULT ShowMenu(DVD_MENU_ID menu, DWORD flags) override { return s_->Call("ShowMenu", Args_(int{menu}, flags)); }
  HRESULT SelectRelativeButton(DVD_RELATIVE_BUTTON d) override { return s_->Call("SelectRelativeButton", Args_(int{d})); }
  HRESULT ActivateButton() override { return s_->Call("ActivateButton"); }
  HRESULT SelectAtPosition(DVD_POINT p) override { return s_->Call("SelectAtPosition", Args_(p.x, p.y)); }
  HRESULT ActivateAtPosition(DVD_POINT p) override { return s_->Call("ActivateAtPosition", Args_(p.x, p.y)); }
  // The current stream changes only when the call succeeds, and the stream is not checked against
  // audioCount.
  HRESULT SelectAudioStream(ULONG stream, DWORD flags) override {
    const HRESULT hr = s_->Call("SelectAudioStream", Args_(stream, flags));
    if (SUCCEEDED(hr)) s_->audioCurrent = stream;
    return hr;
  }
  HRESULT SelectSubpictureStream(ULONG stream, DWORD flags) override {
    const HRESULT hr = s_->Call("SelectSubpictureStream", Args_(stream, flags));
    if (SUCCEEDED(hr)) s_->subpictureCurrent = stream;
    return hr;
  }
  // Stored inverted: a show of FALSE reads back as disabled TRUE through GetCurrentSubpicture.
  HRESULT SetSubpictureState(BOOL show, DWORD flags) override {
    const HRESULT hr = s_->Call("SetSubpictureState", Args_(show, flags));
    if (SUCCEEDED(hr)) s_->subpictureDisabled = !show;
    return hr;
  }
  HRESULT AcceptParentalLevelChange(BOOL accept) override {
    return s_->Call("AcceptParentalLevelChange", Args_(accept));
  }
  HRESULT SetOption(DVD_OPTION_FLAG option, BOOL on) override { return s_->Call("SetOption", Args_(int{option}, on)); }

 private:
  std::shared_ptr<FakeDvdGraphState> s_;
};

class FakeDvdInfo final : public CUnknown, public IDvdInfo2 {
 public:
  explicit FakeDvdInfo(std::shared_ptr<FakeDvdGraphState> s) : s_(std::move(s)) {}
  DECLARE_IUNKNOWN
  // Reads are not logged (the core reads a lot); their answers can be set.
  HRESULT Read(const std::string& name) {
    auto it = s_->answers.find(name);
    return it == s_->answers.end() ? S_OK : it->second;
  }
  HRESULT GetCurrentDomain(DVD_DOMAIN*) override { return E_NOTIMPL; }
  HRESULT GetCurrentLocation(DVD_PLAYBACK_LOCATION2*) override { return E_NOTIMPL; }
  HRESULT GetTotalTitleTime(DVD_HMSF_TIMECODE* total, ULONG* flags) override {
    // With a failing answer that HRESULT comes back and the outputs are left untouched.
    if (FAILED(Read("GetTotalTitleTime"))) return Read("GetTotalTitleTime");
    *total = s_->titleLength;
    *flags = DVD_TC_FLAG_25fps;
    return S_OK;
  }
  // The outputs are written before the answer is read, so they are filled even when a failing
  // answer is returned.
  HRESULT GetCurrentButton(ULONG* available, ULONG* current) override {
    *available = s_->buttons;
    *current = s_->currentButton;
    return Read("GetCurrentButton");
  }
  HRESULT GetCurrentAudio(ULONG* count, ULONG* current) override {
    if (FAILED(Read("GetCurrentAudio"))) return Read("GetCurrentAudio");
    *count = s_->audioCount;
    *current = s_->audioCurrent;
    return S_OK;
  }
  HRESULT GetCurrentSubpicture(ULONG* count, ULONG* current, BOOL* disabled) override {
    if (FAILED(Read("GetCurrentSubpicture"))) return Read("GetCurrentSubpicture");
    *count = s_->subpictureCount;
    *current = s_->subpictureCurrent;
    *disabled = s_->subpictureDisabled;
    return S_OK;
  }
  HRESULT GetDVDVolumeInfo(ULONG* volumes, ULONG* volume, DVD_DISC_SIDE* side, ULONG* titles) override {
    if (FAILED(Read("GetDVDVolumeInfo"))) return Read("GetDVDVolumeInfo");
    *volumes = 1;
    *volume = 1;
    *side = DVD_SIDE_A;
    *titles = s_->titles;
    return S_OK;
  }
  // Ignores the answer map; only a title missing from the chapters map fails.
  HRESULT GetNumberOfChapters(ULONG title, ULONG* chapters) override {
    auto it = s_->chapters.find(title);
    if (it == s_->chapters.end()) return E_INVALIDARG;
    *chapters = it->second;
    return S_OK;
  }
  // Like GetCurrentButton, the attributes are copied out before the answer is returned.
  HRESULT GetCurrentVideoAttributes(DVD_VideoAttributes* video) override {
    *video = s_->video;
    return Read("GetCurrentVideoAttributes");
  }
  HRESULT GetAudioAttributes(ULONG stream, DVD_AudioAttributes* a) override {
    // Every stream gets the same attributes apart from its language, taken from audioLanguages.
    if (stream >= s_->audioLanguages.size()) return E_INVALIDARG;
    *a = DVD_AudioAttributes{DVD_AudioFormat_AC3, 48000, 2, s_->audioLanguages[stream]};
    return S_OK;
  }
  HRESULT GetSubpictureAttributes(ULONG stream, DVD_SubpictureAttributes* a) override {
    if (stream >= s_->subpictureLanguages.size()) return E_INVALIDARG;
    a->Language = s_->subpictureLanguages[stream];
    return S_OK;
  }
  // The needed length, terminator included, is set before the size check, so a call with a null
  // path reports the size to allocate: the default directory of 20 characters gives 21.
  HRESULT GetDVDDirectory(LPWSTR path, ULONG size, ULONG* actual) override {
    *actual = static_cast<ULONG>(s_->directory.size() + 1);
    if (!path || size < *actual) return E_INVALIDARG;
    std::wcscpy(path, s_->directory.c_str());
    return S_OK;
  }
  HRESULT GetVolumeLabel(LPWSTR, ULONG, ULONG*) override { return E_NOTIMPL; }

 private:
  std::shared_ptr<FakeDvdGraphState> s_;
};

class FakeFrameStep final : public CUnknown, public IVideoFrameStep {
 public:
  explicit FakeFrameStep(std::shared_ptr<FakeDvdGraphState> s) : s_(std::move(s)) {}
  DECLARE_IUNKNOWN
  HRESULT Step(DWORD frames, IUnknown*) override { return s_->Call("Step", Args_(frames)); }

 private:
  std::shared_ptr<FakeDvdGraphState> s_;
};

class FakeMediaFilter final : public CUnknown, public IMediaFilter {
 public:
  explicit FakeMediaFilter(std::shared_ptr<FakeDvdGraphState> s) : s_(std::move(s)) {}
  DECLARE_IUNKNOWN
  HRESULT GetClassID(CLSID*) override { return E_NOTIMPL; }
  HRESULT Stop() override { return E_NOTIMPL; }
  HRESULT Pause() override { return E_NOTIMPL; }
  HRESULT Run(REFERENCE_TIME) override { return E_NOTIMPL; }
  HRESULT GetState(DWORD, FILTER_STATE*) override { return E_NOTIMPL; }
  // Logged without arguments; the clock is kept only when the call succeeds.
  HRESULT SetSyncSource(IReferenceClock* clock) override {
    const HRESULT hr = s_->Call("SetSyncSource");
    if (SUCCEEDED(hr)) s_->clock = clock;
    return hr;
  }
  HRESULT GetSyncSource(IReferenceClock** clock) override { return s_->clock.CopyTo(clock); }

 private:
  std::shared_ptr<FakeDvdGraphState> s_;
};

// Holds no state and logs nothing: every method answers E_NOTIMPL.
class FakeBasicAudio final : public CUnknown, public IBasicAudio {
 public:
  DECLARE_IUNKNOWN
  HRESULT put_Volume(LONG) override { return E_NOTIMPL; }
  HRESULT get_Volume(LONG*) override { return E_NOTIMPL; }
  HRESULT put_Balance(LONG) override { return E_NOTIMPL; }
  HRESULT get_Balance(LONG*) override { return E_NOTIMPL; }
};

// Builds fake graphs on one shared state.
class FakeDvdGraphSource final : public DvdGraphSource {
 public:
  // Every graph built by this source shares this state, so the log, queued events and answers
  // carry over from one graph to the next.
  std::shared_ptr<FakeDvdGraphState> state = std::make_shared<FakeDvdGraphState>();
  // When false, CreateDvdGraph fails after recording the path and drives, leaving the graph
  // interfaces unset.
  bool build = true;
  // Builds a graph that has every fake except the DVD control interface.
  bool withoutDvdControl = false;
  std::string lastPath;

  devices::DriveAccess lastDrives;

  // Records the requested path and drive access before anything else, so a test can check them
  // even when the build is refused.
  bool CreateDvdGraph(const std::string& path, const devices::DriveAccess& drives, DvdGraphInterfaces& graph) override {
    lastPath = path;
    lastDrives = drives;
    if (!build) return false;
    graph.control = new FakeMediaControl(state);
    graph.events = new FakeMediaEvent(state);
    graph.window = new FakeVideoWindow(state);
    if (!withoutDvdControl) graph.dvdControl = new FakeDvdControl(state);
    graph.dvdInfo = new FakeDvdInfo(state);
    graph.frameStep = new FakeFrameStep(state);
    graph.filter = new FakeMediaFilter(state);
    graph.audio = new FakeBasicAudio();
    return true;
  }
};

// Message boxes into the log, with a chosen answer.
class FakeMessagePort final : public DvdMessagePort {
 public:
  explicit FakeMessagePort(std::shared_ptr<FakeDvdGraphState> s) : s_(std::move(s)) {}
  int answer = 1;  // IDOK
  // Runs after the box is logged and before its answer is returned, so a test can act while the
  // box is on show.
  std::function<void()> whileShown;
  struct Shown {
    std::string text, caption;
    unsigned style;
  };
  std::vector<Shown> shown;

  // Each box is kept in full in shown and leaves a "box:" entry with its caption in the shared
  // log.
  int Show(win::WindowHandle, const std::string& text, const std::string& caption, unsigned style) override {
    shown.push_back({text, caption, style});
    s_->Note("box:" + caption);
    if (whileShown) whileShown();
    return answer;
  }

 private:
  std::shared_ptr<FakeDvdGraphState> s_;
};

// The owner's notifications into the log.
class RecordingOwner : public IDvdMpcCallback {
 public:
  // Every notification becomes an "owner:" entry in the graph's log, so the order of the owner's
  // notifications and the graph calls around them can be checked in one list.
  explicit RecordingOwner(std::shared_ptr<FakeDvdGraphState> s) : s_(std::move(s)) {}
  void OnStatusUpdate() override { s_->Note("owner:StatusUpdate"); }
  void OnCommandInhibited() override { s_->Note("owner:CommandInhibited"); }
  void OnVideoWindowClose() override { s_->Note("owner:VideoWindowClose"); }
  void OnContextMenu() override { s_->Note("owner:ContextMenu"); }
  void OnDomainChange(int domain) override { s_->Note("owner:DomainChange(" + std::to_string(domain) + ")"); }
  void OnTitleChange(int title) override { s_->Note("owner:TitleChange(" + std::to_string(title) + ")"); }
  void OnChapterChange(int chapter) override { s_->Note("owner:ChapterChange(" + std::to_string(chapter) + ")"); }
  void OnSubpictureChange() override { s_->Note("owner:SubpictureChange"); }
  void OnAudioChange() override { s_->Note("owner:AudioChange"); }
  void OnAngleChange() override { s_->Note("owner:AngleChange"); }
  void OnAnglesAvailable() override { s_->Note("owner:AnglesAvailable"); }
  void OnValidOperationsChange() override { s_->Note("owner:ValidOperationsChange"); }
  void OnDvdError() override { s_->Note("owner:DvdError"); }
  void OnDvdWarning() override { s_->Note("owner:DvdWarning"); }
  void OnPlaybackRateChange(int rate) override { s_->Note("owner:PlaybackRateChange(" + std::to_string(rate) + ")"); }
  void OnButtonChange() override { s_->Note("owner:ButtonChange"); }

 protected:
  // Protected so a derived owner can add its own entries to the same shared log.
  std::shared_ptr<FakeDvdGraphState> s_;
};
