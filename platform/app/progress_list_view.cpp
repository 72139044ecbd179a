/*
 * Extends ListView so a chosen column can show a progress bar with a caption per row, plus check
 * boxes drawn from an optional image strip and a header cell that holds a check box. progress_
 * holds one CellProgress per row, kept at the same index as its row by the insert and delete
 * hooks. ShowProgress, SetProgress and HideProgress change an entry and redraw that row. DrawCell
 * and CellShownText both use ShowsBar to choose between the bar and ordinary text. ListLook
 * supplies colors and pictures, and each picture has a plain-drawing fallback.
 */
#include "platform/app/progress_list_view.h"

#include <algorithm>

namespace app {
namespace {
constexpr unsigned kCellText = win::DT_VCENTER | win::DT_SINGLELINE | win::DT_END_ELLIPSIS | win::DT_NOPREFIX;

unsigned AlignmentOf(int format) {
  if (format == LVCFMT_CENTER) return win::DT_CENTER;
  if (format == LVCFMT_RIGHT) return win::DT_RIGHT;
  return 0;
}
}  // namespace

void ProgressListView::SetLook(ListLook look) {
  look_ = std::move(look);
  Redraw();
}

std::optional<ProgressListView::CellProgress> ProgressListView::RowProgress(int item) const {
  if (!Exists(item)) return std::nullopt;
  // Returns a copy of the row's state, or nullopt for a row that does not exist.
  return progress_[static_cast<std::size_t>(item)];
}

bool ProgressListView::ShowProgress(int item, const std::string& caption) {
  if (!Exists(item)) return false;
  CellProgress& p = progress_[static_cast<std::size_t>(item)];
  p.progressOn = true;
  // Showing a bar always starts from 0 percent with the caption on.
  p.percent = 0;
  p.captionOn = true;
  p.caption = caption;
  RedrawItems(item, item);
  return true;
}

bool ProgressListView::SetProgress(int item, int percent) {
  if (!Exists(item)) return false;
  // The value is stored as given. DrawBar clamps it to 0..100 when painting.
  progress_[static_cast<std::size_t>(item)].percent = percent;
  RedrawItems(item, item);
  return true;
}

bool ProgressListView::HideProgress(int item) {
  if (!Exists(item)) return false;
  CellProgress& p = progress_[static_cast<std::size_t>(item)];
  p.progressOn = false;
  // Hiding keeps the caption text, so a later ShowProgress replaces it.
  p.percent = 0;
  RedrawItems(item, item);
  return true;
}

void ProgressListView::SetHeaderCheckBox(int column, bool checked) {
  header_check_column_ = column;
  header_checked_ = checked;
  Redraw();
}

void ProgressListView::OnItemInserted(int item) {
  // Out-of-range indexes are clamped, so the new entry goes at the front or the end and the vector
  // stays as long as the row count.
  progress_.insert(progress_.begin() + std::clamp(item, 0, static_cast<int>(progress_.size())), CellProgress{});
}

void ProgressListView::OnItemDeleted(int item) {
  if (Exists(item)) progress_.erase(progress_.begin() + item);
}

void ProgressListView::OnAllItemsDeleted() { progress_.clear(); }

void ProgressListView::DrawCheckBox(win::DeviceContext& dc, const win::Rect& box, bool checked) {
  const win::Bitmap& strip = look_.checks;
  // Without a usable strip, the box is drawn sunken, with a two-segment tick when checked.
  if (strip.IsEmpty() || strip.Width() < 2) {
    DrawSunkenBox(dc, box, colors::kWindow);
    if (checked) {
      dc.SelectPen(win::Pen::Solid(colors::kWindowText, 2));
      dc.MoveTo({box.left + 3, box.top + 6});
      dc.LineTo({box.left + 5, box.top + 9});
      dc.LineTo({box.left + 10, box.top + 3});
    }
    return;
  }
  // The strip holds two frames side by side: unchecked on the left and checked on the right. Each
  // frame is drawn centred in the box.
  const int frame = strip.Width() / 2;
  const win::Rect from = win::Rect::FromSize(checked ? frame : 0, 0, frame, strip.Height());
  const win::Rect to = win::Rect::FromSize(box.left + (box.Width() - frame) / 2, box.top + (box.Height() - strip.Height()) / 2,
                                           frame, strip.Height());
  dc.AlphaBlend(to, strip, from, 255, true);
}

bool ProgressListView::ShowsBar(int item, int subItem) const {
  // Only cells in progress_column_ of a row whose bar is on draw a bar.
  return subItem == progress_column_ && Exists(item) && progress_[static_cast<std::size_t>(item)].progressOn;
}

ListView::ShownText ProgressListView::CellShownText(int item, int subItem, const win::Rect& cell) const {
  if (!ShowsBar(item, subItem)) return ListView::CellShownText(item, subItem, cell);
  const CellProgress& progress = progress_[static_cast<std::size_t>(item)];
  // A bar cell reports its caption (empty when the caption is off) within the same 3-px inset that
  // DrawBar uses.
  return ShownText{progress.captionOn ? progress.caption : std::string(), cell.Inflate(-3, -3)};
}

int ProgressListView::HeaderCellWidth(int column) const {
  // The check column's width is the check box size plus 8 px of padding.
  if (column == header_check_column_) return HeaderCheckSize() + 8;
  return ListView::HeaderCellWidth(column);
}

void ProgressListView::DrawBar(win::DeviceContext& dc, const win::Rect& cell, const CellProgress& progress) {
  const win::Rect bar = cell.Inflate(-3, -3);
  dc.FillRect(bar, look_.barTrack);
  const int percent = std::clamp(progress.percent, 0, 100);
  // Example: a 200-px bar at 37 percent fills 74 px.
  const int filled = bar.Width() * percent / 100;
  if (filled > 0) {
    const win::Rect fill{bar.left, bar.top, bar.left + filled, bar.bottom};
    // A fill picture, when set, is stretched over the filled part. Otherwise the part is filled
    // with a flat color.
    if (!look_.barFillPicture.IsEmpty())
      dc.StretchBlt(fill, look_.barFillPicture, win::Rect{0, 0, look_.barFillPicture.Width(), look_.barFillPicture.Height()});
    else
      dc.FillRect(fill, look_.barFill);
  }
  if (progress.captionOn && !progress.caption.empty()) {
    dc.SetBkMode(win::BackgroundMode::kTransparent);
    dc.SetTextColor(look_.barText);
    dc.DrawText(progress.caption, bar, kCellText | win::DT_CENTER);
  }
}

void ProgressListView::DrawCell(win::DeviceContext& dc, int item, int subItem, const win::Rect& rect, bool selected) {
  dc.SetBkMode(win::BackgroundMode::kTransparent);
  // A faint grid line under each row keeps long lists readable.
  dc.FillRect(win::Rect{rect.left, rect.bottom - 1, rect.right, rect.bottom}, look_.gridLine);
  if (ShowsBar(item, subItem)) {
    // A bar cell draws no check box and no cell text.
    DrawBar(dc, rect, progress_[static_cast<std::size_t>(item)]);
    return;
  }
  // The row check box goes only in the first column, and only while LVS_EX_CHECKBOXES is on.
  if (subItem == 0 && (GetExtendedStyle() & LVS_EX_CHECKBOXES)) DrawCheckBox(dc, CheckBoxRect(item), GetCheck(item));
  dc.SetTextColor(selected ? look_.selectedText : look_.text);
  const ShownText shown = CellShownText(item, subItem, rect);
  dc.DrawText(shown.text, shown.rect, kCellText | AlignmentOf(ColumnFormat(subItem)));
}

void ProgressListView::DrawHeaderCell(win::DeviceContext& dc, int column, const win::Rect& rect) {
  if (look_.header.IsEmpty()) {
    DrawEdge(dc, rect, colors::kLight, colors::kShadow);
  } else {
    dc.StretchBlt(rect, look_.header, win::Rect{0, 0, look_.header.Width(), look_.header.Height()});
    // With a header picture, a 1-px divider is drawn at the right edge, 4 px short of the top and
    // bottom.
    dc.FillRect(win::Rect{rect.right - 1, rect.top + 4, rect.right, rect.bottom - 4}, look_.headerDivider);
  }
  if (column == header_check_column_) {
    const int size = HeaderCheckSize();
    DrawCheckBox(dc, win::Rect::FromSize(rect.left + (rect.Width() - size) / 2, rect.top + (rect.Height() - size) / 2, size, size),
                 header_checked_);
    // The check column's header shows only the centred box, without column text.
    return;
  }
  dc.SetBkMode(win::BackgroundMode::kTransparent);
  dc.SetTextColor(look_.headerText);
  dc.DrawText(GetColumnText(column), rect.Inflate(-4, 0), kCellText | AlignmentOf(ColumnFormat(column)));
}

}  // namespace app
