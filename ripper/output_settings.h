#pragma once

#include <string>

// What the ripper hands its writers for one title: the encoder values the
// current profile's choices give (output_profile.h), and the container,
// output path and RealMedia preset that preparing the title's output adds
// (rip_output_files.h). UI thread; a feeder reads a copy taken when the
// title starts.
struct OUTPUT_SETTINGS {
  std::string videoCodec = "libxvid";  // encoder name; empty: no video
  int width = 320;
  int height = 240;
  double frameRate = 0;                // 0: the source's
  int videoBitRate = 512;              // kbit/s
  int channels = 1;
  std::string audioCodec = "libfaac";  // encoder name; empty: the container's default
  double audioBitRate = 128.0;         // kbit/s
  int sampleRate = 0;                  // Hz; 0: the source's
  int volume = 256;                    // 256 = 100 %
  std::string container;
  std::string outputPath;
  int realMediaPresetCode = 0;

  // Every field empty or zero, as applying a whole profile starts.
  void Reset() { *this = Cleared(); }

 private:
  static OUTPUT_SETTINGS Cleared() {
    OUTPUT_SETTINGS s;
    s.videoCodec.clear();
    s.width = s.height = 0;
    s.videoBitRate = 0;
    s.channels = 0;
    s.audioCodec.clear();
    s.audioBitRate = 0;
    s.volume = 0;
    return s;
  }
};

// How the picture is fitted into the output size.
enum RipAspectMode : int { kAspectStretch = 0, kAspectPad = 1, kAspectCrop = 2 };
