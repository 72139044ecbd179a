#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/app/list_view.h"
#include "platform/win/drawing/bitmap.h"

// The list kit with progress cells: a report list view whose rows may show
// one cell as a progress bar with a caption written over it, and whose look
// (header face, check boxes, bar colours) comes from pictures and colours
// the program gives it. Each row keeps its own progress record, in step with
// inserted and deleted rows. A bar's cell counts its caption as its text:
// fitting the column makes room for the caption, and a cut caption shows
// whole in the list's tip.
//
// UI thread. A row or column that does not exist is left alone by every
// call here.

namespace app {

struct ListLook {
  // Header band, stretched over each header cell; empty: the plain face.
  win::Bitmap header;
  win::COLORREF headerText = colors::kWindowText;
  win::COLORREF headerDivider = colors::kShadow;
  // Check boxes: two square frames side by side, unchecked then checked;
  // empty: the plain drawn boxes.
  win::Bitmap checks;
  win::COLORREF text = colors::kWindowText;
  win::COLORREF selectedText = colors::kHighlightText;
  win::COLORREF gridLine = win::RGB(232, 232, 232);
  // The bar: its track, its filled part (a picture stretched over the
  // filled width, else the colour) and the caption's colour.
  win::COLORREF barTrack = win::RGB(225, 228, 234);
  win::COLORREF barFill = win::RGB(64, 140, 220);
  win::Bitmap barFillPicture;
  win::COLORREF barText = win::RGB(20, 20, 20);
};

class ProgressListView : public ListView {
 public:
  struct CellProgress {
    bool progressOn = false;
    int percent = 0;
    bool captionOn = false;
    std::string caption;
  };

  void SetLook(ListLook look);
  const ListLook& Look() const { return look_; }
  // The column a row's bar is drawn in.
  void SetProgressColumn(int column) { progress_column_ = column; }
  int ProgressColumn() const { return progress_column_; }

  // The row's record; none for a row that does not exist.
  std::optional<CellProgress> RowProgress(int item) const;
  // Turns the bar on at 0 % with the caption; false for a missing row.
  bool ShowProgress(int item, const std::string& caption);
  bool SetProgress(int item, int percent);
  bool HideProgress(int item);
  // Header cell of a column with a check box drawn in it (checked or not).
  void SetHeaderCheckBox(int column, bool checked);

 protected:
  void DrawCell(win::DeviceContext& dc, int item, int subItem, const win::Rect& rect, bool selected) override;
  void DrawHeaderCell(win::DeviceContext& dc, int column, const win::Rect& rect) override;
  ShownText CellShownText(int item, int subItem, const win::Rect& cell) const override;
  int HeaderCellWidth(int column) const override;
  void OnItemInserted(int item) override;
  void OnItemDeleted(int item) override;
  void OnAllItemsDeleted() override;

 private:
  void DrawCheckBox(win::DeviceContext& dc, const win::Rect& box, bool checked);
  void DrawBar(win::DeviceContext& dc, const win::Rect& cell, const CellProgress& progress);
  bool Exists(int item) const { return item >= 0 && item < static_cast<int>(progress_.size()); }
  bool ShowsBar(int item, int subItem) const;
  int HeaderCheckSize() const { return look_.checks.IsEmpty() ? 13 : look_.checks.Height(); }

  ListLook look_;
  int progress_column_ = 0;
  int header_check_column_ = -1;
  bool header_checked_ = false;
  std::vector<CellProgress> progress_;
};

}  // namespace app
