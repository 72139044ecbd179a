#pragma once

#include <filesystem>
#include <string>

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
