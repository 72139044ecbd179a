/*
 * Draws and drives the drop-down list of a ComboBox as a separate top-level window that reads its
 * items, font, selection and dropped height from the owning combo. Open measures the font to size
 * the rows, places the window below the face (or above it when the screen runs out below) and
 * takes the mouse capture. Close releases the capture and destroys the window, leaving the object
 * ready to be opened again. hot_ is the highlighted row and top_ the first row shown; the
 * scrolling paths clamp top_ to 0..count-Visible(). A button-up on a row closes the list through
 * the owner and then picks the row, while a click outside, a lost capture or a change to the items
 * only closes it.
 */
#include "platform/app/combo_list_popup.h"

#include <algorithm>

#include "platform/app/combo_box.h"
#include "platform/app/control.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/windows/window_placement.h"

namespace app {
namespace {
constexpr int kScrollWidth = 12;
}

ComboListPopup::~ComboListPopup() {
  if (IsCreated()) win::DestroyWindow(Handle());
}

// At least one row even with no items, and at most as many as fit in the dropped height: 30 items,
// DroppedHeight 100 and item_height_ 18 give min(30, 5) = 5. The result depends on item_height_,
// which Open sets before its first use.
int ComboListPopup::Visible() const {
  return std::max(1, std::min(owner_.GetCount(), owner_.DroppedHeight() / item_height_));
}

bool ComboListPopup::HasScroll() const { return owner_.GetCount() > Visible(); }

void ComboListPopup::Open() {
  if (IsOpen()) return;
  win::DeviceContext measure;
  measure.SelectFont(owner_.GetFont());
  item_height_ = measure.GetTextMetrics().height + 2;
  const win::Rect face = win::GetWindowRect(owner_.Handle());
  const int height = Visible() * item_height_ + 2;
  const win::Rect screen = win::GetScreenRect();
  int y = face.bottom;
  // Flips above the face only when the list would run past the screen bottom and also fits
  // entirely above; otherwise it stays below even if clipped.
  if (y + height > screen.bottom && face.top - height >= screen.top) y = face.top - height;
  // Keeps the popup, which is as wide as the face, inside the screen horizontally; the max covers
  // a face wider than the screen, which gives screen.left.
  int x = std::clamp(face.left, screen.left, std::max(screen.left, screen.right - face.Width()));
  // The highlight starts on the current selection and is scrolled into view before the window is
  // created, so the first paint already shows it.
  hot_ = owner_.GetCurSel();
  top_ = 0;
  EnsureVisible(hot_);
  if (!CreateEx(kComboListClass, "", win::WS_POPUP | win::WS_BORDER,
                win::WS_EX_TOPMOST | win::WS_EX_TOOLWINDOW | win::WS_EX_NOACTIVATE,
                win::Rect::FromSize(x, y, face.Width(), height), win::GetTopLevel(owner_.Handle())))
    return;
  // Shown without activation, so the combo's window keeps the activation; the capture then sends
  // clicks made outside the list to this window.
  win::ShowWindow(Handle(), win::SW_SHOWNA);
  win::SetCapture(Handle());
}

void ComboListPopup::Close() {
  if (!IsCreated()) return;
  // Releases the capture only when this window holds it.
  if (win::GetCapture() == Handle()) win::ReleaseCapture();
  win::DestroyWindow(Handle());
}

void ComboListPopup::ItemsChanged() {
  // Row indices may no longer match the items, so an open list is simply closed.
  if (IsOpen()) Close();
}

win::Rect ComboListPopup::ItemRect(int index) const {
  const int width = win::GetClientRect(Handle()).Width() - 1 - (HasScroll() ? kScrollWidth : 0);
  return win::Rect::FromSize(1, 1 + (index - top_) * item_height_, width - 1, item_height_);
}

int ComboListPopup::ItemAt(win::Point p) const {
  const win::Rect client = win::GetClientRect(Handle());
  if (!client.Contains(p) || (HasScroll() && p.x >= client.right - 1 - kScrollWidth)) return -1;
  // Rows start below the 1-pixel border: with item_height_ 18 and top_ 4, a click at y = 40 gives
  // 4 + 39 / 18 = 6.
  const int index = top_ + (p.y - 1) / item_height_;
  return p.y >= 1 && index < owner_.GetCount() && index < top_ + Visible() ? index : -1;
}

void ComboListPopup::EnsureVisible(int index) {
  if (index < 0) return;
  if (index < top_) top_ = index;
  if (index >= top_ + Visible()) top_ = index - Visible() + 1;
  top_ = std::clamp(top_, 0, std::max(0, owner_.GetCount() - Visible()));
}

void ComboListPopup::MoveHot(int delta) {
  if (owner_.GetCount() == 0) return;
  // With no highlight, Down goes to the first row and Up to the last; otherwise the move stops at
  // either end without wrapping.
  hot_ = std::clamp(hot_ < 0 ? (delta > 0 ? 0 : owner_.GetCount() - 1) : hot_ + delta, 0, owner_.GetCount() - 1);
  EnsureVisible(hot_);
  Invalidate(false);
}

LResult ComboListPopup::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  switch (message) {
    case win::WM_ERASEBKGND:
      return 1;
    case win::WM_PAINT:
      Paint();
      return 0;
    case win::WM_MOUSEMOVE: {
      const int at = ItemAt(win::PointFromParam(lParam));
      if (at >= 0 && at != hot_) {
        hot_ = at;
        Invalidate(false);
      }
      return 0;
    }
    case win::WM_LBUTTONDOWN: {
      const win::Point p = win::PointFromParam(lParam);
      const win::Rect client = win::GetClientRect(Handle());
      if (!client.Contains(p)) {
        owner_.ShowDropDown(false);  // a click elsewhere, the face included, closes
        return 0;
      }
      if (HasScroll() && p.x >= client.right - 1 - kScrollWidth) {
        const int middle = client.Height() / 2;
        // A click in the upper half of the strip pages up by one screenful and a click in the
        // lower half pages down; count exceeds Visible() here, so the clamp range is valid.
        top_ = std::clamp(top_ + (p.y < middle ? -Visible() : Visible()), 0, owner_.GetCount() - Visible());
        Invalidate(false);
        return 0;
      }
      const int at = ItemAt(p);
      if (at >= 0) hot_ = at;
      Invalidate(false);
      return 0;
    }
    case win::WM_LBUTTONUP: {
      const int at = ItemAt(win::PointFromParam(lParam));
      if (at < 0) return 0;
      // The list is closed before the pick, so CBN_SELCHANGE and CBN_SELENDOK reach the parent
      // after the list has gone; the owner is read into a local so the pick does not go through
      // this popup's member after ShowDropDown.
      ComboBox& owner = owner_;
      owner.ShowDropDown(false);
      owner.PickItem(at);
      return 0;
    }
    case win::WM_MOUSEWHEEL: {
      // The signed high word is the wheel delta; dividing by WHEEL_DELTA drops partial notches,
      // and each notch scrolls three rows, with forward notches moving toward the top.
      const int notches = static_cast<std::int16_t>(win::HighWord(wParam)) / win::WHEEL_DELTA;
      top_ = std::clamp(top_ - notches * 3, 0, std::max(0, owner_.GetCount() - Visible()));
      Invalidate(false);
      return 0;
    }
    case win::WM_CAPTURECHANGED:
      // Capture taken away (another window grabbed it): the list goes.
      if (static_cast<WindowHandle>(lParam) != Handle() && IsOpen()) win::PostMessage(owner_.Handle(), CB_SHOWDROPDOWN, 0, 0);
      return 0;
    default:
      return Wnd::OnMessage(message, wParam, lParam);
  }
}

void ComboListPopup::Paint() {
  win::PaintScope scope(Handle());
  win::DeviceContext& dc = scope.Dc();
  dc.SelectFont(owner_.GetFont());
  dc.SetBkMode(win::BackgroundMode::kTransparent);
  const win::Rect client = win::GetClientRect(Handle());
  dc.FillRect(client, colors::kWindow);
  dc.FrameRect(client, win::Brush::Solid(colors::kDarkShadow));
  for (int i = top_; i < std::min(owner_.GetCount(), top_ + Visible()); ++i) {
    const win::Rect r = ItemRect(i);
    if (i == hot_) dc.FillRect(r, colors::kHighlight);
    dc.SetTextColor(i == hot_ ? colors::kHighlightText : colors::kWindowText);
    dc.DrawText(owner_.GetItemText(i), r.Inflate(-2, 0), win::DT_VCENTER | win::DT_SINGLELINE | win::DT_END_ELLIPSIS);
  }
  if (HasScroll()) {
    const win::Rect strip{client.right - 1 - kScrollWidth, 1, client.right - 1, client.bottom - 1};
    dc.FillRect(strip, colors::kFace);
    const int count = owner_.GetCount();
    // The thumb's position and size follow top_ and Visible() as fractions of the count: strip
    // height 88, top_ 10, Visible 5 and count 40 give thumbTop 1 + 22 = 23 and a height of max(6,
    // 11) = 11.
    const int thumbTop = strip.top + strip.Height() * top_ / count;
    const int thumbHeight = std::max(6, strip.Height() * Visible() / count);
    const win::Rect thumb{strip.left + 2, thumbTop, strip.right - 2, std::min(strip.bottom, thumbTop + thumbHeight)};
    dc.FillRect(thumb, colors::kShadow);
  }
}

}  // namespace app
