#pragma once

#include "platform/win/drawing/geometry.h"

// Where the gallery puts each control (client coordinates of its window);
// the gallery's test looks for the controls at these places.

namespace gallery {

inline constexpr win::Size kWindow{560, 400};
inline constexpr win::Rect kTitle{20, 8, 320, 26};
inline constexpr win::Rect kGroup{10, 34, 300, 184};
inline constexpr win::Rect kStatic{22, 56, 230, 90};
inline constexpr win::Rect kIcon{258, 56, 290, 88};
inline constexpr win::Rect kEdit{22, 104, 142, 124};
inline constexpr win::Rect kReadOnly{154, 104, 290, 124};
inline constexpr win::Rect kProgress{20, 196, 300, 208};
inline constexpr win::Rect kCombo{20, 224, 180, 324};  // bottom: the list's reach
inline constexpr win::Rect kScrollBar{320, 34, 333, 184};
inline constexpr win::Rect kFade{350, 34, 530, 167};
inline constexpr win::Rect kButton{350, 196, 419, 218};
inline constexpr win::Rect kDisabledButton{430, 196, 499, 218};
inline constexpr win::Rect kOptionTree{350, 232, 540, 390};

}  // namespace gallery
