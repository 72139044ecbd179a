#pragma once

#include <gtest/gtest.h>

#include "platform/win/drawing/geometry.h"

// Where a settings panel docked on a main window's right may stand, for
// both programs' tests on the headless screen: the window and the panel on
// the work area; flush against the window's right edge, as tall as it,
// wherever both fit side by side there; and never over the window's
// caption buttons (`captionButtons`, in the window's own pixels).
inline void ExpectPanelDockedOnWorkArea(const win::Rect& window, const win::Rect& panel, const win::Rect& workArea,
                                        const win::Rect& captionButtons) {
  EXPECT_EQ(window.Intersect(workArea), window) << "the window leaves the work area";
  EXPECT_EQ(panel.Intersect(workArea), panel) << "the panel leaves the work area";
  if (window.Width() + panel.Width() <= workArea.Width()) {
    EXPECT_EQ(panel.left, window.right) << "not flush against the window";
    EXPECT_EQ(panel.top, window.top);
    EXPECT_EQ(panel.Height(), window.Height());
  }
  EXPECT_TRUE(panel.Intersect(captionButtons.Offset(window.left, window.top)).IsEmpty())
      << "the panel covers the caption buttons";
}
