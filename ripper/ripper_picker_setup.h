#pragma once

#include <string>
#include <vector>

#include "companions/picker_check.h"
#include "companions/picker_config.h"

// The ripper's format and profile picker: the converter's picker with
// fourteen categories (format indexes 0-13 of rip_formats.h; RealMedia is
// not offered), its own pictures and arrow ids, button ids from the
// process-wide bases below, and its choices sent to the main window as the
// registered task message with codes (4, 0), (4, 1) and (5, 0). Before each
// profile message the choice is stored as "CurrentFormat" and
// "CurrentProfile" in the program's settings key, where the task handler
// reads it. Before the picker is made, the program checks that format.xml,
// the counts and the pictures agree: a row must load the profile its
// picture names. UI thread.

inline constexpr int kRipperPickerCounts[] = {13, 6, 6, 6, 4, 6, 10, 7, 9, 9, 6, 9, 6, 8};

// The first category button's id, the first profile button's id (category
// c, row r: base + 40 c + r) and the right edge of the profile rows.
extern int RipperCategoryIdBase;
extern int RipperProfileIdBase;
extern int RipperProfileRight;

// `message` is the main window's registered task message.
PickerConfig RipperPickerConfig(win::WindowHandle mainWindow, win::MessageId message);

// The picker's formats as format.xml names them, in picker order, for the
// check against the file (CheckPickerWithFile); the program refuses to
// start on the check's message.
PickerCategories RipperPickerCategories();
