/*
 * Builds ffmpeg command lines that draw test media from lavfi sources (a testsrc picture and a
 * sine tone) and runs them through posix_spawnp without a shell. The output goes through
 * media_cache, keyed by the argument list without the output file. MakeMediaClip picks codecs from
 * a table by the lowercased extension, MakeTwoColourClip takes the caller's options as
 * whitespace-split words, and MakeShapedClip takes every number from a ClipShape. On a failed run
 * each of them adds a gtest failure and returns an empty string. FfmpegDecodeErrors instead
 * decodes a file to the null muxer and collects what ffmpeg writes on standard error.
 */
#include "tests/support/media_fixtures.h"

#include "tests/support/media_cache.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>
#include <system_error>
#include <vector>

// Passed to each child, so ffmpeg sees the test process's environment, including PATH for the
// lookup.
extern char** environ;

namespace {

// Codecs that each container takes with Debian's ffmpeg. An empty video
// codec marks a sound-only container.
struct ContainerCodecs {
  // Compared against the lowercased extension including its dot, e.g. ".mp4".
  const char* extension;
  std::vector<std::string> video;  // -c:v and its options
  std::vector<std::string> audio;  // -c:a and its options
};

// Built once on the first call. An extension missing from the table is not an error: MakeMediaClip
// then adds no codec options and leaves the choice to ffmpeg.
const std::vector<ContainerCodecs>& KnownContainers() {
  static const std::vector<ContainerCodecs> containers = {
      {".avi", {"-c:v", "mpeg4"}, {"-c:a", "libmp3lame"}},
      {".mp4", {"-c:v", "libx264", "-preset", "ultrafast"}, {"-c:a", "aac"}},
      {".m4v", {"-c:v", "libx264", "-preset", "ultrafast"}, {"-c:a", "aac"}},
      {".mkv", {"-c:v", "libx264", "-preset", "ultrafast"}, {"-c:a", "aac"}},
      {".mov", {"-c:v", "libx264", "-preset", "ultrafast"}, {"-c:a", "aac"}},
      {".mpg", {"-c:v", "mpeg2video"}, {"-c:a", "mp2"}},
      {".mpeg", {"-c:v", "mpeg2video"}, {"-c:a", "mp2"}},
      {".vob", {"-c:v", "mpeg2video"}, {"-c:a", "mp2"}},
      {".ts", {"-c:v", "mpeg2video"}, {"-c:a", "mp2"}},
      {".flv", {"-c:v", "flv"}, {"-c:a", "libmp3lame"}},
      {".wmv", {"-c:v", "wmv2"}, {"-c:a", "wmav2"}},
      {".asf", {"-c:v", "wmv2"}, {"-c:a", "wmav2"}},
      {".webm", {"-c:v", "libvpx", "-deadline", "realtime", "-cpu-used", "8"}, {"-c:a", "libvorbis"}},
      {".ogv", {"-c:v", "libtheora"}, {"-c:a", "libvorbis"}},
      {".mp3", {}, {"-c:a", "libmp3lame"}},
      {".wav", {}, {"-c:a", "pcm_s16le"}},
      {".m4a", {}, {"-c:a", "aac"}},
      {".aac", {}, {"-c:a", "aac"}},
      {".wma", {}, {"-c:a", "wmav2"}},
      {".ogg", {}, {"-c:a", "libvorbis"}},
      {".flac", {}, {"-c:a", "flac"}},
      {".mp2", {}, {"-c:a", "mp2"}},
      {".ac3", {}, {"-c:a", "ac3"}},
  };
  return containers;
}

// Only ASCII letters are folded, independent of locale: "Clip.MP4" gives ".mp4", and a name
// without a dot gives "".
std::string LowerExtension(const std::string& fileName) {
  std::string extension = std::filesystem::path(fileName).extension().string();
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

// Numbers for ffmpeg's options, with a dot whatever the program's locale.
std::string FormatSeconds(double seconds) {
  std::ostringstream text;
  // The classic locale keeps a decimal point, so 2.5 prints as "2.5" even under a locale that
  // writes "2,5"; the stream's default six significant digits also print 3.0 as "3".
  text.imbue(std::locale::classic());
  text << seconds;
  return text.str();
}

// Runs the program with the argument vector (no shell); its exit code, or
// -1 with why set when it could not be started or did not exit normally.
int RunProgram(const std::vector<std::string>& arguments, std::string& why) {
  std::vector<char*> argv;
  // The c_str pointers stay valid while `arguments` is unchanged, which holds until the spawn
  // below; the trailing nullptr ends argv as exec requires.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input is /dev/null, so the child can never read from or wait on the test's terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t child = 0;
  // posix_spawnp searches PATH for argv[0]. It returns an error number rather than setting errno,
  // hence strerror(started).
  int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) {
    why = std::string("cannot start ") + argv[0] + ": " + std::strerror(started);
    return -1;
  }
  int status = 0;
  // The wait is retried when a signal interrupts it; any other error gives up with why set.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      why = std::string("cannot wait for ") + argv[0] + ": " + std::strerror(errno);
      return -1;
    }
  }
  // A child ended by a signal counts as a failure (-1), not as an exit code.
  if (!WIFEXITED(status)) {
    why = std::string(argv[0]) + " ended by signal " + std::to_string(WTERMSIG(status));
    return -1;
  }
  return WEXITSTATUS(status);
}

// Runs the ffmpeg arguments with `path` as the output, through the build's
// clip cache.
int RunFfmpegCached(const std::vector<std::string>& arguments, const std::string& path, std::string& why) {
  return media_cache::MakeOrCopy(
      arguments, path,
      [&arguments](const std::filesystem::path& target, std::string& reason) {
        // The target is appended last because the cache decides where ffmpeg writes: a working
        // file in the cache folder, or the caller's path when no cache is available. The same
        // options into different file names with the same extension therefore share one kept clip.
        std::vector<std::string> withOutput = arguments;
        withOutput.push_back(target.string());
        return RunProgram(withOutput, reason);
      },
      why);
}

// Runs the program with standard error into a pipe; its exit code with the
// lines it printed there, or -1 with why set.
int RunProgramForErrors(const std::vector<std::string>& arguments, std::vector<std::string>& lines,
                        std::string& why) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // pipeEnds[1] becomes the child's standard error, and the parent reads from pipeEnds[0].
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    why = std::string("cannot make a pipe: ") + std::strerror(errno);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // Duplicating the write end onto descriptor 2 and closing the read end in the child means only
  // the child's stderr holds the pipe open.
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  pid_t child = 0;
  const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end is closed at once; otherwise read below would never see end
  // of file after the child exits.
  close(pipeEnds[1]);
  if (started != 0) {
    close(pipeEnds[0]);
    why = std::string("cannot start ") + argv[0] + ": " + std::strerror(started);
    return -1;
  }
  std::string text;
  char buffer[4096];
  // Reading continues to end of file and is retried on EINTR; any other error stops it with what
  // was read so far. All output is drained before waitpid, so a child that fills the pipe is never
  // left blocked.
  for (;;) {
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipeEnds[0]);
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    // Blank lines are dropped; a last line without a newline is still kept.
    if (!line.empty()) lines.push_back(line);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      why = std::string("cannot wait for ") + argv[0] + ": " + std::strerror(errno);
      return -1;
    }
  }
  if (!WIFEXITED(status)) {
    why = std::string(argv[0]) + " ended by signal " + std::to_string(WTERMSIG(status));
    return -1;
  }
  return WEXITSTATUS(status);
}

}  // namespace

std::string MakeMediaClip(const std::filesystem::path& folder, const std::string& fileName, ClipKind kind,
                          double seconds, int width, int height) {
  // Two flags are derived: kVideoAudio sets both, kVideoOnly clears audio, and kAudioOnly clears
  // video.
  const bool withVideo = kind != ClipKind::kAudioOnly;
  const bool withAudio = kind != ClipKind::kVideoOnly;
  const std::string extension = LowerExtension(fileName);
  const ContainerCodecs* codecs = nullptr;
  for (const ContainerCodecs& known : KnownContainers()) {
    if (extension == known.extension) codecs = &known;
  }
  // Sound-only containers have an empty video list, so asking for a picture in e.g. ".mp3" fails
  // the test before ffmpeg runs.
  if (codecs && withVideo && codecs->video.empty()) {
    ADD_FAILURE() << "MakeMediaClip: " << fileName << " is a sound-only container; it cannot hold video";
    return "";
  }

  std::error_code error;
  // An error creating the folder is ignored here; it surfaces below as ffmpeg failing to write the
  // file.
  std::filesystem::create_directories(folder, error);
  const std::string path = (folder / fileName).string();
  const std::string duration = FormatSeconds(seconds);

  std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
  // Counts the lavfi inputs added before the tone: 1 when a picture was added, so the tone maps as
  // "1:a", otherwise as "0:a".
  int input = 0;
  if (withVideo) {
    arguments.insert(arguments.end(),
                     {"-f", "lavfi", "-i",
                      "testsrc=size=" + std::to_string(width) + "x" + std::to_string(height) +
                          ":rate=25:duration=" + duration});
    ++input;
  }
  if (withAudio) {
    arguments.insert(arguments.end(),
                     {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + duration});
  }
  if (withVideo) {
    arguments.insert(arguments.end(), {"-map", "0:v"});
    if (codecs) arguments.insert(arguments.end(), codecs->video.begin(), codecs->video.end());
    // Players and encoders expect 4:2:0; testsrc draws RGB.
    arguments.insert(arguments.end(), {"-pix_fmt", "yuv420p"});
  }
  if (withAudio) {
    arguments.insert(arguments.end(), {"-map", std::to_string(input) + ":a"});
    if (codecs) arguments.insert(arguments.end(), codecs->audio.begin(), codecs->audio.end());
    arguments.insert(arguments.end(), {"-ac", "2"});
  }
  // -t caps the output at the same duration the sources were given.
  arguments.insert(arguments.end(), {"-t", duration});

  std::string why;
  int exitCode = RunFfmpegCached(arguments, path, why);
  // A zero exit is not trusted alone; a missing or empty file also fails. The partial output is
  // then removed so that no later step picks it up.
  if (exitCode != 0 || !std::filesystem::is_regular_file(path, error) ||
      std::filesystem::file_size(path, error) == 0) {
    std::string command;
    // The command is joined with spaces for the failure message only; arguments are not quoted.
    for (const std::string& argument : arguments) command += (command.empty() ? "" : " ") + argument;
    if (why.empty()) why = "ffmpeg exited with " + std::to_string(exitCode);
    ADD_FAILURE() << "MakeMediaClip: cannot make " << path << " (" << why << "): " << command;
    std::filesystem::remove(path, error);
    return "";
  }
  return path;
}

std::string MakeTwoColourClip(const std::filesystem::path& folder, const std::string& fileName,
                              const std::string& codecOptions, bool withAudio) {
  const std::string path = (folder / fileName).string();
  std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                                        "-f", "lavfi", "-i", "color=c=red:s=320x120:r=25:d=2,pad=320:240:0:0:blue"};
  if (withAudio) arguments.insert(arguments.end(), {"-f", "lavfi", "-i", "sine=f=440:sample_rate=44100:d=2"});
  arguments.insert(arguments.end(), {"-pix_fmt", "yuv420p"});
  std::istringstream options(codecOptions);
  // codecOptions is split on whitespace, so no single option value can contain a space.
  for (std::string option; options >> option;) arguments.push_back(option);
  std::string why;
  // Unlike the other makers, only the exit code is checked here.
  if (RunFfmpegCached(arguments, path, why) != 0) {
    ADD_FAILURE() << "ffmpeg could not make " << fileName << (why.empty() ? "" : ": " + why);
    return "";
  }
  return path;
}

std::string MakeShapedClip(const std::filesystem::path& folder, const std::string& fileName, const ClipShape& shape) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const std::string path = (folder / fileName).string();
  const std::string duration = FormatSeconds(shape.seconds);
  std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
  // A non-positive width or height leaves out the picture, and channels at or below 0 leave out
  // the sound.
  const bool withVideo = shape.width > 0 && shape.height > 0;
  const bool withAudio = shape.channels > 0;
  if (withVideo) {
    arguments.insert(arguments.end(), {"-f", "lavfi", "-i",
                                       "testsrc=size=" + std::to_string(shape.width) + "x" +
                                           std::to_string(shape.height) + ":rate=" + shape.frameRate +
                                           ":duration=" + duration});
  }
  if (withAudio) {
    arguments.insert(arguments.end(), {"-f", "lavfi", "-i",
                                       "sine=frequency=440:sample_rate=" + std::to_string(shape.sampleRate) +
                                           ":duration=" + duration});
  }
  if (withVideo) arguments.insert(arguments.end(), {"-map", "0:v", "-pix_fmt", "yuv420p"});
  if (withAudio) {
    // The tone is input 1 behind a picture and input 0 otherwise; -ar holds the encoder to the
    // shape's sample rate.
    arguments.insert(arguments.end(), {"-map", std::string(withVideo ? "1" : "0") + ":a", "-ac",
                                       std::to_string(shape.channels), "-ar", std::to_string(shape.sampleRate)});
  }
  // Caller options come after the maps and before -t, so they add codecs and settings while the
  // duration stays last.
  arguments.insert(arguments.end(), shape.options.begin(), shape.options.end());
  arguments.insert(arguments.end(), {"-t", duration});

  std::string why;
  const int exitCode = RunFfmpegCached(arguments, path, why);
  if (exitCode != 0 || !std::filesystem::is_regular_file(path, error) ||
      std::filesystem::file_size(path, error) == 0) {
    std::string command;
    for (const std::string& argument : arguments) command += (command.empty() ? "" : " ") + argument;
    if (why.empty()) why = "ffmpeg exited with " + std::to_string(exitCode);
    ADD_FAILURE() << "MakeShapedClip: cannot make " << path << " (" << why << "): " << command;
    std::filesystem::remove(path, error);
    return "";
  }
  return path;
}

std::vector<std::string> FfmpegDecodeErrors(const std::string& path) {
  // The "file:" prefix stops a path containing a colon from being read as a protocol; "-f null -"
  // decodes and discards the output.
  const std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-hide_banner", "-v", "error",
                                              "-i",     "file:" + path, "-f",         "null", "-"};
  std::vector<std::string> lines;
  std::string why;
  const int exitCode = RunProgramForErrors(arguments, lines, why);
  // A run that could not be started or waited for adds its reason as a line.
  if (exitCode < 0) lines.push_back(why);
  // A non-zero exit with nothing printed still yields one line, so a caller checking for an empty
  // result sees the failure.
  if (exitCode > 0 && lines.empty()) lines.push_back("ffmpeg exited with " + std::to_string(exitCode));
  return lines;
}
