/*
 * The skinned combo box's drop-down popup. MeasureItems must run first: it lays out each item's
 * rectangle and decides the list height and whether a scroll bar is needed. Open then creates the
 * popup at that size, with a fade-in when the owner supplied a layered-window entry. Mouse moves,
 * arrow keys and the scroll bar's position message change the hot item and the scroll offset, and
 * painting draws the items shifted by that offset. A pick or Return hands the index to the owner's
 * SelectAndNotify, and Close destroys the window.
 */
#include "skin/combo_window.h"

#include <algorithm>

#include "platform/win/windows/input_routing.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"
#include "skin/sk_combo_box.h"
#include "skin/sk_messages.h"

namespace skin {

namespace {

// With a 20 ms interval and a step of 20, alpha goes 20, 40, …, 240 and then clamps to 255 on the
// 13th tick, about 260 ms in all.
constexpr std::uintptr_t kFadeTimer = 1;
constexpr unsigned kFadeIntervalMs = 20;
constexpr int kFadeStep = 20;
// The number of mouse moves ignored after opening or after an arrow key, so the highlight is not
// moved by pointer jitter.
constexpr int kSkipMoves = 3;

// A zero-height bitmap yields 0 rather than dividing by zero.
int Mod(int a, int b) { return b > 0 ? a % b : 0; }

}  // namespace

ComboWindow::ComboWindow() = default;

ComboWindow::~ComboWindow() { Close(); }

void ComboWindow::SetOwner(SkComboBox* owner, Look look) {
  owner_ = owner;
  look_ = std::move(look);
  if (owner_) {
    // The owner's border colours are copied, and DrawBackground uses them.
    light_ = owner_->light_;
    dark_ = owner_->dark_;
  }
}

bool ComboWindow::RegisterWindowClass() {
  if (win::FindWindowClass(kComboWindowClass)) return true;
  win::WindowClass windowClass{kComboWindowClass, win::CS_DROPSHADOW | win::CS_SAVEBITS | win::CS_DBLCLKS,
                               win::RGB(255, 255, 255)};
  if (win::RegisterWindowClass(windowClass)) return true;
  // If the first registration fails, it retries without the drop-shadow style. A class found
  // registered by then also counts as success.
  windowClass.style &= ~win::CS_DROPSHADOW;
  return win::RegisterWindowClass(windowClass) || win::FindWindowClass(kComboWindowClass).has_value();
}

void ComboWindow::MeasureItems(int minimumWidth, int& width, int& height) {
  // With no owner, reach and count are 0, so no items are laid out and the height falls back to
  // 24.
  const int reach = owner_ ? owner_->GetDroppedControlRect().Height() : 0;
  const int count = owner_ ? owner_->GetCount() : 0;
  win::DeviceContext measure;
  measure.SelectFont(look_.font);
  const int line_height = measure.GetTextMetrics().height;
  items_.assign(static_cast<std::size_t>(count), win::Rect{});
  int y = 0;
  int widest = 0;
  int fitting_height = 0;
  int last_height = line_height;
  fitting_ = 0;
  // Example with 13-pixel lines and a reach of 60: item 0 spans 3..19 (y becomes 17), item 1 spans
  // 20..36 (y 34), item 2 spans 37..53 (y 51), and all three fit because y+5 < 60. Item 3 ends at
  // y 68, which no longer fits. So fitting_ is 3 and, with four items, the height is 56 with a
  // scroll bar.
  for (int i = 0; i < count; ++i) {
    const std::string text = owner_->GetItemText(i);
    win::Size extent = measure.GetTextExtent(text);
    if (extent.cy <= 0) extent.cy = line_height;
    items_[static_cast<std::size_t>(i)].top = y + 3;
    items_[static_cast<std::size_t>(i)].bottom = y + extent.cy + 6;
    y += extent.cy + 4;
    widest = std::max(widest, extent.cx + 3);
    if (y + 5 < reach) {
      ++fitting_;
      fitting_height = y + 5;
    }
    last_height = extent.cy;
  }
  // The whole list is shown only when reach covers its full height, y+6; otherwise it is cut to
  // the last item that fit.
  if (reach >= y + 6) {
    height_ = y + 5;
    scroll_bar_needed_ = false;
  } else {
    height_ = fitting_height;
    scroll_bar_needed_ = true;
  }
  width_ = std::max(minimumWidth, widest + 10 + (scroll_bar_needed_ ? 10 : 0));
  if (fitting_ == 0) height_ = 24;
  for (win::Rect& item : items_) {
    item.left = 5;
    item.right = width_ - (scroll_bar_needed_ ? 15 : 5);
  }
  // Scrolling assumes every item is as tall as the last one measured plus 4.
  item_height_ = last_height + 4;
  width = width_;
  height = height_;
}

bool ComboWindow::Open(int x, int y) {
  if (!RegisterWindowClass()) return false;
  // Any earlier popup is destroyed first. It uses the sizes from the last MeasureItems call.
  Close();
  if (!owner_) return false;
  const bool fade = look_.layeredWindowEntry != nullptr;
  const std::uint32_t exStyle = win::WS_EX_TOOLWINDOW | win::WS_EX_NOACTIVATE | (fade ? win::WS_EX_LAYERED : 0u);
  if (!CreateEx(kComboWindowClass, "", win::WS_POPUP, exStyle, win::Rect::FromSize(x, y, width_, height_),
                owner_->Handle()))
    return false;
  if (fade) {
    alpha_ = 0;
    fading_ = true;
    look_.layeredWindowEntry(Handle(), 0, alpha_, win::LWA_ALPHA);
    win::SetTimer(Handle(), kFadeTimer, kFadeIntervalMs);
  } else {
    alpha_ = 255;
    fading_ = false;
  }
  if (scroll_bar_needed_) {
    scroll_bar_.SetColors(kScrollLight, kScrollDark);
    scroll_bar_.SetBitmap(look_.scroll);
    // Scroll positions are in hundredths of an item: the range is items × 100 and the page is
    // fitting items × 100.
    scroll_bar_.Create(width_ - 13, 1, 13, height_ - 1, static_cast<int>(items_.size()) * 100, fitting_ * 100,
                       Handle());
  }
  open_ = true;
  scroll_offset_ = 0;
  skip_moves_ = kSkipMoves;
  // The region is one pixel larger than the window in each direction.
  win::SetWindowRgn(Handle(), win::Region(win::Rect{0, 0, width_ + 1, height_ + 1}));
  // Shown without activation, along with WS_EX_NOACTIVATE, so the combo keeps the keyboard.
  win::ShowWindow(Handle(), win::SW_SHOWNA);
  return true;
}

void ComboWindow::Close() {
  if (IsCreated()) win::DestroyWindow(Handle());
  open_ = false;
  hot_ = -1;
  fading_ = false;
}

void ComboWindow::OnFadeTimer() {
  const int next = alpha_ + kFadeStep;
  if (next > kFadeCeiling) {
    alpha_ = kFadeCeiling;
    fading_ = false;
    win::KillTimer(Handle(), kFadeTimer);
  } else {
    alpha_ = static_cast<std::uint8_t>(next);
  }
  if (look_.layeredWindowEntry) look_.layeredWindowEntry(Handle(), 0, alpha_, win::LWA_ALPHA);
}

void ComboWindow::DrawBackground(win::DeviceContext& dc) {
  const win::Rect client = win::GetClientRect(Handle());
  const win::Bitmap& popup = BitmapOrEmpty(look_.popup);
  // The popup picture is tiled inside the one-pixel border. The border is light on the top and
  // left edges and dark on the right and bottom edges.
  if (!popup.IsEmpty()) dc.TileBitmap(client.Inflate(-1, -1), popup, {1, 1});
  const int w = client.Width();
  const int h = client.Height();
  dc.FillRect(win::Rect{0, 0, w, 1}, light_);
  dc.FillRect(win::Rect{0, 0, 1, h}, light_);
  dc.FillRect(win::Rect{w - 1, 0, w, h}, dark_);
  dc.FillRect(win::Rect{0, h - 1, w, h}, dark_);
}

void ComboWindow::DrawColumn(win::DeviceContext& dc) {
  if (items_.empty()) return;
  const int h = height_;
  const auto saved = dc.Save();
  const win::Bitmap& list = BitmapOrEmpty(look_.list);
  if (!list.IsEmpty()) {
    const win::Rect column{items_.front().left, 3, items_.front().right, h - 3};
    dc.IntersectClipRect(column);
    // The list texture is offset by the scroll offset modulo its height, so it moves with the
    // items.
    dc.TileBitmap(column, list, {0, -Mod(scroll_offset_, list.Height())});
    dc.Restore(saved);
  }
  // Text is clipped 4 pixels from the top and bottom and kept out of the scroll bar's columns.
  dc.IntersectClipRect(win::Rect{0, 4, width_ - 5 - (scroll_bar_needed_ ? 10 : 0), h - 4});
  dc.SelectFont(look_.font);
  dc.SetBkMode(win::BackgroundMode::kTransparent);
  const win::Bitmap& hot = BitmapOrEmpty(look_.hotItem);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const win::Rect item = items_[i].Offset(0, -scroll_offset_);
    // Items scrolled fully above or below the client area are skipped.
    if (item.bottom < 0 || item.top > h) continue;
    const std::string text = owner_->GetItemText(static_cast<int>(i));
    if (static_cast<int>(i) == hot_) {
      if (!hot.IsEmpty())
        dc.TileBitmap(win::Rect{item.left, item.top + 1, item.right, item.bottom - 1}, hot,
                      {0, -Mod(scroll_offset_, hot.Height())});
      dc.SetTextColor(kHotTextColor);
      // The hot item is written in white and one pixel further right and down than the others.
      dc.TextOut({item.left + 3, item.top + 2}, text);
    } else {
      dc.SetTextColor(kTextColor);
      dc.TextOut({item.left + 2, item.top + 1}, text);
    }
  }
  dc.Restore(saved);
}

void ComboWindow::DrawColumnBuffered(win::DeviceContext& dc) {
  // Drawn off screen and copied in one piece, so scrolling does not flicker;
  // the scroll bar's own columns are left alone.
  win::Bitmap buffer(width_, height_);
  if (buffer.IsEmpty()) return;
  {
    win::DeviceContext memory(buffer);
    DrawBackground(memory);
    DrawColumn(memory);
  }
  // Only the item column is copied, so the scroll bar's 13 right-hand columns and the border rows
  // are not overdrawn.
  const win::Rect column{1, 3, width_ - 13, height_ - 3};
  dc.BitBlt(column, buffer, column.TopLeft());
}

void ComboWindow::RepaintItem(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size()) || !IsCreated()) return;
  const win::Rect item = items_[static_cast<std::size_t>(index)].Offset(0, -scroll_offset_);
  win::InvalidateRect(Handle(), item, true);
}

int ComboWindow::ItemAt(win::Point p) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const win::Rect& r = items_[i];
    // Client y is shifted by the scroll offset into list coordinates. Edges count as inside, and
    // the first match wins.
    const int y = p.y + scroll_offset_;
    if (r.left <= p.x && p.x <= r.right && r.top <= y && y <= r.bottom) return static_cast<int>(i);
  }
  return -1;
}

void ComboWindow::ScrollIntoView() {
  const int h = item_height_;
  if (h <= 0 || hot_ < 0) return;
  // Example with h 17 and fitting 3. A hot item of 5 at offset 0 fails 51 < 102, so the offset
  // becomes (5−3+1)×17 = 51 and the position 300. Then hot 1 at offset 51 gives 17 < 51, so the
  // offset becomes 17 and the position 100.
  if (hot_ * h < scroll_offset_) {
    scroll_offset_ = hot_ * h;
    scroll_bar_.SetPos(hot_ * 100);
  } else if (fitting_ * h + scroll_offset_ < (hot_ + 1) * h) {
    scroll_offset_ = std::max(0, (hot_ - fitting_ + 1) * h);
    scroll_bar_.SetPos(scroll_offset_ * 100 / h);
  }
  if (IsCreated()) win::InvalidateRect(Handle(), nullptr, true);
  if (scroll_bar_.IsCreated()) win::InvalidateRect(scroll_bar_.Handle(), nullptr, false);
}

void ComboWindow::HandleKey(unsigned key) {
  if (!open_) return;
  const int count = static_cast<int>(items_.size());
  switch (key) {
    case win::VK_RETURN:
      if (hot_ >= 0 && owner_) {
        // The index is copied first because Close resets hot_ to -1.
        const int picked = hot_;
        Close();
        owner_->SelectAndNotify(picked);
      } else {
        Close();
      }
      break;
    case win::VK_ESCAPE:
      Close();
      // The owner is repainted so its own drawing covers where the list was.
      if (owner_ && owner_->IsCreated()) win::InvalidateRect(owner_->Handle(), nullptr, false);
      break;
    case win::VK_UP:
    case win::VK_DOWN: {
      if (count == 0) break;
      const int old = hot_;
      // Both directions wrap: Down from the last item goes to 0, and Up from the first item or
      // from no item goes to the last.
      if (key == win::VK_DOWN)
        hot_ = hot_ < 0 || hot_ >= count - 1 ? 0 : hot_ + 1;
      else
        hot_ = hot_ <= 0 ? count - 1 : hot_ - 1;
      RepaintItem(old);
      RepaintItem(hot_);
      skip_moves_ = kSkipMoves;
      ScrollIntoView();
      break;
    }
    default:
      break;
  }
}

void ComboWindow::OnMouseMove(win::Point p) {
  if (skip_moves_ > 0) {
    --skip_moves_;
    return;
  }
  const int index = ItemAt(p);
  // A point on no item keeps the current highlight.
  if (index < 0 || index == hot_) return;
  const int old = hot_;
  hot_ = index;
  RepaintItem(old);
  RepaintItem(hot_);
}

void ComboWindow::OnPick(win::Point p) {
  const int index = ItemAt(p);
  if (index < 0 || !owner_) return;
  SkComboBox* owner = owner_;
  // The owner is told first and the popup is closed afterwards. A press or release on no item does
  // nothing.
  owner->SelectAndNotify(index);
  Close();
}

LResult ComboWindow::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  switch (message) {
    case win::WM_ERASEBKGND:
      // Returning 1 tells Windows the background is erased. A null context draws nothing but still
      // counts as erased.
      if (auto* dc = reinterpret_cast<win::DeviceContext*>(wParam)) DrawBackground(*dc);
      return 1;
    case win::WM_PAINT: {
      win::PaintScope paint(Handle());
      if (scroll_bar_needed_)
        DrawColumnBuffered(paint.Dc());
      else
        DrawColumn(paint.Dc());
      return 0;
    }
    case WM_SKSCROLLPOS: {
      // Converts the bar's hundredths of an item into pixels. Example: position 250 with an item
      // height of 17 gives 42.
      scroll_offset_ = static_cast<int>(static_cast<long long>(wParam) * item_height_ / 100);
      win::ClientDC client(Handle());
      DrawColumnBuffered(client.Dc());
      return 0;
    }
    case win::WM_TIMER:
      // Once fading_ is cleared, any tick still queued does nothing.
      if (wParam == kFadeTimer && fading_) OnFadeTimer();
      return 0;
    case win::WM_MOUSEMOVE:
      OnMouseMove(win::PointFromParam(lParam));
      return 0;
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONUP:
      OnPick(win::PointFromParam(lParam));
      return 0;
    case win::WM_SETFOCUS:
      // Focus is swallowed here and not passed to the default handling.
      return 0;
    default:
      break;
  }
  return Wnd::OnMessage(message, wParam, lParam);
}

}  // namespace skin
