/*
 * Builds the DVD graph for a path and publishes eight of its interfaces through process-wide
 * globals, keeping a text reason for the latest refusal. Graph notifications are routed through
 * win::PostMessage, installed once per process, and callback registration is forwarded to
 * FrameDelivery.
 */
#include "platform/outside/tolmire/tolmire.h"

#include <mutex>
#include <string>

#include "platform/dshow/runtime/graph_events.h"
#include "platform/outside/tolmire/dvd_graph.h"
#include "platform/outside/tolmire/frame_delivery.h"
#include "platform/win/windows/window.h"

IMediaControl* gpIMCptr = nullptr;
IMediaEventEx* gpIMEptr = nullptr;
IVideoWindow* gpIVWptr = nullptr;
IDvdControl2* gpIDvdC2ptr = nullptr;
IDvdInfo2* gpIDvdI2ptr = nullptr;
IVideoFrameStep* gpIFSptr = nullptr;
IMediaFilter* gpIMFptr = nullptr;
IBasicAudio* gpIBAptr = nullptr;

using tolmire::CDvdGraph;

namespace {

// A function-local static, so the text exists before first use; DvdGraphRefusal returns a pointer
// into it that the next build attempt replaces.
std::string& Refusal() {
  static std::string refusal;
  return refusal;
}

// Graph events reach their notify window through the window layer's queue.
void InstallNotifyPoster() {
  static std::once_flag once;
  std::call_once(once, [] {
    SetGraphNotifyPoster([](OAHWND window, LONG message, LONG_PTR wParam, LONG_PTR lParam) {
      win::PostMessage(win::WindowHandle(window), win::MessageId(message), win::WParam(wParam), win::LParam(lParam));
    });
  });
}

template <class I>
bool Take(CDvdGraph& graph, I*& global) {
  // Fails when the query fails or yields null. On success, the global holds the reference
  // QueryInterface adds under COM's rules, which keeps the graph alive after the local ComPtr
  // goes.
  return SUCCEEDED(graph.QueryInterface(IidOf<I>, reinterpret_cast<void**>(&global))) && global;
}

void ClearGlobals() {
  gpIMCptr = nullptr;
  gpIMEptr = nullptr;
  gpIVWptr = nullptr;
  gpIDvdC2ptr = nullptr;
  gpIDvdI2ptr = nullptr;
  gpIFSptr = nullptr;
  gpIMFptr = nullptr;
  gpIBAptr = nullptr;
}

}  // namespace

int fpCreateDVDGraph(const char* path) { return CreateDvdGraphWithDrives(path, devices::DriveAccess{}); }

const char* DvdGraphRefusal() { return Refusal().c_str(); }

int CreateDvdGraphWithDrives(const char* path, const devices::DriveAccess& drives) {
  // The pointers of an earlier graph belong to whoever took them.
  ClearGlobals();
  // Reset at the start of each attempt, so the text describes only the latest one.
  Refusal() = path ? "" : "no path";
  if (!path) return 0;
  InstallNotifyPoster();
  std::string error;
  ComPtr<CDvdGraph> graph = CDvdGraph::Create(path, drives, error);
  if (!graph) {
    Refusal() = error.empty() ? "the DVD graph cannot be built" : error;
    return 0;
  }
  // && stops at the first failure and leaves the later globals null; the loop below releases only
  // those that were taken.
  const bool all = Take(*graph, gpIMCptr) && Take(*graph, gpIMEptr) && Take(*graph, gpIVWptr) &&
                   Take(*graph, gpIDvdC2ptr) && Take(*graph, gpIDvdI2ptr) && Take(*graph, gpIFSptr) &&
                   Take(*graph, gpIMFptr) && Take(*graph, gpIBAptr);
  if (!all) {
    IUnknown* taken[] = {gpIMCptr, gpIMEptr, gpIVWptr, gpIDvdC2ptr, gpIDvdI2ptr, gpIFSptr, gpIMFptr, gpIBAptr};
    for (IUnknown* itf : taken)
      if (itf) itf->Release();
    ClearGlobals();
    return 0;
  }
  return 1;
}

int fnStartSendVideoAudioData(TolmireVideoCallback video, TolmireAudioCallback audio, char* work1, char* work2,
                              DECODER_CONTROL* control) {
  // Returns Register's result, which is 1 in every case.
  return tolmire::FrameDelivery::Instance().Register(video, audio, work1, work2, control);
}
