/*
 * Keeps a host dialog and its companion dialogs joined along the host's edges while either of them
 * moves or shows. Each companion is an entry in its host's companions_ list, which holds the side
 * and the slide offset. The companion mirrors these in its own attached_, side_ and offset_, with
 * host_ and listed_by_ pointing back. OnMessage drives the rest: WM_MOVING on a host drags its
 * companions, and on a companion docks or undocks it; WM_WINDOWPOSCHANGING holds a docked
 * companion flush to its side; WM_MOVE and WM_SHOWWINDOW realign. FitOnWorkArea and KeptOnWorkArea
 * keep each computed place on the work area.
 */
#include "skin/mag_dialog.h"

#include <algorithm>

#include "platform/win/drawing/paint.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

namespace skin {

namespace {

// Flags for SetWindowPos calls that only reposition: size, z-order and activation stay as they
// are.
constexpr unsigned kMoveOnly = win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE;

bool InZone(const win::Rect& zone, win::Point p) { return zone.Contains(p); }

// How far the span [low, high) moves to lie within [min, max); a longer one
// is brought against `min`, or against `max` when `keepHigh`.
int ShiftInto(int low, int high, int min, int max, bool keepHigh = false) {
  // Example: the span [-30, 470) in [0, 1920) returns 30; the span [100, 2100) is too long, so it
  // returns -100 against min, or -180 against max with keepHigh.
  if (high - low > max - min) return keepHigh ? max - high : min - low;
  if (high > max) return max - high;
  if (low < min) return min - low;
  return 0;
}

// Null where the window's object is not a CMagDialog; callers then work with no companion list and
// no caption buttons.
const CMagDialog* DialogOf(win::WindowHandle window) {
  return dynamic_cast<const CMagDialog*>(app::Wnd::FromHandle(window));
}

}  // namespace

CMagDialog::CMagDialog(int templateId, win::WindowHandle parent) : template_id_(templateId) { SetOwner(parent); }

CMagDialog::CMagDialog(app::DialogLayout layout, int templateId, win::WindowHandle parent)
    : Dialog(std::move(layout)), template_id_(templateId) {
  SetOwner(parent);
}

CMagDialog::~CMagDialog() {
  // Companions outlive nothing of ours: they only lose their host.
  for (Companion& c : companions_) {
    // Entries may hold null windows; back pointers are cleared only where they still name this
    // dialog.
    if (!c.window) continue;
    if (c.window->host_ == this) c.window->host_ = nullptr;
    if (c.window->listed_by_ == this) c.window->listed_by_ = nullptr;
  }
  // Erasing by pointer from both holders does no harm when host_ and listed_by_ are the same
  // dialog: the second pass finds nothing.
  for (CMagDialog* holder : {host_, listed_by_})
    if (holder) std::erase_if(holder->companions_, [this](const Companion& c) { return c.window == this; });
  if (IsCreated()) win::DestroyWindow(Handle());
}

void CMagDialog::AddCompanion(CMagDialog* companion, bool attached, int side) {
  if (!companion) return;
  companions_.push_back(Companion{companion, attached, side, kAnySide, 0});
  // The companion is only listed here; its host_ stays as it was until SetHost, and Dock and
  // Undock reach this entry only through host_. Its allowed sides become kAnySide.
  companion->listed_by_ = this;
  companion->SetDockState(attached, side, kAnySide);
}

void CMagDialog::SetDockState(bool attached, int side, int allowedSides) {
  attached_ = attached;
  side_ = side;
  allowed_sides_ = allowedSides;
}

void CMagDialog::SetHost(int allowedSides, CMagDialog* host) {
  allowed_sides_ = allowedSides;
  host_ = host;
}

// Linear search by pointer; null when the companion is not listed, which Dock and Undock treat as
// nothing to update.
CMagDialog::Companion* CMagDialog::EntryFor(const CMagDialog* companion) {
  for (Companion& c : companions_)
    if (c.window == companion) return &c;
  return nullptr;
}

void CMagDialog::Dock(int side) {
  side_ = side;
  attached_ = true;
  // The companion's own fields and its entry in the host's list change together, so the host's
  // OnMoving and OnMove see the new side at once.
  if (Companion* entry = host_ ? host_->EntryFor(this) : nullptr) {
    entry->side = side;
    entry->attached = true;
  }
}

void CMagDialog::Undock() {
  attached_ = false;
  side_ = kNone;
  // An offset of 0 also marks the slide as unrecorded, so the host's next drag measures it anew.
  offset_ = 0;
  if (Companion* entry = host_ ? host_->EntryFor(this) : nullptr) {
    entry->attached = false;
    entry->side = kNone;
    entry->offset = 0;
  }
}

std::vector<CMagDialog::Beside> CMagDialog::ShownCompanions(const CMagDialog* except) const {
  std::vector<Beside> shown;
  for (const Companion& entry : companions_) {
    // Only attached, created and visible companions count; `except` lets MakeRoomBeside leave out
    // the dialog whose size it adds itself.
    if (!entry.attached || !entry.window || entry.window == except || !entry.window->IsCreated()) continue;
    const win::WindowHandle handle = entry.window->Handle();
    if (!win::IsWindowVisible(handle)) continue;
    const win::Rect c = win::GetWindowRect(handle);
    shown.push_back({entry.side, {c.Width(), c.Height()}});
  }
  return shown;
}

win::Rect CMagDialog::FitOnWorkArea(win::Rect host, const std::vector<Beside>& companions) {
  // Each companion stands flush on the host's edge, so only the largest one on each side matters.
  int left = 0, right = 0, above = 0, below = 0;
  for (const Beside& c : companions) {
    if (c.side == kLeft) left = std::max(left, c.size.cx);
    if (c.side == kRight) right = std::max(right, c.size.cx);
    if (c.side == kAbove) above = std::max(above, c.size.cy);
    if (c.side == kBelow) below = std::max(below, c.size.cy);
  }
  const win::Rect work = win::GetWorkArea();
  // Only along the sides companions stand on: a host alone stays where it is.
  const int dx = left || right ? ShiftInto(host.left - left, host.right + right, work.left, work.right, !right) : 0;
  const int dy = above || below ? ShiftInto(host.top - above, host.bottom + below, work.top, work.bottom, !below) : 0;
  return host.Offset(dx, dy);
}

win::Rect CMagDialog::KeptOnWorkArea(win::Rect place, const CMagDialog* hostDialog, const win::Rect& host) {
  const win::Rect work = win::GetWorkArea();
  // The place is first shifted wholly onto the work area; one larger than the work area is brought
  // against its top-left.
  place = place.Offset(ShiftInto(place.left, place.right, work.left, work.right),
                       ShiftInto(place.top, place.bottom, work.top, work.bottom));
  if (!hostDialog || hostDialog->caption_buttons_.IsEmpty()) return place;
  // Caption buttons are kept in window coordinates, so they are moved by the host's top-left into
  // screen coordinates.
  const win::Rect buttons = hostDialog->caption_buttons_.Offset(host.left, host.top);
  if (place.Intersect(buttons).IsEmpty()) return place;
  // Over the host's body below them, cut where the work area ends.
  place = place.Offset(0, buttons.bottom - place.top);
  // Example: buttons ending at y 130 and a place from 110 to 410 move it to 130..430; with the
  // work area ending at 400 the bottom becomes 400, and never less than one pixel below the top.
  place.bottom = std::max(place.top + 1, std::min(place.bottom, work.bottom));
  return place;
}

void CMagDialog::MakeRoomBeside(win::WindowHandle host, int side, win::Size size) {
  const CMagDialog* hostDialog = DialogOf(host);
  // This dialog is left out of the shown list and added with the given size, so it counts once
  // even while already visible.
  std::vector<Beside> beside = hostDialog ? hostDialog->ShownCompanions(this) : std::vector<Beside>{};
  beside.push_back({side, size});
  const win::Rect before = win::GetWindowRect(host);
  // The host is moved only when the fit changed its rectangle; where it is a CMagDialog, its
  // WM_MOVE handling then realigns its companions.
  if (const win::Rect fitted = FitOnWorkArea(before, beside); fitted != before)
    win::SetWindowPos(host, 0, fitted.left, fitted.top, 0, 0, kMoveOnly);
}

void CMagDialog::StandRightOf(win::WindowHandle host, int width) {
  const win::Rect h = win::GetWindowRect(host);
  // The place starts at the host's top-right corner with the host's height; KeptOnWorkArea then
  // keeps it on screen and below the host's caption buttons where it would overlap them.
  const win::Rect place = KeptOnWorkArea(win::Rect::FromSize(h.right, h.top, width, h.Height()), DialogOf(host), h);
  win::MoveWindow(Handle(), place.left, place.top, place.Width(), place.Height());
}

void CMagDialog::OnMoving(win::Rect& p) {
  // Dragged no further than its companions fit on the work area.
  p = FitOnWorkArea(p, ShownCompanions());
  for (Companion& entry : companions_) {
    if (!entry.attached || !entry.window || !entry.window->IsCreated()) continue;
    const win::WindowHandle handle = entry.window->Handle();
    if (!win::IsWindowVisible(handle)) continue;
    const win::Rect c = win::GetWindowRect(handle);
    const bool vertical_edge = entry.side == kLeft || entry.side == kRight;
    // An offset of 0 means unrecorded: it is then taken from the proposed host rectangle and the
    // companion's current one, and reused on later moves.
    if (entry.offset == 0) entry.offset = vertical_edge ? p.top - c.top : p.left - c.left;
    win::Point to;
    switch (entry.side) {
      case kLeft:
        // Example for kLeft: host left 500 and top 200, offset 20 and a 150-wide companion give
        // its corner (350, 180).
        to = {p.left - c.Width(), p.top - entry.offset};
        break;
      case kRight:
        to = {p.right, p.top - entry.offset};
        break;
      case kAbove:
        to = {p.left - entry.offset, p.top - c.Height()};
        break;
      case kBelow:
        to = {p.left - entry.offset, p.bottom};
        break;
      default:
        continue;
    }
    // The proposed rectangle `p` is used because this dialog's window rectangle still holds the
    // old place during WM_MOVING.
    const win::Rect place = KeptOnWorkArea(win::Rect::FromSize(to.x, to.y, c.Width(), c.Height()), this, p);
    // Set before the move so the companion's OnWindowPosChanging does not snap it back against the
    // host's old rectangle; that handler clears the flag.
    entry.window->moved_by_host_ = true;
    win::SetWindowPos(handle, 0, place.left, place.top, place.Width(), place.Height(),
                      win::SWP_NOZORDER | win::SWP_NOACTIVATE);
  }

  // From here this dialog is itself a companion: it docks to or undocks from its host as the user
  // drags it.
  if (!host_ || !host_->IsCreated()) return;
  const win::Rect h = win::GetWindowRect(host_->Handle());
  // Each zone is a strip 2*kBand wide centred on one host edge and reaching kBand past its ends;
  // for a right edge at 500 the right zone spans x 450..550.
  const win::Rect right_zone{h.right - kBand, h.top - kBand, h.right + kBand, h.bottom + kBand};
  const win::Rect left_zone{h.left - kBand, h.top - kBand, h.left + kBand, h.bottom + kBand};
  const win::Rect top_zone{h.left - kBand, h.top - kBand, h.right + kBand, h.top + kBand};
  const win::Rect bottom_zone{h.left - kBand, h.bottom - kBand, h.right + kBand, h.bottom + kBand};
  // The midpoint of the dialog's edge that faces the host is tested: for docking on the right,
  // that is its left edge.
  const win::Point left_mid{p.left, (p.top + p.bottom) / 2};
  const win::Point right_mid{p.right, (p.top + p.bottom) / 2};
  const win::Point top_mid{(p.left + p.right) / 2, p.top};
  const win::Point bottom_mid{(p.left + p.right) / 2, p.bottom};

  if (attached_) {
    // A docked dialog undocks only when the facing midpoint leaves the zone of its own side; it
    // does not switch sides in the same move.
    const bool left_zone_lost = (side_ == kRight && !InZone(right_zone, left_mid)) ||
                                (side_ == kLeft && !InZone(left_zone, right_mid)) ||
                                (side_ == kAbove && !InZone(top_zone, bottom_mid)) ||
                                (side_ == kBelow && !InZone(bottom_zone, top_mid));
    if (left_zone_lost) Undock();
    return;
  }
  // Only kAnySide or an exact match allows a side; a value combining side bits allows none of
  // them.
  const auto allowed = [this](int side) { return allowed_sides_ == kAnySide || allowed_sides_ == side; };
  // Every check runs, so where two zones hold, near a corner, the later Dock wins: kBelow over
  // kAbove over kLeft over kRight.
  if (allowed(kRight) && InZone(right_zone, left_mid)) Dock(kRight);
  if (allowed(kLeft) && InZone(left_zone, right_mid)) Dock(kLeft);
  if (allowed(kAbove) && InZone(top_zone, bottom_mid)) Dock(kAbove);
  if (allowed(kBelow) && InZone(bottom_zone, top_mid)) Dock(kBelow);
}

void CMagDialog::OnWindowPosChanging(void* windowPos) {
  auto* pos = static_cast<win::WindowPos*>(windowPos);
  // Only moves of a docked, visible companion made by the user or other code are adjusted; moves
  // its host makes set moved_by_host_ and pass unchanged.
  if (pos && attached_ && host_ && host_->IsCreated() && win::IsWindowVisible(Handle()) && !moved_by_host_) {
    const win::Rect r = win::GetWindowRect(Handle());
    const win::Rect h = win::GetWindowRect(host_->Handle());
    bool placed = true;
    // The position along the side stays free and is recorded in offset_ from the window's current
    // rectangle; the coordinate across the side is forced flush with the host's edge.
    switch (side_) {
      case kRight:
        offset_ = h.top - r.top;
        pos->x = h.right;
        break;
      case kLeft:
        offset_ = h.top - r.top;
        pos->x = h.left - r.Width();
        break;
      case kAbove:
        offset_ = h.left - r.left;
        pos->y = h.top - r.Height();
        break;
      case kBelow:
        offset_ = h.left - r.left;
        pos->y = h.bottom;
        break;
      default:
        placed = false;
        break;
    }
    if (placed) {
      const win::Rect place = KeptOnWorkArea(win::Rect::FromSize(pos->x, pos->y, r.Width(), r.Height()), host_, h);
      pos->x = place.left;
      pos->y = place.top;
      pos->cx = place.Width();
      pos->cy = place.Height();
      // Clearing these flags makes the system apply the forced position and the kept size even
      // when the caller asked for only one of them.
      pos->flags &= ~(win::SWP_NOMOVE | win::SWP_NOSIZE);
      // Recorded again on the host's next move.
      if (Companion* entry = host_->EntryFor(this)) entry->offset = 0;
    }
  }
  // Cleared on every call, so the flag covers only the one position change that follows its
  // setting.
  moved_by_host_ = false;
}

void CMagDialog::OnMove() {
  const win::Rect d = win::GetWindowRect(Handle());
  for (Companion& entry : companions_) {
    if (!entry.attached || !entry.window || !entry.window->IsCreated()) continue;
    const win::WindowHandle handle = entry.window->Handle();
    if (!win::IsWindowVisible(handle)) continue;
    win::Rect c = win::GetWindowRect(handle);
    // After the host has moved, companions on the left or right take its top and bottom, and those
    // above or below take its left and right, so each spans the host's edge; each is then
    // repainted.
    if (entry.side == kLeft || entry.side == kRight) {
      c.top = d.top;
      c.bottom = d.bottom;
    } else if (entry.side == kAbove || entry.side == kBelow) {
      c.left = d.left;
      c.right = d.right;
    } else {
      continue;
    }
    win::SetWindowPos(handle, 0, c.left, c.top, c.Width(), c.Height(), win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    win::InvalidateRect(handle, nullptr, true);
  }
}

void CMagDialog::OnShowWindow(bool shown) {
  if (!shown || !attached_ || !host_ || !host_->IsCreated()) return;
  const win::Rect r = win::GetWindowRect(Handle());
  // The host is moved first so that both fit on the work area, then its rectangle is read again
  // because it may have changed.
  MakeRoomBeside(host_->Handle(), side_, {r.Width(), r.Height()});
  const win::Rect h = win::GetWindowRect(host_->Handle());
  win::Point to;
  switch (side_) {
    case kLeft:
      // offset_ keeps the slide recorded while docked; 0 aligns the companion with the host's top
      // or left edge.
      to = {h.left - r.Width(), h.top - offset_};
      break;
    case kRight:
      to = {h.right, h.top - offset_};
      break;
    case kAbove:
      to = {h.left - offset_, h.top - r.Height()};
      break;
    case kBelow:
      to = {h.left - offset_, h.bottom};
      break;
    default:
      return;
  }
  const win::Rect place = KeptOnWorkArea(win::Rect::FromSize(to.x, to.y, r.Width(), r.Height()), host_, h);
  win::SetWindowPos(Handle(), 0, place.left, place.top, place.Width(), place.Height(),
                    win::SWP_NOZORDER | win::SWP_NOACTIVATE);
  win::InvalidateRect(Handle(), nullptr, true);
}

LResult CMagDialog::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  switch (message) {
    case win::WM_MOVING: {
      // The base handler runs first; the proposed rectangle in lParam is then adjusted in place,
      // and the drag uses that rectangle.
      const LResult result = Dialog::OnMessage(message, wParam, lParam);
      if (auto* proposed = reinterpret_cast<win::Rect*>(lParam)) OnMoving(*proposed);
      return result;
    }
    case win::WM_WINDOWPOSCHANGING:
      // Adjusted before the base handler so it sees the forced position.
      OnWindowPosChanging(reinterpret_cast<void*>(lParam));
      return Dialog::OnMessage(message, wParam, lParam);
    case win::WM_MOVE: {
      const LResult result = Dialog::OnMessage(message, wParam, lParam);
      OnMove();
      return result;
    }
    case win::WM_SHOWWINDOW: {
      const LResult result = Dialog::OnMessage(message, wParam, lParam);
      // wParam is nonzero when the window is being shown.
      OnShowWindow(wParam != 0);
      return result;
    }
    default:
      return Dialog::OnMessage(message, wParam, lParam);
  }
}

}  // namespace skin
