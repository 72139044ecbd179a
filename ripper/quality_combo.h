#pragma once

#include <algorithm>

// The main window's two quality combos ("Highest", "Higher", "Normal",
// "Lower", "Lowest") stand for the profile's video and audio bit-rate
// choices counted from the top: selection s is choice 4 - s. Profiles list
// anywhere from one to thirteen bit rates, so both directions are kept
// inside what exists: a selection never names a choice the profile lacks,
// and a choice above the fifth shows as "Highest". Header only; UI thread.

inline constexpr int kQualityComboItems = 5;

// The bit-rate choice a combo selection stands for, within a list of
// `choices` entries; -1 when the list is empty or nothing is selected.
constexpr int QualityChoiceOf(int selection, int choices) {
  if (choices <= 0 || selection < 0 || selection >= kQualityComboItems) return -1;
  return std::min(kQualityComboItems - 1 - selection, choices - 1);
}

// The combo selection that shows bit-rate choice `choice`; -1 for none.
constexpr int QualitySelectionOf(int choice) {
  if (choice < 0) return -1;
  return std::max(kQualityComboItems - 1 - choice, 0);
}
