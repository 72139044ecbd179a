/*
 * Finds the skin folder beside the program; loading points picture lookup there first, then
 * installs the message box look, then returns what filling the skin record reports.
 */
#include "converter/converter_skin.h"

#include "converter/converter_message_box_look.h"
#include "platform/win/drawing/skin_resources.h"

std::filesystem::path ConverterSkinFolder() { return win::ProgramFolder() / "skin" / "converter"; }

bool LoadSkinResources(const std::filesystem::path& folder) {
  win::SetSkinFolder(folder);
  InstallMessageBoxLook(kConverterMessageBoxLook);
  return skin::FillSkinTable(kConverterSkinNumbers, kConverterSkinColors);
}
