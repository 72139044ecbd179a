#pragma once

#include <functional>
#include <span>

// A docked option panel keeps some of the main window's quick option
// combos in step with its rows. Each program lists which row drives which
// combo and how the combo's index follows the row's choice (the bit-rate
// combos list their values the other way round). Header only; UI thread.

struct QuickComboMirror {
  int rowId = 0;
  int comboId = 0;
  // The combo index that shows the row's choice; null: the same index.
  int (*comboIndexOf)(int choice) = nullptr;
};

// Tells `select` the combo and index that mirror row `rowId`'s new choice;
// nothing for a row no combo mirrors, or when `select` is empty.
inline void MirrorToQuickCombo(std::span<const QuickComboMirror> mirrors, int rowId, int choice,
                               const std::function<void(int comboId, int index)>& select) {
  if (!select) return;
  for (const QuickComboMirror& mirror : mirrors) {
    if (mirror.rowId == rowId) select(mirror.comboId, mirror.comboIndexOf ? mirror.comboIndexOf(choice) : choice);
  }
}
