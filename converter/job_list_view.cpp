/*
 * Each progress call first checks its row and the status column, so an out-of-range row, or a list
 * without that column, leaves the bar untouched.
 */
#include "converter/job_list_view.h"

#include "engine/ffmpeg_progress.h"
#include "engine/job_list.h"

void CXListCtrl::ShowRowProgress(int row) {
  if (row < 0 || row >= GetItemCount() || GetColumnCount() <= kStatusColumn) return;
  ShowProgress(row, CopyProgressCaption());
}

void CXListCtrl::SetRowProgress(int row, int percent) {
  if (row < 0 || row >= GetItemCount() || GetColumnCount() < kStatusColumn + 1) return;
  SetProgress(row, percent);
}

void CXListCtrl::ClearCurrentRowProgress() {
  // The row is read from CurrentJobIndex when the call is made.
  const int row = CurrentJobIndex;
  if (row < 0 || row >= GetItemCount() || GetColumnCount() < kStatusColumn + 1) return;
  HideProgress(row);
}
