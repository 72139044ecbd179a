// The list view's column widths as the user changes them from the header
// (dragging a divider, fitting a column with a double click on it) and the
// tip that shows a cell's text drawn cut.
#include <algorithm>
#include <cstdlib>

#include "platform/app/list_view.h"
#include "platform/app/tooltip.h"
#include "platform/win/windows/input_routing.h"

namespace app {

bool ListView::SetColumnWidth(int column, int width) {
  if (column < 0 || column >= GetColumnCount()) return false;
  columns_[static_cast<std::size_t>(column)].width = std::max(0, width);
  ClampHorizontalOffset();
  Redraw();
  return true;
}

int ListView::TextWidth(const std::string& text) const {
  if (text.empty()) return 0;
  win::DeviceContext measure;
  measure.SelectFont(font_);
  return measure.GetTextExtent(text).cx;
}

int ListView::HeaderCellWidth(int column) const { return TextWidth(GetColumnText(column)) + 8; }

int ListView::FittingColumnWidth(int column) const {
  if (column < 0 || column >= GetColumnCount()) return 0;
  int width = (Style() & LVS_NOCOLUMNHEADER) ? 0 : HeaderCellWidth(column);
  win::DeviceContext measure;
  measure.SelectFont(font_);
  for (int item = 0; item < GetItemCount(); ++item) {
    const win::Rect cell = GetSubItemRect(item, column);
    const ShownText shown = CellShownText(item, column, cell);
    // What the cell keeps around its text (padding, a check box) stays.
    const int around = cell.Width() - shown.rect.Width();
    const int text = shown.text.empty() ? 0 : measure.GetTextExtent(shown.text).cx;
    width = std::max(width, text + around);
  }
  return width;
}

int ListView::DividerAt(win::Point p) const {
  if (p.y < 0 || p.y >= HeaderHeight() || p.x < 0 || p.x >= ClientRect().right) return -1;
  // The nearest divider within the grip; of dividers in one place (columns
  // dragged down to nothing) the last, so that such a column can be
  // dragged open again.
  int found = -1;
  int nearest = kDividerGrip;
  int edge = -left_;
  for (int c = 0; c < GetColumnCount(); ++c) {
    edge += columns_[static_cast<std::size_t>(c)].width;
    const int distance = std::abs(p.x - edge);
    if (distance <= nearest) {
      found = c;
      nearest = distance;
    }
  }
  return found;
}

bool ListView::IsCellTextCut(int item, int subItem) const {
  if (item < 0 || item >= GetItemCount() || subItem < 0 || subItem >= GetColumnCount()) return false;
  const ShownText shown = CellShownText(item, subItem, GetSubItemRect(item, subItem));
  return !shown.text.empty() && TextWidth(shown.text) > shown.rect.Width();
}

bool ListView::HeaderPress(win::Point p, bool doubleClick) {
  const int column = DividerAt(p);
  if (column < 0) return false;
  if (doubleClick) {
    SetColumnWidth(column, FittingColumnWidth(column));
    return true;
  }
  // The capture first: taking it tells its last holder, which may be us.
  win::SetCapture(Handle());
  tracking_ = column;
  track_from_x_ = p.x;
  track_from_width_ = GetColumnWidth(column);
  return true;
}

void ListView::TrackDivider(win::Point p) {
  if (tracking_ >= 0) SetColumnWidth(tracking_, track_from_width_ + p.x - track_from_x_);
}

void ListView::EndDividerTracking() {
  tracking_ = -1;
  if (win::GetCapture() == Handle()) win::ReleaseCapture();
}

std::string ListView::TipTextAt(win::Point p) const {
  if (tracking_ >= 0) return std::string();
  int subItem = 0;
  const int item = HitTest(p, &subItem);
  if (item < 0 || !GetSubItemRect(item, subItem).Contains(p) || !IsCellTextCut(item, subItem)) return std::string();
  return CellShownText(item, subItem, GetSubItemRect(item, subItem)).text;
}

void ListView::UpdateTip() {
  if (!(ex_style_ & LVS_EX_INFOTIP)) {
    tip_.reset();
    tip_tool_ = 0;
    return;
  }
  if (!IsCreated() || tip_tool_ == Handle()) return;
  if (!tip_) tip_ = std::make_unique<ToolTip>();
  if (tip_tool_) tip_->DelTool(tip_tool_);
  tip_->AddTool(Handle(), [this](win::Point p) { return TipTextAt(p); });
  tip_tool_ = Handle();
}

}  // namespace app
