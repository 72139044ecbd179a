/*
 * A child window showing the painter's last picture: after each draw the renderer posts
 * kNewPicture, the window invalidates itself, and WM_PAINT fetches the pixels through
 * IPreviewPicture, copies them into a cached bitmap and stretches it over the client area. A
 * pending flag shared with the renderer keeps at most one notification queued. Mouse and key
 * messages are reposted to the message drain, with mouse points shifted into the parent's client
 * space when the drain is the parent.
 */
#include "platform/outside/tolmire/dvd_video_window.h"

#include <cairo.h>

#include <cstring>

#include "platform/win/drawing/paint.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

namespace tolmire {

DvdVideoWindow::DvdVideoWindow(ComPtr<IPreviewPicture> pictures, std::shared_ptr<std::atomic<bool>> pending)
    : pictures_(std::move(pictures)), pending_(std::move(pending)) {}

DvdVideoWindow::~DvdVideoWindow() {
  if (IsCreated()) win::DestroyWindow(Handle());
}

bool DvdVideoWindow::CreateIn(win::WindowHandle owner, int left, int top, int width, int height, bool visible) {
  win::CreateParams params;
  params.className = "VideoRenderer";
  params.style = win::WS_CHILD | (visible ? win::WS_VISIBLE : 0);
  params.rect = win::Rect::FromSize(left, top, width, height);
  params.parent = owner;
  return Create(params);
}

void DvdVideoWindow::NotifyNewPicture(win::WindowHandle window, std::atomic<bool>& pending) {
  // exchange returns the old value: if a notification is already queued another is not needed; a
  // failed post clears the flag so the next picture tries again.
  if (window == 0 || pending.exchange(true)) return;
  if (!win::PostMessage(window, kNewPicture, 0, 0)) pending = false;
}

win::LResult DvdVideoWindow::WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  switch (message) {
    case kNewPicture:
      // Cleared before invalidating, so a picture drawn during the paint can post again.
      if (pending_) *pending_ = false;
      win::InvalidateRect(Handle(), nullptr, false);
      return 0;
    case win::WM_ERASEBKGND:
      return 1;  // the picture covers everything
    case win::WM_PAINT:
      Paint();
      return 0;
    case win::WM_MOUSEMOVE:
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONUP:
    case win::WM_RBUTTONDOWN:
    case win::WM_RBUTTONUP:
    case win::WM_KEYDOWN:
    case win::WM_KEYUP:
    case win::WM_CHAR: {
      const win::WindowHandle drain = drain_;
      if (drain == 0) break;
      // Points are the drain's client coordinates when it is our parent.
      if (message >= win::WM_MOUSEMOVE && message <= win::WM_RBUTTONUP && drain == win::GetParent(Handle())) {
        const win::Rect place = win::GetWindowRectInParent(Handle());
        // Example: window at (100, 50) in its parent, click at (10, 20): the drain gets (110, 70).
        // The 16-bit cast keeps negative coordinates negative.
        const int x = int(std::int16_t(lParam & 0xFFFF)) + place.left;
        const int y = int(std::int16_t((lParam >> 16) & 0xFFFF)) + place.top;
        lParam = win::LParam((std::uint32_t(std::uint16_t(y)) << 16) | std::uint16_t(x));
      }
      win::PostMessage(drain, message, wParam, lParam);
      return 0;
    }
    default:
      break;
  }
  return win::Window::WindowProc(message, wParam, lParam);
}

void DvdVideoWindow::Paint() {
  win::PaintScope scope(Handle());
  const win::Rect client = win::GetClientRect(Handle());
  LONG width = 0, height = 0;
  if (!pictures_ || pictures_->GetPicture(&width, &height, &pixels_) != S_OK || width <= 0 || height <= 0) {
    scope.Dc().FillRect(client, win::RGB(0, 0, 0));
    return;
  }
  // The bitmap is made again only when the picture size changes.
  if (!frame_ || frame_.Width() != width || frame_.Height() != height) frame_ = win::Bitmap(width, height);
  if (!frame_) return;
  cairo_surface_t* surface = frame_.Surface();
  // Flushed before writing the surface memory directly and marked dirty after, as cairo requires
  // for direct access.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // The picture's pixels are opaque 0xAARRGGBB, what the surface holds.
  for (LONG row = 0; row < height; ++row)
    std::memcpy(data + std::size_t(row) * stride, pixels_.data() + std::size_t(row) * width, std::size_t(width) * 4);
  cairo_surface_mark_dirty(surface);
  scope.Dc().StretchBlt(client, frame_, win::Rect{0, 0, int(width), int(height)});
  ++paints_;
}

}  // namespace tolmire
