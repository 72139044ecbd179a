// Quorvix: the batch video converter. Opens its main window on the desktop
// and runs it until the user closes it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "converter/cvantorel_dlg.h"
#include "converter/product_constants.h"
#include "platform/app/wnd.h"
#include "platform/win/backend/display_backend.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/settings/settings_store.h"
#include "skin/skin_table.h"

namespace {

// A real display unless VELK_DISPLAY=headless asks for none; without one
// the program has nothing to show and says so.
bool OpenDisplay() {
  const char* asked = std::getenv("VELK_DISPLAY");
  const win::DisplayKind kind =
      asked && std::strcmp(asked, "headless") == 0 ? win::DisplayKind::kHeadless : win::DisplayKind::kSdl;
  std::string error;
  if (win::InitDisplay(kind, error)) return true;
  std::fprintf(stderr, "Quorvix: cannot show its window: %s.\n", error.c_str());
  return false;
}

std::string ReadSetting(const char* name, const std::string& fallback) {
  std::string value;
  if (win::ReadRegistryString(SettingsKeyPath, name, value) && !value.empty()) return value;
  win::WriteRegistryString(SettingsKeyPath, fallback, name);
  return fallback;
}

}  // namespace

int main() {
  if (!OpenDisplay()) return 1;
  const std::filesystem::path skin = win::ProgramFolder() / "skin" / "converter";
  win::SetSkinFolder(std::filesystem::exists(skin) ? skin : std::filesystem::path(VELK_SOURCE_SKIN_DIR));
  if (!skin::FillSkinTable(skin::kConverterSkinNumbers)) std::fprintf(stderr, "Quorvix: some skin pictures are missing\n");

  SavePathInUse = ReadSetting("SavePath", DefaultSavePath());
  ShutDownInUse = ReadSetting("ShutDown", DefaultShutDown);
  VersionInUse = ProductVersion;

  CvantorelDlg window;
  const int result = window.DoModal();
  skin::ReleaseSkinTable();
  return result < 0 ? 1 : 0;
}
