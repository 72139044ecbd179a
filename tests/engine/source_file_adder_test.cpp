/*
 * Tests how a source file becomes a conversion job. CheckConversionSupport picks refused,
 * in-process or graph from the extension, the category and the codec names. AddJobForFile then
 * probes the file, appends to JobList and SourceInfoList, writes a row and reports any refusal
 * through FakePrompts boxes. A final table follows real clips through the profile files and both
 * argument builders for each device category. All of this runs on global state (JobList,
 * SourceInfoList, CurrentJob, CurrentJobIndex), so each fixture clears it before and after every
 * test.
 */
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "converter/product_constants.h"
#include "engine/device_profiles.h"
#include "engine/encoder_arguments.h"
#include "engine/inprocess_encoder.h"
#include "engine/job_list.h"
#include "engine/path_utils.h"
#include "engine/profile_applier.h"
#include "engine/source_file_adder.h"
#include "tests/support/dialog_port_fakes.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

// CurrentJobIndex is -1 while no job exists; adding the first job makes it 0.
void ClearJobs() {
  JobList.RemoveAll();
  SourceInfoList.RemoveAll();
  CurrentJobIndex = -1;
  CurrentJob = CONVERT_PARAM{};
}

TEST(CheckConversionSupportTest, SourceExtensionAndTargetChooseTheMode) {
  struct Case {
    const char* source;
    int category;
    const char* videoCodec;
    const char* audioCodec;
    int mode;
  };
  // Extension and codec names are matched regardless of case: .MOV and .MP4 behave as their
  // lower-case forms, and WMV3 as wmv3. An avi goes in-process with libx264, but through the graph
  // for category 11 or with WMV3; a mov with category 11 or wmv3 is refused.
  const Case cases[] = {
      {"/v/clip.MOV", 11, "", "", kConversionRefused},
      {"/v/clip.mov", 0, "wmv3", "wmav2", kConversionRefused},
      {"/v/clip.swf", 0, "wmv2", "WMAV3", kConversionRefused},
      {"/v/clip.mov", 0, "libx264", "libfaac", kConversionInProcess},
      {"/v/clip.mkv", 14, "", "libmp3lame", kConversionGraph},
      {"/v/clip.MP4", 0, "libx264", "libfaac", kConversionGraph},
      {"/v/clip.rmvb", 5, "h263", "libamr_nb", kConversionGraph},
      {"/v/clip.avi", 0, "libx264", "libfaac", kConversionInProcess},
      {"/v/clip.avi", 11, "", "", kConversionGraph},
      {"/v/clip.avi", 6, "WMV3", "wmav2", kConversionGraph},
      {"/v/song.mp3", 14, "", "libmp3lame", kConversionInProcess},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + std::string(" category ") + std::to_string(c.category));
    // Each case starts from an empty job, so only its own category and codecs decide the mode.
    CurrentJob = CONVERT_PARAM{};
    CurrentJob.category = c.category;
    CurrentJob.videoCodec = c.videoCodec;
    CurrentJob.audioCodec = c.audioCodec;
    EXPECT_EQ(CheckConversionSupport(c.source, "ignored"), c.mode);
  }
  // Clears the last case's codecs so later tests in this binary do not inherit them.
  CurrentJob = CONVERT_PARAM{};
}

class AddJobForFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearJobs(); }
  void TearDown() override { ClearJobs(); }
  // The mode is set on CurrentJob before adding, since the added job's conversionMode is expected
  // to equal it. The output name is the source's file-name part plus .mp4, so holiday.avi gives
  // holiday.mp4.
  bool Add(const std::string& path, int mode) {
    CurrentJob.conversionMode = mode;
    return AddJobForFile(path, GetPathPart(kPathFileName, path) + ".mp4", probe, rows, prompts);
  }
  TempFolder media;
  MEDIAFILEINFO probe;
  FakeJobList rows;
  FakePrompts prompts;
};

// A 4 s clip gives the range 0 to 4 and a duration of 4. The codec the profile put in CurrentJob
// is kept, while a status of 1 comes back as 0. The row joins source, output, range and a dash
// with bars.
TEST_F(AddJobForFileTest, APlayableFileBecomesAJobWithItsRangeAndProfileSettings) {
  const std::string clip = MakeMediaClip(media.Path(), "holiday.avi", ClipKind::kVideoAudio, 4);
  CurrentJob.videoCodec = "libx264";  // what the current profile put there
  CurrentJob.status = 1;
  ASSERT_TRUE(Add(clip, kConversionInProcess));

  ASSERT_EQ(JobList.Size(), 1);
  ASSERT_EQ(SourceInfoList.Size(), 1);
  EXPECT_EQ(CurrentJobIndex, 0);
  const CONVERT_PARAM& job = GetJobAt(0);
  EXPECT_EQ(job.sourcePath, clip);
  EXPECT_EQ(job.outputBaseName, "holiday");
  EXPECT_EQ(job.outputPath, "holiday.mp4");
  EXPECT_EQ(job.trimStart, 0);
  EXPECT_EQ(job.trimEnd, 4);
  EXPECT_EQ(job.duration, 4);
  EXPECT_EQ(job.videoCodec, "libx264");
  EXPECT_EQ(job.status, 0);
  EXPECT_EQ(job.conversionMode, kConversionInProcess);
  EXPECT_EQ(SourceInfoList.At(0).width, 320);
  EXPECT_EQ(rows.writtenRows.at(0), clip + "|holiday.mp4|0-4|-");
  EXPECT_TRUE(prompts.systemBoxes.empty());
}

// The same sound-only file passes in-process for category 14, but category 11 sends it through the
// graph, which needs both streams. That add is refused with kUnsupportedFileText and leaves the
// lists at their one entry.
TEST_F(AddJobForFileTest, ASoundOnlyFileIsRefusedOnlyWhereTheGraphNeedsBothStreams) {
  const std::string song = MakeMediaClip(media.Path(), "song.mp3", ClipKind::kAudioOnly, 3);
  CurrentJob.category = 14;
  ASSERT_TRUE(Add(song, CheckConversionSupport(song, "")));

  CurrentJob.category = 11;  // RealMedia goes through the graph
  ASSERT_EQ(CheckConversionSupport(song, ""), kConversionGraph);
  EXPECT_FALSE(Add(song, kConversionGraph));
  EXPECT_EQ(JobList.Size(), 1);
  EXPECT_EQ(SourceInfoList.Size(), 1);
  EXPECT_EQ(prompts.systemBoxes, std::vector<std::string>{std::string("information: ") + kUnsupportedFileText});
}

// Each of the three inputs yields one system box and appends nothing. The empty path alone also
// fails the probe, whose box shows the blank name.
TEST_F(AddJobForFileTest, FilesWithoutADurationAreRefusedAndNothingIsAppended) {
  const std::string text = media.Write("notes.avi", "this is not a video\n");
  EXPECT_FALSE(Add(text, kConversionInProcess));
  EXPECT_FALSE(Add(media.File("missing.avi"), kConversionInProcess));
  EXPECT_FALSE(Add("", kConversionInProcess));
  EXPECT_EQ(JobList.Size(), 0);
  EXPECT_EQ(SourceInfoList.Size(), 0);
  EXPECT_EQ(prompts.systemBoxes.size(), 3u);
  // Only the empty path fails the probe itself.
  EXPECT_EQ(prompts.boxes, std::vector<std::string>{"information: Fail to get the media information of   file!"});
}

// A file that cannot be opened is not called broken: the box names it with
// the system's reason, and nothing is appended. Each is a real failure of
// open(2) that holds for root as for a user.
TEST_F(AddJobForFileTest, AFileThatCannotBeOpenedIsToldWithTheSystemsReason) {
  // The dangling link points at a file never made, and loop.avi links to itself; opening through a
  // plain file as if it were a folder gives ENOTDIR.
  const std::string file = media.Write("plain.txt", "not a folder");
  std::filesystem::create_symlink(media.File("gone.avi"), media.File("dangling.avi"));
  std::filesystem::create_symlink(media.File("loop.avi"), media.File("loop.avi"));
  struct Case {
    std::string path;
    int error;
  };
  std::vector<Case> cases = {
      {media.File("dangling.avi"), ENOENT},
      {media.File("no such folder/clip.avi"), ENOENT},
      {media.File("loop.avi"), ELOOP},
      {file + "/clip.avi", ENOTDIR},
  };
  // Only a process that is not root can test a mode of 0 here, since root opens the file whatever
  // its mode.
  if (geteuid() != 0) {
    const std::string locked = MakeMediaClip(media.Path(), "locked.avi", ClipKind::kVideoAudio, 1, 160, 120);
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    cases.push_back({locked, EACCES});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Prompts are reset for each case, so each expects exactly one system box and no probe box.
    prompts = FakePrompts{};
    EXPECT_FALSE(Add(c.path, kConversionInProcess));
    const std::string said = "information: The file \"" + c.path + "\" cannot be opened: " + std::strerror(c.error) + ".";
    EXPECT_EQ(prompts.systemBoxes, std::vector<std::string>{said});
    EXPECT_TRUE(prompts.boxes.empty());
  }
  EXPECT_EQ(JobList.Size(), 0);
  EXPECT_EQ(SourceInfoList.Size(), 0);
}

// A clip the user may not read, added by a process that is not root (root
// reads it whatever its mode): a child drops to the unprivileged user and
// adds it.
TEST_F(AddJobForFileTest, AClipTheUserMayNotReadIsToldPermissionDenied) {
  // The folder is made passable so the child fails on the file's own mode and not on the path.
  const std::string clip = MakeMediaClip(media.Path(), "private.avi", ClipKind::kVideoAudio, 1, 160, 120);
  ASSERT_FALSE(clip.empty());
  ASSERT_EQ(chmod(clip.c_str(), 0), 0);
  ASSERT_EQ(chmod(media.Path().c_str(), 0755), 0);  // the folder may be passed through
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child drops groups, group and user only when root; a user that is not root already cannot
  // read the file. _exit ends the child without running exit handlers: code 2 when the drop fails,
  // 3 when the report is not fully written, otherwise 0.
  if (child == 0) {
    close(pipeEnds[0]);
    constexpr uid_t kNobody = 65534;
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
    std::string said = Add(clip, kConversionInProcess) ? "added" : "";
    for (const std::string& box : prompts.systemBoxes) said += box;
    const bool written = write(pipeEnds[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
    _exit(written ? 0 : 3);
  }
  close(pipeEnds[1]);
  std::string said;
  char buffer[512];
  // Reads until end of file, which comes once the child exits, because the parent closed its own
  // write end first.
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(got));
  close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A nonzero status also covers a short write, though the message names only the drop.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child could not drop to the unprivileged user";
  EXPECT_EQ(said, "information: The file \"" + clip + "\" cannot be opened: Permission denied.");
}

// Linux file names are bytes: a clip whose name is not UTF-8 is probed and
// becomes a job like any other, its name kept byte for byte.
TEST_F(AddJobForFileTest, AClipWhoseNameIsNotUtf8BecomesAJob) {
  // The odd byte in the name must come back unchanged in the job's source path, its base name and
  // the probe's complete name.
  const std::string clip = MakeMediaClip(media.Path(), "caf\xE9.avi", ClipKind::kVideoAudio, 2, 160, 120);
  ASSERT_FALSE(clip.empty());
  ASSERT_TRUE(Add(clip, kConversionInProcess)) << (prompts.systemBoxes.empty() ? "" : prompts.systemBoxes[0]);
  const CONVERT_PARAM& job = GetJobAt(0);
  EXPECT_EQ(job.sourcePath, clip);
  EXPECT_EQ(job.outputBaseName, "caf\xE9");
  EXPECT_EQ(job.duration, 2);
  EXPECT_EQ(SourceInfoList.At(0).completeName, clip);
  EXPECT_TRUE(prompts.systemBoxes.empty());
}

// Real clips through adding, the real profile files and both argument
// builders, for a table of device categories.
class JobArgumentsTest : public ::testing::Test {
 protected:
  // XDG_CONFIG_HOME points at a temporary folder, so the profile files are read from there, and
  // SavePathInUse sends outputs to another temporary folder that the test checks.
  void SetUp() override {
    ClearJobs();
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    InstallProductValues(ConverterProductValues());
    SavePathInUse = output.Path().string();
    SetProfileFolder("");
  }
  void TearDown() override { ClearJobs(); }

  // What choosing category and profile 0 in the picker does to the working job.
  void ChooseProfile(int category) {
    // Loads the category's profiles into ProfileOptionLists and applies profile 0 to CurrentJob,
    // in that order, since applying reads the loaded lists.
    CurrentCategory = category;
    CurrentProfileIndex = 0;
    CurrentJob.category = category;
    LoadDeviceProfiles(ProfileOptionLists, CurrentJob, CurrentProfileIndex);
    ApplyProfileOptions(CurrentJob, ProfileOptionLists, 0);
  }

  static std::string After(const std::vector<std::string>& args, const std::string& option) {
    auto it = std::find(args.begin(), args.end(), option);
    return it == args.end() || it + 1 == args.end() ? std::string("<none>") : *(it + 1);
  }
  static bool Has(const std::vector<std::string>& args, const std::string& option) {
    return std::find(args.begin(), args.end(), option) != args.end();
  }

  TempFolder config;
  TempFolder output;
  TempFolder media;
  MEDIAFILEINFO probe;
  FakeJobList rows;
  FakePrompts prompts;
  CIpodEncoder encoder;
};

TEST_F(JobArgumentsTest, EachCategoryYieldsTheVectorItsEncoderNeeds) {
  struct Case {
    int category;
    const char* clip;
    int mode;
    const char* extension;  // of the unique output file
  };
  const Case cases[] = {
      {0, "a.avi", kConversionInProcess, ".mp4"},   // ipod
      {3, "b.mkv", kConversionGraph, ".MP4"},       // psp: the device's own extension
      {5, "c.avi", kConversionInProcess, nullptr},  // mobile phone
      {9, "d.avi", kConversionInProcess, ".flv"},   // flv
      {11, "e.avi", kConversionGraph, ".rm"},       // RealMedia always goes through the graph
      {13, "f.mp4", kConversionGraph, nullptr},     // mpeg: no "-f"
      {14, "g.avi", kConversionInProcess, nullptr}, // common audio
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("category " + std::to_string(c.category));
    ClearJobs();
    ChooseProfile(c.category);
    const std::string clip = MakeMediaClip(media.Path(), c.clip, ClipKind::kVideoAudio, 3, 640, 480);
    // The mode comes from the real check, not the table, so the table also pins down the routing
    // of each category.
    const int mode = CheckConversionSupport(clip, "");
    ASSERT_EQ(mode, c.mode);
    CurrentJob.conversionMode = mode;
    // Though the name passed is "x", after BuildSarvexArguments the job's output path lies in the
    // output folder and carries the device's extension where the table gives one.
    ASSERT_TRUE(AddJobForFile(clip, "x", probe, rows, prompts));
    std::string error;
    ASSERT_TRUE(BuildSarvexArguments(prompts, encoder, error)) << error;

    const CONVERT_PARAM& job = GetJobAt(CurrentJobIndex);
    EXPECT_EQ(GetPathPart(kPathDirectory, job.outputPath), output.Path().string() + "/");
    if (c.extension) {
      EXPECT_EQ(GetPathPart(kPathExtension, job.outputPath), c.extension);
    }

    std::vector<std::string> args;
    // Graph jobs read their arguments from the global EncoderArguments, with "sarvex" as input and
    // the full text shown in a box titled AppTitle. In-process jobs use the encoder's own
    // arguments, with the clip as input and the job's container after -f.
    if (mode == kConversionGraph) {
      args = EncoderArguments.Arguments();
      EXPECT_EQ(After(args, "-i"), "sarvex");
      EXPECT_EQ(Has(args, "-f"), c.category != 13);
      if (c.category == 11) {
        EXPECT_EQ(After(args, "-f"), "rm");
      }
      ASSERT_FALSE(prompts.systemBoxes.empty());
      EXPECT_EQ(prompts.systemBoxes.back(), std::string(AppTitle) + ": " + GetArgumentText());
    } else {
      ASSERT_TRUE(encoder.BuildArguments());
      args = encoder.Arguments().Arguments();
      EXPECT_EQ(After(args, "-i"), clip);
      // The range is the whole source: no cut at its last whole second.
      EXPECT_EQ(After(args, "-t"), "<none>");
      EXPECT_EQ(After(args, "-f"), job.container);
    }
    // Both builders put the output path last.
    EXPECT_EQ(args.back(), job.outputPath);
    // A job without a video codec gets no -vcodec; -vn appears only for graph jobs whose container
    // is not mpg.
    if (job.videoCodec.empty()) {
      EXPECT_FALSE(Has(args, "-vcodec"));
      EXPECT_EQ(Has(args, "-vn"), mode == kConversionGraph && job.container != "mpg");
    } else {
      EXPECT_EQ(After(args, "-vcodec"), job.videoCodec);
      // The picture fits the device's frame; where it is smaller, padding
      // (the profiles' default fit) fills the rest.
      const std::string size = After(args, "-s");
      const size_t x = size.find_first_of("xX");
      ASSERT_NE(x, std::string::npos) << size;
      const int w = std::stoi(size.substr(0, x));
      const int h = std::stoi(size.substr(x + 1));
      EXPECT_LE(w, job.outputWidth);
      EXPECT_LE(h, job.outputHeight);
      if (w < job.outputWidth) {
        EXPECT_TRUE(Has(args, "-padleft")) << size;
      }
      if (h < job.outputHeight) {
        EXPECT_TRUE(Has(args, "-padtop")) << size;
      }
    }
    // A job with no sample rate of its own sets no expectation for -ar.
    if (job.sampleRate > 0) {
      EXPECT_EQ(After(args, "-ar"), std::to_string(job.sampleRate));
    }
  }
}

}  // namespace
