#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/windows/window.h"

// What a program tells its category and profile picker: how many profile
// rows each category has and the pictures they are cut from, the ids of its
// buttons, where it reports a choice, and the shared values it writes. The
// converter and the ripper differ only here, and each fills every field: the
// picker holds no program's pictures or ids of its own.

struct PickerArrow {
  int id = 0;
  int normal = 0;  // bitmap numbers
  int down = 0;
  int over = 0;
};

struct PickerConfig {
  // One entry per category, in category order.
  std::vector<int> profileCounts;
  std::vector<std::pair<int, int>> profileStrips;  // normal, highlighted
  int background = 0;
  int categoryStrip = 0;
  int categoryStripHot = 0;

  int categoryIdBase = 0;
  int profileIdBase = 0;
  int profileRight = 0;  // right edge of the profile rows

  PickerArrow profileUp;
  PickerArrow profileDown;
  PickerArrow categoryUp;
  PickerArrow categoryDown;

  // The choice goes to this window as `message` with (code, argument):
  // (profileCode, 0) category chosen, (profileCode, 1) profile chosen,
  // (uncheckCode, 0) the picker button is to be released.
  win::WindowHandle mainWindow = 0;
  win::MessageId message = 0;
  win::WParam profileCode = 4;
  win::WParam uncheckCode = 5;

  // The program's current category and profile, written on a choice.
  int* currentCategory = nullptr;
  int* currentProfileIndex = nullptr;
  // Optional: keeps a choice where the program reads it back (the ripper's
  // settings store); called before each of the two profile messages, with
  // the category and, before the second, the profile row (-1 before the
  // first: the profile is still the previous one).
  std::function<void(int category, int profileIndex)> storeChoice;

  int CategoryCount() const { return static_cast<int>(profileCounts.size()); }
};

// The pictures against the counts: every category's strip must hold exactly
// its rows (48 pixels each) and the label strips one 25-pixel label per
// category. Empty when they agree, else what disagrees. A picture that
// names a row the program does not have, or the reverse, would choose the
// wrong profile; the program refuses to start with it.
std::string CheckPickerPictures(const PickerConfig& config);
