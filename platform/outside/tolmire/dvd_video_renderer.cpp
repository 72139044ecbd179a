/*
 * Turns each decoded planar 4:2:0 picture into three results: a hand-off to FrameDelivery when it
 * arrives, a drawing into the painter when its time comes, and title-time events. OnReceive checks
 * the sample against the current type, keeps a clean copy of menu pictures, blends the overlay
 * into the sample's own buffer and makes the delivered time strictly increasing. Present and
 * PresentStep go through Show, which draws at most once per kDrawInterval and parks the rest in
 * undrawn_ until end of stream or a pause. The IVideoWindow setters update the painter first and
 * then move the DvdVideoWindow that put_Owner made, all under windowLock_.
 */
#include "platform/outside/tolmire/dvd_video_renderer.h"

#include "platform/com/reference_time.h"
#include "platform/dshow/base/dvd_interfaces.h"
#include "platform/outside/tolmire/dvd_disc_info.h"
#include "platform/outside/tolmire/dvd_media_types.h"
#include "platform/outside/tolmire/frame_delivery.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"

namespace tolmire {
namespace {

// 20 ms between draws caps drawing at 50 pictures a second; a picture shown sooner is parked and
// may be replaced by the next one before it is ever drawn.
constexpr auto kDrawInterval = std::chrono::milliseconds(20);

// A picture in memory handed to the painter as a sample (a redraw has no
// sample of the graph's to hand).
class BufferSample final : public IMediaSample {
 public:
  // Holds a reference to the caller's vector without copying, so the vector must outlive the
  // sample.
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
  // Returns no type, so a redraw carries no format change; RedrawWithOverlay checks beforehand
  // that the kept picture's size matches the current one.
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
      painter_(new CPreviewVideoRenderer(CLSID_DvdVideoRenderer)) {
  // The video window shows unless told otherwise.
  painter_->put_Visible(OATRUE);
}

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

// runStart_ is passed as the first value with every picture handed to FrameDelivery.
HRESULT CDvdVideoRenderer::Run(REFERENCE_TIME start) {
  runStart_ = start;
  return CDvdRendererBase::Run(start);
}

HRESULT CDvdVideoRenderer::CheckMediaType(const CMediaType& mt) {
  int w, h, ax, ay;
  return ReadPlanarPictureType(mt, &w, &h, &ax, &ay) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// width_ and height_ set the size every sample must have; pictureWidth_ and pictureHeight_ are the
// atomic copies that PictureSize and WindowToPicture read from other threads.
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
  // Example: 720 x 576 gives 414720 luma bytes plus 207360 chroma bytes, 622080 in all.
  const std::size_t bytes = std::size_t(width_) * height_ * 3 / 2;
  REFERENCE_TIME start = 0, stop = 0;
  // A sample shorter than the type's size, or without a time, is refused with S_FALSE rather than
  // read past its end.
  if (!data || width_ <= 0 || std::size_t(sample->GetActualDataLength()) < bytes ||
      FAILED(sample->GetTime(&start, &stop)))
    return S_FALSE;
  // failed_ stays set until OnStopped, so the event is raised once and every later sample is
  // refused.
  if (bytes > FrameDelivery::kMaxPictureBytes) {
    // An HD or damaged stream: never handed on as one, the graph stops.
    failed_ = true;
    NotifyEvent(EC_DVD_ERROR, DVD_ERROR_Unexpected, 0);
    return S_FALSE;
  }
  // The copy is taken before BlendInto writes into the buffer in place, so a redraw starts from
  // pixels with no old highlight on them.
  if (shared_->overlay.HasHighlight()) {
    // A menu: keep the picture as decoded, to draw it again when its
    // selected button moves during a still.
    std::lock_guard guard(menuLock_);
    menuPicture_.assign(data, data + bytes);
    menuWidth_ = width_;
    menuHeight_ = height_;
    menuTime_ = start;
  }
  // The blend lands in the sample itself, so the picture that Show later draws carries the overlay
  // too.
  shared_->overlay.BlendInto(data, width_, height_, start);
  // Second times go strictly forward, whatever the seams of the disc did.
  REFERENCE_TIME second = start;
  // Example: last second time 4000000, new start 3999600 after a seam: the picture goes out as
  // 4000001. haveLast_ is cleared only by OnStopped, so this holds across flushes.
  if (haveLast_ && second <= lastSecond_) second = lastSecond_ + 1;
  lastSecond_ = second;
  haveLast_ = true;
  shared_->videoReceived = second;
  FrameDelivery::Instance().Picture(width_, height_, runStart_, second, data);
  ++delivered_;
  return S_OK;
}

void CDvdVideoRenderer::Present(IMediaSample* sample) { Show(sample, false); }

// Steps come as fast as the user presses the key; each one's picture is the
// one to see, not one to skip for the drawing rate.
void CDvdVideoRenderer::PresentStep(IMediaSample* sample) { Show(sample, true); }

// Counts and records the picture even when it is not drawn, and drops the overlay entries before
// its time and raises the time event for every shown picture.
void CDvdVideoRenderer::Show(IMediaSample* sample, bool drawNow) {
  ++shown_;
  REFERENCE_TIME start = 0, stop = 0;
  sample->GetTime(&start, &stop);
  lastShownTime_ = start;
  const auto now = std::chrono::steady_clock::now();
  // Example: pictures every 16.7 ms are drawn at 0 and 33.3 ms, the one at 16.7 ms is parked and
  // then dropped; pictures every 40 ms are each drawn.
  if (drawNow || now - lastDraw_ >= kDrawInterval) {
    Draw(sample);
    undrawn_.Reset();
  } else {
    // Only the latest undrawn picture is kept; assigning releases the one before.
    undrawn_ = sample;
  }
  shared_->overlay.DropBefore(start);
  RaiseTimeEvent(start, stop);
}

void CDvdVideoRenderer::Draw(IMediaSample* sample) {
  // lastDraw_ is taken before drawing, so the interval runs from the start of one draw to the
  // next.
  lastDraw_ = std::chrono::steady_clock::now();
  REFERENCE_TIME start = 0, stop = 0;
  if (SUCCEEDED(sample->GetTime(&start, &stop))) lastDrawnTime_ = start;
  {
    // RedrawWithOverlay draws from other threads; drawLock_ keeps the two from drawing into the
    // painter at once.
    std::lock_guard guard(drawLock_);
    painter_->DoRenderSample(sample);
  }
  // Posts at most one kNewPicture until the window handles it, through the shared pending flag.
  DvdVideoWindow::NotifyNewPicture(windowHandle_, *repaintPending_);
}

void CDvdVideoRenderer::RedrawWithOverlay() {
  std::vector<std::uint8_t> picture;
  int width, height;
  REFERENCE_TIME time;
  {
    // The picture is copied under menuLock_ so the blend below leaves the kept original clean and
    // OnReceive can replace it meanwhile.
    std::lock_guard guard(menuLock_);
    if (menuPicture_.empty()) return;
    picture = menuPicture_;
    width = menuWidth_;
    height = menuHeight_;
    time = menuTime_;
  }
  int pw = 0, ph = 0;
  // A picture kept before a size change no longer matches the painter's type, so nothing is drawn.
  if (!PictureSize(&pw, &ph) || pw != width || ph != height) return;
  shared_->overlay.BlendInto(picture.data(), width, height, time);
  BufferSample sample(picture);
  {
    std::lock_guard guard(drawLock_);
    painter_->DoRenderSample(&sample);
  }
  DvdVideoWindow::NotifyNewPicture(windowHandle_, *repaintPending_);
}

// At end of stream (a still) the parked picture is drawn, so the still shows the last picture
// rather than an earlier one.
void CDvdVideoRenderer::OnEndOfStream() {
  if (undrawn_) Draw(undrawn_.Get());
  undrawn_.Reset();
}

// The drawing rate may have left the last picture shown undrawn: paused,
// the window would show an older one for as long as the pause lasts.
void CDvdVideoRenderer::OnHeld() {
  if (undrawn_) Draw(undrawn_.Get());
  undrawn_.Reset();
}

// Raises EC_DVD_CURRENT_HMSF_TIME only when the title second or the title changes; no position
// means no note yet or a menu (title 0).
void CDvdVideoRenderer::RaiseTimeEvent(REFERENCE_TIME start, REFERENCE_TIME stop) {
  const std::optional<DvdTitleTimes::Position> position = shared_->titleTimes.At(start);
  if (!position) return;
  const std::int64_t second = position->titleTime / kUnitsPerSecond;
  if (second == shownSecond_ && position->title == shownTitle_) return;
  // Tracked even with events off, so turning them on raises an event only at the next change.
  shownSecond_ = second;
  shownTitle_ = position->title;
  if (!shared_->timeEvents) return;
  // Example: a picture lasting 333667 units gives 10000000 / 333667 = 29, above 27, so 30 fps;
  // 400000 gives 25 fps; a zero or negative duration also gives 25.
  const int fps = stop - start > 0 && kUnitsPerSecond / (stop - start) > 27 ? 30 : 25;
  const DVD_HMSF_TIMECODE code = HmsfFromTime(position->titleTime, fps);
  NotifyEvent(EC_DVD_CURRENT_HMSF_TIME, PackHmsfTimecode(code), fps == 30 ? DVD_TC_FLAG_30fps : DVD_TC_FLAG_25fps);
}

// shownSecond_ = -1 makes the first picture after a jump raise an event even in the same second;
// the menu picture is cleared so a redraw cannot show one from before the jump.
void CDvdVideoRenderer::OnFlush() {
  // Second times keep going forward across a jump.
  undrawn_.Reset();
  {
    std::lock_guard guard(menuLock_);
    menuPicture_.clear();
  }
  shownSecond_ = -1;
}

// haveLast_ cleared lets second times start again from the stream's own; failed_ cleared lets the
// next run try again.
void CDvdVideoRenderer::OnStopped() {
  undrawn_.Reset();
  haveLast_ = false;
  shownSecond_ = -1;
  failed_ = false;
}

// Scales by picture size over window size. Example: window 640 x 480, picture 720 x 576, point
// (320, 240) gives (360, 288). 64-bit products avoid overflow; with no window size the point
// passes through and the result says whether a picture size is known.
bool CDvdVideoRenderer::WindowToPicture(LONG x, LONG y, LONG* px, LONG* py) {
  LONG left = 0, top = 0, w = 0, h = 0;
  painter_->GetWindowPosition(&left, &top, &w, &h);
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

// IVideoWindow: the painter records, the video window follows.

void CDvdVideoRenderer::PlaceWindow() {
  // Reads back the painter's position, which the PLACE caller has just changed.
  if (!window_ || !window_->IsCreated()) return;
  LONG left = 0, top = 0, width = 0, height = 0;
  painter_->GetWindowPosition(&left, &top, &width, &height);
  win::MoveWindow(window_->Handle(), left, top, width, height, true);
}

// The old window is destroyed and its handle zeroed first, so Draw stops posting to it. If
// creation fails, E_FAIL leaves no window, while the painter keeps the owner.
HRESULT CDvdVideoRenderer::put_Owner(OAHWND owner) {
  std::lock_guard guard(windowLock_);
  window_.reset();
  windowHandle_ = 0;
  painter_->put_Owner(owner);
  if (owner == 0) return S_OK;
  LONG left = 0, top = 0, width = 0, height = 0, visible = OATRUE;
  OAHWND drain = 0;
  painter_->GetWindowPosition(&left, &top, &width, &height);
  painter_->get_Visible(&visible);
  painter_->get_MessageDrain(&drain);
  // Example: painter position 0,0,0,0 and an 800 x 600 client area: the window and the painter's
  // record become 800 x 600.
  if (width <= 0 || height <= 0) {
    // No size given yet: the owner's client area.
    const win::Rect client = win::GetClientRect(win::WindowHandle(owner));
    width = client.Width();
    height = client.Height();
    painter_->SetWindowPosition(left, top, width, height);
  }
  auto window = std::make_unique<DvdVideoWindow>(ComPtr<IPreviewPicture>(painter_.Get()), repaintPending_);
  if (!window->CreateIn(win::WindowHandle(owner), left, top, width, height, visible != OAFALSE)) return E_FAIL;
  window->SetDrain(win::WindowHandle(drain));
  windowHandle_ = window->Handle();
  window_ = std::move(window);
  *repaintPending_ = false;
  return S_OK;
}

// Recorded in the painter as well, so a later put_Owner picks it up through get_MessageDrain.
HRESULT CDvdVideoRenderer::put_MessageDrain(OAHWND drain) {
  std::lock_guard guard(windowLock_);
  painter_->put_MessageDrain(drain);
  if (window_) window_->SetDrain(win::WindowHandle(drain));
  return S_OK;
}

// Recorded in the painter as well, so a later put_Owner creates the window with this visibility.
HRESULT CDvdVideoRenderer::put_Visible(LONG visible) {
  std::lock_guard guard(windowLock_);
  painter_->put_Visible(visible);
  if (window_ && window_->IsCreated()) win::ShowWindow(window_->Handle(), visible ? win::SW_SHOW : win::SW_HIDE);
  return S_OK;
}

// The painter refuses a side it cannot draw (E_INVALIDARG); the window stays then.
#define PLACE(call)                  \
  std::lock_guard guard(windowLock_); \
  const HRESULT hr = painter_->call; \
  if (SUCCEEDED(hr)) PlaceWindow();  \
  return hr;

// PLACE locks windowLock_, makes the painter call and moves the window only if the painter
// accepted it.
HRESULT CDvdVideoRenderer::SetWindowPosition(LONG left, LONG top, LONG width, LONG height) {
  PLACE(SetWindowPosition(left, top, width, height))
}
HRESULT CDvdVideoRenderer::put_Left(LONG left) { PLACE(put_Left(left)) }
HRESULT CDvdVideoRenderer::put_Top(LONG top) { PLACE(put_Top(top)) }
HRESULT CDvdVideoRenderer::put_Width(LONG width) { PLACE(put_Width(width)) }
HRESULT CDvdVideoRenderer::put_Height(LONG height) { PLACE(put_Height(height)) }

#undef PLACE

// IPreviewPicture: the painter's.

HRESULT CDvdVideoRenderer::GetPictureSize(LONG* width, LONG* height) { return painter_->GetPictureSize(width, height); }

// The painter's picture from the last draw, which DvdVideoWindow::Paint reads on each WM_PAINT.
HRESULT CDvdVideoRenderer::GetPicture(LONG* width, LONG* height, std::vector<std::uint32_t>* pixels) {
  return painter_->GetPicture(width, height, pixels);
}

HRESULT CDvdVideoRenderer::GetFrameCount(ULONG* count) { return painter_->GetFrameCount(count); }

}  // namespace tolmire
