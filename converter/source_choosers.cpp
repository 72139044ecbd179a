/*
 * Supplies the Add files filter list and the choosers backed by the framework. File choice opens
 * in the folder of the previous choice and then remembers the first chosen file's folder. Folder
 * choice turns the chosen path into a string, or returns none on cancel.
 */
#include "converter/source_choosers.h"

#include <utility>

namespace {

// Moves the name and its patterns into one FileFilter.
app::FileFilter Filter(std::string name, std::vector<std::string> patterns) {
  return app::FileFilter{std::move(name), std::move(patterns)};
}

}  // namespace

std::vector<app::FileFilter> SourceFileFilters() {
  // "*mpg" has no dot: it takes every name that ends in "mpg".
  return {
      Filter("All Supported Video",
             {"*.wmv", "*.wmp", "*.wm",   "*.asf",  "*.avi", "*.divx", "*.xvid", "*.mpeg", "*mpg", "*.mpe",
              "*.m1v", "*.m2v", "*.mpv2", "*.mp2v", "*.dat", "*.ts",   "*.tp",   "*.tpr",  "*.vob", "*.ratdvd",
              "*.mp4", "*.m4v", "*.m4p",  "*.m4b",  "*.3gp", "*.3gpp", "*.3g2",  "*.3gp2", "*.mkv", "*.rm",
              "*.rmvb", "*.ram", "*.rpm", "*.mov",  "*.qt",  "*.amr",  "*.flv"}),
      Filter("Windows Media Files", {"*.wmv", "*.wmp", "*.wm", "*.asf"}),
      Filter("AVI Video file", {"*.avi", "*.divx", "*.xvid"}),
      Filter("MPEG Media file", {"*.mpeg", "*mpg", "*.mpe", "*.m1v", "*.m2v", "*.mpv2", "*.mp2v", "*.ts", "*.tp", "*.tpr"}),
      Filter("DVD file", {"*.vob", "*.ratdvd"}),
      Filter("VCD file", {"*.dat"}),
      Filter("MPEG4 file", {"*.mp4", "*.m4v", "*.m4p", "*.m4b"}),
      Filter("3GP file", {"*.3gp", "*.3gpp", "*.3g2", "*.3gp2"}),
      Filter("Matroska Media file", {"*.mkv"}),
      Filter("Real Media file", {"*.rm", "*.rmvb", "*.ram", "*.rpm"}),
      Filter("Quicktime file", {"*.mov", "*.qt", "*.amr"}),
      Filter("Youtube Flash Video file", {"*.flv"}),
  };
}

std::vector<std::string> SystemChoosers::ChooseSourceFiles(win::WindowHandle owner,
                                                           const std::vector<app::FileFilter>& filters) {
  const auto chosen = app::ChooseFiles(owner, "Open", filters, true, last_folder_);
  std::vector<std::string> paths;
  // Each path becomes its string form, kept in the chooser's order.
  for (const auto& path : chosen) paths.push_back(path.string());
  // A cancel leaves the remembered folder as it was; otherwise the first file's parent is kept, so
  // "C:\v\a.avi" gives "C:\v".
  if (!chosen.empty()) last_folder_ = chosen.front().parent_path().string();
  return paths;
}

std::optional<std::string> SystemChoosers::ChooseFolder(win::WindowHandle owner, const std::string& title) {
  const auto folder = app::ChooseFolder(owner, title);
  // A cancelled choice returns none, never an empty string.
  if (!folder) return std::nullopt;
  return folder->string();
}
