/*
 * Checks and stages the files of a disc folder before libdvdread opens it. FilesFolder finds where
 * the files sit: the folder itself when it holds VIDEO_TS.IFO or VIDEO_TS.BUP, else its VIDEO_TS
 * or video_ts subfolder. CheckFiles walks those entries and refuses the first one that is neither
 * a regular file nor a folder. Make builds a temporary folder of links and written files, and its
 * destructor deletes that folder. Names are compared in upper case throughout.
 */
#include "platform/outside/tolmire/dvd_disc_view.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace tolmire {
namespace {

namespace fs = std::filesystem;

std::string Upper(std::string name) {
  // Going through unsigned char keeps bytes above 127 in UTF-8 names from reaching toupper as
  // negative values.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return name;
}

// libdvdread looks a name up in the folder it was given first, then in its
// VIDEO_TS (or video_ts): the names it may open there.
bool IsDvdFileName(const std::string& name) {
  const std::string upper = Upper(name);
  // rfind with position 0 only tests a prefix; for example, "vts_01_1.vob" becomes "VTS_01_1.VOB"
  // and matches.
  return upper.rfind("VIDEO_TS.", 0) == 0 || upper.rfind("VTS_", 0) == 0;
}

const char* KindOf(const fs::file_status& status) {
  switch (status.type()) {
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::socket: return "a socket";
    case fs::file_type::character: return "a character device";
    case fs::file_type::block: return "a block device";
    case fs::file_type::not_found: return "a link to nothing";
    default: return "something else";
  }
}

// Empty when `entry` may be opened (a regular file, through links; a
// folder, which open() does not wait on either).
std::string CheckEntry(const fs::path& entry) {
  std::error_code error;
  // fs::status follows links, so a link to a regular file passes, while a dangling link reports
  // not_found.
  const fs::file_status status = fs::status(entry, error);
  if (fs::is_regular_file(status) || fs::is_directory(status)) return {};
  // A missing target also sets `error`; that case falls through to the "a link to nothing" wording
  // instead.
  if (error && status.type() != fs::file_type::not_found)
    return "\"" + entry.string() + "\" cannot be looked at: " + error.message();
  return "\"" + entry.string() + "\" is " + KindOf(status) + ", not a regular file";
}

}  // namespace

std::string DvdDiscView::FilesFolder(const std::string& location) {
  std::error_code error;
  const fs::path root(location);
  if (!fs::is_directory(root, error)) return {};
  // As libdvdread: the files in the folder itself, else in its VIDEO_TS.
  for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    const std::string name = Upper(it->path().filename().string());
    if (name == "VIDEO_TS.IFO" || name == "VIDEO_TS.BUP") return root.string();
  }
  // When both names are folders, "VIDEO_TS" wins.
  for (const char* name : {"VIDEO_TS", "video_ts"})
    if (fs::is_directory(root / name, error)) return (root / name).string();
  // With no disc files and no subfolder, the folder itself is returned, so the result is empty
  // only for a non-folder.
  return root.string();
}

std::string DvdDiscView::CheckFiles(const std::string& location) {
  std::error_code error;
  const fs::file_status status = fs::status(location, error);
  if (!fs::is_directory(status)) {
    // A path that is not a folder must be an image file or a block device.
    if (fs::is_regular_file(status) || fs::is_block_file(status)) return {};
    if (error && status.type() != fs::file_type::not_found)
      return "\"" + location + "\" cannot be looked at: " + error.message();
    return "\"" + location + "\" is " + KindOf(status) + ", not a disc image or a drive";
  }
  const std::string files = FilesFolder(location);
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(files, error), end; !error && it != end; it.increment(error))
    entries.push_back(it->path());
  if (error) return "\"" + files + "\" cannot be read: " + error.message();
  // When the files sit in a subfolder, the parent is searched first too, so its DVD-named entries
  // are checked as well.
  if (fs::path(files) != fs::path(location)) {
    for (fs::directory_iterator it(location, error), end; !error && it != end; it.increment(error))
      if (IsDvdFileName(it->path().filename().string())) entries.push_back(it->path());
  }
  // Sorting makes the reported entry the first offender in path order, not in directory order.
  std::sort(entries.begin(), entries.end());
  for (const fs::path& entry : entries)
    if (std::string why = CheckEntry(entry); !why.empty()) return why;
  return {};
}

std::unique_ptr<DvdDiscView> DvdDiscView::Make(const std::string& location,
                                               const std::map<std::string, std::string>& linked,
                                               const std::map<std::string, std::vector<std::uint8_t>>& written,
                                               std::string& error) {
  const std::string files = FilesFolder(location);
  if (files.empty()) {
    error = "\"" + location + "\" is no folder";
    return nullptr;
  }
  std::error_code failure;
  // mkdtemp replaces the trailing XXXXXX in place, so `pattern` then names the folder it made.
  std::string pattern = (fs::temp_directory_path(failure) / "velk-dvd-view-XXXXXX").string();
  if (failure || !mkdtemp(pattern.data())) {
    error = "no folder for a view of \"" + location + "\" can be made";
    return nullptr;
  }
  // From here on the view removes what it made, whatever fails.
  std::unique_ptr<DvdDiscView> view(new DvdDiscView(pattern));
  // Files always go under VIDEO_TS in the view, whichever layout the disc used.
  const fs::path folder = fs::path(pattern) / "VIDEO_TS";
  fs::create_directory(folder, failure);
  std::map<std::string, fs::path> found;  // by upper-case name
  for (fs::directory_iterator it(files, failure), end; !failure && it != end; it.increment(failure)) {
    const std::string name = it->path().filename().string();
    found[Upper(name)] = fs::absolute(it->path());
    // Names in `linked` or `written` get their own entry below, under the upper-case key, instead
    // of a link to the same name.
    if (linked.count(Upper(name)) || written.count(Upper(name))) continue;
    fs::create_symlink(fs::absolute(it->path()), folder / name, failure);
  }
  for (const auto& [name, other] : linked) {
    // A name present in both maps is written, not linked.
    if (failure || written.count(name)) continue;
    const auto target = found.find(Upper(other));
    // The target is looked up case-insensitively among the disc's files, for example
    // "VIDEO_TS.BUP"; a missing one fails the whole view.
    if (target == found.end()) failure = std::make_error_code(std::errc::no_such_file_or_directory);
    else fs::create_symlink(target->second, folder / name, failure);
  }
  for (const auto& [name, bytes] : written) {
    if (failure) break;
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) failure = std::make_error_code(std::errc::io_error);
  }
  // Returning null destroys `view`, which removes the partial folder.
  if (failure) {
    error = "the view of \"" + location + "\" cannot be made: " + failure.message();
    return nullptr;
  }
  return view;
}

DvdDiscView::~DvdDiscView() {
  std::error_code ignored;
  // remove_all deletes the links themselves, not their targets, so the disc's files stay as they
  // are.
  fs::remove_all(location_, ignored);
}

}  // namespace tolmire
