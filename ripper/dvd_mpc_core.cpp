/*
 * Implements the navigation core's lifetime and graph setup: building the graph with its virtual
 * clock, setting the navigator's options, reading the disc's folder and routing message boxes.
 * BuildGraph stores the interfaces and clock only once every step has succeeded, so a failed build
 * leaves no graph and the state at none. Init runs the build, the window attachment and the
 * options in that order.
 */
#include "ripper/dvd_mpc_core.h"

#include "platform/com/wide_text.h"

namespace {

// With no path given, the first DVD drive.
constexpr const char* kDefaultDvdPath = "/dev/dvd";

// At most `limit` bytes, never ending inside a UTF-8 sequence.
std::string CutUtf8(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

CDvdMpcCore::CDvdMpcCore(IDvdMpcCallback* owner, win::WindowHandle host, DvdCoreServices services)
    : owner_(owner ? owner : this), host_(host), services_(std::move(services)) {}

// alive_ goes false first, so code that called out and holds a copy sees the core gone before
// anything else is torn down.
CDvdMpcCore::~CDvdMpcCore() {
  *alive_ = false;
  // Nothing reaches this object any more: neither the host's messages nor
  // the graph's events.
  hostHook_.Release();
  if (graph_.events) graph_.events->SetNotifyWindow(0, 0, 0);
  if (windowAttached_) DetachVideoWindow();
  state_ = kStateNone;
  ReleaseGraph();
}

void CDvdMpcCore::SetDvdPath(const std::string& path) { dvdPath_ = CutUtf8(path, kMaxPath - 1); }

bool CDvdMpcCore::Init() { return BuildGraph() && AttachVideoWindow() && SetDvdOptions(); }

void CDvdMpcCore::ReleaseGraph() {
  graph_ = DvdGraphInterfaces{};
  clock_.Reset();  // the graph keeps its own reference
}

bool CDvdMpcCore::BuildGraph() {
  state_ = kStateNone;
  ReleaseGraph();
  if (!services_.graphs) return false;
  const std::string path = dvdPath_.empty() ? kDefaultDvdPath : dvdPath_;
  DvdGraphInterfaces graph;
  // The graph asks the disc's drive about regions as the region chooser reaches it.
  const devices::DriveAccess drives{services_.drives, services_.openDrive};
  if (!services_.graphs->CreateDvdGraph(path, drives, graph) || !graph.Complete()) return false;
  ComPtr<CVirtualClock> clock(new CVirtualClock(services_.clock));
  if (FAILED(graph.filter->SetSyncSource(clock.Get()))) return false;
  graph_ = std::move(graph);
  clock_ = std::move(clock);
  state_ = kStateStopped;
  return true;
}

bool CDvdMpcCore::SetDvdOptions() {
  if (!graph_.dvdControl) return false;
  return SUCCEEDED(graph_.dvdControl->SetOption(DVD_ResetOnStop, FALSE)) &&
         SUCCEEDED(graph_.dvdControl->SetOption(DVD_NotifyParentalLevelChange, TRUE)) &&
         SUCCEEDED(graph_.dvdControl->SetOption(DVD_HMSF_TimeCodeEvents, TRUE));
}

bool CDvdMpcCore::GetDvdDrive(std::string& drive) {
  drive.clear();
  if (!graph_.dvdInfo) return false;
  ULONG needed = 0;
  // The first call only asks for the size; more than 32K characters is refused before allocating.
  graph_.dvdInfo->GetDVDDirectory(nullptr, 0, &needed);
  if (needed == 0 || needed > 32 * 1024) return false;
  std::wstring buffer(needed, L'\0');
  ULONG actual = 0;
  if (FAILED(graph_.dvdInfo->GetDVDDirectory(buffer.data(), needed, &actual))) return false;
  buffer.resize(std::wcslen(buffer.c_str()));
  drive = WideToUtf8(buffer);
  return !drive.empty();
}

int CDvdMpcCore::ShowMessage(const std::string& text, const char* caption, unsigned style) {
  DvdMessagePort& port = services_.messages ? *services_.messages : SystemMessageBoxPort();
  return port.Show(host_, text, caption, style);
}
