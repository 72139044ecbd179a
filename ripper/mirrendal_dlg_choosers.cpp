/*
 * Adapts the framework's choosers to the ripper's string interface: each method asks the platform
 * chooser for a path and returns it as a string, or none when the user cancels. The disc-source
 * chooser also lists "*.iso" images beside the folders.
 */
#include "ripper/mirrendal_dlg_choosers.h"

#include "platform/app/file_chooser.h"

std::optional<std::string> SystemRipChoosers::ChooseFolder(win::WindowHandle owner, const std::string& title,
                                                           const std::string& start) {
  const std::optional<std::filesystem::path> chosen = app::ChooseFolder(owner, title, start);
  if (!chosen) return std::nullopt;
  return chosen->string();
}

std::optional<std::string> SystemRipChoosers::ChooseDiscSource(win::WindowHandle owner, const std::string& title,
                                                               const std::string& start) {
  const std::optional<std::filesystem::path> chosen =
      app::ChooseFolderOrFile(owner, title, {"DVD Images", {"*.iso"}}, start);
  if (!chosen) return std::nullopt;
  return chosen->string();
}
