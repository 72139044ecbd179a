#include "platform/win/settings/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A temporary file that is removed unless it has been renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::filesystem::path& target)
      : name_((target.parent_path() / ("." + target.filename().string() + ".tmp-XXXXXX")).string()),
        file_(::mkostemp(name_.data(), O_CLOEXEC)) {}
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
  std::string name_;
  FileDescriptor file_;
  bool kept_ = false;
};

}  // namespace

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
