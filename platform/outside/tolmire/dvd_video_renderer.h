#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dshow/base/video_window_forwarder.h"
#include "platform/dshow/preview/preview_video_renderer.h"
#include "platform/outside/tolmire/dvd_graph_shared.h"
#include "platform/outside/tolmire/dvd_renderer_base.h"
#include "platform/outside/tolmire/dvd_video_window.h"

namespace tolmire {

// The DVD graph's picture sink. Each picture gets the subpictures and the
// menu highlight blended in, goes to the registered picture callback as it
// arrives (first: the clock time the graph started running; second: its
// stream time, strictly increasing), then waits for its time on the
// reference clock, and is drawn into the off-screen picture of the
// preview's renderer, which the video window shows. Once per second of
// title time shown it raises EC_DVD_CURRENT_HMSF_TIME.
//
// IVideoWindow: the painter keeps the window's properties (its picture
// takes the window's size); put_Owner makes the video window a child of the
// owner (on the calling thread, the owner's UI thread; put_Owner(0) destroys
// it there), and the position, size, visibility and message drain go to it
// as well. IPreviewPicture hands out the picture last drawn.
class CDvdVideoRenderer final : public CDvdRendererBase, public CVideoWindowForwarder, public IPreviewPicture {
 public:
  explicit CDvdVideoRenderer(std::shared_ptr<DvdGraphShared> shared);
  ~CDvdVideoRenderer() override;
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT Run(REFERENCE_TIME start) override;

  // IVideoWindow: what the window does more than the painter records.
  HRESULT put_Visible(LONG visible) override;
  HRESULT put_Left(LONG left) override;
  HRESULT put_Width(LONG width) override;
  HRESULT put_Top(LONG top) override;
  HRESULT put_Height(LONG height) override;
  HRESULT put_Owner(OAHWND owner) override;
  HRESULT put_MessageDrain(OAHWND drain) override;
  HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) override;

  // IPreviewPicture
  HRESULT GetPictureSize(LONG* width, LONG* height) override;
  HRESULT GetPicture(LONG* width, LONG* height, std::vector<std::uint32_t>* pixels) override;
  HRESULT GetFrameCount(ULONG* count) override;

  // Pictures handed to the callback / shown since the filter was made.
  long long PicturesDelivered() const { return delivered_.load(); }
  long long PicturesShown() const { return shown_.load(); }
  // The start times of the last picture shown and of the last one drawn
  // into the video window's picture (-1: none yet).
  REFERENCE_TIME LastShownTime() const { return lastShownTime_.load(); }
  REFERENCE_TIME LastDrawnTime() const { return lastDrawnTime_.load(); }
  // The size of the picture in the video window's coordinates' terms, for
  // the navigator's mouse hits: window point to picture point.
  bool WindowToPicture(LONG x, LONG y, LONG* px, LONG* py);
  // Draws the last menu picture again with the overlay as it is now (its
  // selected button moved during a still). Any thread.
  void RedrawWithOverlay();
  // The size of the pictures coming in; false before the first.
  bool PictureSize(int* width, int* height) const {
    *width = pictureWidth_;
    *height = pictureHeight_;
    return *width > 0;
  }
  // The video window (0 without an owner).
  win::WindowHandle VideoWindow() const { return windowHandle_.load(); }

 protected:
  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT SetMediaType(const CMediaType& mt) override;
  HRESULT OnReceive(IMediaSample* sample) override;
  void Present(IMediaSample* sample) override;
  void PresentStep(IMediaSample* sample) override;
  void OnFlush() override;
  void OnStopped() override;
  void OnEndOfStream() override;
  void OnHeld() override;
  ComPtr<IVideoWindow> VideoWindowTarget() override { return ComPtr<IVideoWindow>(painter_.Get()); }

 private:
  void RaiseTimeEvent(REFERENCE_TIME start, REFERENCE_TIME stop);
  // `drawNow`: drawn whatever the rate (a frame step), not left for later.
  void Show(IMediaSample* sample, bool drawNow);
  void Draw(IMediaSample* sample);
  // Moves the video window to where the painter's properties say; under windowLock_.
  void PlaceWindow();

  std::shared_ptr<DvdGraphShared> shared_;
  ComPtr<CPreviewVideoRenderer> painter_;
  std::atomic<REFERENCE_TIME> runStart_{0};

  // The streaming side's, under the stream lock (Stop's reset included).
  int width_ = 0, height_ = 0;
  REFERENCE_TIME lastSecond_ = 0;
  bool haveLast_ = false;
  bool failed_ = false;
  std::int64_t shownSecond_ = -1;
  int shownTitle_ = 0;
  std::chrono::steady_clock::time_point lastDraw_{};
  // A picture shown but not drawn (drawing keeps to 50 a second); drawn
  // when the stream pauses for a still or the graph is paused.
  ComPtr<IMediaSample> undrawn_;
  std::atomic<int> pictureWidth_{0}, pictureHeight_{0};
  // The last picture of a menu as decoded, before the overlay went on it.
  std::mutex menuLock_;
  std::vector<std::uint8_t> menuPicture_;
  int menuWidth_ = 0, menuHeight_ = 0;
  REFERENCE_TIME menuTime_ = 0;
  // The painter is drawn into from the streaming thread and on a redraw.
  std::mutex drawLock_;
  std::atomic<long long> delivered_{0}, shown_{0};
  std::atomic<REFERENCE_TIME> lastShownTime_{-1}, lastDrawnTime_{-1};

  // The owner's UI thread.
  std::mutex windowLock_;
  std::unique_ptr<DvdVideoWindow> window_;
  std::atomic<win::WindowHandle> windowHandle_{0};
  std::shared_ptr<std::atomic<bool>> repaintPending_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace tolmire
