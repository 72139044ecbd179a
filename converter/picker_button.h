#pragma once

#include "skin/cx_skin_button.h"

// The profile picker's button on the main window: a skin button in
// check-box mode that writes the chosen profile's name from its left edge,
// leaving its right end to the arrow of its picture; a name too long for
// it ends in an ellipsis. UI thread.

class PickerButton : public CxSkinButton {
 public:
  static constexpr int kTextIndent = 8;
  static constexpr int kArrowWidth = 24;

 protected:
  void DrawCaption(win::DeviceContext& dc, const win::Rect& rect) override;
};
