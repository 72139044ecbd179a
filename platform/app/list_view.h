#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/app/control.h"

// Class "SysListView32" in report mode: columns with a header, rows with
// a text per column, optional check boxes (LVS_EX_CHECKBOXES, a box at the
// left of column 0), selection, full-row selection look, item data,
// vertical scrolling (wheel, keys, the scroll strip at the right).
//
// Selection: a click or a moving key selects one row. Without
// LVS_SINGLESEL, Ctrl+click adds or drops a row; Shift+click selects the
// rows from the selection mark to the one clicked instead of what was
// selected (Ctrl+Shift+click adds them to it), and Shift with a moving key
// selects from the mark to the row moved to.
//
// The selection mark is the anchor of those ranges: the row a user's plain
// or Ctrl click, or a key without Shift, last selected (or one set with
// SetSelectionMark); -1 for none. Shift leaves it where it is. Deleting
// rows keeps it on its row, or -1 when that row goes.
//
// Notifications (WM_NOTIFY, ListViewNotify): LVN_ITEMCHANGED for every
// change of an item's selection, focus or check state (LVIS_STATEIMAGEMASK:
// IndexToStateImageMask(1) unchecked, (2) checked), whoever made it;
// LVN_COLUMNCLICK (subItem = column) on a header click; NM_CLICK, NM_DBLCLK
// and NM_RCLICK on the rows (item -1 below the last row).
// Keys: Up/Down/Home/End/Page Up/Page Down move the selection; Space
// toggles the selected row's check box.
//
// Columns keep the widths they were inserted with until the user changes
// them: a press on a header divider (the right edge of a column, a few
// pixels either side) drags it, the column following the pointer; a double
// click on a divider fits the column to its longest text, header included.
// Columns wider than the list together scroll sideways through the strip
// at its bottom. With LVS_EX_INFOTIP, resting the pointer on a cell whose
// text is drawn cut shows its whole text in a tip.
//
// Subclasses draw cells and header cells their own way (progress in a
// cell, an image in the header) through DrawCell and DrawHeaderCell, and
// keep per-row records of their own in step through the row hooks.
// Stable API.

namespace app {

inline constexpr const char* kListViewClass = "SysListView32";

class ToolTip;

class ListView : public Control {
 public:
  // Width of the vertical scroll strip (and height of the sideways one).
  static constexpr int kVerticalScrollWidth = 14;
  // How far from a header divider a press still takes it.
  static constexpr int kDividerGrip = 4;

  ListView();
  ~ListView() override;

  int InsertColumn(int index, const std::string& text, int width, int format = LVCFMT_LEFT);
  int GetColumnCount() const { return static_cast<int>(columns_.size()); }
  int GetColumnWidth(int column) const;
  // Negative widths are taken as 0; false for a column that does not exist.
  bool SetColumnWidth(int column, int width);
  // The width that shows the header's and every row's text of the column
  // uncut.
  int FittingColumnWidth(int column) const;
  std::string GetColumnText(int column) const;
  // The column whose divider lies at a client point of the header, -1 none.
  int DividerAt(win::Point p) const;
  // Whether the cell's text is drawn cut (ended with an ellipsis).
  bool IsCellTextCut(int item, int subItem) const;

  int InsertItem(int index, const std::string& text);  // -1 when out of range
  bool DeleteItem(int item);
  void DeleteAllItems();
  int GetItemCount() const { return static_cast<int>(rows_.size()); }
  bool SetItemText(int item, int subItem, const std::string& text);
  std::string GetItemText(int item, int subItem) const;
  bool SetItemData(int item, std::uintptr_t data);
  std::uintptr_t GetItemData(int item) const;

  bool SetCheck(int item, bool checked);
  bool GetCheck(int item) const;
  // LVIS_SELECTED, LVIS_FOCUSED and the state image bits.
  unsigned GetItemState(int item, unsigned mask) const;
  bool SetItemState(int item, unsigned state, unsigned mask);
  int GetNextSelected(int after = -1) const;  // -1: none
  int GetSelectedCount() const;
  int GetSelectionMark() const { return mark_; }
  // Any value; one outside the rows reads back as set, as the system's does.
  void SetSelectionMark(int item) { mark_ = item; }
  // Repaints the rows first..last.
  void RedrawItems(int first, int last);

  void SetExtendedStyle(std::uint32_t exStyle);
  std::uint32_t GetExtendedStyle() const { return ex_style_; }

  int TopIndex() const { return top_; }
  // How far the columns are scrolled sideways, in pixels.
  int HorizontalOffset() const { return left_; }
  bool EnsureVisible(int item);
  int RowHeight() const;
  int HeaderHeight() const;
  // Client rectangles.
  win::Rect GetItemRect(int item) const;
  win::Rect GetSubItemRect(int item, int subItem) const;
  win::Rect CheckBoxRect(int item) const;
  // The row at a client point (-1 none), its column, and whether the point
  // is on its check box.
  int HitTest(win::Point p, int* subItem = nullptr, bool* onCheckBox = nullptr) const;

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;
  void Paint(win::DeviceContext& dc) override;
  virtual void DrawCell(win::DeviceContext& dc, int item, int subItem, const win::Rect& rect, bool selected);
  // The header cell of a column: its face and text.
  virtual void DrawHeaderCell(win::DeviceContext& dc, int column, const win::Rect& rect);
  // Row hooks, called after the row list changed.
  virtual void OnItemInserted(int item) {}
  virtual void OnItemDeleted(int item) {}
  virtual void OnAllItemsDeleted() {}
  // Text format of a column (LVCFMT_*).
  int ColumnFormat(int column) const;
  // The text a cell shows and the rectangle it is fitted into, for the
  // cell's rectangle `cell`: the row's text inside the padding (and right
  // of the check box in column 0). A subclass that draws something else in
  // a cell says so here, so that fitting and tips measure what is drawn.
  struct ShownText {
    std::string text;
    win::Rect rect;
  };
  virtual ShownText CellShownText(int item, int subItem, const win::Rect& cell) const;
  // The width a header cell needs for what it shows.
  virtual int HeaderCellWidth(int column) const;
  int TextWidth(const std::string& text) const;

 private:
  struct Column {
    std::string text;
    int width;
    int format;
  };
  struct Row {
    std::vector<std::string> cells;
    unsigned state = 0;  // LVIS_SELECTED | LVIS_FOCUSED, state image bits
    std::uintptr_t data = 0;
  };
  // Which scroll strips show, and the rows that fit beside them.
  struct Strips {
    bool vertical = false;
    bool horizontal = false;
    int rows = 1;
  };
  void ChangeState(int item, unsigned state, unsigned mask);
  void SelectOnly(int item);
  void FocusOnly(int item);
  // Selects anchor..item (either order) and moves the focus to item; the
  // rows outside stay selected only when adding.
  void SelectRange(int anchor, int item, bool addToSelection);
  void Click(win::Point p, int code, bool control, bool shift);
  void KeyDown(unsigned key);
  Strips ScrollStrips() const;
  int VisibleRows() const { return ScrollStrips().rows; }
  bool HasScroll() const { return ScrollStrips().vertical; }
  // Client width the columns show in (the list less its vertical strip).
  int ViewWidth() const;
  int ColumnsWidth() const;
  win::Rect HorizontalStripRect() const;
  win::Rect HorizontalThumbRect() const;
  void ClampHorizontalOffset();
  LResult Notify(int code, int item, int subItem, win::Point p = {});
  // Column sizing from the header (list_view_columns.cpp).
  bool HeaderPress(win::Point p, bool doubleClick);
  void TrackDivider(win::Point p);
  void EndDividerTracking();
  std::string TipTextAt(win::Point p) const;
  void UpdateTip();

  std::vector<Column> columns_;
  std::vector<Row> rows_;
  std::uint32_t ex_style_ = 0;
  int top_ = 0;
  int left_ = 0;
  int mark_ = -1;
  // The divider being dragged: its column, and where the drag began.
  int tracking_ = -1;
  int track_from_x_ = 0;
  int track_from_width_ = 0;
  std::unique_ptr<ToolTip> tip_;
  WindowHandle tip_tool_ = 0;
};

}  // namespace app
