// The rip-titles program as people and checks run it: a signal stops the
// rip and keeps a closed, playable file; a kill leaves nothing under the
// title's name and the next run clears what it left; an output folder that
// cannot be made is said and leaves nothing; a disc that fails before its
// title list ends the run at once.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/damaged_media.h"
#include "tests/support/dvd_fixture.h"
#include "tests/support/encoded_media.h"
#include "tests/support/limited_folders.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// rip-titles started with its temporary folder ($TMPDIR) set to `tmp`, its
// output lines and messages going to files in `logs`; silent.
class RipTitlesRun {
 public:
  RipTitlesRun(std::vector<std::string> arguments, const fs::path& tmp, const fs::path& logs)
      : out_((logs / "out.txt").string()), errors_((logs / "errors.txt").string()) {
    std::vector<std::string> environment = {"TMPDIR=" + tmp.string(), "VELK_SOUND=null"};
    for (char** entry = environ; *entry; ++entry) {
      const std::string text = *entry;
      if (text.rfind("TMPDIR=", 0) != 0 && text.rfind("VELK_SOUND=", 0) != 0) environment.push_back(text);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    arguments.insert(arguments.begin(), RIP_TITLES_PROGRAM);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~RipTitlesRun() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  RipTitlesRun(const RipTitlesRun&) = delete;
  RipTitlesRun& operator=(const RipTitlesRun&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  void Signal(int number) const { kill(pid_, number); }
  bool Running() { return !Wait(0ms).has_value(); }
  // The exit code, or 128 + the signal that ended it; none while it runs.
  std::optional<int> Wait(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (status_) return status_;
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        killed_ = WIFSIGNALED(status);
        return status_;
      }
      if (std::chrono::steady_clock::now() >= end) return std::nullopt;
      std::this_thread::sleep_for(20ms);
    }
  }
  // Whether a signal ended it (rather than its own exit).
  bool Killed() const { return killed_; }
  std::string Output() const { return Read(out_); }
  std::string Errors() const { return Read(errors_); }

 private:
  static std::string Read(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  std::string out_, errors_;
  pid_t pid_ = 0;
  std::optional<int> status_;
  bool killed_ = false;
};

// The regular files below `folder`, by name relative to it.
std::vector<std::string> FilesBelow(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file()) files.push_back(fs::relative(it->path(), folder).string());
  std::sort(files.begin(), files.end());
  return files;
}

// The private settings folders of rip-titles runs in `tmp`.
std::vector<std::string> SettingsFolders(const fs::path& tmp) {
  std::vector<std::string> folders;
  for (const auto& entry : fs::directory_iterator(tmp))
    if (entry.path().filename().string().rfind("rip-titles-", 0) == 0) folders.push_back(entry.path().filename());
  return folders;
}

bool IsTemporary(const std::string& relative) {
  return fs::path(relative).filename().string().rfind(".Title", 0) == 0 &&
         relative.find(".part-") != std::string::npos;
}

// A mask line ("SigBlk", "SigCgt") of the process's main thread from
// /proc, as bits.
std::uint64_t SignalMask(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(name + ":", 0) == 0) return std::stoull(line.substr(name.size() + 1), nullptr, 16);
  return 0;
}

std::uint64_t Bit(int number) { return std::uint64_t{1} << (number - 1); }

// Waits until the rip has written this much under its temporary name.
bool WaitForRipping(RipTitlesRun& run, const fs::path& out, std::uintmax_t bytes) {
  const auto end = std::chrono::steady_clock::now() + 180s;
  while (std::chrono::steady_clock::now() < end && run.Running()) {
    for (const std::string& file : FilesBelow(out)) {
      std::error_code error;
      if (IsTemporary(file) && fs::file_size(out / file, error) >= bytes) return true;
    }
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

class RipTitlesProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    encoded_media::QuietFfmpeg();
    disc_ = dvd_fixture::Folder();
    ASSERT_FALSE(disc_.empty());
    ASSERT_TRUE(fs::exists(RIP_TITLES_PROGRAM)) << RIP_TITLES_PROGRAM;
  }
  // Title 2 from 0:01 for three minutes: long enough to be stopped midway.
  std::vector<std::string> LongRip(const fs::path& out, bool window = false) const {
    std::vector<std::string> arguments = {"--category", "0", "--profile", "2", "--out", out.string(), "--title",
                                          "2", "--from", "00:00:01", "--to", "00:03:00", disc_.string()};
    if (window) arguments.insert(arguments.begin(), "--window");
    return arguments;
  }

  fs::path disc_;
  TempFolder tmp_, logs_, out_;
};

TEST_F(RipTitlesProgramTest, ASignalStopsTheRipAndKeepsItsClosedPlayableFile) {
  struct Case {
    const char* name;
    int signal;
    bool window;
  } cases[] = {
      {"SIGTERM", SIGTERM, false},
      {"SIGINT", SIGINT, false},
      {"SIGTERM in the window form", SIGTERM, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder out;
    RipTitlesRun run(LongRip(out.Path(), c.window), tmp_.Path(), logs_.Path());
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(WaitForRipping(run, out.Path(), 256 * 1024)) << run.Errors();
    // Caught, not blocked: a program it started would begin with the
    // signal blocked and could not be ended by it.
    EXPECT_EQ(SignalMask(run.Pid(), "SigBlk") & (Bit(SIGTERM) | Bit(SIGINT)), 0u);
    EXPECT_EQ(SignalMask(run.Pid(), "SigCgt") & Bit(c.signal), Bit(c.signal));
    run.Signal(c.signal);
    const std::optional<int> status = run.Wait(120s);
    ASSERT_TRUE(status.has_value()) << "the run did not end";
    EXPECT_FALSE(run.Killed()) << "the signal ended the process before it closed the file";
    EXPECT_EQ(*status, 128 + c.signal);
    const std::string file = (out.Path() / disc_.filename() / "Title02.mp4").string();
    EXPECT_EQ(run.Output().rfind("title 2  " + file + "  failed: the rip was stopped  ", 0), 0u) << run.Output();
    EXPECT_EQ(FilesBelow(out.Path()), std::vector<std::string>{(disc_.filename() / "Title02.mp4").string()});
    const encoded_media::FileFacts facts = encoded_media::Inspect(file);
    ASSERT_TRUE(facts.opened) << "moov atom not found?";
    EXPECT_GT(facts.seconds, 1.0);
    EXPECT_LT(facts.seconds, 170.0);
    EXPECT_EQ(facts.Count(AVMEDIA_TYPE_VIDEO), 1);
    EXPECT_EQ(FfmpegDecodeErrors(file), std::vector<std::string>{});
    EXPECT_EQ(SettingsFolders(tmp_.Path()), std::vector<std::string>{}) << "the settings folder is removed";
  }
}

TEST_F(RipTitlesProgramTest, AKilledRipLeavesNothingUnderTheTitlesNameAndTheNextRunClearsWhatItLeft) {
  {
    RipTitlesRun run(LongRip(out_.Path()), tmp_.Path(), logs_.Path());
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(WaitForRipping(run, out_.Path(), 128 * 1024)) << run.Errors();
    run.Signal(SIGKILL);
    ASSERT_TRUE(run.Wait(60s).has_value());
    EXPECT_TRUE(run.Killed());
  }
  const std::vector<std::string> left = FilesBelow(out_.Path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(IsTemporary(left[0])) << left[0] << ": nothing is under the title's name";
  EXPECT_EQ(SettingsFolders(tmp_.Path()).size(), 1u) << "a kill leaves its settings folder";

  RipTitlesRun next({"--category", "0", "--profile", "2", "--out", out_.Path().string(), "--title", "2", "--from",
                     "00:00:01", "--to", "00:00:04", disc_.string()},
                    tmp_.Path(), logs_.Path());
  ASSERT_TRUE(next.Started());
  ASSERT_EQ(next.Wait(300s), 0) << next.Errors();
  const std::string file = (out_.Path() / disc_.filename() / "Title02.mp4").string();
  EXPECT_EQ(next.Output().rfind("title 2  " + file + "  ok  ", 0), 0u) << next.Output();
  EXPECT_EQ(FilesBelow(out_.Path()), std::vector<std::string>{(disc_.filename() / "Title02.mp4").string()});
  EXPECT_EQ(SettingsFolders(tmp_.Path()), std::vector<std::string>{}) << "the killed run's settings folder is gone too";
}

TEST_F(RipTitlesProgramTest, AnOutputFolderThatCannotBeMadeIsSaidAndNothingIsLeft) {
  const std::string blocker = out_.Write("file", "not a folder");
  ReadOnlyFolder readOnly;
  struct Case {
    std::string name;
    std::string out;
    std::string reason;
  };
  std::vector<Case> cases = {{"under a file", blocker + "/rips", "Not a directory"}};
  if (!readOnly.Path().empty()) cases.push_back({"read-only", (readOnly.Path() / "rips").string(), "Read-only file system"});
  for (const Case& c : cases) {
    for (bool window : {false, true}) {
      SCOPED_TRACE(c.name + (window ? " (window)" : ""));
      std::vector<std::string> arguments = {"--category", "0", "--profile", "2", "--out", c.out, disc_.string()};
      if (window) arguments.insert(arguments.begin(), "--window");
      RipTitlesRun run(arguments, tmp_.Path(), logs_.Path());
      ASSERT_TRUE(run.Started());
      ASSERT_EQ(run.Wait(60s), 1);
      EXPECT_FALSE(run.Killed());
      EXPECT_NE(run.Errors().find("rip-titles: the output folder " + c.out + " cannot be made: " + c.reason),
                std::string::npos)
          << run.Errors();
      EXPECT_EQ(run.Errors().find("filesystem_error"), std::string::npos) << run.Errors();
      EXPECT_EQ(SettingsFolders(tmp_.Path()), std::vector<std::string>{});
    }
  }
  if (readOnly.Path().empty()) GTEST_SKIP() << "read-only case not run: this process may not mount a folder";
}

// The disc's first-play menu cannot be read: the disc stops with an error
// before any title list is built, and the run ends there rather than
// waiting out its limit for a main title that never comes.
TEST_F(RipTitlesProgramTest, ADiscThatFailsBeforeItsTitleListEndsTheRunAtOnce) {
  // An encrypted disc read without keys fails in its first menu. (A menu
  // that merely cannot be read is passed by: the titles are gone to directly.)
  TempFolder damaged;
  ASSERT_TRUE(dvd_fixture::CopyWithLinkedVobs(damaged.Path()));
  ASSERT_TRUE(DamageDvdFile(damaged.Path(), "VIDEO_TS.VOB", DvdFileDamage::kScrambled));
  for (bool window : {false, true}) {
    SCOPED_TRACE(window ? "window" : "headless");
    std::vector<std::string> arguments = {"--list", damaged.Path().string()};
    if (window) arguments.insert(arguments.begin(), "--window");
    RipTitlesRun run(arguments, tmp_.Path(), logs_.Path());
    ASSERT_TRUE(run.Started());
    // Far less than the 600 s the run gives a disc to reach its main title.
    const std::optional<int> status = run.Wait(180s);
    ASSERT_TRUE(status.has_value()) << "the run waits on after the disc's error\n" << run.Errors();
    // The titles themselves can be read, and the probe may list them before
    // the menu's error arrives: either way the run ends at once, and says
    // which way it ended.
    if (*status == 0) {
      EXPECT_NE(run.Output().find("title 1  00:30:00"), std::string::npos) << run.Output();
      continue;
    }
    EXPECT_EQ(*status, 1);
    EXPECT_NE(run.Errors().find("rip-titles: the disc reported an error: Key exchange for DVD copy protection failed"),
              std::string::npos)
        << run.Errors();
    EXPECT_EQ(run.Output(), "");
    EXPECT_EQ(SettingsFolders(tmp_.Path()), std::vector<std::string>{});
  }
}

}  // namespace
