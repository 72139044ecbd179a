#pragma once

#include <string>
#include <vector>

#include "companions/picker_config.h"

// The converter's picker: fifteen categories with the row counts of its
// profile list, its own pictures, and its choices sent to the main window
// as WM_CONVERT_JOB. Before the picker is made, the program checks that
// format.xml, the counts and the pictures agree: a row must load the
// profile its picture names.

inline constexpr int kConverterPickerCounts[] = {13, 6, 6, 6, 4, 6, 10, 7, 9, 9, 6, 38, 9, 6, 8};

PickerConfig ConverterPickerConfig(win::WindowHandle mainWindow);

// The number of profiles of every device category in a format.xml, in
// category order; empty when the file cannot be read.
std::vector<int> ProfileCountsInFile(const std::string& formatXmlPath);

// Empty when the file's counts, the picker's and its pictures agree; else
// a message that names the file and what disagrees.
std::string CheckConverterPicker(const PickerConfig& config, const std::string& formatXmlPath);
