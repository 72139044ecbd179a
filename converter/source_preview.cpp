#include "converter/source_preview.h"

#include <algorithm>
#include <vector>

#include "engine/job_list.h"
#include "platform/dshow/preview/preview_video_renderer.h"
#include "platform/win/drawing/bitmap.h"
#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

namespace {

constexpr win::COLORREF kAreaColor = win::RGB(0, 0, 0);

}  // namespace

SourcePreview::SourcePreview(Ports ports) : ports_(std::move(ports)) {
  if (!ports_.makeGraph) ports_.makeGraph = [] { return std::make_unique<CCustomGraph>(); };
}

SourcePreview::~SourcePreview() {
  Release();
  DestroyWindow();
}

bool SourcePreview::Create(win::WindowHandle parent, const win::Rect& rect) {
  // The graph sizes its picture from the window layer's client area.
  SetPreviewClientRectQuery([](OAHWND window, RECT* client) {
    const auto handle = static_cast<win::WindowHandle>(window);
    if (!win::IsWindow(handle)) return false;
    const win::Rect r = win::GetClientRect(handle);
    *client = RECT{r.left, r.top, r.right, r.bottom};
    return true;
  });
  return CreateEx("PreviewPicture", "", win::WS_CHILD, 0, rect, parent, kPictureId);
}

bool SourcePreview::StartPreview(CCustomGraph& graph, const std::string& path, int decoder) {
  if (CurrentJobIndex == -1 || path.size() > kMaxPathLength) return false;
  if (!graph.Init(decoder)) return false;
  if (!graph.BuildGraph(path)) return false;
  // A picture window that cannot be set up still leaves a playable preview.
  graph.SetVideoWindow(static_cast<OAHWND>(Handle()));
  return true;
}

void SourcePreview::ShowPicture(bool shown) {
  if (IsCreated()) win::ShowWindow(Handle(), shown ? win::SW_SHOW : win::SW_HIDE);
  if (ports_.showFade) ports_.showFade(!shown);
  if (shown && IsCreated()) {
    win::SetTimer(Handle(), kRefreshTimer, kRefreshMs);
    Invalidate(true);
  }
}

void SourcePreview::OnPlayPreview() {
  if (ports_.isJobRunning && ports_.isJobRunning()) return;
  if (CurrentJobIndex < 0 || CurrentJobIndex >= JobList.Size()) return;
  const std::string path = JobList.At(CurrentJobIndex).sourcePath;
  if (path.empty()) return;
  // Another row is current now: its own source, from the start.
  if (graph_ && graphJob_ != CurrentJobIndex) ClosePreview();

  if (graph_ && ended_) {
    // Played to its end: a new graph plays the source from its start.
    // Seeking the old one back is not enough: a file without an index
    // (FLV) cannot be taken back to its start, and the graph would stay
    // at the end, deaf to Play. The decoder choice that built it is kept.
    const int choice = graph_->VideoDecoderChoice();
    Release();
    graph_ = ports_.makeGraph();
    if (graph_ && StartPreview(*graph_, path, choice)) {
      graphJob_ = CurrentJobIndex;
      graph_->Play();
      ShowPicture(true);
      return;
    }
    ClosePreview();  // then built afresh below, as a first Play builds it
  }
  if (graph_) {
    if (graph_->IsStopped() || graph_->IsPaused()) graph_->Play();
    ShowPicture(true);
    return;
  }
  for (int choice = 0; choice < 3; ++choice) {
    graph_ = ports_.makeGraph();
    if (graph_ && StartPreview(*graph_, path, choice)) {
      graphJob_ = CurrentJobIndex;
      ended_ = false;
      if (choice == 0) graph_->Play();
      ShowPicture(true);
      return;
    }
    ClosePreview();
  }
}

void SourcePreview::OnPausePreview() {
  if (ports_.isJobRunning && ports_.isJobRunning()) return;
  if (graph_ && graph_->IsRunning()) graph_->Pause();
}

void SourcePreview::OnStopPreview() {
  if (ports_.isJobRunning && ports_.isJobRunning()) return;
  if (graph_ && graph_->IsRunning()) graph_->Stop();
}

void SourcePreview::Release() {
  if (IsCreated()) win::KillTimer(Handle(), kRefreshTimer);
  if (graph_ && graph_->IsRunning()) graph_->Stop();
  graph_.reset();
  graphJob_ = -1;
  ended_ = false;
}

void SourcePreview::ClosePreview() {
  const bool had = graph_ != nullptr;
  Release();
  if (had && ports_.showPosition) ports_.showPosition(std::nullopt, 0);
}

void SourcePreview::OnQueueStart() { CloseAndHide(); }

void SourcePreview::CloseAndHide() {
  ClosePreview();
  ShowPicture(false);
}

void SourcePreview::PollEvents() {
  if (!graph_) return;
  IMediaEventEx* events = graph_->MediaEvent();
  if (!events) return;
  LONG code = 0;
  LONG_PTR first = 0, second = 0;
  // Bounded: a graph cannot flood the UI thread.
  for (int i = 0; i < 64 && events->GetEvent(&code, &first, &second, 0) == S_OK; ++i) {
    if (code == EC_COMPLETE) ended_ = true;
    events->FreeEventParams(code, first, second);
  }
}

std::optional<double> SourcePreview::Position() const {
  IMediaSeeking* seeking = graph_ ? graph_->MediaSeeking() : nullptr;
  LONGLONG position = 0;
  if (!seeking || seeking->GetCurrentPosition(&position) != S_OK) return std::nullopt;
  return std::max<LONGLONG>(0, position) / 1e7;
}

double SourcePreview::Duration() const {
  IMediaSeeking* seeking = graph_ ? graph_->MediaSeeking() : nullptr;
  LONGLONG duration = 0;
  if (!seeking || seeking->GetDuration(&duration) != S_OK || duration < 0) return 0;
  return duration / 1e7;
}

void SourcePreview::ReportPosition() {
  if (!graph_ || !ports_.showPosition) return;
  const double duration = Duration();
  // Before the first picture the place is the start; at the end, the end.
  double position = Position().value_or(0.0);
  if (ended_ && duration > 0) position = duration;
  ports_.showPosition(duration > 0 ? std::min(position, duration) : position, duration);
}

void SourcePreview::Paint() {
  win::PaintScope scope(Handle());
  win::DeviceContext& dc = scope.Dc();
  const win::Rect client = ClientRect();
  dc.FillRect(client, kAreaColor);
  if (!graph_) return;
  auto picture = QueryAs<IPreviewPicture>(graph_->VideoRenderer());
  if (!picture) return;
  LONG width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  if (picture->GetPicture(&width, &height, &pixels) != S_OK || width <= 0 || height <= 0 ||
      pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return;
  }
  win::Bitmap frame(width, height);
  if (!frame) return;
  for (LONG y = 0; y < height; ++y) {
    for (LONG x = 0; x < width; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
      frame.SetPixel(x, y, win::RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
  }
  dc.StretchBlt(client, frame, win::Rect::FromSize(0, 0, width, height));
}

win::LResult SourcePreview::OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  switch (message) {
    case win::kTimerMessage:
      if (wParam == kRefreshTimer) {
        PollEvents();
        ReportPosition();
        Invalidate(false);
        return 0;
      }
      break;
    case win::WM_PAINT:
      Paint();
      return 0;
    case win::WM_ERASEBKGND:
      return 1;
    case win::WM_DESTROY:
      // The graph goes with its window, while the layers still stand; the
      // owner's controls may be gone already, so nothing is reported.
      Release();
      break;
    default:
      break;
  }
  return app::Wnd::OnMessage(message, wParam, lParam);
}
