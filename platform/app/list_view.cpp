/*
 * An owner-drawn list view in report style. It holds columns_ and rows_, and each row has cells, a
 * state word and a data value. Every change of row state goes through ChangeState, which redraws
 * and sends LVN_ITEMCHANGED only when the masked bits really change; SetItemState, the selection
 * helpers, clicks and keys are all built on it. Scrolling lives in top_ (the first row shown) and
 * left_ (the pixel offset of the columns), both clamped by the geometry helpers, and ScrollStrips
 * decides which scroll strips show. mark_ anchors Shift-extended selection and follows its row
 * across inserts and deletes.
 */
#include "platform/app/list_view.h"

#include <algorithm>

#include "platform/app/tooltip.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/virtual_keys.h"

namespace app {
namespace {
constexpr int kScrollWidth = ListView::kVerticalScrollWidth;
constexpr int kCheckSize = 13;
// Check boxes use state image index 2 for checked and 1 for unchecked inside LVIS_STATEIMAGEMASK;
// index 0 means the row has no check state.
constexpr unsigned kChecked = IndexToStateImageMask(2);
constexpr unsigned kUnchecked = IndexToStateImageMask(1);
}  // namespace

ListView::ListView() = default;
ListView::~ListView() = default;

int ListView::InsertColumn(int index, const std::string& text, int width, int format) {
  if (index < 0 || index > GetColumnCount()) index = GetColumnCount();
  columns_.insert(columns_.begin() + index, Column{text, width, format});
  // Only rows that already have cells at or past the insert point get an empty cell, so their
  // texts move right with their columns. Shorter rows grow later, in SetItemText.
  for (Row& row : rows_)
    if (static_cast<int>(row.cells.size()) > index) row.cells.insert(row.cells.begin() + index, std::string());
  // A new column changes the total width, and so the range left_ may take.
  ClampHorizontalOffset();
  Redraw();
  return index;
}

int ListView::GetColumnWidth(int column) const {
  return column >= 0 && column < GetColumnCount() ? columns_[static_cast<std::size_t>(column)].width : 0;
}

std::string ListView::GetColumnText(int column) const {
  return column >= 0 && column < GetColumnCount() ? columns_[static_cast<std::size_t>(column)].text : std::string();
}

int ListView::InsertItem(int index, const std::string& text) {
  // A negative index fails, unlike InsertColumn; an index past the end appends.
  if (index < 0) return -1;
  index = std::min(index, GetItemCount());
  Row row;
  row.cells.push_back(text);
  // With check boxes on, new rows start unchecked, so they have a state image from the start.
  if (ex_style_ & LVS_EX_CHECKBOXES) row.state = kUnchecked;
  rows_.insert(rows_.begin() + index, std::move(row));
  if (mark_ >= index) ++mark_;
  OnItemInserted(index);
  Redraw();
  return index;
}

bool ListView::DeleteItem(int item) {
  if (item < 0 || item >= GetItemCount()) return false;
  rows_.erase(rows_.begin() + item);
  if (mark_ == item) mark_ = -1;
  else if (mark_ > item) --mark_;
  top_ = std::clamp(top_, 0, std::max(0, GetItemCount() - VisibleRows()));
  ClampHorizontalOffset();
  OnItemDeleted(item);
  Redraw();
  return true;
}

void ListView::DeleteAllItems() {
  rows_.clear();
  top_ = 0;
  mark_ = -1;
  ClampHorizontalOffset();
  OnAllItemsDeleted();
  Redraw();
}

bool ListView::SetItemText(int item, int subItem, const std::string& text) {
  // With no columns at all, subitem 0 is still allowed.
  if (item < 0 || item >= GetItemCount() || subItem < 0 || subItem >= std::max(1, GetColumnCount())) return false;
  auto& cells = rows_[static_cast<std::size_t>(item)].cells;
  // Cells grow on demand. For example, a row with 1 cell given subItem 3 resizes to 4 cells, with
  // cells 1 and 2 left empty.
  if (static_cast<int>(cells.size()) <= subItem) cells.resize(static_cast<std::size_t>(subItem) + 1);
  cells[static_cast<std::size_t>(subItem)] = text;
  Redraw();
  return true;
}

std::string ListView::GetItemText(int item, int subItem) const {
  if (item < 0 || item >= GetItemCount() || subItem < 0) return {};
  const auto& cells = rows_[static_cast<std::size_t>(item)].cells;
  return subItem < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(subItem)] : std::string();
}

bool ListView::SetItemData(int item, std::uintptr_t data) {
  if (item < 0 || item >= GetItemCount()) return false;
  rows_[static_cast<std::size_t>(item)].data = data;
  return true;
}

std::uintptr_t ListView::GetItemData(int item) const {
  return item >= 0 && item < GetItemCount() ? rows_[static_cast<std::size_t>(item)].data : 0;
}

bool ListView::SetCheck(int item, bool checked) {
  return SetItemState(item, checked ? kChecked : kUnchecked, LVIS_STATEIMAGEMASK);
}

// A row without a state image reads as unchecked.
bool ListView::GetCheck(int item) const { return GetItemState(item, LVIS_STATEIMAGEMASK) == kChecked; }

unsigned ListView::GetItemState(int item, unsigned mask) const {
  return item >= 0 && item < GetItemCount() ? rows_[static_cast<std::size_t>(item)].state & mask : 0;
}

bool ListView::SetItemState(int item, unsigned state, unsigned mask) {
  // -1 changes each row separately, without the single-selection or focus exclusivity below.
  if (item == -1) {  // every row, as the system's control does
    for (int i = 0; i < GetItemCount(); ++i) ChangeState(i, state, mask);
    return true;
  }
  if (item < 0 || item >= GetItemCount()) return false;
  // Under LVS_SINGLESEL the other rows are deselected first, so their LVN_ITEMCHANGED notices come
  // before the one for the row being selected.
  if ((state & mask & LVIS_SELECTED) && (Style() & LVS_SINGLESEL))
    for (int i = 0; i < GetItemCount(); ++i)
      if (i != item) ChangeState(i, 0, LVIS_SELECTED);
  // Focus is exclusive whatever the style.
  if (state & mask & LVIS_FOCUSED)
    for (int i = 0; i < GetItemCount(); ++i)
      if (i != item) ChangeState(i, 0, LVIS_FOCUSED);
  ChangeState(item, state, mask);
  return true;
}

void ListView::ChangeState(int item, unsigned state, unsigned mask) {
  if (item < 0 || item >= GetItemCount()) return;
  Row& row = rows_[static_cast<std::size_t>(item)];
  const unsigned old = row.state;
  // Only the masked bits are replaced. For example, old = SELECTED|FOCUSED, state 0 and mask
  // SELECTED gives FOCUSED.
  const unsigned next = (old & ~mask) | (state & mask);
  // With no change there is no notice, so a handler that sets the same state again does not
  // recurse.
  if (next == old) return;
  row.state = next;
  Redraw();
  ListViewNotify notify;
  notify.item = item;
  notify.newState = next;
  notify.oldState = old;
  notify.changed = LVIF_STATE;
  notify.data = row.data;
  // The notice is sent after the state is stored, so a handler that reads the state sees the new
  // value.
  SendNotify(notify.header, LVN_ITEMCHANGED);
}

int ListView::GetNextSelected(int after) const {
  for (int i = std::max(0, after + 1); i < GetItemCount(); ++i)
    if (rows_[static_cast<std::size_t>(i)].state & LVIS_SELECTED) return i;
  return -1;
}

void ListView::RedrawItems(int first, int last) {
  // The whole control is repainted, but only when the range touches the visible rows, counting the
  // partial row.
  if (first > last || last < top_ || first >= top_ + VisibleRows() + 1) return;
  Redraw();
}

int ListView::ColumnFormat(int column) const {
  return column >= 0 && column < GetColumnCount() ? columns_[static_cast<std::size_t>(column)].format : LVCFMT_LEFT;
}

int ListView::GetSelectedCount() const {
  return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.state & LVIS_SELECTED; }));
}

void ListView::SetExtendedStyle(std::uint32_t exStyle) {
  const bool hadChecks = ex_style_ & LVS_EX_CHECKBOXES;
  ex_style_ = exStyle;
  // Turning check boxes on gives an unchecked state to rows that have none; turning them off
  // leaves the states as they are.
  if (!hadChecks && (ex_style_ & LVS_EX_CHECKBOXES))
    for (Row& row : rows_)
      if (!(row.state & LVIS_STATEIMAGEMASK)) row.state |= kUnchecked;
  UpdateTip();
  Redraw();
}

int ListView::RowHeight() const {
  win::DeviceContext measure;
  measure.SelectFont(font_);
  // A row is tall enough for the check box plus 3 pixels, or for the text plus 4, whichever is
  // larger.
  return std::max(kCheckSize + 3, measure.GetTextMetrics().height + 4);
}

int ListView::HeaderHeight() const { return (Style() & LVS_NOCOLUMNHEADER) ? 0 : RowHeight() + 4; }

ListView::Strips ListView::ScrollStrips() const {
  // Each strip takes room from the other's direction: the sideways strip
  // can make the rows need the vertical one, which narrows the view.
  const win::Rect client = ClientRect();
  const int rowHeight = RowHeight();
  const int rowsArea = client.Height() - HeaderHeight();
  Strips strips;
  // Example: a 200-pixel client with a 20-pixel header and 18-pixel rows fits 10 rows, so 10 items
  // need no vertical strip. If the columns are then too wide, the horizontal strip takes height,
  // one row fewer fits, and the vertical strip appears.
  strips.rows = std::max(1, rowsArea / rowHeight);
  strips.vertical = GetItemCount() > strips.rows;
  strips.horizontal = ColumnsWidth() > client.Width() - (strips.vertical ? kScrollWidth : 0);
  if (strips.horizontal) {
    strips.rows = std::max(1, (rowsArea - kScrollWidth) / rowHeight);
    strips.vertical = GetItemCount() > strips.rows;
  }
  return strips;
}

int ListView::ViewWidth() const { return ClientRect().Width() - (HasScroll() ? kScrollWidth : 0); }

int ListView::ColumnsWidth() const {
  int width = 0;
  for (const Column& column : columns_) width += column.width;
  return width;
}

win::Rect ListView::HorizontalStripRect() const {
  const win::Rect client = ClientRect();
  return win::Rect{0, client.bottom - kScrollWidth, ViewWidth(), client.bottom};
}

win::Rect ListView::HorizontalThumbRect() const {
  const win::Rect strip = HorizontalStripRect();
  const int total = std::max(1, ColumnsWidth());
  // The thumb's place and size are proportional. For example, a 200-pixel strip, 400 pixels of
  // columns and left_ 100 put the thumb 50 pixels in; its width is ViewWidth scaled the same way,
  // and at least 8.
  const int left = strip.left + strip.Width() * left_ / total;
  const int width = std::max(8, strip.Width() * ViewWidth() / total);
  return win::Rect{left, strip.top + 2, std::min(strip.right, left + width), strip.bottom - 2};
}

// left_ stays within 0..(ColumnsWidth - ViewWidth); when the columns fit, it is 0.
void ListView::ClampHorizontalOffset() { left_ = std::clamp(left_, 0, std::max(0, ColumnsWidth() - ViewWidth())); }

bool ListView::EnsureVisible(int item) {
  if (item < 0 || item >= GetItemCount()) return false;
  if (item < top_) top_ = item;
  // The view scrolls only as far as needed for the row to be the last fully visible one.
  if (item >= top_ + VisibleRows()) top_ = item - VisibleRows() + 1;
  Redraw();
  return true;
}

win::Rect ListView::GetItemRect(int item) const {
  // The row starts where the scrolled columns start and reaches the view's
  // right edge at least.
  const int top = HeaderHeight() + (item - top_) * RowHeight();
  // Example: left_ 50, 300 pixels of columns and a 200-pixel view give a row from -50 to 250.
  return win::Rect{-left_, top, std::max(ViewWidth(), ColumnsWidth() - left_), top + RowHeight()};
}

win::Rect ListView::GetSubItemRect(int item, int subItem) const {
  const win::Rect row = GetItemRect(item);
  int left = row.left;
  // A subitem past the last column gets width 0.
  for (int c = 0; c < subItem && c < GetColumnCount(); ++c) left += columns_[static_cast<std::size_t>(c)].width;
  return win::Rect{left, row.top, left + GetColumnWidth(subItem), row.bottom};
}

win::Rect ListView::CheckBoxRect(int item) const {
  const win::Rect row = GetItemRect(item);
  return win::Rect::FromSize(row.left + 3, row.top + (row.Height() - kCheckSize) / 2, kCheckSize, kCheckSize);
}

int ListView::HitTest(win::Point p, int* subItem, bool* onCheckBox) const {
  const Strips strips = ScrollStrips();
  // Presses on the header, outside the client area or on a scroll strip hit nothing.
  if (p.y < HeaderHeight() || !ClientRect().Contains(p) || (strips.vertical && p.x >= ClientRect().right - kScrollWidth) ||
      (strips.horizontal && p.y >= ClientRect().bottom - kScrollWidth))
    return -1;
  const int item = top_ + (p.y - HeaderHeight()) / RowHeight();
  if (item >= GetItemCount()) return -1;
  if (subItem) {
    *subItem = 0;
    // subItem becomes the column under x, or stays 0 when x is past the last column.
    int left = -left_;
    for (int c = 0; c < GetColumnCount(); ++c) {
      left += columns_[static_cast<std::size_t>(c)].width;
      if (p.x < left) {
        *subItem = c;
        break;
      }
    }
  }
  // The check box takes presses one pixel beyond its edge.
  if (onCheckBox) *onCheckBox = (ex_style_ & LVS_EX_CHECKBOXES) && CheckBoxRect(item).Inflate(1, 1).Contains(p);
  return item;
}

LResult ListView::Notify(int code, int item, int subItem, win::Point p) {
  ListViewNotify notify;
  notify.item = item;
  notify.subItem = subItem;
  notify.point = p;
  // For item -1 the data is 0.
  notify.data = GetItemData(item);
  return SendNotify(notify.header, code);
}

void ListView::SelectOnly(int item) {
  // Other rows are deselected first. The target is then selected and focused before the other rows
  // lose focus, so some row always holds the focus.
  for (int i = 0; i < GetItemCount(); ++i)
    if (i != item) ChangeState(i, 0, LVIS_SELECTED);
  ChangeState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  for (int i = 0; i < GetItemCount(); ++i)
    if (i != item) ChangeState(i, 0, LVIS_FOCUSED);
}

void ListView::FocusOnly(int item) {
  ChangeState(item, LVIS_FOCUSED, LVIS_FOCUSED);
  for (int i = 0; i < GetItemCount(); ++i)
    if (i != item) ChangeState(i, 0, LVIS_FOCUSED);
}

// addToSelection (Ctrl+Shift) keeps the selected rows outside the range.
void ListView::SelectRange(int anchor, int item, bool addToSelection) {
  const int first = std::min(anchor, item);
  const int last = std::max(anchor, item);
  for (int i = 0; i < GetItemCount(); ++i) {
    if (i >= first && i <= last) ChangeState(i, LVIS_SELECTED, LVIS_SELECTED);
    else if (!addToSelection) ChangeState(i, 0, LVIS_SELECTED);
  }
  FocusOnly(item);
}

void ListView::Click(win::Point p, int code, bool control, bool shift) {
  const WindowHandle self = Handle();
  if (p.y < HeaderHeight()) {
    // A header press maps x through the scrolled column edges; a press past the last column sends
    // nothing.
    int left = -left_;
    for (int c = 0; c < GetColumnCount(); ++c) {
      left += columns_[static_cast<std::size_t>(c)].width;
      if (p.x < left) {
        Notify(LVN_COLUMNCLICK, -1, c);
        return;
      }
    }
    return;
  }
  const Strips strips = ScrollStrips();
  if (strips.vertical && p.x >= ClientRect().right - kScrollWidth) {
    if (strips.horizontal && p.y >= ClientRect().bottom - kScrollWidth) return;  // the corner between the strips
    const int middle = HeaderHeight() + (ClientRect().Height() - HeaderHeight()) / 2;
    // A press above or below the middle of the strip pages by one view of rows, whatever the
    // thumb's position.
    top_ = std::clamp(top_ + (p.y < middle ? -VisibleRows() : VisibleRows()), 0, GetItemCount() - VisibleRows());
    Redraw();
    return;
  }
  if (strips.horizontal && HorizontalStripRect().Contains(p)) {
    // A page sideways towards the press, as the vertical strip pages rows.
    const win::Rect thumb = HorizontalThumbRect();
    // A press on the thumb itself moves nothing.
    if (p.x < thumb.left) left_ -= ViewWidth();
    else if (p.x >= thumb.right) left_ += ViewWidth();
    ClampHorizontalOffset();
    Redraw();
    return;
  }
  int subItem = 0;
  bool onCheck = false;
  const int item = HitTest(p, &subItem, &onCheck);
  if (item >= 0) {
    // Only a left click toggles the check box, and selection then proceeds as for any click.
    if (onCheck && code == NM_CLICK) SetCheck(item, !GetCheck(item));
    // Right clicks and double clicks always select just the row.
    const bool several = !(Style() & LVS_SINGLESEL) && code == NM_CLICK;
    // Shift+click reaches from the mark, which stays where it is, so that
    // the next Shift+click reaches from the same row.
    const bool fromMark = several && shift && mark_ >= 0 && mark_ < GetItemCount();
    if (fromMark) {
      SelectRange(mark_, item, control);
    } else if (several && control) {
      // Ctrl+click flips this row's selection and leaves the other rows alone.
      ChangeState(item, GetItemState(item, LVIS_SELECTED) ^ LVIS_SELECTED, LVIS_SELECTED);
      FocusOnly(item);
    } else {
      SelectOnly(item);
    }
    // LVN_ITEMCHANGED handlers may have destroyed the control.
    if (!win::IsWindow(self)) return;
    if (!fromMark) mark_ = item;
  }
  // A click on empty space still notifies the parent, with item -1.
  if (win::IsWindow(self)) Notify(code, item, subItem, p);
}

void ListView::KeyDown(unsigned key) {
  // current is the focused row, else the first selected row, else -1.
  int current = GetNextSelected();
  for (int i = 0; i < GetItemCount(); ++i)
    if (GetItemState(i, LVIS_FOCUSED)) current = i;
  int to = current;
  switch (key) {
    // From -1, Down gives 0, and Up gives -2, which the clamp below turns into 0.
    case win::VK_UP: to = current - 1; break;
    case win::VK_DOWN: to = current + 1; break;
    case win::VK_HOME: to = 0; break;
    case win::VK_END: to = GetItemCount() - 1; break;
    case win::VK_PRIOR: to = current - VisibleRows(); break;
    case win::VK_NEXT: to = current + VisibleRows(); break;
    case win::VK_SPACE:
      if (current >= 0 && (ex_style_ & LVS_EX_CHECKBOXES)) SetCheck(current, !GetCheck(current));
      return;
    default:
      return;
  }
  if (GetItemCount() == 0) return;
  to = std::clamp(to, 0, GetItemCount() - 1);
  if (to == current) return;
  const WindowHandle self = Handle();
  // The high bit of GetKeyState means Shift is held now.
  if ((win::GetKeyState(win::VK_SHIFT) & 0x8000) && !(Style() & LVS_SINGLESEL)) {
    // The selection reaches from the mark to the row moved to; the mark stays.
    if (mark_ < 0 || mark_ >= GetItemCount()) mark_ = current >= 0 ? current : to;
    SelectRange(mark_, to, false);
  } else {
    SelectOnly(to);
    mark_ = to;
  }
  if (win::IsWindow(self)) EnsureVisible(to);
}

LResult ListView::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  const WindowHandle self = Handle();
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case win::WM_LBUTTONDOWN:
    case win::WM_RBUTTONDOWN:
    case win::WM_LBUTTONDBLCLK: {
      if (win::GetFocus() != self) win::SetFocus(self);
      if (!win::IsWindow(self)) return 0;
      // A true result from HeaderPress ends handling here, so a press it handles never reaches
      // Click.
      if (message != win::WM_RBUTTONDOWN && HeaderPress(win::PointFromParam(lParam), message == win::WM_LBUTTONDBLCLK))
        return 0;
      const int code = message == win::WM_LBUTTONDOWN ? NM_CLICK : message == win::WM_RBUTTONDOWN ? NM_RCLICK : NM_DBLCLK;
      Click(win::PointFromParam(lParam), code, (wParam & win::MK_CONTROL) != 0, (wParam & win::MK_SHIFT) != 0);
      return 0;
    }
    case win::WM_MOUSEMOVE:
      // tracking_ is 0 or more while a column divider is being dragged.
      if (tracking_ >= 0) TrackDivider(win::PointFromParam(lParam));
      else UpdateTip();  // a window made before its style was set
      return 0;
    case win::WM_LBUTTONUP:
      if (tracking_ >= 0) {
        TrackDivider(win::PointFromParam(lParam));
        EndDividerTracking();
      }
      return 0;
    case win::WM_CAPTURECHANGED:
      // Losing the capture drops a divider drag without calling EndDividerTracking.
      tracking_ = -1;
      return 0;
    case win::WM_SIZE:
      // A resize changes ViewWidth, and with it the range of left_.
      ClampHorizontalOffset();
      return Control::OnMessage(message, wParam, lParam);
    case win::WM_KEYDOWN:
      KeyDown(static_cast<unsigned>(wParam));
      return 0;
    case win::WM_MOUSEWHEEL: {
      const int notches = static_cast<std::int16_t>(win::HighWord(wParam)) / win::WHEEL_DELTA;
      top_ = std::clamp(top_ - notches * 3, 0, std::max(0, GetItemCount() - VisibleRows()));
      Redraw();
      return 0;
    }
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS:
      Redraw();
      return 0;
    default:
      return Control::OnMessage(message, wParam, lParam);
  }
}

ListView::ShownText ListView::CellShownText(int item, int subItem, const win::Rect& cell) const {
  win::Rect text = cell.Inflate(-4, 0);
  // With check boxes on, the first column's text starts 4 pixels right of the box.
  if (subItem == 0 && (ex_style_ & LVS_EX_CHECKBOXES)) text.left = CheckBoxRect(item).right + 4;
  return ShownText{GetItemText(item, subItem), text};
}

void ListView::DrawCell(win::DeviceContext& dc, int item, int subItem, const win::Rect& rect, bool selected) {
  if (subItem == 0 && (ex_style_ & LVS_EX_CHECKBOXES)) {
    const win::Rect box = CheckBoxRect(item);
    DrawSunkenBox(dc, box, colors::kWindow);
    if (GetCheck(item)) {
      dc.SelectPen(win::Pen::Solid(colors::kWindowText, 2));
      // The tick is two lines drawn inside the 13-pixel box.
      dc.MoveTo({box.left + 3, box.top + 6});
      dc.LineTo({box.left + 5, box.top + 9});
      dc.LineTo({box.left + 10, box.top + 3});
    }
  }
  dc.SetTextColor(selected ? colors::kHighlightText : colors::kWindowText);
  unsigned format = win::DT_VCENTER | win::DT_SINGLELINE | win::DT_END_ELLIPSIS | win::DT_NOPREFIX;
  // A cell with no column of its own, as when there are no columns, is drawn left-aligned.
  const int fmt = subItem < GetColumnCount() ? columns_[static_cast<std::size_t>(subItem)].format : LVCFMT_LEFT;
  if (fmt == LVCFMT_RIGHT) format |= win::DT_RIGHT;
  if (fmt == LVCFMT_CENTER) format |= win::DT_CENTER;
  const ShownText shown = CellShownText(item, subItem, rect);
  dc.DrawText(shown.text, shown.rect, format);
}

void ListView::DrawHeaderCell(win::DeviceContext& dc, int column, const win::Rect& rect) {
  DrawEdge(dc, rect, colors::kLight, colors::kShadow);
  dc.SetTextColor(colors::kWindowText);
  dc.DrawText(GetColumnText(column), rect.Inflate(-4, 0),
              win::DT_VCENTER | win::DT_SINGLELINE | win::DT_END_ELLIPSIS | win::DT_NOPREFIX);
}

void ListView::Paint(win::DeviceContext& dc) {
  PaintBackground(dc, WM_CTLCOLORLISTBOX, colors::kWindow);
  const win::Rect client = ClientRect();
  const int header = HeaderHeight();
  const Strips strips = ScrollStrips();
  const int viewRight = client.right - (strips.vertical ? kScrollWidth : 0);
  const int rowsBottom = client.bottom - (strips.horizontal ? kScrollWidth : 0);
  if (header > 0) {
    int left = -left_;
    // The header face spans the full width, including the area past the last column.
    dc.FillRect(win::Rect{0, 0, client.right, header}, colors::kFace);
    for (int c = 0; c < GetColumnCount(); ++c) {
      const win::Rect cell{left, 0, left + columns_[static_cast<std::size_t>(c)].width, header};
      auto saved = dc.Save();
      // Each header cell is clipped so that its text and edge stay inside the column.
      dc.IntersectClipRect(cell);
      DrawHeaderCell(dc, c, cell);
      dc.Restore(saved);
      left = cell.right;
    }
  }
  const bool focused = win::GetFocus() == Handle();
  // Without focus the selection is hidden unless LVS_SHOWSELALWAYS is set, and it is then drawn
  // grey instead of highlighted.
  const bool showSelection = focused || (Style() & LVS_SHOWSELALWAYS);
  auto saved = dc.Save();
  // Rows are clipped so they never draw over the header or the strips.
  dc.IntersectClipRect(win::Rect{0, header, viewRight, rowsBottom});
  for (int i = top_; i < std::min(GetItemCount(), top_ + strips.rows + 1); ++i) {
    const bool selected = showSelection && GetItemState(i, LVIS_SELECTED);
    const win::Rect row = GetItemRect(i);
    if (selected) {
      win::Rect band = row;
      // Without LVS_EX_FULLROWSELECT the selection band covers only the first column.
      if (!(ex_style_ & LVS_EX_FULLROWSELECT)) band.right = band.left + GetColumnWidth(0);
      dc.FillRect(band, focused ? colors::kHighlight : colors::kShadow);
    }
    for (int c = 0; c < std::max(1, GetColumnCount()); ++c) {
      auto cell = dc.Save();
      // With no columns, the whole row serves as a single cell for the item text.
      const win::Rect rect = GetColumnCount() ? GetSubItemRect(i, c) : row;
      dc.IntersectClipRect(rect);
      DrawCell(dc, i, c, rect, selected && (c == 0 || (ex_style_ & LVS_EX_FULLROWSELECT)));
      dc.Restore(cell);
    }
  }
  dc.Restore(saved);
  if (strips.vertical) {
    const win::Rect strip{client.right - kScrollWidth, header, client.right, rowsBottom};
    dc.FillRect(strip, colors::kFace);
    const int count = GetItemCount();
    // Example: a 200-pixel strip with 40 items and top_ 10 starts the thumb 50 pixels down; its
    // height is the visible rows scaled the same way, and at least 8.
    const int thumbTop = strip.top + strip.Height() * top_ / count;
    const int thumbHeight = std::max(8, strip.Height() * strips.rows / count);
    dc.FillRect(win::Rect{strip.left + 2, thumbTop, strip.right - 2, std::min(strip.bottom, thumbTop + thumbHeight)},
                colors::kShadow);
  }
  if (strips.horizontal) {
    // The corner where both strips meet is the strips' face too.
    dc.FillRect(win::Rect{0, rowsBottom, client.right, client.bottom}, colors::kFace);
    dc.FillRect(HorizontalThumbRect(), colors::kShadow);
  }
  if (Style() & win::WS_BORDER) DrawEdge(dc, client, colors::kShadow, colors::kLight);
}

}  // namespace app
