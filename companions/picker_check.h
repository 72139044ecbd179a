#pragma once

#include <string>
#include <vector>

#include "companions/picker_config.h"

// Before a program makes its picker it checks that its format.xml, the
// picker's row counts and its pictures agree: a row must load the profile
// its picture names. Each program passes its category element names, in
// the picker's order, and the words its messages use for them.
// Reads the file; any thread.

struct PickerCategories {
  std::vector<std::string> elementNames;
  // What the messages call one of them and several: "category" and
  // "categories", "format" and "formats".
  std::string one;
  std::string many;
};

// The number of profiles each category lists in the file, in the given
// order; empty when the file cannot be read.
std::vector<int> CountProfilesInFile(const std::string& formatXmlPath, const std::vector<std::string>& elementNames);

// Empty when the file's counts, the picker's and its pictures agree; else
// a message that names the file and what disagrees.
std::string CheckPickerWithFile(const PickerConfig& config, const std::string& formatXmlPath,
                                const PickerCategories& categories);
