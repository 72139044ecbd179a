#pragma once

#include <string>
#include <vector>

#include "companions/picker_check.h"
#include "companions/picker_config.h"

// The converter's picker: fifteen categories with the row counts of its
// profile list, its own pictures, and its choices sent to the main window
// as WM_CONVERT_JOB. Before the picker is made, the program checks that
// format.xml, the counts and the pictures agree: a row must load the
// profile its picture names.

inline constexpr int kConverterPickerCounts[] = {13, 6, 6, 6, 4, 6, 10, 7, 9, 9, 6, 38, 9, 6, 8};

PickerConfig ConverterPickerConfig(win::WindowHandle mainWindow);

// The picker's device categories as format.xml names them, in picker
// order, for the check against the file (CheckPickerWithFile).
PickerCategories ConverterPickerCategories();
