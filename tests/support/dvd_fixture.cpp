/*
 * Builds the DVD-Video folder the DVD tests share, and hands out copies, region-patched copies and
 * ISO images of it. Folder() runs MakeOnce a single time per process. MakeOnce checks for a
 * finished folder, takes a file lock so that test programs running side by side build it only
 * once, checks again, then runs the fixture script through Run and deletes any partial result.
 * Every helper starts from Folder() and reports failures through gtest.
 */
#include "tests/support/dvd_fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/file_lock.h"

// posix_spawn takes the environment explicitly; passing this one gives the script and genisoimage
// the test program's own variables.
extern char** environ;

namespace dvd_fixture {
namespace {

namespace fs = std::filesystem;

// Bump when dvd_fixture.sh changes what it makes: an old cache is then made anew.
constexpr const char* kRecipe = "dvd-v3";

fs::path CacheRoot() {
#ifdef VELK_FIXTURE_CACHE_DIR
  return VELK_FIXTURE_CACHE_DIR;
#else
  return fs::temp_directory_path() / "velk-fixtures";
#endif
}

// Runs the program (no shell) with its output going to `log`; the exit code, or -1.
int Run(const std::vector<std::string>& arguments, const fs::path& log, std::string& why) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The file actions run in order: stdin from /dev/null, stdout truncated into the log, then
  // stderr duplicated from that stdout, so both streams land in one log.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t child = 0;
  int started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) {
    why = std::string("cannot start ") + argv[0] + ": " + std::strerror(started);
    return -1;
  }
  int status = 0;
  // A signal caught by the test program can interrupt waitpid with EINTR; the loop waits again
  // rather than reporting a failure.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      why = std::string("cannot wait for ") + argv[0];
      return -1;
    }
  }
  // WEXITSTATUS lies in 0 to 255, so -1 stays free to mean the program did not start, could not be
  // waited for or was ended by a signal.
  if (!WIFEXITED(status)) {
    why = std::string(argv[0]) + " ended by a signal";
    return -1;
  }
  return WEXITSTATUS(status);
}

std::string Tail(const fs::path& log) {
  std::string text;
  if (FILE* f = std::fopen(log.c_str(), "rb")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

// The fixture counts as finished only when the video manager's IFO and title set 3's first VOB
// both exist; a folder missing either is rebuilt.
bool IsComplete(const fs::path& folder) {
  std::error_code error;
  return fs::is_regular_file(folder / "VIDEO_TS" / "VIDEO_TS.IFO", error) &&
         fs::is_regular_file(folder / "VIDEO_TS" / "VTS_03_1.VOB", error);
}

// The folder, made when missing; empty with `why` set on failure.
fs::path MakeOnce(std::string& why) {
  const fs::path root = CacheRoot();
  const fs::path folder = root / kRecipe;
  std::error_code error;
  fs::create_directories(root, error);
  if (IsComplete(folder)) return folder;
  FileLock lock(root / (std::string(kRecipe) + ".lock"));
  if (!lock.Held()) {
    why = "cannot lock " + (root / kRecipe).string();
    return {};
  }
  if (IsComplete(folder)) return folder;  // made by another program meanwhile
  // Clears whatever an interrupted earlier build left, so the script starts from nothing.
  fs::remove_all(folder, error);
  const fs::path log = root / (std::string(kRecipe) + ".log");
  int code = Run({"/bin/bash", VELK_DVD_FIXTURE_SCRIPT, folder.string()}, log, why);
  if (code != 0 || !IsComplete(folder)) {
    // `why` is already set when Run itself failed; only a failing script falls back to the log's
    // tail.
    if (why.empty()) why = "dvd_fixture.sh exited with " + std::to_string(code) + ":\n" + Tail(log);
    fs::remove_all(folder, error);
    return {};
  }
  return folder;
}

}  // namespace

const fs::path& Folder() {
  static std::once_flag once;
  static fs::path folder;
  static std::string why;
  // call_once builds the fixture once per process even when several threads ask; a failure is
  // remembered, not retried.
  std::call_once(once, [] { folder = MakeOnce(why); });
  // Each call after a failed build fails the asking test, so every DVD test reports the reason,
  // not only the first one.
  if (folder.empty()) ADD_FAILURE() << "cannot make the DVD fixture: " << why;
  return folder;
}

bool CopyWithLinkedVobs(const fs::path& dest) {
  const fs::path& source = Folder();
  if (source.empty()) return false;
  std::error_code error;
  fs::create_directories(dest / "VIDEO_TS", error);
  for (const fs::directory_entry& entry : fs::directory_iterator(source / "VIDEO_TS", error)) {
    const fs::path target = dest / "VIDEO_TS" / entry.path().filename();
    // Each VOB becomes a link to the cached file, so the large streams are not copied; a test must
    // replace a link, not write through it, or the cache changes.
    if (entry.path().extension() == ".VOB")
      fs::create_symlink(entry.path(), target, error);
    else
      fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, error);
    if (error) {
      ADD_FAILURE() << "cannot copy " << entry.path() << " to " << target << ": " << error.message();
      return false;
    }
  }
  return true;
}

bool SetPlayableRegions(const fs::path& file, unsigned playable) {
  // The head starts "DVDVIDEO-VMG"; its category is the big-endian word at
  // 0x22, whose second byte names the regions the disc must NOT play in.
  constexpr char kHead[] = "DVDVIDEO-VMG";
  constexpr std::size_t kSector = 2048;
  constexpr std::size_t kBarredRegions = 0x23;
  std::FILE* f = std::fopen(file.c_str(), "r+b");
  if (!f) {
    ADD_FAILURE() << "cannot open " << file << " to set its regions";
    return false;
  }
  int heads = 0;
  bool written = true;
  char sector[kSector];
  // Every 2048-byte sector start is tried, so an image holding both the IFO and BUP heads gets
  // each one patched; the loop ends at the first sector too short to hold the head.
  for (long at = 0;; at += long(kSector)) {
    if (std::fseek(f, at, SEEK_SET) != 0 || std::fread(sector, 1, kSector, f) < sizeof kHead) break;
    if (std::memcmp(sector, kHead, sizeof kHead - 1) != 0) continue;
    // The byte holds the barred regions, the complement of `playable`: playable 0x02 (region 2
    // only) writes 0xFD.
    const unsigned char barred = static_cast<unsigned char>(~playable & 0xFFu);
    // The fseek at the top of the next pass also separates this write from the next read, as a
    // stream opened for update requires.
    written = written && std::fseek(f, at + long(kBarredRegions), SEEK_SET) == 0 && std::fputc(barred, f) != EOF;
    ++heads;
  }
  written = std::fclose(f) == 0 && written;
  if (heads == 0 || !written) {
    ADD_FAILURE() << file << (heads == 0 ? " holds no video manager" : " could not be written");
    return false;
  }
  return true;
}

bool CopyForRegions(const fs::path& dest, unsigned playable) {
  return CopyWithLinkedVobs(dest) && SetPlayableRegions(dest / "VIDEO_TS" / "VIDEO_TS.IFO", playable) &&
         SetPlayableRegions(dest / "VIDEO_TS" / "VIDEO_TS.BUP", playable);
}

fs::path MakeIsoImage(const fs::path& folder, const std::string& volumeLabel) {
  const fs::path& source = Folder();
  if (source.empty()) return {};
  std::error_code error;
  fs::create_directories(folder, error);
  const fs::path image = folder / "disc.iso";
  std::string why;
  const int code = Run({"/usr/bin/genisoimage", "-quiet", "-dvd-video", "-V", volumeLabel, "-o", image.string(),
                        source.string()},
                       folder / "genisoimage.log", why);
  // A zero exit that leaves no image file still counts as a failure; Run's own reason takes
  // precedence over the log.
  if (code != 0 || !fs::is_regular_file(image, error)) {
    ADD_FAILURE() << "cannot make an image of the DVD fixture: "
                  << (why.empty() ? Tail(folder / "genisoimage.log") : why);
    return {};
  }
  return image;
}

}  // namespace dvd_fixture
