#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Test media made at test time with the ffmpeg command-line tool: a test
// picture (testsrc, 25 frames a second) and a 440 Hz tone (sine, 44.1 kHz,
// stereo) from lavfi.
enum class ClipKind { kVideoAudio, kVideoOnly, kAudioOnly };

// Generates a clip with the ffmpeg command-line tool (testsrc / sine from lavfi); the container follows
// the file name's extension (.avi .mp4 .mkv .mov .mpg .flv .wmv .mp3 .wav .m4a ...). Returns the full path;
// fails the current test (ADD_FAILURE) and returns "" when ffmpeg fails.
std::string MakeMediaClip(const std::filesystem::path& folder, const std::string& fileName, ClipKind kind,
                          double seconds = 3.0, int width = 320, int height = 240);

// A clip whose picture is red above and blue below (320x240, 25 frames a
// second, 2 s) with a 440 Hz tone unless withAudio is false, encoded with the
// given ffmpeg options (codecs, stream maps). Returns the full path; fails the
// current test and returns "" when ffmpeg fails.
std::string MakeTwoColourClip(const std::filesystem::path& folder, const std::string& fileName,
                              const std::string& codecOptions, bool withAudio = true);

// A clip of exactly chosen shape: a test picture of width x height at the
// frame rate given as ffmpeg writes it ("30000/1001"), and a tone of the
// given sample rate and channel count, encoded with the options (codecs and
// their settings) into the container the file name's extension names. A
// width of 0 leaves out the picture, channels 0 the sound.
struct ClipShape {
  int width = 320;
  int height = 240;
  std::string frameRate = "25";
  int sampleRate = 44100;
  int channels = 2;
  double seconds = 2.0;
  std::vector<std::string> options;  // e.g. {"-c:v", "libx264", "-c:a", "aac"}
};
// Returns the full path; fails the current test and returns "" when ffmpeg fails.
std::string MakeShapedClip(const std::filesystem::path& folder, const std::string& fileName, const ClipShape& shape);

// The lines the ffmpeg tool prints at its error level while it decodes
// every stream of the file (demuxing and timestamp faults included); empty
// for a clean file. A line says so when the tool cannot be run.
std::vector<std::string> FfmpegDecodeErrors(const std::string& path);
