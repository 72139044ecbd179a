#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/dshow/preview/preview_video_renderer.h"
#include "platform/win/drawing/bitmap.h"
#include "platform/win/windows/window.h"

namespace tolmire {

// The window the DVD graph's pictures show in: a child of the owner given
// through IVideoWindow, painted from the video renderer's off-screen
// picture (the preview's picture path) whenever the renderer announces a
// new one, stretched to the window. Mouse and key input goes on to the
// message drain (the owner), whose handlers drive the menus. Belongs to
// the thread that made it (the owner's UI thread), like any window;
// NotifyNewPicture may come from any thread.
class DvdVideoWindow final : public win::Window {
 public:
  // Posted by the renderer when it drew a new picture.
  static constexpr win::MessageId kNewPicture = win::kUserMessage + 0x5D0;

  // `pending` is set by NotifyNewPicture and cleared here when the repaint is taken.
  DvdVideoWindow(ComPtr<IPreviewPicture> pictures, std::shared_ptr<std::atomic<bool>> pending);
  ~DvdVideoWindow() override;

  // A child of `owner` at `rect` (owner client coordinates), visible when asked.
  bool CreateIn(win::WindowHandle owner, int left, int top, int width, int height, bool visible);
  void SetDrain(win::WindowHandle drain) { drain_ = drain; }

  // Thread-safe: one repaint request at a time waits in the queue.
  static void NotifyNewPicture(win::WindowHandle window, std::atomic<bool>& pending);

  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) override;

  // Pictures painted (for tests).
  long Paints() const { return paints_; }

 private:
  void Paint();

  ComPtr<IPreviewPicture> pictures_;
  std::shared_ptr<std::atomic<bool>> pending_;
  std::atomic<win::WindowHandle> drain_{0};
  std::vector<std::uint32_t> pixels_;
  win::Bitmap frame_;
  long paints_ = 0;
};

}  // namespace tolmire
