#pragma once

#include <string>

#include "platform/app/progress_list_view.h"
#include "ripper/rip_dialog_ports.h"

// The main window's title list (control 1212): one row per listed title in
// six centred columns (check box, name, chapters, rip start, rip end,
// status), the status cell turning into a progress bar while the row's
// title is ripped. It is the TitleListPort the dialog logic writes through;
// the window owns it, binds it to 1212, gives it its look and calls
// InitTitleListColumns once the control exists.
//
// UI thread. Every call leaves a row or column that does not exist alone.

class TitleListView : public app::ProgressListView, public TitleListPort {
 public:
  static constexpr int kCheckColumn = 0;
  static constexpr int kNameColumn = 1;
  static constexpr int kChaptersColumn = 2;
  static constexpr int kStartColumn = 3;
  static constexpr int kEndColumn = 4;
  static constexpr int kStatusColumn = 5;
  static constexpr int kColumnCount = 6;
  // 25 + 55 + 60 + 75 + 75: the status column takes the rest.
  static constexpr int kFixedColumnsWidth = 290;

  // The six columns, the status column as wide as the list's window leaves
  // (its width now, less 2, less the scroll strip), the check-box image in
  // the first header cell. Once; a second call changes nothing.
  void InitTitleListColumns();

  // TitleListPort.
  int RowCount() const override { return GetItemCount(); }
  bool IsRowChecked(int row) const override { return GetCheck(row); }
  std::string StatusText(int row) const override { return GetItemText(row, kStatusColumn); }
  // The text replaces a progress bar the cell showed.
  void SetStatusText(int row, const std::string& text) override;
  void RemoveAllRows() override { DeleteAllItems(); }
  // Appended after the last row; -1 when the columns are not set up.
  int AddTitleRow(const TitleRowText& row) override;
  // Selected and focused, the one before it no longer; the list takes the
  // focus while it is shown and scrolls the row into view.
  void SelectRow(int row) override;
  // The bar with the text as its caption; a percent of 0 to 100 is shown,
  // at least 1 so that a started title never looks untouched.
  void ShowRowProgress(int row, const std::string& text, int percent) override;
  void RemoveRow(int row) override { DeleteItem(row); }
  void SetRangeTexts(int row, int startSeconds, int endSeconds) override;
  void SetSelectionMark(int row) override { ListView::SetSelectionMark(row); }
};
