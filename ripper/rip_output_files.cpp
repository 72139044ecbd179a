/*
 * Decides where each title's file goes and what it is called, and moves the finished file there
 * without writing over anything. PrepareOutput picks the extension by format index and container,
 * finds a free numbered name under RipOutputFolder and builds the encoder arguments aimed at the
 * temporary name from RipTemporaryPath. Once the file is closed, KeepRipOutput renames that
 * temporary to the chosen name, or to the next free number. A mutex-guarded set records the
 * temporaries this process is still writing, so RemoveStaleRipTemporaries deletes its own
 * temporaries only when they are not marked in use, and deletes other processes' temporaries only
 * once those processes have exited.
 */
#include "ripper/rip_output_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "engine/ascii_text.h"
#include "engine/device_profiles.h"
#include "ripper/rip_encoder_args.h"
#include "ripper/rip_formats.h"

namespace {

// More numbered names than any folder of rips holds; past it something is
// wrong with the folder, and the title fails rather than looping on.
constexpr int kMaxNameNumber = 99999;

// The listed separators and wildcards, every control byte below 0x20 and DEL are forbidden; bytes
// from 0x80 up pass, so a UTF-8 label keeps its letters.
bool IsForbidden(unsigned char c) {
  switch (c) {
    case '?': case '"': case '\\': case '/': case '*': case ':': case '<': case '>': case '|':
      return true;
    default:
      return c < 0x20 || c == 0x7F;
  }
}

// Uses isspace on unsigned bytes from both ends, so "  DISC 1 " gives "DISC 1" and an all-blank
// label gives "".
std::string Trim(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

// Entries of any kind count as taken, a dangling link included; one that
// cannot be looked at counts as taken too, so nothing is ever written over.
bool NameIsTaken(const std::string& path) {
  std::error_code error;
  // symlink_status looks at a link itself, so a dangling link reports symlink rather than
  // not_found and its name is not reused.
  const auto type = std::filesystem::symlink_status(path, error).type();
  if (error && error != std::errc::no_such_file_or_directory) return true;
  return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none;
}

// What marks a temporary of ours: ".NAME.EXT" + kPartMark + PID + ".EXT".
constexpr const char* kPartMark = ".part-";

// Guards the set below, which both the writer's marking and the cleanup scan read and change.
std::mutex TemporariesLock;
std::set<std::string>& TemporariesInUse() {
  static std::set<std::string> paths;
  return paths;
}

// A dot at index 0 is a hidden name, not an extension: ".mp4" gives "", "Title01.mp4" gives "mp4"
// and "a." gives "".
std::string ExtensionOf(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

// The process id in a temporary's file name, or 0 when the name is none of ours.
long TemporaryOwner(const std::string& name) {
  // Example ".Title01.mp4.part-1234.mp4": the mark is at 12, the digits "1234" run from 18 to the
  // dot at 22, the final name substr(1, 11) is "Title01.mp4", and both extensions are "mp4", so
  // the result is 1234.
  if (name.size() < 2 || name[0] != '.') return 0;
  const std::size_t mark = name.rfind(kPartMark);
  if (mark == std::string::npos || mark < 2) return 0;
  const std::size_t digits = mark + std::strlen(kPartMark);
  const std::size_t dot = name.find('.', digits);
  // Digits must be present and at most ten long, which keeps a file named with a huge run of
  // digits from being read as a process id.
  if (dot == std::string::npos || dot == digits || dot - digits > 10) return 0;
  long pid = 0;
  for (std::size_t i = digits; i < dot; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  // The final name inside must end in the same extension the temporary does.
  const std::string ext = name.substr(dot + 1);
  const std::string finalName = name.substr(1, mark - 1);
  if (ext.empty() || ext.find('.') != std::string::npos || ExtensionOf(finalName) != ext) return 0;
  return pid;
}

// Signal 0 only checks that the process exists. Only ESRCH counts as gone; EPERM means it runs
// under another user and its file is kept. An id of 0 or below is never gone.
bool ProcessIsGone(long pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// Moves `from` to `to` unless `to` exists. EEXIST when it does.
int RenameWithoutReplacing(const std::string& from, const std::string& to) {
  // RENAME_NOREPLACE makes the check and the move one step; an existing target fails with EEXIST,
  // which is returned as it stands.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // EINVAL or ENOSYS means the file system or kernel lacks the flag; any other failure is final.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a second link cannot replace either.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return 0;
  }
  // link refuses an existing target, so EEXIST here means the name was taken.
  if (errno == EEXIST) return EEXIST;
  // Only these errors mean links are unsupported; anything else is reported.
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EXDEV) return errno;
  // Nor links (FAT): look, then rename.
  if (NameIsTaken(to)) return EEXIST;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// From 1 to 16 letters or digits, so no container name can add a dot, a separator or a space to
// the path.
bool UsableExtension(const std::string& ext) {
  if (ext.empty() || ext.size() > 16) return false;
  for (unsigned char c : ext)
    if (!std::isalnum(c)) return false;
  return true;
}

}  // namespace

// Example: "  ..  " trims to "..", which is all dots and becomes "__"; "A/B:C" becomes "A_B_C".
std::string MakeSubdirectoryName(const std::string& label) {
  std::string name = Trim(label);
  if (name.empty()) return kUnknownSubdirectory;
  bool onlyDots = true;
  for (char& c : name) {
    if (IsForbidden(static_cast<unsigned char>(c))) c = '_';
    onlyDots = onlyDots && c == '.';
  }
  // Checked after replacement, so a name whose only other characters were forbidden, such as "./",
  // is not counted as all dots.
  if (onlyDots) name.assign(name.size(), '_');
  return name;
}

std::string RipSubdirectory(const std::string& subdirectory, const std::string& dvdPath) {
  // Any name other than the unknown marker is taken as already made safe.
  if (!EqualsIgnoringCase(subdirectory, kUnknownSubdirectory)) return subdirectory;
  std::string path = dvdPath;
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  // Trailing separators are dropped first: "/media/cdrom/" gives "cdrom", and "/" leaves "", which
  // MakeSubdirectoryName turns into "unknow".
  const std::size_t slash = path.find_last_of("/\\");
  return MakeSubdirectoryName(slash == std::string::npos ? path : path.substr(slash + 1));
}

std::string RipOutputFolder(const RipOutputPlace& place) {
  std::string folder = place.outPath;
  // Example: "/out" and "Disc" give "/out/Disc/"; an empty subdirectory leaves "/out/".
  if (folder.empty() || folder.back() != '/') folder += '/';
  folder += place.subdirectory;
  if (folder.back() != '/') folder += '/';
  return folder;
}

bool MakeRipOutputFolder(const RipOutputPlace& place, std::string& error) {
  const std::string folder = RipOutputFolder(place);
  // The reason is the one making the folder gave: asking afterwards whether
  // it is there would only say "No such file or directory".
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  std::error_code looked;
  if (std::filesystem::is_directory(folder, looked)) return true;
  // create_directories' own error is preferred; is_directory's is used only when making the folder
  // reported nothing.
  const std::error_code& cause = made ? made : looked;
  std::string why = cause ? cause.message() : std::string("something else of that name is in the way");
  error = "The output folder \"" + folder + "\" cannot be made: " + why + ".";
  return false;
}

bool MakeOutputFileName(const RipOutputPlace& place, const std::string& ext, std::string& path, std::string& error) {
  const std::string base = RipOutputFolder(place) + place.titleName;
  std::string candidate = base + "." + ext;
  // Numbering starts at 2: if "Title01.mp4" and "Title01_2.mp4" exist, the result is
  // "Title01_3.mp4".
  for (int n = 2; NameIsTaken(candidate); ++n) {
    if (n > kMaxNameNumber) {
      error = "No free name is left for \"" + base + "." + ext + "\".";
      return false;
    }
    candidate = base + "_" + std::to_string(n) + "." + ext;
  }
  // The writer is given the temporary name, the longer of the two.
  const std::size_t length = RipTemporaryPath(candidate).size();
  if (length > kMaxRipOutputPathBytes) {
    error = "The output path \"" + candidate + "\" is too long: written under its temporary name it takes " +
            std::to_string(length) + " bytes; at most " + std::to_string(kMaxRipOutputPathBytes) +
            " fit. Choose a shorter output folder.";
    return false;
  }
  path = candidate;
  return true;
}

bool ChooseRipExtension(COutputProfile& profile, std::string& ext, std::string& error) {
  OUTPUT_SETTINGS& s = profile.Settings();
  const int format = profile.FormatIndex();
  const std::string& c = s.container;
  ext = c;  // any container the tables below do not name gives its own name
  // Indexes 0-4 are the ipod to ps3 categories; there only the "psp" container gets an extension
  // other than its own name.
  if (format >= 0 && format <= 4) {
    if (c == "psp") ext = "MP4";
  } else if (format >= 5 && format <= 8) {
    if (c == "asf") ext = "wmv";
    if (format == 6 && c == "audio") ext = "wma";
  } else if (format == 9) {
    // Writes to the profile itself: whatever the flv category's profile names as its container,
    // the settings now say "flv".
    s.container = "flv";
    ext = "flv";
  } else if (format == 10) {
    if (c == "asf") ext = "wmv";
  } else if (format == 11) {
    ext = "avi";
  } else if (format == 12) {
    ext = "mpg";
  } else if (format == kRipFormatAudioOnly) {
    if (c == "asf") ext = "wmv";
    // With no branch changing ext, an "mp3" container gives the extension "mp3" and the LAME
    // encoder; ogg, wav and ac3 clear the codec.
    if (c == "mp3") s.audioCodec = "libmp3lame";
    if (c == "aac" || c == "m4a") s.audioCodec = "libfaac";
    if (c == "ogg" || c == "wav" || c == "ac3") s.audioCodec.clear();
  } else if (format == kRipFormatRealMedia) {
    const int index = profile.ProfileIndex();
    // The profile index selects a preset code from the table, so it is bounds-checked first.
    if (index < 0 || index >= kRealMediaProfileCount) {
      error = "The RealMedia profile " + std::to_string(index) + " has no writer preset.";
      return false;
    }
    s.realMediaPresetCode = RealMediaProfileCodes[static_cast<std::size_t>(index)];
    ext = "rm";
  } else {
    // Indexes 14-19 and any outside 0-20 end here.
    error = "The output format " + std::to_string(format) + " writes no file.";
    return false;
  }
  // c refers to the settings' container, so for format 9 it reads "flv".
  if (!UsableExtension(ext)) {
    error = "The profile \"" + profile.ProfileName() + "\" names the container \"" + c +
            "\", which gives no file extension.";
    return false;
  }
  return true;
}

bool PrepareOutput(COutputProfile& profile, const RipOutputPlace& place, int aspectX, int aspectY,
                   CParamContainer& args, std::string& error) {
  OUTPUT_SETTINGS& s = profile.Settings();
  // A title that gets no name of its own must not reach the last one's file.
  s.outputPath.clear();
  args.Clear();
  std::string ext;
  if (!ChooseRipExtension(profile, ext, error)) return false;
  if (!MakeOutputFileName(place, ext, s.outputPath, error)) return false;
  // RealMedia gets only a name; no encoder arguments are built for it.
  if (profile.FormatIndex() == kRipFormatRealMedia) return true;
  // A copy, so the profile keeps the final path while the arguments name the temporary.
  OUTPUT_SETTINGS written = s;
  written.outputPath = RipTemporaryPath(s.outputPath);
  return BuildEncoderArgs(args, {written, profile.FormatIndex(), profile.AspectMode(), aspectX, aspectY}, error);
}

std::string RipTemporaryPath(const std::string& finalPath) {
  const std::size_t slash = finalPath.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : finalPath.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
  const std::string ext = ExtensionOf(name);
  // Example: "/out/Disc/Title01.mp4" in process 1234 gives "/out/Disc/.Title01.mp4.part-1234.mp4".
  return folder + "." + name + kPartMark + std::to_string(static_cast<long>(::getpid())) + (ext.empty() ? "" : ".") +
         ext;
}

// A set, so marking twice stores one entry and a single unmark clears it. The path must match the
// folder plus the single '/' plus the name that the cleanup scan builds.
void MarkRipTemporaryInUse(const std::string& temporaryPath, bool inUse) {
  std::lock_guard lock(TemporariesLock);
  if (inUse) {
    TemporariesInUse().insert(temporaryPath);
  } else {
    TemporariesInUse().erase(temporaryPath);
  }
}

int RemoveStaleRipTemporaries(const std::string& folder) {
  DIR* listing = ::opendir(folder.c_str());
  // A folder that cannot be opened counts as nothing removed.
  if (!listing) return 0;
  const long self = static_cast<long>(::getpid());
  std::string base = folder;
  if (base.empty() || base.back() != '/') base += '/';
  int removed = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    const long owner = TemporaryOwner(name);
    // Also skips "." and "..", which TemporaryOwner rejects.
    if (owner <= 0) continue;
    const std::string path = base + name;
    bool stale = false;
    if (owner == self) {
      std::lock_guard lock(TemporariesLock);
      // The lock is taken per entry, so a writer can mark its file while the scan is running.
      stale = TemporariesInUse().count(path) == 0;
    } else {
      stale = ProcessIsGone(owner);
    }
    // Only files: a folder of that name is nothing a rip left.
    std::error_code error;
    // A link named like a temporary is not followed and not removed, and a failed unlink is not
    // counted.
    if (stale && std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::regular &&
        ::unlink(path.c_str()) == 0)
      ++removed;
  }
  ::closedir(listing);
  return removed;
}

bool KeepRipOutput(const std::string& temporaryPath, const std::string& finalPath, std::string& keptPath,
                   std::string& error) {
  std::error_code looked;
  // Not following links, so only a real file written by the rip is moved.
  if (std::filesystem::symlink_status(temporaryPath, looked).type() != std::filesystem::file_type::regular) {
    error = "Nothing was written to \"" + finalPath + "\".";
    return false;
  }
  // Someone may have made a file of the title's name since it was chosen.
  const std::string ext = ExtensionOf(finalPath.substr(finalPath.find_last_of('/') + 1));
  // Example: "/out/Title01.mp4" gives the stem "/out/Title01", and the next try is
  // "/out/Title01_2.mp4".
  const std::string stem = ext.empty() ? finalPath : finalPath.substr(0, finalPath.size() - ext.size() - 1);
  std::string candidate = finalPath;
  for (int n = 2;; ++n) {
    const int result = RenameWithoutReplacing(temporaryPath, candidate);
    if (result == 0) break;
    // Any error other than EEXIST stops at once; the message names the candidate that failed.
    if (result != EEXIST || n > kMaxNameNumber) {
      error = "The finished file \"" + temporaryPath + "\" could not be named \"" + candidate + "\": " +
              std::strerror(result) + ".";
      return false;
    }
    candidate = stem + "_" + std::to_string(n) + (ext.empty() ? "" : "." + ext);
  }
  keptPath = candidate;
  return true;
}
