#pragma once

#include "platform/app/progress_list_view.h"

// The main window's job list: row i shows job i of JobList in six columns
// (check box, source, start, end, output, status), the status cell turning
// into a progress bar while the job runs. The queue reaches the bar through
// the three progress calls below; each does nothing for a row that does not
// exist or a list without the status column.
//
// UI thread. The caption it shows is copied from the feed threads' shared
// progress text under that text's lock.

class CXListCtrl : public app::ProgressListView {
 public:
  static constexpr int kStatusColumn = 5;

  // Bar on at 0 %, captioned with the progress text as it stands now.
  void ShowRowProgress(int row);
  void SetRowProgress(int row, int percent);
  // The bar of row CurrentJobIndex off.
  void ClearCurrentRowProgress();
};
