#include "engine/path_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

#include "engine/ascii_text.h"
#include "platform/win/messages/message_loop.h"

namespace {

struct SplitPath {
  std::string drive;
  std::string directory;
  std::string fileName;
  std::string extension;
};

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Splits the way the C run-time does: a drive only for "X:", the folder up to
// and including the last separator, the extension from the last dot of the
// name (a name that starts with its only dot is all extension).
SplitPath Split(const std::string& path) {
  SplitPath parts;
  size_t rest = 0;
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
    parts.drive = path.substr(0, 2);
    rest = 2;
  }
  size_t nameStart = rest;
  for (size_t i = rest; i < path.size(); ++i) {
    if (IsSeparator(path[i])) nameStart = i + 1;
  }
  parts.directory = path.substr(rest, nameStart - rest);
  std::string name = path.substr(nameStart);
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) {
    parts.fileName = name;
  } else {
    parts.fileName = name.substr(0, dot);
    parts.extension = name.substr(dot);
  }
  return parts;
}

std::string WithDot(const std::string& extension) {
  if (extension.empty() || extension[0] == '.') return extension;
  return "." + extension;
}

// The names this process reserved. Each keeps the file it was created as
// open until its release: while it is held, no other file can come to have
// its inode number, so "the same file" is told for certain, and only that
// file, still empty, is ever removed again.
class ReservedFile {
 public:
  explicit ReservedFile(int descriptor) : descriptor_(descriptor) {}
  ReservedFile(ReservedFile&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  ReservedFile& operator=(ReservedFile&& other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  ~ReservedFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  // True when path names this very file and it holds nothing.
  bool IsUnusedAt(const std::string& path) const {
    struct stat held {}, named {};
    return ::fstat(descriptor_, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino && held.st_size == 0;
  }

 private:
  int descriptor_;
};

std::mutex ReservationsLock;
std::map<std::string, ReservedFile>& Reservations() {
  static std::map<std::string, ReservedFile> names;
  return names;
}

enum class Claim { kMade, kTaken, kFailed };

// Creates the name as an empty file, only when no entry of that name
// exists: looking and creating are one step, so a job or program that
// takes the name at the same moment makes this one go on to the next. Any
// entry counts as taken, a dangling link included (it is not followed). A
// name that cannot be made for another reason (too long, a folder we may
// not write) is not retried with another number: the writer's open fails
// on it later with that reason.
Claim ClaimName(const std::string& path) {
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (file < 0) return errno == EEXIST ? Claim::kTaken : Claim::kFailed;
  std::lock_guard lock(ReservationsLock);
  Reservations().insert_or_assign(path, ReservedFile(file));
  return Claim::kMade;
}

}  // namespace

std::string GetPathPart(int part, const std::string& path) {
  SplitPath parts = Split(path);
  switch (part) {
    case kPathDrive:
      return parts.drive;
    case kPathDirectory:
      return parts.directory;
    case kPathFileName:
      return parts.fileName;
    case kPathExtension:
      return parts.extension;
    case kPathDriveDirectory:
      return parts.drive + parts.directory;
    case kPathFileNameExtension:
      return parts.fileName + parts.extension;
    default:
      return std::string();
  }
}

std::string GetModuleFolder() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "./";
  std::string folder = program.parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

void MakeUniqueOutputPath(std::string& path, const std::string& extension, const std::string& baseName) {
  SplitPath parts = Split(path);
  std::string bare = (!extension.empty() && extension[0] == '.') ? extension.substr(1) : extension;
  if (EqualsIgnoringCase(bare, "asf")) {
    bare = "wmv";
  } else if (EqualsIgnoringCase(bare, "psp")) {
    bare = "MP4";
  }
  std::string ext = bare.empty() ? std::string() : "." + bare;
  std::string folder = parts.drive + parts.directory;

  std::string candidate = folder + baseName + ext;
  for (long number = 1; ClaimName(candidate) == Claim::kTaken; ++number) {
    candidate = folder + baseName + "_" + std::to_string(number) + ext;
  }
  path = candidate;
}

void MakePortableOutputName(std::string& path, int& counter, const std::string& extension,
                            const std::string& videoCodec) {
  SplitPath parts = Split(path);
  std::string ext = WithDot(extension);
  if (EqualsIgnoringCase(ext, ".psp")) ext = ".MP4";
  const char* prefix = videoCodec == "libxvid" ? "M4V" : "MAQ";
  std::string folder = parts.drive + parts.directory;

  auto nameFor = [&](int number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05d", number);
    return prefix + std::string(digits) + ext;
  };
  counter = 1;
  while (ClaimName(folder + nameFor(counter)) == Claim::kTaken) ++counter;
  path = folder + nameFor(counter);
}

bool ReleaseUnusedOutputName(const std::string& path) {
  std::lock_guard lock(ReservationsLock);
  const auto found = Reservations().find(path);
  if (found == Reservations().end()) return false;
  // Removed while still held, so the name cannot meanwhile be a new file's.
  const bool removed = found->second.IsUnusedAt(path) && ::unlink(path.c_str()) == 0;
  Reservations().erase(found);
  return removed;
}

void PumpMessages() { win::MessageLoop::ForCurrentThread().PumpWaiting(); }
