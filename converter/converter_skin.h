#pragma once

#include <filesystem>

#include "skin/skin_table.h"

// The converter's skin: its pictures' folder and the values its skinned
// controls read from the process-wide skin record (only the combo boxes
// read it here: their six pictures, two colours and the fade entry).
// Filled once at start-up on the UI thread, before the main window exists.

// The converter's pictures for the record: only its combo boxes read it,
// so only the six combo roles are filled.
inline constexpr skin::SkinNumbers kConverterSkinNumbers{133, 134, 210, 136, 327, 328};
inline constexpr skin::SkinColors kConverterSkinColors{.comboLight = 0xFAFAFA, .comboDark = 0xDCDCDC};

// The program's own skin folder: skin/converter beside the program.
std::filesystem::path ConverterSkinFolder();

// Points the picture lookup at `folder` and fills the record; false when a
// picture is missing (its role stays empty and the control draws without
// it).
bool LoadSkinResources(const std::filesystem::path& folder = ConverterSkinFolder());
