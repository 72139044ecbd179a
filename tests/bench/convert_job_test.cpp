// The convert-job bench program as a user runs it: whatever becomes of the
// files it is given, it leaves no private settings folder behind.
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

// Runs convert-job with the arguments, its temporary folder set to tmp;
// the exit code, or -1 when it could not be run.
int RunConvertJob(const std::vector<std::string>& arguments, const std::string& tmp) {
  std::vector<std::string> environment = {"TMPDIR=" + tmp};
  for (char** entry = environ; *entry; ++entry) {
    if (std::string(*entry).rfind("TMPDIR=", 0) != 0) environment.push_back(*entry);
  }
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  std::vector<std::string> all = {CONVERT_JOB_PROGRAM};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t child = 0;
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool IsEmptyFolder(const std::filesystem::path& folder) {
  return std::filesystem::directory_iterator(folder) == std::filesystem::directory_iterator();
}

TEST(ConvertJobBenchTest, LeavesNoSettingsFolderBehindWhateverBecomesOfItsFiles) {
  TempFolder media, out;
  const std::string text = media.Write("notes.avi", "These are not frames.\n");
  const std::string clip = MakeMediaClip(media.Path(), "clip.avi", ClipKind::kVideoAudio, 1, 160, 120);
  ASSERT_FALSE(clip.empty());
  struct Case {
    const char* name;
    std::vector<std::string> files;
    int exitCode;
  };
  const Case cases[] = {
      {"every file refused", {text}, 1},
      {"a file converted", {clip}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder tmp;
    std::vector<std::string> arguments = {"--mode", "inprocess", "--category", "0", "--profile", "2",
                                          "--out", out.Path().string()};
    arguments.insert(arguments.end(), c.files.begin(), c.files.end());
    EXPECT_EQ(RunConvertJob(arguments, tmp.Path().string()), c.exitCode);
    EXPECT_TRUE(IsEmptyFolder(tmp.Path()));
  }
}

}  // namespace
