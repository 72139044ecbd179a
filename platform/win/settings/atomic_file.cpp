#include "platform/win/settings/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace win {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // Closing can report a delayed write error, so it is checked.
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

constexpr const char* kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporaryRandomLength = 6;  // mkostemp's XXXXXX

// The temporary name of a write to target: ".name.tmp-" and six characters.
std::string TemporaryTemplate(const std::filesystem::path& target) {
  return (target.parent_path() / ("." + target.filename().string() + kTemporaryMark + "XXXXXX")).string();
}

// Whether name is a temporary name for a target whose name ends in suffix.
bool IsTemporaryName(const std::string& name, const std::string& suffix) {
  const std::string tail = suffix + kTemporaryMark;
  const std::size_t markAt = name.size() >= kTemporaryRandomLength + tail.size() + 2
                                 ? name.size() - kTemporaryRandomLength - tail.size()
                                 : std::string::npos;
  if (markAt == std::string::npos || name[0] != '.' || name.compare(markAt, tail.size(), tail) != 0) return false;
  for (std::size_t i = name.size() - kTemporaryRandomLength; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// Whether path still names the open file fd.
bool NamesOpenFile(const std::string& path, int fd) {
  struct stat named {}, open {};
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
         named.st_ino == open.st_ino;
}

// A temporary file that is removed unless it has been renamed into place.
// It is locked while it exists, so that a sweep of abandoned temporaries
// leaves it alone.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::filesystem::path& target) : name_(TemporaryTemplate(target)), file_(Create()) {}
  ~TemporaryFile() {
    if (file_.Valid()) file_.Close();
    if (!kept_) ::unlink(name_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  bool Created() const { return file_.Valid(); }

  bool WriteAll(const std::string& contents) {
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
      ssize_t written = ::write(file_.Get(), data, left);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      data += written;
      left -= static_cast<std::size_t>(written);
    }
    return ::fsync(file_.Get()) == 0 && file_.Close();
  }

  bool RenameTo(const std::filesystem::path& target) {
    if (::rename(name_.c_str(), target.c_str()) != 0) return false;
    kept_ = true;
    return true;
  }

 private:
  // A sweep may take a new file for abandoned between its creation and its
  // lock; then the name no longer leads to it and another one is made.
  int Create() {
    const std::string pattern = name_;
    for (int attempt = 0; attempt < 3; ++attempt) {
      name_ = pattern;
      const int fd = ::mkostemp(name_.data(), O_CLOEXEC);
      if (fd < 0) return -1;
      if (::flock(fd, LOCK_EX) == 0 && NamesOpenFile(name_, fd)) return fd;
      ::close(fd);
    }
    return -1;
  }

  std::string name_;
  FileDescriptor file_;
  bool kept_ = false;
};

}  // namespace

void RemoveAbandonedTemporaries(const std::filesystem::path& folder, const std::string& suffix) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::string name = entries->path().filename().string();
    if (!IsTemporaryName(name, suffix)) continue;
    const std::string path = entries->path().string();
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.Valid()) continue;
    struct stat status {};
    // Only plain files; a writer holding its lock is still at work.
    if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (NamesOpenFile(path, file.Get())) ::unlink(path.c_str());
  }
}

FileReadResult ReadWholeFile(const std::filesystem::path& path, std::size_t max_bytes,
                             std::string& contents) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.Valid()) return errno == ENOENT ? FileReadResult::kMissing : FileReadResult::kUnreadable;
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::size_t>(status.st_size) > max_bytes)
    return FileReadResult::kUnreadable;
  std::string text;
  char buffer[8192];
  for (;;) {
    ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return FileReadResult::kUnreadable;
    if (count == 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
    // The file may have grown since fstat.
    if (text.size() > max_bytes) return FileReadResult::kUnreadable;
  }
  contents = std::move(text);
  return FileReadResult::kRead;
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& contents) {
  TemporaryFile temporary(path);
  if (!temporary.Created() || !temporary.WriteAll(contents) || !temporary.RenameTo(path)) return false;
  // Make the rename itself durable; the file is already in place whatever
  // this says, so its failure is not the write's.
  FileDescriptor folder(::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Valid()) ::fsync(folder.Get());
  return true;
}

}  // namespace win
