/*
 * Changes and reads a window's place, size, visibility, minimised and enabled state, shape and
 * layered attributes, all through its tree node on the owning thread. SetWindowPos is the core:
 * MoveWindow, BringWindowToTop and ShowWindow's show and hide call it, while the other setters
 * change the node directly, then invalidate and tell the display backend. Any SendMessage may run
 * a handler that destroys the window, so the code looks the handle up again with FindCreated after
 * each send before it touches the node. Minimising a top-level hides the windows it owns and marks
 * them, and restoring it shows only the marked ones.
 */
#include "platform/win/windows/window_placement.h"

#include <algorithm>

#include "platform/win/windows/activation.h"
#include "platform/win/backend/display_backend.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/window_node.h"
#include "platform/win/windows/window_tree.h"

namespace win {
namespace {

// Packs width and height into the two 16-bit halves of WM_SIZE's lParam; each is cut to 16 bits,
// so a width of 70000 arrives as 4464.
LParam SizeParam(int width, int height) {
  return static_cast<LParam>(MakeLong(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)));
}

// Client coordinates start at 0,0 and take their size from the node's rect.
Region WholeClient(const Window& w) { return Region(Rect{0, 0, w.Node().rect.Width(), w.Node().rect.Height()}); }

// The top-level windows owned by `owner`, directly or through one another.
std::vector<WindowHandle> OwnedWindows(WindowHandle owner) {
  std::vector<WindowHandle> owned{owner};
  // This is a breadth-first walk seeded with the owner: each handle found is scanned in turn for
  // windows it owns, and the find keeps a window from being added twice. For example, if A owns B
  // and B owns C, the list grows from {A} to {A,B} to {A,B,C}.
  for (std::size_t i = 0; i < owned.size(); ++i)
    for (Window* top : WindowTree::TopLevels())
      if (top->Node().owner == owned[i] && std::find(owned.begin(), owned.end(), top->Handle()) == owned.end())
        owned.push_back(top->Handle());
  // The seed is the owner itself and not one of its owned windows.
  owned.erase(owned.begin());
  return owned;
}

// A minimised window's companions (docked panels, lists, tool tips) go
// with it and come back with it: the ones that showed are hidden and
// marked, and only the marked ones are shown again.
void HideOwnedWindows(WindowHandle owner) {
  for (WindowHandle handle : OwnedWindows(owner)) {
    Window* w = WindowTree::FindCreated(handle);
    // Only windows that were showing are touched, so one already hidden gets no mark and stays
    // hidden on restore.
    if (!w || !(w->Node().style & WS_VISIBLE)) continue;
    SendMessage(handle, WM_SHOWWINDOW, 0, SW_PARENTCLOSING);
    // The WM_SHOWWINDOW handler may have destroyed the window.
    if (!WindowTree::FindCreated(handle)) continue;
    SetWindowPos(handle, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The mark has to be set after SetWindowPos, because SetWindowPos clears it when given
    // SWP_HIDEWINDOW; it is set only if the window really ended hidden.
    if (Window* still = WindowTree::FindCreated(handle); still && !(still->Node().style & WS_VISIBLE))
      still->Node().hidden_with_owner = true;
  }
}

void ShowOwnedWindows(WindowHandle owner) {
  for (WindowHandle handle : OwnedWindows(owner)) {
    Window* w = WindowTree::FindCreated(handle);
    // A window the program showed or hid itself while its owner was minimised has lost its mark,
    // and it is left as it is.
    if (!w || !w->Node().hidden_with_owner) continue;
    w->Node().hidden_with_owner = false;
    SendMessage(handle, WM_SHOWWINDOW, 1, SW_PARENTOPENING);
    if (WindowTree::FindCreated(handle))
      SetWindowPos(handle, 0, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

}  // namespace

// Fills a WindowPos with the request, lets WM_WINDOWPOSCHANGING edit it, applies the result to the
// node, invalidates what changed, reports top-level changes to the display and sends
// WM_WINDOWPOSCHANGED. It returns false only when the handle is not a created window of this
// thread or the changing handler destroyed the window.
bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy, unsigned flags) {
  Window* w = WindowTree::FindCreated(window);
  if (!w) return false;
  WindowPos pos{window, insertAfter, x, y, cx, cy, flags};
  {
    const WindowNode& node = w->Node();
    // SWP_NOMOVE and SWP_NOSIZE are turned into the current values, so the changing handler sees a
    // complete position.
    if (flags & SWP_NOMOVE) {
      pos.x = node.rect.left;
      pos.y = node.rect.top;
    }
    if (flags & SWP_NOSIZE) {
      pos.cx = node.rect.Width();
      pos.cy = node.rect.Height();
    }
    // Showing what shows, or hiding what is hidden, is no change.
    if (node.style & WS_VISIBLE)
      pos.flags &= ~SWP_SHOWWINDOW;
    else
      pos.flags &= ~SWP_HIDEWINDOW;
  }
  // The handler may rewrite pos, including its flags and insertAfter, and may destroy the window,
  // hence the fresh lookup.
  if (!(pos.flags & SWP_NOSENDCHANGING)) {
    SendMessage(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LParam>(&pos));
    w = WindowTree::FindCreated(window);
    if (!w) return false;
  }
  WindowNode& node = w->Node();
  // The program's own word on an owned window overrides its owner's.
  if (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) node.hidden_with_owner = false;
  // Negative sizes, whether from the caller or the handler, become 0.
  pos.cx = std::max(0, pos.cx);
  pos.cy = std::max(0, pos.cy);
  const Rect old = node.rect;
  // A request equal to the current place or size counts as no move or no size; for example, moving
  // a window to 10,20 when it is already there invalidates nothing for the move.
  if (pos.x == old.left && pos.y == old.top) pos.flags |= SWP_NOMOVE;
  if (pos.cx == old.Width() && pos.cy == old.Height()) pos.flags |= SWP_NOSIZE;
  const bool moved = !(pos.flags & SWP_NOMOVE);
  const bool sized = !(pos.flags & SWP_NOSIZE);
  const bool show = pos.flags & SWP_SHOWWINDOW;
  const bool hide = (pos.flags & SWP_HIDEWINDOW) && !show;
  const bool restack = !(pos.flags & SWP_NOZORDER);
  const bool redraw = !(pos.flags & SWP_NOREDRAW);
  const bool top_level = node.parent == nullptr;

  // What a child window covered before, in its parent's client area: it
  // is uncovered (or may now be covered in another order) and repaints.
  Region uncovered;
  // This is taken before the rect and style change, since the old visible area cannot be worked
  // out afterwards; the old top-left shifts it from client to parent-client coordinates.
  if (!top_level && (moved || sized || hide || restack))
    uncovered = WindowTree::VisibleArea(*w).Offset(old.left, old.top);

  node.rect = Rect::FromSize(pos.x, pos.y, pos.cx, pos.cy);
  if (restack) WindowTree::Restack(*w, pos.insertAfter);
  if (show) node.style |= WS_VISIBLE;
  if (hide) node.style &= ~WS_VISIBLE;
  // A sized top-level gets a new surface of at least 1x1 and loses its old pixels, which is why it
  // repaints even under SWP_NOREDRAW.
  if (top_level && sized) node.surface = Bitmap(std::max(1, pos.cx), std::max(1, pos.cy));

  if (redraw || (top_level && sized)) {
    if (!uncovered.IsEmpty()) WindowTree::Invalidate(*node.parent, uncovered, true);
    // A top-level that only moves or restacks keeps its surface, so it repaints only when shown or
    // sized; a child draws into its top-level's surface, so any move, size or restack repaints it.
    const bool repaint_self = top_level ? (show || sized) : (show || moved || sized || restack);
    if (repaint_self) WindowTree::Invalidate(*w, WholeClient(*w), true);
  }
  if (top_level && (moved || sized || show || hide || restack)) Display().TopLevelChanged(window);
  SendMessage(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LParam>(&pos));
  if (top_level && hide) activation::OnTopLevelHidden(window);
  return true;
}

bool MoveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint) {
  return SetWindowPos(window, 0, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

bool BringWindowToTop(WindowHandle window) {
  return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// For every command it returns whether the window was visible before the call. SW_MINIMIZE and
// SW_RESTORE change only WS_MINIMIZE and never the rect; the other commands send WM_SHOWWINDOW and
// then go through SetWindowPos.
bool ShowWindow(WindowHandle window, int command) {
  Window* w = WindowTree::FindCreated(window);
  if (!w) return false;
  WindowNode& node = w->Node();
  const bool was_visible = node.style & WS_VISIBLE;
  const bool child = node.parent != nullptr;

  if (command == SW_MINIMIZE || command == SW_RESTORE) {
    const bool minimized = node.style & WS_MINIMIZE;
    // Only top-levels minimise; for a child, SW_MINIMIZE does nothing and SW_RESTORE can only show
    // it.
    if (!child && command == SW_MINIMIZE && !minimized) {
      HideOwnedWindows(window);
      // HideOwnedWindows sends messages, so the window is looked up again before its node is used.
      w = WindowTree::FindCreated(window);
      if (!w) return was_visible;
      w->Node().style |= WS_MINIMIZE;
      Display().TopLevelChanged(window);
      // The minimise WM_SIZE carries lParam 0 while the node's rect keeps its size.
      SendMessage(window, WM_SIZE, SIZE_MINIMIZED, 0);
    } else if (!child && command == SW_RESTORE && minimized) {
      node.style &= ~WS_MINIMIZE;
      Display().TopLevelChanged(window);
      // Restoring reports the kept size, so a 300 by 200 window gets SizeParam(300, 200), and then
      // the whole client area repaints.
      SendMessage(window, WM_SIZE, SIZE_RESTORED, SizeParam(node.rect.Width(), node.rect.Height()));
      if (Window* still = WindowTree::FindCreated(window)) WindowTree::Invalidate(*still, WholeClient(*still), true);
      if (WindowTree::FindCreated(window)) ShowOwnedWindows(window);
    }
    // SW_RESTORE also shows a hidden window, minimised or not, through this recursive SW_SHOW.
    if (command == SW_RESTORE && !was_visible && WindowTree::FindCreated(window)) ShowWindow(window, SW_SHOW);
    return was_visible;
  }

  // The program's own word on an owned window overrides its owner's.
  node.hidden_with_owner = false;

  unsigned flags = SWP_NOMOVE | SWP_NOSIZE;
  bool showing = true;
  switch (command) {
    case SW_HIDE:
      // Hiding a hidden window sends no WM_SHOWWINDOW and changes nothing.
      if (!was_visible) return false;
      showing = false;
      flags |= SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOACTIVATE;
      break;
    case SW_SHOW:
    case SW_SHOWNORMAL:
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
      // Showing a window that is already shown returns at once with no messages.
      if (was_visible) return true;
      flags |= SWP_SHOWWINDOW;
      // A child shows in its current z-order place without activation, while a top-level is raised
      // to HWND_TOP by the call below.
      if (child) flags |= SWP_NOZORDER | SWP_NOACTIVATE;
      if (command == SW_SHOWNA || command == SW_SHOWNOACTIVATE) flags |= SWP_NOACTIVATE;
      break;
    default:
      // Any other command is ignored.
      return was_visible;
  }
  SendMessage(window, WM_SHOWWINDOW, showing ? 1 : 0, 0);
  if (!WindowTree::FindCreated(window)) return was_visible;
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, flags);
  return was_visible;
}

bool IsWindowVisible(WindowHandle window) {
  Window* w = WindowTree::FindCreated(window);
  return w && WindowTree::IsShown(*w);
}

bool IsIconic(WindowHandle window) {
  Window* w = WindowTree::FindCreated(window);
  return w && (w->Node().style & WS_MINIMIZE);
}

bool EnableWindow(WindowHandle window, bool enable) {
  Window* w = WindowTree::FindCreated(window);
  if (!w) return false;
  const bool was_disabled = w->Node().style & WS_DISABLED;
  // When the state already matches, nothing is sent. The result is the previous disabled state, so
  // true means the window was disabled.
  if (was_disabled == !enable) return was_disabled;
  if (enable) {
    w->Node().style &= ~WS_DISABLED;
  } else {
    w->Node().style |= WS_DISABLED;
    // A disabled window keeps no hold on the mouse.
    if (GetCapture() == window) ReleaseCapture();
  }
  SendMessage(window, WM_ENABLE, enable ? 1 : 0, 0);
  return was_disabled;
}

bool IsWindowEnabled(WindowHandle window) {
  Window* w = WindowTree::FindCreated(window);
  return w && !(w->Node().style & WS_DISABLED);
}

Rect GetWindowRect(WindowHandle window) {
  Window* w = WindowTree::FindCreated(window);
  if (!w) return {};
  // The window rect has the node rect's size placed at the client origin on the screen, so here
  // the window and client rects are the same size.
  const Point origin = WindowTree::ClientOrigin(*w);
  return Rect::FromSize(origin.x, origin.y, w->Node().rect.Width(), w->Node().rect.Height());
}

Rect GetClientRect(WindowHandle window) {
  Window* w = WindowTree::FindCreated(window);
  return w ? Rect{0, 0, w->Node().rect.Width(), w->Node().rect.Height()} : Rect{};
}

Rect GetWindowRectInParent(WindowHandle window) {
  Window* w = WindowTree::FindCreated(window);
  return w ? w->Node().rect : Rect{};
}

Point ClientToScreen(WindowHandle window, Point p) {
  Window* w = WindowTree::FindCreated(window);
  // An unknown handle leaves the point unchanged.
  if (!w) return p;
  const Point origin = WindowTree::ClientOrigin(*w);
  return {p.x + origin.x, p.y + origin.y};
}

Point ScreenToClient(WindowHandle window, Point p) {
  Window* w = WindowTree::FindCreated(window);
  if (!w) return p;
  const Point origin = WindowTree::ClientOrigin(*w);
  return {p.x - origin.x, p.y - origin.y};
}

bool SetWindowRgn(WindowHandle window, std::optional<Region> shape, bool redraw) {
  Window* w = WindowTree::FindCreated(window);
  if (!w) return false;
  WindowNode& node = w->Node();
  // For a child, the area it showed under its old shape is invalidated in the parent before the
  // shape changes, because it cannot be worked out afterwards.
  if (node.parent && redraw) {
    const Region before = WindowTree::VisibleArea(*w).Offset(node.rect.left, node.rect.top);
    WindowTree::Invalidate(*node.parent, before, true);
  }
  node.shape = std::move(shape);
  // Top-levels tell the display backend whatever redraw says.
  if (!node.parent) Display().TopLevelChanged(window);
  if (redraw) WindowTree::Invalidate(*w, WholeClient(*w), true);
  return true;
}

std::optional<Region> GetWindowRgn(WindowHandle window) {
  Window* w = WindowTree::FindCreated(window);
  return w ? w->Node().shape : std::nullopt;
}

bool SetLayeredWindowAttributes(WindowHandle window, COLORREF key, std::uint8_t alpha, unsigned flags) {
  Window* w = WindowTree::FindCreated(window);
  if (!w || !(w->Node().ex_style & WS_EX_LAYERED)) return false;
  WindowNode& node = w->Node();
  // An attribute that flags does not name is reset: without LWA_ALPHA the alpha is 255, and
  // without LWA_COLORKEY there is no key.
  node.alpha = (flags & LWA_ALPHA) ? alpha : 255;
  node.color_key = (flags & LWA_COLORKEY) ? std::optional<COLORREF>(key) : std::nullopt;
  if (!node.parent) Display().TopLevelChanged(window);
  return true;
}

std::uint8_t GetLayeredAlpha(WindowHandle window) {
  Window* w = WindowTree::FindCreated(window);
  // An unknown handle gives 255, the same as a node whose alpha was never set.
  return w ? w->Node().alpha : 255;
}

std::optional<COLORREF> GetLayeredColorKey(WindowHandle window) {
  Window* w = WindowTree::FindCreated(window);
  return w ? w->Node().color_key : std::nullopt;
}

Rect GetScreenRect() { return Display().ScreenRect(); }
Rect GetWorkArea() { return Display().WorkArea(); }

}  // namespace win
