/*
 * Runs a popup menu as a nested loop. MenuTracker opens a MenuLevel window for the menu, and the
 * first level holds the mouse capture. Its input hook sends each mouse and key message to Handle,
 * which moves the highlight, opens or closes submenu levels, and ends the loop with a picked id or
 * 0. levels_ is ordered from the root menu to the deepest open submenu, and keys always act on the
 * last level. TrackPopupMenu destroys the tracker, which closes the windows and releases capture,
 * before it posts or returns the result.
 */
#include "platform/app/popup_menu.h"

#include <algorithm>

#include "platform/app/control.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/messages/modal_loop.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_placement.h"

namespace app {

namespace {

bool Selectable(const Menu::Item& item) { return win::IsSelectableMenuItem(item); }

// One open level of a tracked menu.
class MenuLevel : public Wnd {
 public:
  MenuLevel(const Menu& menu, win::Point at, WindowHandle owner) : menu_(menu) {
    // The window class is registered once, on the first level ever built.
    static const bool registered = win::RegisterWindowClass(win::WindowClass{kMenuClass, 0, colors::kFace});
    (void)registered;
    const win::Size size = menu.PopupSize();
    const win::Rect screen = win::GetScreenRect();
    // The popup is shifted so it fits on screen. std::max keeps clamp's upper bound at or above
    // the lower bound when the menu is wider or taller than the screen. Example: on a screen
    // spanning 0..1920, a 200-px menu asked for at x=1800 opens at 1720.
    at.x = std::clamp(at.x, screen.left, std::max(screen.left, screen.right - size.cx));
    at.y = std::clamp(at.y, screen.top, std::max(screen.top, screen.bottom - size.cy));
    // WS_EX_NOACTIVATE and SW_SHOWNA show the popup without taking activation from the owner's
    // window.
    CreateEx(kMenuClass, "", win::WS_POPUP | win::WS_BORDER, win::WS_EX_TOPMOST | win::WS_EX_TOOLWINDOW | win::WS_EX_NOACTIVATE,
             win::Rect::FromSize(at.x, at.y, size.cx, size.cy), owner);
    win::ShowWindow(Handle(), win::SW_SHOWNA);
  }
  const Menu& Source() const { return menu_; }
  int hot = -1;
  // Returns the index of the item whose rectangle holds the client point, or -1 for none,
  // including points on the border.
  int ItemAt(win::Point client) const {
    const int width = ClientRect().Width();
    for (int i = 0; i < static_cast<int>(menu_.Items().size()); ++i)
      if (menu_.ItemRect(i, width).Contains(client)) return i;
    return -1;
  }
  void SetHot(int index) {
    // Repaints only when the highlight actually changes.
    if (index == hot) return;
    hot = index;
    Invalidate(false);
  }

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override {
    if (message == win::WM_PAINT) {
      win::PaintScope scope(Handle());
      Paint(scope.Dc());
      return 0;
    }
    return Wnd::OnMessage(message, wParam, lParam);
  }

 private:
  void Paint(win::DeviceContext& dc) {
    const win::Rect client = ClientRect();
    dc.FillRect(client, colors::kFace);
    DrawEdge(dc, client, colors::kLight, colors::kDarkShadow);
    dc.SelectFont(win::Font{});
    dc.SetBkMode(win::BackgroundMode::kTransparent);
    for (int i = 0; i < static_cast<int>(menu_.Items().size()); ++i) {
      const Menu::Item& item = menu_.Items()[static_cast<std::size_t>(i)];
      const win::Rect r = menu_.ItemRect(i, client.Width());
      if (item.flags & MF_SEPARATOR) {
        dc.FillRect(win::Rect{r.left + 2, r.top + 3, r.right - 2, r.top + 4}, colors::kShadow);
        continue;
      }
      const bool highlighted = i == hot;
      if (highlighted) dc.FillRect(r, colors::kHighlight);
      // Items that cannot be selected are gray, except submenu items, which keep the normal
      // colors.
      dc.SetTextColor(!Selectable(item) && !(item.flags & MF_POPUP) ? colors::kGrayText
                      : highlighted                                ? colors::kHighlightText
                                                                   : colors::kWindowText);
      if (item.flags & MF_CHECKED) dc.TextOut({r.left + 5, r.top + 3}, "\xE2\x9C\x93");
      // The text starts 22 px in to leave room for the check mark, and stops 16 px short of the
      // right edge for the submenu arrow.
      dc.DrawText(item.text, win::Rect{r.left + 22, r.top, r.right - 16, r.bottom}, win::DT_VCENTER | win::DT_SINGLELINE);
      if (item.flags & MF_POPUP) dc.TextOut({r.right - 12, r.top + 3}, ">");
    }
  }
  const Menu& menu_;
};

// The levels, the mouse capture and the keys while a menu is tracked.
class MenuTracker {
 public:
  MenuTracker(const Menu& menu, win::Point at, WindowHandle owner, bool firstItemHot)
      : hook_([this](const win::PostedMessage& m) { return Handle(m); }), owner_(owner) {
    Open(menu, at);
    // Used when the menu is opened from the keyboard: the first item that is not a separator
    // starts highlighted.
    if (firstItemHot) MoveHot(*levels_.back(), 0, 1);
  }
  ~MenuTracker() {
    // Capture is released only when the root level still holds it.
    if (win::GetCapture() && !levels_.empty() && win::GetCapture() == levels_.front()->Handle()) win::ReleaseCapture();
  }
  int Run() { return loop_.Run(); }

 private:
  void Open(const Menu& menu, win::Point at) {
    // Owned by the window it was opened for: a popup of that window to the
    // desktop, that goes with it.
    levels_.push_back(std::make_unique<MenuLevel>(menu, at, owner_ ? win::GetTopLevel(owner_) : 0));
    // Only the root level takes capture. Mouse messages anywhere therefore reach the tracker, and
    // Mouse locates the level under the cursor itself.
    if (levels_.size() == 1) win::SetCapture(levels_.front()->Handle());
  }
  void CloseAbove(std::size_t count) {
    while (levels_.size() > count) levels_.pop_back();
  }
  void OpenSubmenu(std::size_t level, int index) {
    // Levels deeper than the one holding the item are closed before the new submenu opens.
    CloseAbove(level + 1);
    MenuLevel& owner = *levels_[level];
    auto sub = owner.Source().SubmenuAt(index);
    // A missing or empty submenu opens no level. Callers detect this through levels_ not growing.
    if (!sub || sub->Items().empty()) return;
    const win::Rect r = owner.Source().ItemRect(index, owner.ClientRect().Width());
    // The submenu opens at the item's right edge, 2 px above its top, in screen coordinates.
    Open(*sub, win::ClientToScreen(owner.Handle(), {r.right, r.top - 2}));
  }
  void Pick(const Menu::Item& item) {
    // done_ makes sure the loop is ended only once, even if a second pick or cancel follows.
    if (!done_) loop_.End(item.id);
    done_ = true;
  }
  void Cancel() {
    if (!done_) loop_.End(0);
    done_ = true;
  }
  bool Handle(const win::PostedMessage& m) {
    // After a pick or cancel, every message returns false.
    if (done_) return false;
    switch (m.message) {
      case win::WM_MOUSEMOVE:
      case win::WM_LBUTTONDOWN:
      case win::WM_LBUTTONUP:
      case win::WM_RBUTTONDOWN:
      case win::WM_RBUTTONUP:
        Mouse(m);
        return true;
      case win::WM_KEYDOWN:
      case win::WM_SYSKEYDOWN:
        // Alt may still be held from the Alt+Space that opened the menu.
        if (static_cast<unsigned>(m.wParam) != win::VK_MENU) KeyDown(static_cast<unsigned>(m.wParam));
        return true;
      case win::WM_KEYUP:
      case win::WM_SYSKEYUP:
      case win::WM_CHAR:
        // Key-up and character messages also return true, as the key-down messages do.
        return true;
      default:
        return false;
    }
  }
  void Mouse(const win::PostedMessage& m) {
    // With capture held, the position is relative to the capturing window, so it is converted to
    // screen coordinates before each level is tested.
    const win::Point screen = win::ClientToScreen(m.window, win::PointFromParam(m.lParam));
    // Levels are tested from the deepest down, because submenus can overlap their parents.
    for (std::size_t level = levels_.size(); level-- > 0;) {
      MenuLevel& popup = *levels_[level];
      if (!win::GetWindowRect(popup.Handle()).Contains(screen)) continue;
      const int index = popup.ItemAt(win::ScreenToClient(popup.Handle(), screen));
      if (m.message == win::WM_MOUSEMOVE) {
        // Hovering the same item again does nothing, so an open submenu is not reopened on every
        // move.
        if (index == popup.hot) return;
        popup.SetHot(index);
        CloseAbove(level + 1);
        if (index >= 0 && popup.Source().SubmenuAt(index)) OpenSubmenu(level, index);
        return;
      }
      // Only a button release picks an item, and it must be selectable and not a submenu. A press
      // inside the menu does nothing.
      if ((m.message == win::WM_LBUTTONUP || m.message == win::WM_RBUTTONUP) && index >= 0) {
        const Menu::Item& item = popup.Source().Items()[static_cast<std::size_t>(index)];
        if (Selectable(item) && !(item.flags & MF_POPUP)) Pick(item);
      }
      return;
    }
    // A button press outside every level cancels the menu. A release outside is ignored.
    if (m.message == win::WM_LBUTTONDOWN || m.message == win::WM_RBUTTONDOWN) Cancel();
  }
  void KeyDown(unsigned key) {
    MenuLevel& top = *levels_.back();
    const auto& items = top.Source().Items();
    const int count = static_cast<int>(items.size());
    switch (key) {
      case win::VK_UP:
      case win::VK_DOWN:
        // With no highlight, Down starts at the first item and Up at the last. Otherwise the
        // highlight moves one step, and MoveHot skips separators and wraps.
        MoveHot(top, top.hot < 0 ? (key == win::VK_DOWN ? 0 : count - 1) : top.hot + (key == win::VK_DOWN ? 1 : -1),
                key == win::VK_DOWN ? 1 : -1);
        return;
      case win::VK_HOME:
        MoveHot(top, 0, 1);
        return;
      case win::VK_END:
        MoveHot(top, count - 1, -1);
        return;
      case win::VK_RIGHT:
        if (top.hot >= 0 && top.Source().SubmenuAt(top.hot)) {
          OpenSubmenu(levels_.size() - 1, top.hot);
          // The first item of the new submenu is highlighted only if a level was actually opened.
          if (levels_.back().get() != &top) levels_.back()->SetHot(0);
        }
        return;
      case win::VK_LEFT:
        // Left closes the deepest submenu, but never the root level.
        if (levels_.size() > 1) CloseAbove(levels_.size() - 1);
        return;
      case win::VK_ESCAPE:
        if (levels_.size() > 1) CloseAbove(levels_.size() - 1);
        else Cancel();
        return;
      case win::VK_RETURN:
        if (top.hot >= 0) {
          const Menu::Item& item = items[static_cast<std::size_t>(top.hot)];
          // Enter on a submenu item opens that submenu, as Right does.
          if (item.flags & MF_POPUP) KeyDown(win::VK_RIGHT);
          else if (Selectable(item)) Pick(item);
        }
        return;
      default:
        PickByKey(top, key);
        return;
    }
  }
  // Highlights the first item from `index` on, going `step` and wrapping
  // round, that is not a separator.
  void MoveHot(MenuLevel& level, int index, int step) {
    const auto& items = level.Source().Items();
    const int count = static_cast<int>(items.size());
    if (count == 0) return;
    for (int tries = 0; tries < count; ++tries, index += step) {
      // Wraps the index into 0..count-1, including negative values. With 5 items, -1 becomes 4 and
      // 5 becomes 0. The tries limit stops the search when every item is a separator.
      index = (index % count + count) % count;
      if (!(items[static_cast<std::size_t>(index)].flags & MF_SEPARATOR)) {
        level.SetHot(index);
        return;
      }
    }
  }
  // A letter or digit picks the item it marks ("&About"): at once when one
  // item has it, else the next of those is highlighted.
  void PickByKey(MenuLevel& level, unsigned key) {
    // Only A-Z and 0-9 key codes are matched, so other keys leave the menu unchanged.
    if (!((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) return;
    const auto& items = level.Source().Items();
    const int count = static_cast<int>(items.size());
    std::vector<int> marked;
    for (int i = 0; i < count; ++i)
      if (Selectable(items[static_cast<std::size_t>(i)]) &&
          win::MenuItemKey(items[static_cast<std::size_t>(i)].text) == static_cast<char>(key))
        marked.push_back(i);
    if (marked.empty()) return;
    if (marked.size() == 1) {
      level.SetHot(marked.front());
      // A single match is picked through the Enter path, so a submenu item opens its submenu
      // rather than being picked.
      KeyDown(win::VK_RETURN);
      return;
    }
    // marked is in ascending order, so upper_bound finds the next match after the highlight and
    // wraps to the first. With matches {1,4,6}: a highlight on 4 moves to 6, and a highlight on 6
    // moves to 1.
    auto next = std::upper_bound(marked.begin(), marked.end(), level.hot);
    level.SetHot(next == marked.end() ? marked.front() : *next);
  }

  InputHook hook_;
  win::ModalLoop loop_;
  std::vector<std::unique_ptr<MenuLevel>> levels_;
  WindowHandle owner_ = 0;
  bool done_ = false;
};

}  // namespace

int TrackPopupMenu(const Menu& menu, unsigned flags, win::Point screen, WindowHandle owner) {
  // An empty menu returns 0 without opening anything.
  if (menu.Items().empty()) return 0;
  int id = 0;
  {
    MenuTracker tracker(menu, screen, owner, (flags & TPM_FIRSTITEMHOT) != 0);
    id = tracker.Run();
  }
  if (flags & TPM_RETURNCMD) return id;
  if (id && owner) win::PostMessage(owner, win::WM_COMMAND, CommandParam(id, 0), 0);
  // Without TPM_RETURNCMD the result is only 1 for a pick or 0 for a cancel.
  return id != 0;
}

}  // namespace app
