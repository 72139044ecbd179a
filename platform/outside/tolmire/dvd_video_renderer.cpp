#include "platform/outside/tolmire/dvd_video_renderer.h"

#include "platform/dshow/base/dvd_interfaces.h"
#include "platform/outside/tolmire/dvd_disc_info.h"
#include "platform/outside/tolmire/dvd_media_types.h"
#include "platform/outside/tolmire/frame_delivery.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"

namespace tolmire {
namespace {

constexpr auto kDrawInterval = std::chrono::milliseconds(20);

// A picture in memory handed to the painter as a sample (a redraw has no
// sample of the graph's to hand).
class BufferSample final : public IMediaSample {
 public:
  explicit BufferSample(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IMediaSample::kIid || riid == IUnknown::kIid) return GetInterface(static_cast<IMediaSample*>(this), ppv);
    return E_NOINTERFACE;
  }
  // Lives on the stack of the redraw; the painter keeps no reference.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT GetPointer(BYTE** buffer) override {
    *buffer = bytes_.data();
    return S_OK;
  }
  LONG GetSize() override { return LONG(bytes_.size()); }
  HRESULT GetTime(REFERENCE_TIME*, REFERENCE_TIME*) override { return VFW_E_SAMPLE_TIME_NOT_SET; }
  HRESULT SetTime(REFERENCE_TIME*, REFERENCE_TIME*) override { return E_NOTIMPL; }
  HRESULT IsSyncPoint() override { return S_OK; }
  HRESULT SetSyncPoint(BOOL) override { return E_NOTIMPL; }
  HRESULT IsPreroll() override { return S_FALSE; }
  HRESULT SetPreroll(BOOL) override { return E_NOTIMPL; }
  LONG GetActualDataLength() override { return LONG(bytes_.size()); }
  HRESULT SetActualDataLength(LONG) override { return E_NOTIMPL; }
  HRESULT GetMediaType(AM_MEDIA_TYPE** mt) override {
    *mt = nullptr;
    return S_FALSE;
  }
  HRESULT SetMediaType(AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  HRESULT IsDiscontinuity() override { return S_FALSE; }
  HRESULT SetDiscontinuity(BOOL) override { return E_NOTIMPL; }
  HRESULT GetMediaTime(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
  HRESULT SetMediaTime(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }

 private:
  std::vector<std::uint8_t>& bytes_;
};

}  // namespace

CDvdVideoRenderer::CDvdVideoRenderer(std::shared_ptr<DvdGraphShared> shared)
    : CDvdRendererBase(CLSID_DvdVideoRenderer, L"Video Input"),
      shared_(std::move(shared)),
      painter_(new CPreviewVideoRenderer(CLSID_DvdVideoRenderer)) {}

CDvdVideoRenderer::~CDvdVideoRenderer() {
  Stop();
  std::lock_guard guard(windowLock_);
  window_.reset();
}

HRESULT CDvdVideoRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IVideoWindow::kIid) return GetInterface(static_cast<IVideoWindow*>(this), ppv);
  if (riid == IPreviewPicture::kIid) return GetInterface(static_cast<IPreviewPicture*>(this), ppv);
  return CDvdRendererBase::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CDvdVideoRenderer::Run(REFERENCE_TIME start) {
  runStart_ = start;
  return CDvdRendererBase::Run(start);
}

HRESULT CDvdVideoRenderer::CheckMediaType(const CMediaType& mt) {
  int w, h, ax, ay;
  return ReadPlanarPictureType(mt, &w, &h, &ax, &ay) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CDvdVideoRenderer::SetMediaType(const CMediaType& mt) {
  int ax, ay;
  if (!ReadPlanarPictureType(mt, &width_, &height_, &ax, &ay)) return VFW_E_TYPE_NOT_ACCEPTED;
  pictureWidth_ = width_;
  pictureHeight_ = height_;
  return painter_->SetMediaType(mt);
}

HRESULT CDvdVideoRenderer::OnReceive(IMediaSample* sample) {
  if (failed_) return S_FALSE;
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  const std::size_t bytes = std::size_t(width_) * height_ * 3 / 2;
  REFERENCE_TIME start = 0, stop = 0;
  if (!data || width_ <= 0 || std::size_t(sample->GetActualDataLength()) < bytes ||
      FAILED(sample->GetTime(&start, &stop)))
    return S_FALSE;
  if (bytes > FrameDelivery::kMaxPictureBytes) {
    // An HD or damaged stream: never handed on as one, the graph stops.
    failed_ = true;
    NotifyEvent(EC_DVD_ERROR, DVD_ERROR_Unexpected, 0);
    return S_FALSE;
  }
  if (shared_->overlay.HasHighlight()) {
    // A menu: keep the picture as decoded, to draw it again when its
    // selected button moves during a still.
    std::lock_guard guard(menuLock_);
    menuPicture_.assign(data, data + bytes);
    menuWidth_ = width_;
    menuHeight_ = height_;
    menuTime_ = start;
  }
  shared_->overlay.BlendInto(data, width_, height_, start);
  // Second times go strictly forward, whatever the seams of the disc did.
  REFERENCE_TIME second = start;
  if (haveLast_ && second <= lastSecond_) second = lastSecond_ + 1;
  lastSecond_ = second;
  haveLast_ = true;
  shared_->videoReceived = second;
  FrameDelivery::Instance().Picture(width_, height_, runStart_, second, data);
  ++delivered_;
  return S_OK;
}

void CDvdVideoRenderer::Present(IMediaSample* sample) {
  ++shown_;
  REFERENCE_TIME start = 0, stop = 0;
  sample->GetTime(&start, &stop);
  const auto now = std::chrono::steady_clock::now();
  if (now - lastDraw_ >= kDrawInterval) {
    Draw(sample);
    undrawn_.Reset();
  } else {
    undrawn_ = sample;
  }
  shared_->overlay.DropBefore(start);
  RaiseTimeEvent(start, stop);
}

void CDvdVideoRenderer::Draw(IMediaSample* sample) {
  lastDraw_ = std::chrono::steady_clock::now();
  {
    std::lock_guard guard(drawLock_);
    painter_->DoRenderSample(sample);
  }
  DvdVideoWindow::NotifyNewPicture(windowHandle_, *repaintPending_);
}

void CDvdVideoRenderer::RedrawWithOverlay() {
  std::vector<std::uint8_t> picture;
  int width, height;
  REFERENCE_TIME time;
  {
    std::lock_guard guard(menuLock_);
    if (menuPicture_.empty()) return;
    picture = menuPicture_;
    width = menuWidth_;
    height = menuHeight_;
    time = menuTime_;
  }
  int pw = 0, ph = 0;
  if (!PictureSize(&pw, &ph) || pw != width || ph != height) return;
  shared_->overlay.BlendInto(picture.data(), width, height, time);
  BufferSample sample(picture);
  {
    std::lock_guard guard(drawLock_);
    painter_->DoRenderSample(&sample);
  }
  DvdVideoWindow::NotifyNewPicture(windowHandle_, *repaintPending_);
}

void CDvdVideoRenderer::OnEndOfStream() {
  if (undrawn_) Draw(undrawn_.Get());
  undrawn_.Reset();
}

void CDvdVideoRenderer::RaiseTimeEvent(REFERENCE_TIME start, REFERENCE_TIME stop) {
  const std::optional<DvdTitleTimes::Position> position = shared_->titleTimes.At(start);
  if (!position) return;
  const std::int64_t second = position->titleTime / 10'000'000;
  if (second == shownSecond_ && position->title == shownTitle_) return;
  shownSecond_ = second;
  shownTitle_ = position->title;
  if (!shared_->timeEvents) return;
  const int fps = stop - start > 0 && 10'000'000 / (stop - start) > 27 ? 30 : 25;
  const DVD_HMSF_TIMECODE code = HmsfFromTime(position->titleTime, fps);
  NotifyEvent(EC_DVD_CURRENT_HMSF_TIME, PackHmsfTimecode(code), fps == 30 ? DVD_TC_FLAG_30fps : DVD_TC_FLAG_25fps);
}

void CDvdVideoRenderer::OnFlush() {
  // Second times keep going forward across a jump.
  undrawn_.Reset();
  {
    std::lock_guard guard(menuLock_);
    menuPicture_.clear();
  }
  shownSecond_ = -1;
}

void CDvdVideoRenderer::OnStopped() {
  undrawn_.Reset();
  haveLast_ = false;
  shownSecond_ = -1;
  failed_ = false;
}

bool CDvdVideoRenderer::WindowToPicture(LONG x, LONG y, LONG* px, LONG* py) {
  LONG w, h;
  {
    std::lock_guard guard(windowLock_);
    w = width_window_;
    h = height_window_;
  }
  const int pw = pictureWidth_, ph = pictureHeight_;
  if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0) {
    *px = x;
    *py = y;
    return pw > 0;
  }
  *px = LONG(std::int64_t(x) * pw / w);
  *py = LONG(std::int64_t(y) * ph / h);
  return true;
}

// IVideoWindow.

void CDvdVideoRenderer::PlaceWindow() {
  if (window_ && window_->IsCreated())
    win::MoveWindow(window_->Handle(), left_, top_, width_window_, height_window_, true);
  painter_->SetWindowPosition(left_, top_, width_window_, height_window_);
}

HRESULT CDvdVideoRenderer::put_Owner(OAHWND owner) {
  std::lock_guard guard(windowLock_);
  owner_ = owner;
  window_.reset();
  windowHandle_ = 0;
  painter_->put_Owner(owner);
  if (owner == 0) return S_OK;
  auto window = std::make_unique<DvdVideoWindow>(ComPtr<IPreviewPicture>(painter_.Get()), repaintPending_);
  if (width_window_ <= 0 || height_window_ <= 0) {
    const win::Rect client = win::GetClientRect(win::WindowHandle(owner));
    width_window_ = client.Width();
    height_window_ = client.Height();
  }
  if (!window->CreateIn(win::WindowHandle(owner), left_, top_, width_window_, height_window_, visible_ != OAFALSE))
    return E_FAIL;
  window->SetDrain(win::WindowHandle(drain_));
  windowHandle_ = window->Handle();
  window_ = std::move(window);
  painter_->SetWindowPosition(left_, top_, width_window_, height_window_);
  *repaintPending_ = false;
  return S_OK;
}

HRESULT CDvdVideoRenderer::get_Owner(OAHWND* owner) {
  if (!owner) return E_POINTER;
  std::lock_guard guard(windowLock_);
  *owner = owner_;
  return S_OK;
}

HRESULT CDvdVideoRenderer::put_MessageDrain(OAHWND drain) {
  std::lock_guard guard(windowLock_);
  drain_ = drain;
  if (window_) window_->SetDrain(win::WindowHandle(drain));
  return S_OK;
}

HRESULT CDvdVideoRenderer::get_MessageDrain(OAHWND* drain) {
  if (!drain) return E_POINTER;
  std::lock_guard guard(windowLock_);
  *drain = drain_;
  return S_OK;
}

HRESULT CDvdVideoRenderer::put_WindowStyle(LONG style) {
  std::lock_guard guard(windowLock_);
  style_ = style;
  return S_OK;
}

HRESULT CDvdVideoRenderer::get_WindowStyle(LONG* style) {
  if (!style) return E_POINTER;
  std::lock_guard guard(windowLock_);
  *style = style_;
  return S_OK;
}

HRESULT CDvdVideoRenderer::put_Visible(LONG visible) {
  std::lock_guard guard(windowLock_);
  visible_ = visible ? OATRUE : OAFALSE;
  if (window_ && window_->IsCreated()) win::ShowWindow(window_->Handle(), visible ? win::SW_SHOW : win::SW_HIDE);
  return S_OK;
}

HRESULT CDvdVideoRenderer::get_Visible(LONG* visible) {
  if (!visible) return E_POINTER;
  std::lock_guard guard(windowLock_);
  *visible = visible_;
  return S_OK;
}

HRESULT CDvdVideoRenderer::SetWindowPosition(LONG left, LONG top, LONG width, LONG height) {
  if (width < 0 || height < 0 || width > CPreviewVideoRenderer::kMaxSide || height > CPreviewVideoRenderer::kMaxSide)
    return E_INVALIDARG;
  std::lock_guard guard(windowLock_);
  left_ = left;
  top_ = top;
  width_window_ = width;
  height_window_ = height;
  PlaceWindow();
  return S_OK;
}

HRESULT CDvdVideoRenderer::GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) {
  if (!left || !top || !width || !height) return E_POINTER;
  std::lock_guard guard(windowLock_);
  *left = left_;
  *top = top_;
  *width = width_window_;
  *height = height_window_;
  return S_OK;
}

HRESULT CDvdVideoRenderer::put_Left(LONG left) {
  std::lock_guard guard(windowLock_);
  left_ = left;
  PlaceWindow();
  return S_OK;
}

HRESULT CDvdVideoRenderer::get_Left(LONG* left) {
  if (!left) return E_POINTER;
  std::lock_guard guard(windowLock_);
  *left = left_;
  return S_OK;
}

HRESULT CDvdVideoRenderer::put_Top(LONG top) {
  std::lock_guard guard(windowLock_);
  top_ = top;
  PlaceWindow();
  return S_OK;
}

HRESULT CDvdVideoRenderer::get_Top(LONG* top) {
  if (!top) return E_POINTER;
  std::lock_guard guard(windowLock_);
  *top = top_;
  return S_OK;
}

HRESULT CDvdVideoRenderer::put_Width(LONG width) {
  if (width < 0 || width > CPreviewVideoRenderer::kMaxSide) return E_INVALIDARG;
  std::lock_guard guard(windowLock_);
  width_window_ = width;
  PlaceWindow();
  return S_OK;
}

HRESULT CDvdVideoRenderer::get_Width(LONG* width) {
  if (!width) return E_POINTER;
  std::lock_guard guard(windowLock_);
  *width = width_window_;
  return S_OK;
}

HRESULT CDvdVideoRenderer::put_Height(LONG height) {
  if (height < 0 || height > CPreviewVideoRenderer::kMaxSide) return E_INVALIDARG;
  std::lock_guard guard(windowLock_);
  height_window_ = height;
  PlaceWindow();
  return S_OK;
}

HRESULT CDvdVideoRenderer::get_Height(LONG* height) {
  if (!height) return E_POINTER;
  std::lock_guard guard(windowLock_);
  *height = height_window_;
  return S_OK;
}

// IPreviewPicture: the painter's.

HRESULT CDvdVideoRenderer::GetPictureSize(LONG* width, LONG* height) { return painter_->GetPictureSize(width, height); }

HRESULT CDvdVideoRenderer::GetPicture(LONG* width, LONG* height, std::vector<std::uint32_t>* pixels) {
  return painter_->GetPicture(width, height, pixels);
}

HRESULT CDvdVideoRenderer::GetFrameCount(ULONG* count) { return painter_->GetFrameCount(count); }

}  // namespace tolmire
