/*
 * Shows a modal dialog for choosing files or a folder, built on Dialog. The constructor lays out a
 * path field, a list, a filter box and OK/Cancel buttons; the filter box is left out for folders.
 * OnInitDialog fills the filter box and lists the start folder, and each move to another folder
 * runs Navigate, which refreshes the list through Fill. Fill keeps entries_ in the list's row
 * order, so rows index entries_. OnOK turns the selection into chosen_, and the Choose functions
 * run the dialog and return that result.
 */
#include "platform/app/file_chooser.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/app/combo_box.h"
#include "platform/app/edit.h"
#include "platform/app/list_view.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/window_placement.h"

namespace app {
namespace fs = std::filesystem;

// Letters are compared case-insensitively byte by byte; '?' matches one character and '*' matches
// any run. On a mismatch, the last '*' is made to take one more character. For "ab.txt" against
// "*.txt", the star takes "ab" before ".txt" matches. "*.*" matches names that have no dot,
// because it returns early here.
bool MatchesPattern(const std::string& name, const std::string& pattern) {
  if (pattern == "*.*" || pattern == "*") return true;
  // Iterative wildcard match with one back-tracking point.
  std::size_t n = 0, p = 0, star = std::string::npos, mark = 0;
  auto same = [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); };
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Trailing stars are skipped, so they match an empty rest. An empty pattern matches only an
  // empty name.
  return p == pattern.size();
}

FileChooserDialog::FileChooserDialog(std::string title, std::vector<FileFilter> filters, bool folders, bool multiple,
                                     fs::path start)
    : filters_(std::move(filters)), folders_(folders), multiple_(multiple) {
  std::error_code error;
  // If the current path cannot be read, the error form gives an empty path, and Navigate then
  // lists nothing.
  folder_ = start.empty() ? fs::current_path(error) : start;
  // With no filters given, a single match-all filter is used.
  if (filters_.empty()) filters_.push_back({"All Files", {"*.*"}});
  DialogLayout layout;
  layout.caption = std::move(title);
  const win::Rect screen = win::GetScreenRect();
  // The dialog is centred on the screen here; OnInitDialog recentres it on the owner.
  layout.rect = win::Rect::FromSize(screen.left + (screen.Width() - 480) / 2, screen.top + (screen.Height() - 360) / 2, 480, 360);
  layout.style = win::WS_POPUP | win::WS_BORDER | win::WS_SYSMENU;
  const std::uint32_t stop = win::WS_VISIBLE | win::WS_TABSTOP;
  layout.items = {
      {0, "Static", {10, 8, 470, 24}, win::WS_VISIBLE, layout.caption},
      {kPathId, "Edit", {10, 28, 470, 50}, stop | win::WS_BORDER, ""},
      {kListId, "SysListView32", {10, 56, 470, 290},
       stop | win::WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS | (multiple ? 0u : LVS_SINGLESEL), ""},
      {kFilterId, "ComboBox", {10, 298, 300, 398}, stop | CBS_DROPDOWNLIST, ""},
      {IDOK, "Button", {310, 296, 385, 320}, stop | BS_DEFPUSHBUTTON, "OK"},
      {IDCANCEL, "Button", {395, 296, 470, 320}, stop, "Cancel"},
  };
  // Item 3 is the filter box; in folder mode it is removed, so Control(kFilterId) is null and Fill
  // uses the first filter.
  if (folders_) layout.items.erase(layout.items.begin() + 3);
  SetLayout(std::move(layout));
}

std::vector<std::string> FileChooserDialog::Entries() const { return entries_; }

bool FileChooserDialog::OnInitDialog() {
  if (auto* list = dynamic_cast<ListView*>(Control(kListId))) list->InsertColumn(0, "Name", 440);
  if (auto* filter = dynamic_cast<ComboBox*>(Control(kFilterId))) {
    for (const FileFilter& f : filters_) filter->AddString(f.name);
    filter->SetCurSel(0);
  }
  Navigate(folder_);
  CenterWindow();
  return true;
}

LResult FileChooserDialog::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  // Its body is its caption (the title above the folder field lets the
  // mouse through to it).
  if (message == win::WM_NCHITTEST) return win::HTCAPTION;
  return Dialog::OnMessage(message, wParam, lParam);
}

void FileChooserDialog::Navigate(const fs::path& folder) {
  std::error_code error;
  // Paths that are not folders are ignored. weakly_canonical resolves ".." steps; if it fails, the
  // path is kept as given.
  if (!fs::is_directory(folder, error)) return;
  folder_ = fs::weakly_canonical(folder, error);
  if (error) folder_ = folder;
  Fill();
}

void FileChooserDialog::Fill() {
  entries_.clear();
  std::vector<std::string> dirs, files;
  const auto* filterBox = dynamic_cast<ComboBox*>(Control(kFilterId));
  // No selection (-1) falls to the first filter, and an index past the end falls to the last.
  const int filterIndex = filterBox ? std::max(0, filterBox->GetCurSel()) : 0;
  const FileFilter& filter = filters_[static_cast<std::size_t>(std::min<int>(filterIndex, static_cast<int>(filters_.size()) - 1))];
  std::error_code error;
  // Listing stops at the first error; folders denied to the process are skipped.
  for (fs::directory_iterator it(folder_, fs::directory_options::skip_permission_denied, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Names starting with a dot are hidden.
    if (name.empty() || name[0] == '.') continue;
    std::error_code kind;
    if (it->is_directory(kind)) {
      dirs.push_back(name + "/");
    } else if ((!folders_ || filesToo_) && std::any_of(filter.patterns.begin(), filter.patterns.end(),
                                        [&](const std::string& p) { return MatchesPattern(name, p); })) {
      files.push_back(name);
    }
  }
  std::sort(dirs.begin(), dirs.end());
  std::sort(files.begin(), files.end());
  // ".." comes first unless this is a root. Folders and then files follow, each sorted byte by
  // byte, so case affects the order.
  if (folder_.has_parent_path() && folder_ != folder_.root_path()) entries_.push_back("..");
  entries_.insert(entries_.end(), dirs.begin(), dirs.end());
  entries_.insert(entries_.end(), files.begin(), files.end());
  if (auto* list = dynamic_cast<ListView*>(Control(kListId))) {
    list->DeleteAllItems();
    for (std::size_t i = 0; i < entries_.size(); ++i) list->InsertItem(static_cast<int>(i), entries_[i]);
  }
  if (Wnd* path = Control(kPathId)) path->SetText(folder_.string());
}

void FileChooserDialog::Open(int row) {
  if (row < 0 || row >= static_cast<int>(entries_.size())) return;
  const std::string& name = entries_[static_cast<std::size_t>(row)];
  // Entries ending in '/' are folders; a file row accepts the dialog through OnOK, which reads the
  // list's selection.
  if (name == "..") Navigate(folder_.parent_path());
  else if (name.back() == '/') Navigate(folder_ / name.substr(0, name.size() - 1));
  else OnOK();
}

void FileChooserDialog::OnOK() {
  // Enter in the folder field goes to the folder typed.
  if (win::GetFocus() == Item(kPathId)) {
    const fs::path typed = Control(kPathId)->Text();
    std::error_code error;
    // Enter in the path field on the folder already shown falls through and accepts.
    if (fs::is_directory(typed, error) && typed != folder_) {
      Navigate(typed);
      return;
    }
  }
  chosen_.clear();
  if (folders_) {
    if (filesToo_) {
      // A file selected is the answer; otherwise the folder shown.
      if (auto* list = dynamic_cast<ListView*>(Control(kListId))) {
        const int row = list->GetNextSelected();
        if (row >= 0 && row < static_cast<int>(entries_.size())) {
          const std::string& name = entries_[static_cast<std::size_t>(row)];
          if (name != ".." && name.back() != '/') chosen_.push_back(folder_ / name);
        }
      }
    }
    if (chosen_.empty()) chosen_.push_back(folder_);
  } else if (auto* list = dynamic_cast<ListView*>(Control(kListId))) {
    // ".." and folders are skipped; with single choice, the first file ends the loop.
    for (int row = list->GetNextSelected(); row >= 0; row = list->GetNextSelected(row)) {
      const std::string& name = entries_[static_cast<std::size_t>(row)];
      if (name != ".." && name.back() != '/') chosen_.push_back(folder_ / name);
      if (!multiple_ && !chosen_.empty()) break;
    }
    // With no file selected, the dialog stays open.
    if (chosen_.empty()) return;  // nothing to give yet
  }
  EndDialog(IDOK);
}

bool FileChooserDialog::OnCommand(int id, int code, WindowHandle) {
  if (id == kFilterId && code == CBN_SELCHANGE) {
    Fill();
    return true;
  }
  return false;
}

bool FileChooserDialog::OnNotify(const NotifyHeader& header, LResult& result) {
  if (header.id == kListId && header.code == NM_DBLCLK) {
    // Double-clicking empty space gives an item out of range, which Open ignores.
    Open(reinterpret_cast<const ListViewNotify*>(&header)->item);
    return true;
  }
  return false;
}

// Gives an empty list when the dialog is cancelled or cannot be made.
std::vector<fs::path> ChooseFiles(WindowHandle owner, const std::string& title, const std::vector<FileFilter>& filters,
                                  bool multiple, const fs::path& start) {
  FileChooserDialog dialog(title, filters, false, multiple, start);
  if (dialog.DoModal(owner) != IDOK) return {};
  return dialog.Chosen();
}

std::optional<fs::path> ChooseFolder(WindowHandle owner, const std::string& title, const fs::path& start) {
  // With no filters, only the default match-all filter exists, and it is unused because folder
  // mode lists no files.
  FileChooserDialog dialog(title, {}, true, false, start);
  if (dialog.DoModal(owner) != IDOK || dialog.Chosen().empty()) return std::nullopt;
  return dialog.Chosen().front();
}

std::optional<fs::path> ChooseFolderOrFile(WindowHandle owner, const std::string& title, const FileFilter& files,
                                           const fs::path& start) {
  // The filter box is left out in folder mode, so this one filter is the only one that applies.
  FileChooserDialog dialog(title, {files}, true, false, start);
  dialog.AlsoChooseFiles();
  if (dialog.DoModal(owner) != IDOK || dialog.Chosen().empty()) return std::nullopt;
  return dialog.Chosen().front();
}

}  // namespace app
