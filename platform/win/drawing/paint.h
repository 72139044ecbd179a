#pragma once

#include <memory>
#include <optional>

#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/geometry.h"
#include "platform/win/drawing/region.h"
#include "platform/win/windows/window.h"

// Painting. Each top-level window has one surface that it and its children
// paint into: a window paints before its children, children bottom of the
// z-order first, and children are not cut out of their parent, so controls
// that draw only part of their area show the parent's picture beneath.
//
// Invalidating marks an area of a window as needing paint (optionally with
// its background erased) together with the same area of every window
// painted after it there (its children and whatever lies above it), so the
// picture is rebuilt in order. A window with WS_EX_TRANSPARENT invalidates
// the area beneath it in its parent instead, with erase. The message loop
// paints when no sent or posted message waits: each window with an update
// area gets WM_PAINT; BeginPaint (PaintScope) sends WM_ERASEBKGND when an
// erase is pending and clips drawing to the update area. Hidden windows
// collect nothing: showing one repaints it whole.

namespace win {

// rect null: the whole client area.
bool InvalidateRect(WindowHandle window, const Rect* rect, bool erase);
bool InvalidateRect(WindowHandle window, const Rect& rect, bool erase);
bool InvalidateRgn(WindowHandle window, const Region& region, bool erase);
bool ValidateRect(WindowHandle window, const Rect* rect);
// Client coordinates; empty when nothing waits.
Region GetUpdateRegion(WindowHandle window);
// Paints what waits in the window's top-level window now.
bool UpdateWindow(WindowHandle window);
// Hands the display the whole picture of the window's top-level window
// again, as painted so far: the screen lost what it showed (the window was
// exposed, or mapped again after a minimise, and X keeps no copy).
bool PresentAgain(WindowHandle window);

// BeginPaint and EndPaint. Outside a WM_PAINT of the window it paints
// nothing (the update area is empty then).
class PaintScope {
 public:
  explicit PaintScope(WindowHandle window);
  ~PaintScope();
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;

  DeviceContext& Dc() { return *dc_; }
  // The update area's bounds, client coordinates.
  const Rect& PaintRect() const { return paint_rect_; }
  // True when an erase was pending and WM_ERASEBKGND answered 0: the
  // painter must draw the background itself.
  bool EraseMissed() const { return erase_missed_; }

 private:
  WindowHandle window_;
  std::unique_ptr<DeviceContext> dc_;
  Rect paint_rect_;
  Rect drawn_in_top_level_;
  bool erase_missed_ = false;
};

// GetDC and ReleaseDC: draws into the window's visible area at once,
// outside painting (off-screen buffers copied in, fades). The drawing is
// handed to the display when the scope ends.
class ClientDC {
 public:
  explicit ClientDC(WindowHandle window);
  ~ClientDC();
  ClientDC(const ClientDC&) = delete;
  ClientDC& operator=(const ClientDC&) = delete;

  DeviceContext& Dc() { return *dc_; }

 private:
  WindowHandle window_;
  std::unique_ptr<DeviceContext> dc_;
  Rect area_in_top_level_;
};

// The message loop's part: paints every top-level window of the calling
// thread that has something waiting. True when anything was painted.
bool PaintPendingWindows();
bool HasPendingPaint();

// The composed picture of a top-level window (what its surface holds); null
// for other windows.
const Bitmap* GetWindowSurface(WindowHandle window);

}  // namespace win
