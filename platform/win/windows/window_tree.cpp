/*
 * Keeps each thread's tree of windows: a thread-local z-order of top-level windows and, per
 * window, its children, both ordered bottom first. Lookups go through the process-wide WindowTable
 * and succeed only for windows whose queue is the calling thread's loop queue. Create links a
 * window into the tree and then sends WM_CREATE, WM_SIZE, WM_MOVE and an optional show. Destroy
 * marks the subtree, hides it, destroys owned popups, sends WM_DESTROY from parent to children,
 * then unlinks from children to parent with WM_NCDESTROY. Each handler may destroy windows, so
 * handles are looked up again after every send. Window classes live in a process-wide registry
 * keyed by case-folded name.
 */
#include "platform/win/windows/window_tree.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "platform/win/backend/display_backend.h"
#include "platform/win/messages/message_loop.h"
#include "platform/win/windows/window_node.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_table.h"

namespace win {
namespace {

// The last element is the top; Create and Restack put a window that is not topmost below the first
// topmost one.
thread_local std::vector<Window*> top_levels;

// Registry keys use this form, so "Button" and "BUTTON" name one class; the unsigned char cast
// keeps std::tolower defined for bytes above 0x7F.
std::string Folded(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

struct ClassRegistry {
  std::mutex mutex;
  std::map<std::string, WindowClass> classes;
};

// Never deleted, so the registry stays usable from static destructors.
ClassRegistry& Classes() {
  static auto* registry = new ClassRegistry;
  return *registry;
}

// Handles are taken before messages go out, so a handler that destroys or reorders windows cannot
// invalidate the walk; each handle is looked up again.
std::vector<WindowHandle> HandlesOf(const std::vector<Window*>& windows) {
  std::vector<WindowHandle> handles;
  handles.reserve(windows.size());
  for (Window* w : windows) handles.push_back(w->Handle());
  return handles;
}

// The whole subtree is marked, so a DestroyWindow from any handler on these windows is refused
// while destruction runs.
void MarkDestroying(Window& w) {
  w.Node().destroying = true;
  for (Window* child : w.Node().children) MarkDestroying(*child);
}

bool IsTopmost(const Window* w) { return w->Node().ex_style & WS_EX_TOPMOST; }

// Where a top-level window that is not topmost goes to be on top of its
// kind: below the first topmost one.
std::vector<Window*>::iterator TopOfNormal(std::vector<Window*>& list) {
  // Lists are bottom first, so the first topmost window is the slot for a normal window to be
  // highest of its kind; end() when none is topmost.
  return std::find_if(list.begin(), list.end(), IsTopmost);
}

// Moves every window the owner owns to just above it, keeping their order among themselves.
// Example: [A, P, B] with P owned by B becomes [A, B] and then [A, B, P]. If the owner is not in
// the list they go to the top.
void RaiseOwned(Window& owner) {
  auto& list = top_levels;
  std::vector<Window*> owned;
  for (Window* w : list)
    if (w->Node().owner == owner.Handle()) owned.push_back(w);
  if (owned.empty()) return;
  std::erase_if(list, [&](Window* w) { return std::find(owned.begin(), owned.end(), w) != owned.end(); });
  auto at = std::find(list.begin(), list.end(), &owner);
  list.insert(at == list.end() ? list.end() : at + 1, owned.begin(), owned.end());
  // Each popup then pulls its own popups above itself, so a chain of owners stays stacked.
  for (Window* w : owned) RaiseOwned(*w);
}

}  // namespace

// A handle registered to another thread's queue, or a call from a thread without a loop, gives
// null; this is what keeps every call on the owning thread.
Window* WindowTree::Find(WindowHandle handle) {
  auto entry = WindowTable::Instance().Find(handle);
  if (!entry) return nullptr;
  MessageLoop* loop = MessageLoop::IfExistsForCurrentThread();
  if (!loop || loop->Queue() != entry->queue) return nullptr;
  return entry->window;
}

// Created is false before Create and again after Unlink resets the node.
Window* WindowTree::FindCreated(WindowHandle handle) {
  Window* w = Find(handle);
  return w && w->Node().created ? w : nullptr;
}

std::vector<Window*>& WindowTree::TopLevels() { return top_levels; }

// Only parents are followed, not owners, so a popup is its own top level.
Window& WindowTree::TopLevelOf(Window& w) {
  Window* at = &w;
  while (at->Node().parent) at = at->Node().parent;
  return *at;
}

bool WindowTree::IsShown(const Window& w) {
  for (const Window* at = &w; at; at = at->Node().parent)
    if (!(at->Node().style & WS_VISIBLE)) return false;
  return true;
}

// Sums the positions of w and its ancestors below the top level; the top level's own screen
// position is left out. Example: a child at (10, 20) inside a child at (5, 5) gives (15, 25).
Point WindowTree::OffsetInTopLevel(const Window& w) {
  Point offset;
  for (const Window* at = &w; at->Node().parent; at = at->Node().parent) {
    offset.x += at->Node().rect.left;
    offset.y += at->Node().rect.top;
  }
  return offset;
}

// Continuing the example, a top level at (100, 50) puts the client origin at (115, 75) on the
// screen.
Point WindowTree::ClientOrigin(const Window& w) {
  const Point offset = OffsetInTopLevel(w);
  const Window& top = TopLevelOf(const_cast<Window&>(w));
  return {top.Node().rect.left + offset.x, top.Node().rect.top + offset.y};
}

// Clips w's rectangle to every ancestor's rectangle, in w's client coordinates; shapes are applied
// only to child windows. Overlapping siblings are not subtracted.
Region WindowTree::VisibleArea(const Window& w) {
  if (!w.Node().created || !IsShown(w)) return {};
  const WindowNode& node = w.Node();
  Region area(Rect{0, 0, node.rect.Width(), node.rect.Height()});
  if (node.parent && node.shape) area = area.Intersect(*node.shape);
  Point offset;  // of w's client origin in the client of `at`'s parent
  for (const Window* at = &w; at->Node().parent; at = at->Node().parent) {
    offset.x += at->Node().rect.left;
    offset.y += at->Node().rect.top;
    const WindowNode& parent = at->Node().parent->Node();
    Region parent_area(Rect{0, 0, parent.rect.Width(), parent.rect.Height()});
    if (parent.parent && parent.shape) parent_area = parent_area.Intersect(*parent.shape);
    // Example: a child at (10, 10), 50x50, in a 40x40 parent: the parent area shifts to (-10, -10,
    // 30, 30), leaving (0, 0, 30, 30).
    area = area.Intersect(parent_area.Offset(-offset.x, -offset.y));
    // Nothing can grow back once the area is empty, so the walk ends early.
    if (area.IsEmpty()) break;
  }
  return area;
}

// Pre-order walk: each window comes before its children, the children go bottom to top, and each
// subtree is complete before the next sibling. Example: T with children [a, b] and a with [c]
// gives T, a, c, b.
std::vector<Window*> WindowTree::PaintOrder(Window& topLevel) {
  std::vector<Window*> order;
  std::vector<Window*> stack{&topLevel};
  while (!stack.empty()) {
    Window* w = stack.back();
    stack.pop_back();
    order.push_back(w);
    const auto& children = w->Node().children;
    // Pushed top first so that the bottom child comes out first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
  return order;
}

void WindowTree::Restack(Window& w, WindowHandle insertAfter) {
  WindowNode& node = w.Node();
  const bool top_level = node.parent == nullptr;
  // Top-level windows are reordered in the thread's list, children in their parent's list.
  auto& list = top_level ? top_levels : node.parent->Node().children;
  std::erase(list, &w);
  if (insertAfter == HWND_TOPMOST) {
    // The topmost flag is only changed for top-level windows; for a child these values only pick
    // its place.
    if (top_level) node.ex_style |= WS_EX_TOPMOST;
    list.push_back(&w);
  } else if (insertAfter == HWND_NOTOPMOST) {
    if (top_level) node.ex_style &= ~WS_EX_TOPMOST;
    list.insert(top_level ? TopOfNormal(list) : list.end(), &w);
  } else if (insertAfter == HWND_TOP) {
    list.insert(top_level && !IsTopmost(&w) ? TopOfNormal(list) : list.end(), &w);
  } else if (insertAfter == HWND_BOTTOM) {
    if (top_level) node.ex_style &= ~WS_EX_TOPMOST;
    list.insert(list.begin(), &w);
  } else {
    auto sibling = std::find_if(list.begin(), list.end(), [&](Window* s) { return s->Handle() == insertAfter; });
    // Inserting before the sibling in a bottom-first list puts w just beneath it; an unknown
    // handle gives end(), the top.
    list.insert(sibling, &w);
  }
  // After a top-level moves, its popups are pulled back above it and the display backend is told.
  if (top_level) {
    RaiseOwned(w);
    Display().TopLevelChanged(w.Handle());
  }
}

bool Window::Create(const CreateParams& params) {
  // Refuses a second Create, and an object whose handle is not registered to the calling thread.
  if (node_->created || WindowTree::Find(handle_) != this) return false;
  const bool child = params.style & WS_CHILD;
  Window* parent = nullptr;
  WindowHandle owner = 0;
  if (child) {
    parent = WindowTree::FindCreated(params.parent);
    if (!parent) return false;
  } else if (Window* owning = WindowTree::FindCreated(params.parent)) {
    owner = WindowTree::TopLevelOf(*owning).Handle();
  }

  *node_ = WindowNode{};
  WindowNode& node = *node_;
  node.class_name = params.className;
  // An unregistered class leaves class style 0 and no background.
  if (auto registered = FindWindowClass(params.className)) {
    node.class_style = registered->style;
    node.background = registered->background;
  }
  node.text = params.text;
  // Visible only once shown, after WM_CREATE.
  node.style = params.style & ~WS_VISIBLE;
  node.ex_style = params.exStyle;
  node.id = params.id;
  node.rect = params.rect;
  // A negative size is clamped to zero: {10, 10, 5, 20} becomes right 10, width 0.
  node.rect.right = std::max(node.rect.right, node.rect.left);
  node.rect.bottom = std::max(node.rect.bottom, node.rect.top);
  node.parent = parent;
  node.owner = owner;
  node.created = true;
  if (parent) {
    // New children go to the bottom: the first control made stays on top,
    // as dialog layouts that overlap controls expect.
    auto& siblings = parent->Node().children;
    siblings.insert(siblings.begin(), this);
  } else {
    // The surface is at least 1x1, so a top-level window of zero size still gets a bitmap.
    node.surface = Bitmap(std::max(1, node.rect.Width()), std::max(1, node.rect.Height()));
    top_levels.insert(IsTopmost(this) ? top_levels.end() : TopOfNormal(top_levels), this);
    RaiseOwned(*this);
    Display().TopLevelCreated(handle_);
  }

  // The handlers may destroy the window, or even the object: from here on
  // the handle says whether it is still there.
  const WindowHandle self = handle_;
  // The rectangle is copied because handlers may move the window or free the node; WM_SIZE and
  // WM_MOVE report the rectangle from creation.
  const Rect rect = node.rect;
  const LResult created = SendMessage(self, WM_CREATE, 0, reinterpret_cast<LParam>(&params));
  if (!WindowTree::FindCreated(self)) return false;
  // A WM_CREATE result of -1 fails the creation, and the half-made window is destroyed with the
  // usual messages.
  if (created == -1) {
    DestroyWindow(self);
    return false;
  }
  // Width goes in the low word and height in the high word, each cut to 16 bits.
  SendMessage(self, WM_SIZE, SIZE_RESTORED,
              static_cast<LParam>(MakeLong(static_cast<std::uint16_t>(rect.Width()), static_cast<std::uint16_t>(rect.Height()))));
  if (!WindowTree::FindCreated(self)) return false;
  SendMessage(self, WM_MOVE, 0, MakePointParam(rect.TopLeft()));
  if (!WindowTree::FindCreated(self)) return false;
  // Showing comes last, so WM_SHOWWINDOW and the position messages follow WM_CREATE, WM_SIZE and
  // WM_MOVE.
  if (params.style & WS_VISIBLE) ShowWindow(self, SW_SHOW);
  return WindowTree::FindCreated(self) != nullptr;
}

bool WindowTree::Destroy(WindowHandle handle, bool renewHandle) {
  Window* w = FindCreated(handle);
  // Fails for unknown or foreign handles and for a window whose destruction is already running.
  if (!w || w->Node().destroying) return false;
  MarkDestroying(*w);
  // Hiding through SetWindowPos repaints what the window uncovers and sends the position messages.
  if (w->Node().style & WS_VISIBLE)
    SetWindowPos(handle, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Looked up again because the hide sends messages whose handlers may have destroyed the window;
  // only top-level windows own popups.
  if (FindCreated(handle) && IsTopLevel(*FindCreated(handle))) {
    std::vector<WindowHandle> owned;
    for (Window* top : top_levels)
      if (top->Node().owner == handle) owned.push_back(top->Handle());
    // Handles are gathered first because each Destroy changes top_levels.
    for (WindowHandle popup : owned) Destroy(popup, true);
  }
  SendDestroy(handle);
  Unlink(handle, renewHandle);
  return true;
}

// Parent first; children are read after the parent's handler has run, so a child it destroys gets
// no second WM_DESTROY and a child it creates gets one.
void WindowTree::SendDestroy(WindowHandle handle) {
  SendMessage(handle, WM_DESTROY, 0, 0);
  Window* w = FindCreated(handle);
  if (!w) return;
  for (WindowHandle child : HandlesOf(w->Node().children)) SendDestroy(child);
}

void WindowTree::Unlink(WindowHandle handle, bool renewHandle) {
  Window* w = FindCreated(handle);
  if (!w) return;
  // Children are unlinked first, so WM_NCDESTROY reaches them before the parent; the parent is
  // looked up again because their handlers may have destroyed it.
  for (WindowHandle child : HandlesOf(w->Node().children)) Unlink(child, true);
  w = FindCreated(handle);
  if (!w) return;
  ForgetInput(handle);
  WindowNode& node = w->Node();
  if (node.parent) {
    std::erase(node.parent->Node().children, w);
  } else {
    std::erase(top_levels, w);
    Display().TopLevelDestroyed(handle);
  }
  // The window leaves the tree before WM_NCDESTROY: it has no children or pending update, but its
  // node still holds text and id.
  node.children.clear();
  node.update = Region();
  // The window still answers during WM_NCDESTROY (its text, its id); the
  // handler may also delete the object, so it is looked up again after.
  SendMessage(handle, WM_NCDESTROY, 0, 0);
  if (Window* still = Find(handle)) {
    *still->node_ = WindowNode{};
    // A fresh handle means messages still queued for the old one find nothing.
    if (renewHandle) still->RenewHandle();
  }
}

bool RegisterWindowClass(const WindowClass& windowClass) {
  if (windowClass.name.empty()) return false;
  ClassRegistry& registry = Classes();
  std::lock_guard lock(registry.mutex);
  // Fails on a name that folds to one already registered; the first registration stays.
  return registry.classes.emplace(Folded(windowClass.name), windowClass).second;
}

// Returns a copy, so the registry lock is not held by the caller.
std::optional<WindowClass> FindWindowClass(const std::string& name) {
  ClassRegistry& registry = Classes();
  std::lock_guard lock(registry.mutex);
  auto it = registry.classes.find(Folded(name));
  if (it == registry.classes.end()) return std::nullopt;
  return it->second;
}

bool DestroyWindow(WindowHandle window) { return WindowTree::Destroy(window, true); }

WindowHandle GetParent(WindowHandle window) {
  Window* w = WindowTree::FindCreated(window);
  return w && w->Node().parent ? w->Node().parent->Handle() : 0;
}

WindowHandle GetOwner(WindowHandle window) {
  Window* w = WindowTree::FindCreated(window);
  return w ? w->Node().owner : 0;
}

WindowHandle GetTopLevel(WindowHandle window) {
  Window* w = WindowTree::FindCreated(window);
  return w ? WindowTree::TopLevelOf(*w).Handle() : 0;
}

std::vector<WindowHandle> GetChildren(WindowHandle window) {
  Window* w = WindowTree::FindCreated(window);
  if (!w) return {};
  std::vector<WindowHandle> handles = HandlesOf(w->Node().children);
  // Children are stored bottom first; the reverse gives top first.
  std::reverse(handles.begin(), handles.end());
  return handles;
}

std::vector<WindowHandle> GetTopLevelWindows() {
  std::vector<WindowHandle> handles = HandlesOf(top_levels);
  std::reverse(handles.begin(), handles.end());
  return handles;
}

// Starts at the parent, so IsChild(w, w) is false; owners are not followed.
bool IsChild(WindowHandle parent, WindowHandle window) {
  Window* w = WindowTree::FindCreated(window);
  if (!w) return false;
  for (Window* at = w->Node().parent; at; at = at->Node().parent)
    if (at->Handle() == parent) return true;
  return false;
}

WindowHandle GetDlgItem(WindowHandle parent, int id) {
  Window* w = WindowTree::FindCreated(parent);
  if (!w) return 0;
  // In z-order from the top, as the first control of a layout is found first.
  const auto& children = w->Node().children;
  // With duplicate ids the topmost match wins; 0 when none matches or the parent is unknown.
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if ((*it)->Node().id == id) return (*it)->Handle();
  return 0;
}

int GetDlgCtrlID(WindowHandle window) {
  Window* w = WindowTree::FindCreated(window);
  return w ? w->Node().id : 0;
}

std::string GetClassName(WindowHandle window) {
  Window* w = WindowTree::FindCreated(window);
  return w ? w->Node().class_name : std::string();
}

std::uint32_t GetWindowStyle(WindowHandle window) {
  Window* w = WindowTree::FindCreated(window);
  return w ? w->Node().style : 0;
}

bool SetWindowStyle(WindowHandle window, std::uint32_t style) {
  Window* w = WindowTree::FindCreated(window);
  if (!w) return false;
  // The kind of window (child or not) is fixed at creation.
  w->Node().style = (style & ~WS_CHILD) | (w->Node().style & WS_CHILD);
  return true;
}

std::uint32_t GetWindowExStyle(WindowHandle window) {
  Window* w = WindowTree::FindCreated(window);
  return w ? w->Node().ex_style : 0;
}

bool SetWindowExStyle(WindowHandle window, std::uint32_t exStyle) {
  Window* w = WindowTree::FindCreated(window);
  if (!w) return false;
  // Stored as given: setting or clearing WS_EX_TOPMOST here does not move the window in
  // top_levels; only top-level windows are reported to the backend.
  w->Node().ex_style = exStyle;
  if (!w->Node().parent) Display().TopLevelChanged(window);
  return true;
}

bool SetWindowText(WindowHandle window, const std::string& text) {
  if (!IsWindow(window)) return false;
  // A handler returning 0 means failure, and then the backend is not told.
  const bool set = SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LParam>(text.c_str())) != 0;
  // A top-level window's text is its title on the desktop too.
  if (Window* w = WindowTree::FindCreated(window); set && w && !w->Node().parent) Display().TopLevelChanged(window);
  return set;
}

bool SetWindowIcon(WindowHandle window, std::shared_ptr<const Bitmap> icon) {
  Window* w = WindowTree::FindCreated(window);
  // Icons belong to top-level windows only.
  if (!w || !WindowTree::IsTopLevel(*w)) return false;
  w->Node().icon = std::move(icon);
  Display().TopLevelChanged(window);
  return true;
}

std::shared_ptr<const Bitmap> GetWindowIcon(WindowHandle window) {
  Window* w = WindowTree::FindCreated(window);
  return w ? w->Node().icon : nullptr;
}

std::string GetWindowText(WindowHandle window) {
  if (!IsWindow(window)) return {};
  // The length is asked for first; the buffer is one byte larger so the handler has room for a
  // terminator.
  const LResult length = SendMessage(window, WM_GETTEXTLENGTH, 0, 0);
  if (length <= 0) return {};
  std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
  const LResult copied =
      SendMessage(window, WM_GETTEXT, static_cast<WParam>(buffer.size()), reinterpret_cast<LParam>(buffer.data()));
  // The copied count is clamped to [0, length], so a handler's odd return value cannot grow the
  // text. Example: length 5, buffer 6, 5 copied gives 5 bytes.
  buffer.resize(static_cast<std::size_t>(std::clamp<LResult>(copied, 0, length)));
  return buffer;
}

}  // namespace win
