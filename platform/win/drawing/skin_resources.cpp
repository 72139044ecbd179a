/*
 * Finds numbered PNG pictures of the skin folder. Candidates lists a kind subfolder ("bitmaps" or
 * "icons") once under the mutex, keys each file by the number before the first '-' of its name,
 * and caches the listing by folder path; SetSkinFolder empties that cache. The loaders then read
 * the candidates in sorted path order and print a message on standard error when nothing usable is
 * found.
 */
#include "platform/win/drawing/skin_resources.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace win {
namespace {

// The mutex guards the folder and the listings. The state is allocated once and never freed, so it
// remains usable from other static objects' destructors.
struct SkinState {
  std::mutex mutex;
  std::filesystem::path folder;
  bool folder_set = false;
  // Files by number per kind folder, read once per folder.
  std::map<std::filesystem::path, std::multimap<int, std::filesystem::path>> listings;
};

SkinState& State() {
  static auto* state = new SkinState;
  return *state;
}

std::multimap<int, std::filesystem::path> ListFolder(const std::filesystem::path& folder) {
  std::multimap<int, std::filesystem::path> files;
  std::error_code error;
  // Errors end the walk without a message; a missing folder gives an empty listing, which is
  // cached like any other.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error) || it->path().extension() != ".png") continue;
    const std::string name = it->path().filename().string();
    const auto dash = name.find('-');
    // Names with no dash or starting with one are skipped; from_chars must consume everything
    // before the dash, so "12a-x.png" is skipped while "007-x.png" gives 7.
    if (dash == std::string::npos || dash == 0) continue;
    int number = 0;
    auto [end_of_number, parse_error] = std::from_chars(name.data(), name.data() + dash, number);
    if (parse_error != std::errc() || end_of_number != name.data() + dash) continue;
    files.emplace(number, it->path());
  }
  return files;
}

std::vector<std::filesystem::path> Candidates(const char* kind, int number, std::filesystem::path& folder_out) {
  SkinState& state = State();
  std::lock_guard lock(state.mutex);
  // The same default as SkinFolder, worked out here because the mutex is already held.
  const std::filesystem::path root = state.folder_set ? state.folder : ProgramFolder() / "skin";
  folder_out = root / kind;
  auto listing = state.listings.find(folder_out);
  if (listing == state.listings.end()) listing = state.listings.emplace(folder_out, ListFolder(folder_out)).first;
  std::vector<std::filesystem::path> found;
  auto [first, last] = listing->second.equal_range(number);
  for (auto it = first; it != last; ++it) found.push_back(it->second);
  // Files that share a number are tried in path order.
  std::sort(found.begin(), found.end());
  return found;
}

void ReportMissing(const char* what, int number, const std::filesystem::path& folder) {
  std::cerr << "Skin " << what << ' ' << number << " was not found in " << folder.string() << '\n';
}

}  // namespace

std::filesystem::path ProgramFolder() {
  std::error_code error;
  // The executable's symlink under /proc; if it cannot be read, the working directory is used
  // instead.
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path(error);
  return program.parent_path();
}

void SetSkinFolder(const std::filesystem::path& folder) {
  SkinState& state = State();
  std::lock_guard lock(state.mutex);
  state.folder = folder;
  state.folder_set = true;
  state.listings.clear();
}

std::filesystem::path SkinFolder() {
  SkinState& state = State();
  std::lock_guard lock(state.mutex);
  return state.folder_set ? state.folder : ProgramFolder() / "skin";
}

Bitmap LoadBitmapResource(int number) {
  std::filesystem::path folder;
  // Only the first candidate in path order is read: if it cannot be decoded, the result is empty
  // and later files are not tried.
  for (const auto& path : Candidates("bitmaps", number, folder)) {
    Bitmap bitmap = Bitmap::LoadPng(path);
    if (!bitmap.IsEmpty()) return bitmap;
    std::cerr << "Skin bitmap " << number << " could not be read from " << path.string() << '\n';
    return {};
  }
  ReportMissing("bitmap", number, folder);
  return {};
}

Bitmap LoadIconResource(int number, int size) {
  std::filesystem::path folder;
  Bitmap first;
  // Unreadable files are skipped; a file of the asked width wins, otherwise the first readable one
  // in path order is returned.
  for (const auto& path : Candidates("icons", number, folder)) {
    Bitmap icon = Bitmap::LoadPng(path);
    if (icon.IsEmpty()) continue;
    if (icon.Width() == size) return icon;
    if (first.IsEmpty()) first = std::move(icon);
  }
  if (first.IsEmpty()) ReportMissing("icon", number, folder);
  return first;
}

}  // namespace win
