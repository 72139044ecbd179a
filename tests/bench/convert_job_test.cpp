// The convert-job bench program as a user runs it: whatever becomes of the
// files it is given, it leaves no private settings folder behind; in its
// window it pictures the main window and each companion it opens.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "converter/main_window_layout.h"
#include "tests/support/limited_folders.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

// Starts convert-job with the arguments, its temporary folder set to tmp,
// its standard output written to outputFile and its messages to errorsFile
// when they are given; its process id, or -1 when it could not be started.
pid_t StartConvertJob(const std::vector<std::string>& arguments, const std::string& tmp,
                      const std::string& outputFile = "", const std::string& errorsFile = "") {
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

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!errorsFile.empty())
    posix_spawn_file_actions_addopen(&actions, 2, errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!outputFile.empty())
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? child : -1;
}

// The exit code of a started convert-job, or -1 when a signal ended it.
int WaitForConvertJob(pid_t child) {
  if (child <= 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs convert-job as StartConvertJob starts it; its exit code, or -1 when
// it could not be run or a signal ended it.
int RunConvertJob(const std::vector<std::string>& arguments, const std::string& tmp,
                  const std::string& outputFile = "", const std::string& errorsFile = "") {
  return WaitForConvertJob(StartConvertJob(arguments, tmp, outputFile, errorsFile));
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

TEST(ConvertJobBenchTest, AnOutputFolderThatCannotBeMadeIsSaidAndNothingIsLeft) {
  TempFolder media, out, logs;
  const std::string clip = MakeMediaClip(media.Path(), "clip.avi", ClipKind::kVideoAudio, 1, 160, 120);
  ASSERT_FALSE(clip.empty());
  const std::string blocker = out.Write("file", "not a folder");
  ReadOnlyFolder readOnly;
  struct Case {
    std::string name;
    std::string folder;
    std::string reason;
  };
  std::vector<Case> cases = {{"under a file", blocker + "/converted", "Not a directory"}};
  if (!readOnly.Path().empty())
    cases.push_back({"read-only", (readOnly.Path() / "converted").string(), "Read-only file system"});
  for (const Case& c : cases) {
    for (const char* form : {"--out", "--window", "--shots"}) {
      SCOPED_TRACE(c.name + " " + form);
      TempFolder tmp;
      const std::string form_ = form;
      std::vector<std::string> arguments = {"--category", "0", "--profile", "2", "--out",
                                            form_ == "--shots" ? out.Path().string() : c.folder};
      if (form_ == "--window") arguments.insert(arguments.begin(), "--window");
      if (form_ == "--shots") arguments.insert(arguments.begin(), {"--window", "--shots", c.folder});
      arguments.push_back(clip);
      const std::string errorsFile = logs.File("errors.txt");
      EXPECT_EQ(RunConvertJob(arguments, tmp.Path().string(), "", errorsFile), 1) << "ended by a signal?";
      std::stringstream errors;
      errors << std::ifstream(errorsFile).rdbuf();
      const std::string what = form_ == "--shots" ? "the folder for the pictures " : "the output folder ";
      EXPECT_NE(errors.str().find("convert-job: " + what + c.folder + " cannot be made: " + c.reason),
                std::string::npos)
          << errors.str();
      EXPECT_TRUE(IsEmptyFolder(tmp.Path())) << "no settings folder is left";
    }
  }
  if (readOnly.Path().empty()) GTEST_SKIP() << "read-only case not run: this process may not mount a folder";
}

// A file refused at the Add step is named with its cause: a readable clip
// without sound, for a target that goes through the media graph, is not
// "a file this program cannot read".
TEST(ConvertJobBenchTest, ARefusedFileIsNamedWithItsCause) {
  TempFolder media, out, tmp;
  const std::string silent = MakeMediaClip(media.Path(), "silent.avi", ClipKind::kVideoOnly, 1, 160, 120);
  const std::string text = media.Write("notes.avi", "These are not frames.\n");
  ASSERT_FALSE(silent.empty());
  const std::string dangling = media.File("dangling.avi");
  std::filesystem::create_symlink(media.File("gone.avi"), dangling);
  struct Case {
    std::string file;
    const char* cause;
  };
  for (const Case& c : {Case{silent, "it has no sound"}, Case{text, "not a media file this program can read"},
                        Case{dangling, "it cannot be opened: No such file or directory"}}) {
    SCOPED_TRACE(c.file);
    const std::string lines = (tmp.Path() / "lines.txt").string();
    // RealMedia (category 11) is converted through the media graph.
    EXPECT_EQ(RunConvertJob({"--category", "11", "--profile", "0", "--out", out.Path().string(), c.file},
                            tmp.Path().string(), lines),
              1);
    std::ifstream read(lines);
    const std::string printed((std::istreambuf_iterator<char>(read)), std::istreambuf_iterator<char>());
    EXPECT_NE(printed.find(c.file + "\t-\tfailed: " + c.cause), std::string::npos) << printed;
  }
}

// Linux file names are bytes: a clip whose name is not UTF-8 converts in
// process and through the media graph, and its output keeps the name's bytes.
TEST(ConvertJobBenchTest, AClipWhoseNameIsNotUtf8ConvertsInBothModes) {
  TempFolder media, tmp;
  const std::string clip = MakeMediaClip(media.Path(), "caf\xE9 \xFF.avi", ClipKind::kVideoAudio, 2, 160, 120);
  ASSERT_FALSE(clip.empty());
  for (const char* mode : {"inprocess", "graph"}) {
    SCOPED_TRACE(mode);
    TempFolder out;
    const std::string lines = (tmp.Path() / "lines.txt").string();
    EXPECT_EQ(RunConvertJob({"--mode", mode, "--category", "0", "--profile", "2", "--out", out.Path().string(), clip},
                            tmp.Path().string(), lines),
              0);
    std::ifstream read(lines);
    const std::string printed((std::istreambuf_iterator<char>(read)), std::istreambuf_iterator<char>());
    const std::string output = (out.Path() / "caf\xE9 \xFF.mp4").string();
    EXPECT_EQ(printed.rfind(clip + "\t" + output + "\tok\t", 0), 0u) << printed;
    EXPECT_EQ(FfmpegDecodeErrors(output), std::vector<std::string>{});
  }
}

// A PNG as ffmpeg decodes it: its size and its pixels, 3 bytes each; empty
// pixels when it does not decode.
struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::string pixels;
};

std::string ReadCommand(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
    pclose(pipe);
  }
  return text;
}

DecodedPicture Decode(const std::filesystem::path& png) {
  DecodedPicture picture;
  const std::string size = ReadCommand("ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 '" +
                                       png.string() + "'");
  if (std::sscanf(size.c_str(), "%d,%d", &picture.width, &picture.height) != 2) return picture;
  picture.pixels = ReadCommand("ffmpeg -v error -i '" + png.string() + "' -f rawvideo -pix_fmt rgb24 -");
  if (picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height * 3) picture.pixels.clear();
  return picture;
}

std::size_t DistinctColours(const std::string& pixels) {
  std::set<std::string> colours;
  for (std::size_t i = 0; i + 3 <= pixels.size() && colours.size() < 1000; i += 3) colours.insert(pixels.substr(i, 3));
  return colours.size();
}

TEST(ConvertJobBenchTest, InItsWindowItPicturesTheMainWindowAndEachCompanion) {
  TempFolder media, out, shots, tmp;
  const std::string clip = MakeMediaClip(media.Path(), "clip.avi", ClipKind::kVideoAudio, 1, 160, 120);
  ASSERT_FALSE(clip.empty());
  ASSERT_EQ(RunConvertJob({"--window", "--shots", shots.Path().string(), "--category", "0", "--profile", "2", "--out",
                           out.Path().string(), clip},
                          tmp.Path().string()),
            0);
  const win::Size window = mainwindow::kWindow;
  struct Case {
    const char* name;
    bool besideTheWindow;  // the docked panel adds its width on the right
  };
  for (const Case& c : {Case{"main.png", false}, Case{"picker.png", false}, Case{"panel.png", true},
                        Case{"about.png", false}, Case{"done.png", false}}) {
    SCOPED_TRACE(c.name);
    const auto path = shots.Path() / c.name;
    ASSERT_TRUE(std::filesystem::is_regular_file(path));
    const DecodedPicture picture = Decode(path);
    ASSERT_FALSE(picture.pixels.empty()) << "does not decode as a picture";
    EXPECT_GE(picture.height, window.cy);
    if (c.besideTheWindow) {
      EXPECT_GT(picture.width, window.cx);
      EXPECT_EQ(picture.height, window.cy);
    } else {
      EXPECT_GE(picture.width, window.cx);
    }
    // Skinned windows with labels, not a flat fill.
    EXPECT_GT(DistinctColours(picture.pixels), 50u);
  }
  // Each companion's picture differs from the bare window's.
  const std::string main = Decode(shots.Path() / "main.png").pixels;
  for (const char* name : {"picker.png", "panel.png", "about.png"}) {
    EXPECT_NE(Decode(shots.Path() / name).pixels, main) << name;
  }
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Runs started together into one output folder, from sources of the same
// name in different folders: each job reserves its name when it starts, so
// each gets a name of its own and nothing is written over another run's
// file. Every output is whole: it decodes cleanly and has as many pictures
// as its own source.
TEST(ConvertJobBenchTest, RunsStartedTogetherWithSourcesNamedAlikeEachWriteAFileOfTheirOwn) {
  constexpr int kRuns = 6;
  constexpr int kRounds = 2;
  TempFolder media, logs;
  std::vector<std::string> sources;
  std::multiset<int> sourcePictures;
  for (int i = 0; i < kRuns; ++i) {
    // Lengths that differ, so that each output can be told by its pictures.
    const double seconds = 1.0 + 0.2 * i;
    sources.push_back(MakeMediaClip(media.Path() / ("from" + std::to_string(i)), "clip.avi", ClipKind::kVideoAudio,
                                    seconds, 160, 120));
    ASSERT_FALSE(sources.back().empty());
    sourcePictures.insert(static_cast<int>(seconds * 25 + 0.5));
  }
  std::set<std::string> names;
  for (int i = 0; i < kRuns; ++i) names.insert(i == 0 ? "clip.mp4" : "clip_" + std::to_string(i) + ".mp4");

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    TempFolder out, tmp;
    std::vector<pid_t> runs;
    for (int i = 0; i < kRuns; ++i) {
      runs.push_back(StartConvertJob({"--mode", "inprocess", "--category", "0", "--profile", "2", "--out",
                                      out.Path().string(), sources[static_cast<std::size_t>(i)]},
                                     tmp.Path().string(), logs.File("lines" + std::to_string(i) + ".txt"),
                                     logs.File("errors" + std::to_string(i) + ".txt")));
    }
    std::set<std::string> printed;
    for (int i = 0; i < kRuns; ++i) {
      EXPECT_EQ(WaitForConvertJob(runs[static_cast<std::size_t>(i)]), 0)
          << ReadFile(logs.File("errors" + std::to_string(i) + ".txt"));
      // "SOURCE<tab>OUTPUT<tab>ok<tab>..."
      const std::string printedLines = ReadFile(logs.File("lines" + std::to_string(i) + ".txt"));
      const std::string head = sources[static_cast<std::size_t>(i)] + "\t" + out.Path().string() + "/";
      ASSERT_EQ(printedLines.rfind(head, 0), 0u) << printedLines;
      const std::size_t nameEnd = printedLines.find('\t', head.size());
      ASSERT_NE(nameEnd, std::string::npos) << printedLines;
      printed.insert(printedLines.substr(head.size(), nameEnd - head.size()));
      EXPECT_EQ(printedLines.compare(nameEnd, 4, "\tok\t"), 0) << printedLines;
    }
    EXPECT_EQ(printed, names) << "each run printed a name of its own";

    std::set<std::string> written;
    std::multiset<int> outputPictures;
    for (const auto& entry : std::filesystem::directory_iterator(out.Path())) {
      const std::string path = entry.path().string();
      written.insert(entry.path().filename().string());
      EXPECT_EQ(FfmpegDecodeErrors(path), std::vector<std::string>{}) << path;
      const std::string count = ReadCommand(
          "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 '" + path +
          "'");
      outputPictures.insert(std::atoi(count.c_str()));
    }
    EXPECT_EQ(written, names);
    EXPECT_EQ(outputPictures, sourcePictures) << "an output is not the whole of its own source";
  }
}

}  // namespace
