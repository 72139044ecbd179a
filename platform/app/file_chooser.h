#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/dialog.h"

// File and folder choosers drawn by the program itself (no desktop
// toolkit): a folder field, the folder's entries (folders first, then the
// files that match the chosen filter), a filter list, OK and Cancel.
// Double-clicking a folder (or ".." for the one above) enters it; OK with
// files selected returns them, OK in the folder chooser returns the folder
// shown. Typing a folder into the field and pressing Enter goes there. It
// opens centred on its owner and has no caption of its own: it is dragged
// by any point of its body that no control takes, like the programs'
// skinned windows, and a right-click there opens its system menu (Close).
// Stable API.

namespace app {

struct FileFilter {
  std::string name;                   // "Video Files"
  std::vector<std::string> patterns;  // "*.avi"; "*.*" or "*" matches all
};

// Empty when cancelled.
std::vector<std::filesystem::path> ChooseFiles(WindowHandle owner, const std::string& title,
                                               const std::vector<FileFilter>& filters, bool multiple,
                                               const std::filesystem::path& start = {});
std::optional<std::filesystem::path> ChooseFolder(WindowHandle owner, const std::string& title,
                                                  const std::filesystem::path& start = {});
// A folder chooser that also lists the files of the first filter: OK with
// such a file selected (or a double click on it) returns the file, else the
// folder shown. Empty when cancelled.
std::optional<std::filesystem::path> ChooseFolderOrFile(WindowHandle owner, const std::string& title,
                                                        const FileFilter& files,
                                                        const std::filesystem::path& start = {});

// True when the file name matches the pattern (* and ?, ASCII case ignored).
bool MatchesPattern(const std::string& name, const std::string& pattern);

class FileChooserDialog : public Dialog {
 public:
  enum Id { kPathId = 100, kListId = 101, kFilterId = 102 };
  FileChooserDialog(std::string title, std::vector<FileFilter> filters, bool folders, bool multiple,
                    std::filesystem::path start);

  const std::filesystem::path& Folder() const { return folder_; }
  // Entry names as listed ("..", folders ending in '/', then files).
  std::vector<std::string> Entries() const;
  void Navigate(const std::filesystem::path& folder);
  const std::vector<std::filesystem::path>& Chosen() const { return chosen_; }
  // Folder choosers only, before the dialog is created: list the files of
  // the first filter too and let OK choose one of them.
  void AlsoChooseFiles() { filesToo_ = true; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(int id, int code, WindowHandle control) override;
  bool OnNotify(const NotifyHeader& header, LResult& result) override;
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;

 private:
  void Fill();
  void Open(int row);

  std::vector<FileFilter> filters_;
  bool folders_;
  bool multiple_;
  bool filesToo_ = false;
  std::filesystem::path folder_;
  std::vector<std::filesystem::path> chosen_;
  std::vector<std::string> entries_;
};

}  // namespace app
