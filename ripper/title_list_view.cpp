/*
 * Carries out the title list's port calls on a progress list view. The columns are built once;
 * after that, rows are appended, edited, selected and given a progress bar in the status cell.
 * Each call first checks the row and the columns it writes, so a call made before the columns
 * exist, or with a stale row index, does nothing.
 */
#include "ripper/title_list_view.h"

#include <algorithm>
#include <string>

#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/window_placement.h"
#include "ripper/rip_time.h"

namespace {

struct ColumnSpec {
  const char* header;
  int width;
};
// These widths add up to kFixedColumnsWidth (290), so a change here must change that constant too.
constexpr ColumnSpec kFixedColumns[] = {{"", 25}, {"Title", 55}, {"Chapters", 60}, {"Start Time", 75}, {"End Time", 75}};

}  // namespace

void TitleListView::InitTitleListColumns() {
  if (GetColumnCount() > 0) return;
  int column = 0;
  for (const ColumnSpec& spec : kFixedColumns) InsertColumn(column++, spec.header, spec.width, app::LVCFMT_CENTER);
  const int listWidth = win::GetWindowRect(Handle()).Width();
  // For example, a 600-pixel list leaves 600 - 2 - the scroll width - 290 for Status; a list too
  // narrow gives 0 rather than a negative width.
  const int statusWidth = std::max(0, listWidth - 2 - kVerticalScrollWidth - kFixedColumnsWidth);
  InsertColumn(kStatusColumn, "Status", statusWidth, app::LVCFMT_CENTER);
  // The status column becomes the one whose cells can show a bar, which SetStatusText and
  // ShowRowProgress rely on.
  SetProgressColumn(kStatusColumn);
  SetHeaderCheckBox(kCheckColumn, true);
}

void TitleListView::SetStatusText(int row, const std::string& text) {
  if (row < 0 || row >= GetItemCount() || GetColumnCount() <= kStatusColumn) return;
  HideProgress(row);
  SetItemText(row, kStatusColumn, text);
}

int TitleListView::AddTitleRow(const TitleRowText& row) {
  if (GetColumnCount() < kColumnCount) return -1;
  const int item = InsertItem(GetItemCount(), "");
  if (item < 0) return -1;
  SetItemText(item, kNameColumn, row.name);
  SetItemText(item, kChaptersColumn, std::to_string(row.chapters));
  SetItemText(item, kStartColumn, FormatHms(row.startSeconds));
  SetItemText(item, kEndColumn, FormatHms(row.endSeconds));
  SetItemText(item, kStatusColumn, row.status);
  SetCheck(item, row.checked);
  return item;
}

void TitleListView::SelectRow(int row) {
  if (row < 0 || row >= GetItemCount()) return;
  constexpr unsigned kSelectedFocused = app::LVIS_SELECTED | app::LVIS_FOCUSED;
  const int mark = GetSelectionMark();
  // The old mark loses selection and focus here because the lines below set only the new row; a
  // mark equal to row is left alone.
  if (mark >= 0 && mark < GetItemCount() && mark != row) SetItemState(mark, 0, kSelectedFocused);
  ListView::SetSelectionMark(row);
  SetItemState(row, kSelectedFocused, kSelectedFocused);
  if (win::IsWindowVisible(Handle())) win::SetFocus(Handle());
  EnsureVisible(row);
}

void TitleListView::ShowRowProgress(int row, const std::string& text, int percent) {
  if (row < 0 || row >= GetItemCount() || GetColumnCount() <= kStatusColumn) return;
  const std::optional<CellProgress> before = RowProgress(row);
  // The bar's current percent is kept only while the bar is shown; a hidden bar counts as 0.
  const int shown = before && before->progressOn ? before->percent : 0;
  // A percent of 0 becomes 1 and 57 stays 57; -1 or 150 keep the bar's earlier percent, for
  // example 57, and change only the caption.
  ShowProgress(row, text);
  // A percent out of range changes the caption only.
  SetProgress(row, percent >= 0 && percent <= 100 ? std::max(1, percent) : shown);
}

void TitleListView::SetRangeTexts(int row, int startSeconds, int endSeconds) {
  if (row < 0 || row >= GetItemCount() || GetColumnCount() <= kEndColumn) return;
  SetItemText(row, kStartColumn, FormatHms(startSeconds));
  SetItemText(row, kEndColumn, FormatHms(endSeconds));
}
