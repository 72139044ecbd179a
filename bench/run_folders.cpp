/*
 * Makes and clears the folders a bench driver runs in. A PrivateSettingsFolder's constructor first
 * sweeps the temporary folder for same-prefix folders left by processes that no longer exist, then
 * makes its own with mkdtemp. Its destructor removes that folder with what it holds.
 * MakeOutputFolder turns the given folder into an absolute path, makes every missing level, and
 * reports the system's reason when no folder results.
 */
#include "bench/run_folders.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace bench {
namespace {

namespace fs = std::filesystem;

// The process id in "PREFIX-PID-XXXXXX", or 0 when the name is not of that shape.
long OwnerOf(const std::string& name, const std::string& prefix) {
  const std::string lead = prefix + "-";
  if (name.rfind(lead, 0) != 0) return 0;
  const std::size_t dash = name.find('-', lead.size());
  // The part after the pid must be exactly six characters, as mkdtemp leaves them, and the pid
  // must not be empty: "rip-4711-a1B2c3" gives 4711, while "rip--a1B2c3" gives 0.
  if (dash == std::string::npos || dash == lead.size() || name.size() - dash - 1 != 6) return 0;
  long pid = 0;
  for (std::size_t i = lead.size(); i < dash; ++i) {
    // A name with more than ten pid digits is refused.
    if (!std::isdigit(static_cast<unsigned char>(name[i])) || i - lead.size() > 9) return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  return pid;
}

// Our own folders of runs that are gone; nothing of another user's.
void RemoveLeftFolders(const fs::path& temporary, const std::string& prefix) {
  std::error_code error;
  for (fs::directory_iterator it(temporary, error), end; !error && it != end; it.increment(error)) {
    const long owner = OwnerOf(it->path().filename().string(), prefix);
    if (owner <= 0 || owner == static_cast<long>(::getpid())) continue;
    struct stat info {};
    // lstat does not follow links, so a link that bears a folder's name is skipped, as is any
    // folder another user owns.
    if (::lstat(it->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) continue;
    // Signal 0 only probes the process. The folder is kept while its process lives, or when the
    // probe fails for any reason but ESRCH, such as EPERM.
    if (::kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    fs::remove_all(it->path(), ignored);
  }
}

}  // namespace

PrivateSettingsFolder::PrivateSettingsFolder(const std::string& prefix) {
  std::error_code error;
  fs::path temporary = fs::temp_directory_path(error);
  if (error) temporary = "/tmp";
  RemoveLeftFolders(temporary, prefix);
  std::string pattern = (temporary / (prefix + "-" + std::to_string(static_cast<long>(::getpid())) + "-XXXXXX")).string();
  // When mkdtemp fails, path_ stays empty, and Path() says so.
  if (::mkdtemp(pattern.data())) path_ = pattern;
}

PrivateSettingsFolder::~PrivateSettingsFolder() {
  std::error_code ignored;
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

bool MakeOutputFolder(const std::string& folder, std::string& absolute, std::string& error) {
  std::error_code made;
  const fs::path path = fs::absolute(folder, made);
  if (made) {
    error = made.message();
    return false;
  }
  fs::create_directories(path, made);
  std::error_code looked;
  if (!fs::is_directory(path, looked)) {
    // The error from create_directories is preferred. When neither call failed, the name exists as
    // something other than a folder.
    const std::error_code& cause = made ? made : looked;
    error = cause ? cause.message() : "something that is no folder has that name";
    return false;
  }
  absolute = path.string();
  return true;
}

}  // namespace bench
