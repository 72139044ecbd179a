/*
 * Tracks which parts of each window need painting and drives WM_PAINT over the one surface that
 * each top-level window shares with its children. Invalidate adds an area to a window's update
 * region, and to the matching area of every later window in paint order, then queues the top-level
 * handle in a per-thread pending list. PaintPendingWindows and UpdateWindow drain that list
 * through PaintTopLevel, which sends WM_PAINT in paint order. PaintScope and ClientDC draw onto
 * the top-level surface through a DeviceContext and, when destroyed, widen the top-level's
 * unpresented rectangle. That rectangle is handed to the display at once outside a paint pass, or
 * once at the end of PaintTopLevel while a pass runs.
 */
#include "platform/win/drawing/paint.h"

#include <algorithm>

#include "platform/win/backend/display_backend.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_node.h"

namespace win {
namespace {

// Top-level windows of this thread with something to paint.
thread_local std::vector<WindowHandle> pending;
// Number of PaintTopLevel calls in progress on this thread (a WM_PAINT handler can start another
// through UpdateWindow); while above zero, NoteDrawn only collects areas and PaintTopLevel
// presents when its pass ends.
thread_local int paint_passes = 0;

// Keeps each top-level handle at most once, in the order first marked.
void MarkPending(WindowHandle top) {
  if (std::find(pending.begin(), pending.end(), top) == pending.end()) pending.push_back(top);
}

// Resets the rectangle before presenting so the next drawing starts a fresh bound; with nothing
// drawn the display is not called.
void Present(Window& top) {
  WindowNode& node = top.Node();
  if (node.unpresented.IsEmpty()) return;
  const Rect area = node.unpresented;
  node.unpresented = Rect{};
  Display().Present(top.Handle(), node.surface, area);
}

// The area is in top-level surface coordinates: a child placed at (10, 20) that draws its client
// (0, 0, 5, 5) reports (10, 20, 15, 25). Areas merge into one bounding rectangle, so (0, 0, 5, 5)
// and (100, 100, 105, 105) present (0, 0, 105, 105).
void NoteDrawn(WindowHandle window, const Rect& area_in_top_level) {
  Window* w = WindowTree::FindCreated(window);
  if (!w || area_in_top_level.IsEmpty()) return;
  Window& top = WindowTree::TopLevelOf(*w);
  top.Node().unpresented = top.Node().unpresented.Bound(area_in_top_level);
  if (paint_passes == 0) Present(top);
}

// Copies the paint order as handles before sending anything and looks each one up again, because
// handlers can destroy windows. Returns false for unknown or non-top-level handles, otherwise
// whether any WM_PAINT was sent.
bool PaintTopLevel(WindowHandle handle) {
  Window* top = WindowTree::FindCreated(handle);
  if (!top || !WindowTree::IsTopLevel(*top)) return false;
  std::vector<WindowHandle> order;
  for (Window* w : WindowTree::PaintOrder(*top)) order.push_back(w->Handle());
  ++paint_passes;
  bool painted = false;
  for (WindowHandle window : order) {
    Window* w = WindowTree::FindCreated(window);
    if (!w || w->Node().update.IsEmpty()) continue;
    // A hidden window's update area is dropped without a message.
    if (!WindowTree::IsShown(*w)) {
      w->Node().update = Region();
      continue;
    }
    // PaintScope sets began_paint, so clearing it here lets the check below tell whether this
    // handler called BeginPaint.
    w->Node().began_paint = false;
    SendMessage(window, WM_PAINT, 0, 0);
    painted = true;
    // Looked up again because the handler may have destroyed the window.
    w = WindowTree::FindCreated(window);
    // A handler that never began painting leaves nothing to paint later;
    // one that invalidated again after BeginPaint gets another turn.
    if (w && !w->Node().began_paint) {
      w->Node().update = Region();
      w->Node().erase = false;
    }
  }
  --paint_passes;
  // One present for the whole pass, after every handler; the top-level is looked up again since a
  // handler may have destroyed it.
  if (Window* still = WindowTree::FindCreated(handle)) Present(*still);
  return painted;
}

}  // namespace

// The area is in client coordinates and is clipped to the visible area first. Example: w at (10,
// 10) in its top-level, area (0, 0, 20, 20), so in_top is (10, 10, 30, 30); a later sibling at
// (25, 0) whose visible area is (0, 0, 50, 50) covers (25, 0, 75, 50) there, and the overlap (25,
// 10, 30, 30) moved back gives it (0, 10, 5, 30).
void WindowTree::Invalidate(Window& w, const Region& area, bool erase) {
  if (!w.Node().created) return;
  const Region client = area.Intersect(VisibleArea(w));
  if (client.IsEmpty()) return;
  if ((w.Node().ex_style & WS_EX_TRANSPARENT) && w.Node().parent) {
    // The parent repaints there first; what it marks reaches this window.
    Invalidate(*w.Node().parent, client.Offset(w.Node().rect.left, w.Node().rect.top), true);
    return;
  }
  Window& top = TopLevelOf(w);
  const Point offset = OffsetInTopLevel(w);
  const Region in_top = client.Offset(offset.x, offset.y);
  // Windows before w in paint order are left alone; only w and what is painted over it need
  // redrawing.
  const std::vector<Window*> order = PaintOrder(top);
  auto it = std::find(order.begin(), order.end(), &w);
  for (; it != order.end(); ++it) {
    Window* later = *it;
    Region part;
    if (later == &w) {
      part = client;
    } else {
      if (!IsShown(*later)) continue;
      const Point at = OffsetInTopLevel(*later);
      part = VisibleArea(*later).Offset(at.x, at.y).Intersect(in_top).Offset(-at.x, -at.y);
      if (part.IsEmpty()) continue;
    }
    WindowNode& node = later->Node();
    node.update = node.update.Union(part);
    // An erase request stays until the window paints or validates, even if later invalidations ask
    // for none.
    node.erase = node.erase || erase;
  }
  MarkPending(top.Handle());
}

bool InvalidateRgn(WindowHandle window, const Region& region, bool erase) {
  Window* w = WindowTree::FindCreated(window);
  if (!w) return false;
  WindowTree::Invalidate(*w, region, erase);
  return true;
}

bool InvalidateRect(WindowHandle window, const Rect* rect, bool erase) {
  Window* w = WindowTree::FindCreated(window);
  if (!w) return false;
  // The whole client area, at the origin, sized from the window's rect.
  const Rect client{0, 0, w->Node().rect.Width(), w->Node().rect.Height()};
  WindowTree::Invalidate(*w, Region(rect ? *rect : client), erase);
  return true;
}

bool InvalidateRect(WindowHandle window, const Rect& rect, bool erase) { return InvalidateRect(window, &rect, erase); }

bool ValidateRect(WindowHandle window, const Rect* rect) {
  Window* w = WindowTree::FindCreated(window);
  if (!w) return false;
  WindowNode& node = w->Node();
  // A null rect validates everything; the pending erase is dropped only once nothing is left to
  // paint.
  node.update = rect ? node.update.Subtract(*rect) : Region();
  if (node.update.IsEmpty()) node.erase = false;
  return true;
}

Region GetUpdateRegion(WindowHandle window) {
  Window* w = WindowTree::FindCreated(window);
  return w ? w->Node().update : Region();
}

bool UpdateWindow(WindowHandle window) {
  Window* w = WindowTree::FindCreated(window);
  if (!w) return false;
  const WindowHandle top = WindowTree::TopLevelOf(*w).Handle();
  // Removed from the queue first so the message loop does not paint it again for the same
  // invalidations; invalidating during this paint queues it anew.
  std::erase(pending, top);
  PaintTopLevel(top);
  return true;
}

bool PresentAgain(WindowHandle window) {
  Window* w = WindowTree::FindCreated(window);
  if (!w) return false;
  Window& top = WindowTree::TopLevelOf(*w);
  WindowNode& node = top.Node();
  if (node.surface.IsEmpty()) return false;
  // Marks the entire surface as unpresented; a window whose top-level has no surface yet returns
  // false.
  node.unpresented = Rect{0, 0, node.surface.Width(), node.surface.Height()};
  Present(top);
  return true;
}

bool PaintPendingWindows() {
  if (pending.empty()) return false;
  // The list is taken out before painting, so invalidations made by handlers queue up for a later
  // call instead of growing this loop. clear() gives the moved-from vector a known empty state.
  const std::vector<WindowHandle> tops = std::move(pending);
  pending.clear();
  bool painted = false;
  // PaintTopLevel comes before || so it runs even after something has already painted.
  for (WindowHandle top : tops) painted = PaintTopLevel(top) || painted;
  return painted;
}

bool HasPendingPaint() { return !pending.empty(); }

const Bitmap* GetWindowSurface(WindowHandle window) {
  Window* w = WindowTree::FindCreated(window);
  if (!w || !WindowTree::IsTopLevel(*w)) return nullptr;
  return &w->Node().surface;
}

// Takes the update area clipped to the visible area, then empties the update region and the erase
// flag at once, so invalidations made while painting start a new update region. An unknown window
// gets a default DeviceContext and empty rectangles.
PaintScope::PaintScope(WindowHandle window) : window_(window) {
  Window* w = WindowTree::FindCreated(window);
  if (!w) {
    dc_ = std::make_unique<DeviceContext>();
    return;
  }
  WindowNode& node = w->Node();
  node.began_paint = true;
  const Region area = node.update.Intersect(WindowTree::VisibleArea(*w));
  const bool erase = node.erase;
  node.update = Region();
  node.erase = false;
  Window& top = WindowTree::TopLevelOf(*w);
  const Point offset = WindowTree::OffsetInTopLevel(*w);
  dc_ = std::make_unique<DeviceContext>(top.Node().surface.Surface(), offset, area);
  paint_rect_ = area.Bounds();
  drawn_in_top_level_ = paint_rect_.Offset(offset);
  // The device context goes to WM_ERASEBKGND as wParam; an answer of 0 sets erase_missed_.
  if (erase && !area.IsEmpty())
    erase_missed_ = SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WParam>(dc_.get()), 0) == 0;
}

// The device context is destroyed before the drawn area is reported; outside a paint pass that
// report presents at once.
PaintScope::~PaintScope() {
  dc_.reset();
  NoteDrawn(window_, drawn_in_top_level_);
}

// Draws over the whole visible area, and on destruction reports its bounds whether anything was
// drawn or not.
ClientDC::ClientDC(WindowHandle window) : window_(window) {
  Window* w = WindowTree::FindCreated(window);
  if (!w) {
    dc_ = std::make_unique<DeviceContext>();
    return;
  }
  const Region area = WindowTree::VisibleArea(*w);
  Window& top = WindowTree::TopLevelOf(*w);
  const Point offset = WindowTree::OffsetInTopLevel(*w);
  dc_ = std::make_unique<DeviceContext>(top.Node().surface.Surface(), offset, area);
  area_in_top_level_ = area.Bounds().Offset(offset);
}

ClientDC::~ClientDC() {
  dc_.reset();
  NoteDrawn(window_, area_in_top_level_);
}

}  // namespace win
