#pragma once

#include <filesystem>

// The converter's skin: its pictures' folder and the values its skinned
// controls read from the process-wide skin record (only the combo boxes
// read it here: their six pictures, two colours and the fade entry).
// Filled once at start-up on the UI thread, before the main window exists.

// The program's own skin folder: skin/converter beside the program.
std::filesystem::path ConverterSkinFolder();

// Points the picture lookup at `folder` and fills the record; false when a
// picture is missing (its role stays empty and the control draws without
// it).
bool LoadSkinResources(const std::filesystem::path& folder = ConverterSkinFolder());
