#pragma once

#include "platform/app/control.h"

// Class "msctls_progress32": a range (default 0..100), a position kept
// inside it, a step (default 10). PBM_SETRANGE, PBM_SETRANGE32, PBM_SETPOS,
// PBM_DELTAPOS, PBM_SETSTEP, PBM_STEPIT (wraps to the low end past the
// high one, as the system's control does), PBM_GETPOS, PBM_GETRANGE.
// Stable API.

namespace app {

inline constexpr const char* kProgressClass = "msctls_progress32";

class ProgressBar : public Control {
 public:
  void SetRange(int low, int high);
  int SetPos(int pos);  // the previous position
  int GetPos() const { return pos_; }
  int Low() const { return low_; }
  int High() const { return high_; }
  // Filled width for a client width: width × (pos − low) / (high − low).
  int FilledWidth(int width) const;

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;
  void Paint(win::DeviceContext& dc) override;

 private:
  int low_ = 0;
  int high_ = 100;
  int pos_ = 0;
  int step_ = 10;
};

}  // namespace app
