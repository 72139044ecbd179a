/*
 * Creates a folder path one level at a time from the root down, so each parent exists before its
 * child is made. The folder check runs both before and after the walk.
 */
#include "companions/directory_path.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsSeparator(char c) { return c == '/'; }

}  // namespace

bool CreateDirectoryPath(std::string& path, std::string* error) {
  if (path.empty()) {
    if (error) *error = "No folder was given.";
    return false;
  }
  if (!IsSeparator(path.back())) path.push_back('/');
  if (IsFolder(path)) return true;
  // Starts at 1 so the leading "/" of an absolute path never yields an empty level; for "a/b/" the
  // levels tried are "a" and then "a/b".
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (!IsSeparator(path[i])) continue;
    const std::string level = path.substr(0, i);
    if (IsFolder(level)) continue;
    if (::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) {
      if (error) *error = "Cannot create the folder " + level + ": " + std::strerror(errno);
      return false;
    }
  }
  if (IsFolder(path)) return true;
  if (error) *error = "Cannot create the folder " + path;
  return false;
}
