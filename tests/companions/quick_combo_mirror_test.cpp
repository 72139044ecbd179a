// The table that keeps a main window's quick combos in step with its docked
// option panel's rows.

#include "companions/quick_combo_mirror.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr int FromTheTop(int choice) { return 4 - choice; }

constexpr QuickComboMirror kMirrors[] = {{101, 1122, nullptr}, {103, 1036, &FromTheTop}, {110, 1124, nullptr}};

TEST(MirrorToQuickCombo, AMirroredRowSelectsItsComboAtTheIndexItsRuleGives) {
  const struct Case {
    int rowId;
    int choice;
    std::vector<std::pair<int, int>> selected;
  } cases[] = {
      {101, 3, {{1122, 3}}},   // the same index
      {103, 0, {{1036, 4}}},   // counted from the top
      {103, 4, {{1036, 0}}},
      {110, -1, {{1124, -1}}},  // nothing chosen: nothing selected
      {109, 2, {}},            // a row no combo mirrors
      {104, 1, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, int>> selected;
    MirrorToQuickCombo(kMirrors, c.rowId, c.choice, [&](int combo, int index) { selected.emplace_back(combo, index); });
    EXPECT_EQ(selected, c.selected) << "row " << c.rowId << " choice " << c.choice;
  }
}

TEST(MirrorToQuickCombo, WithoutAMainWindowToTellNothingHappens) {
  // A panel made without the port: calling the empty port would throw.
  const std::function<void(int, int)> empty;
  EXPECT_NO_THROW(MirrorToQuickCombo(kMirrors, 101, 2, empty));
  EXPECT_NO_THROW(MirrorToQuickCombo(kMirrors, 103, 2, {}));
}

}  // namespace
