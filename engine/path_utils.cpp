#include "engine/path_utils.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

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

// Any entry of that name counts as taken, a dangling link included: writing
// through it would land somewhere else. A name that cannot be looked at (too
// long, a folder we may not read) counts as free, or the namers would never
// stop; opening it fails later with a reason.
bool NameIsTaken(const std::string& path) {
  std::error_code error;
  auto type = std::filesystem::symlink_status(path, error).type();
  return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none;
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
  for (long number = 1; NameIsTaken(candidate); ++number) {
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
  while (NameIsTaken(folder + nameFor(counter))) ++counter;
  path = folder + nameFor(counter);
}

void PumpMessages() { win::MessageLoop::ForCurrentThread().PumpWaiting(); }
