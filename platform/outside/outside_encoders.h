#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The call contract of the maker's three encoder libraries: sarvex (general
// encoder driven by an FFmpeg-style argument vector), quendle (ASF/WMV
// writer) and morvane (RealMedia writer).
//
// The two writers take a parameter record by pointer. Fields keep their
// historical order and types; pointers are native size, so on 64-bit Linux
// every offset after the first pointer moves, and alignment adds reserved
// words that the 32-bit layout did not need. Every reserved field stays 0:
// callers clear the whole record before they fill the open fields.

// Parameters of the ASF writer.
struct QUENDLE_CmdPara_t {
  // Open fields: the source as the renderers deliver it.
  int32_t sourceWidth;      // width of the first picture in the video ring
  int32_t sourceHeight;
  double sourceFrameRate;   // the probe's frame rate, else 23.976
  int32_t sourceChannels;   // of the first audio block
  int32_t sourceSampleRate; // Hz, of the first audio block
  int32_t bitsPerSample;    // 16
  int32_t reserved1[9];
  // Sample fields (commands 1 and 2).
  int64_t sampleStart;      // 100 ns units from the start of the converted range
  uint8_t* sampleData;
  int32_t sampleSize;       // bytes
  // Open fields: the output.
  int32_t outputWidth;
  int32_t outputHeight;
  int32_t videoBitRate;     // bit/s
  int32_t reserved2;
  int32_t reserved3;        // 64-bit alignment of outputFrameRate
  double outputFrameRate;
  int32_t outputChannels;
  int32_t outputSampleRate; // Hz
  int32_t audioBitRate;     // bit/s
  int32_t reserved4;        // 64-bit alignment of outputPath
  const char* outputPath;   // zero-terminated
};

// Parameters of the RealMedia writer.
struct MORVANE_Cmd_t {
  int32_t reserved0;
  // Open fields: the source as the renderers deliver it.
  int32_t sourceWidth;      // of the first picture in the video ring
  int32_t sourceHeight;
  int32_t sourceChannels;   // of the first audio block
  int32_t sourceSampleRate; // Hz
  int32_t reserved1[9];
  // Sample fields (commands 1 and 2).
  int64_t sampleStart;      // 100 ns units from the start of the converted range
  uint8_t* sampleData;
  int32_t sampleSize;       // bytes
  // Open fields: the output.
  int32_t outputWidth;
  int32_t outputHeight;
  int32_t outputChannels;
  int32_t outputSampleRate; // Hz
  int32_t fixedOne1;        // always 1
  int32_t fixedOne2;        // always 1
  int32_t reserved2;        // 64-bit alignment of frameRate
  double frameRate;
  int32_t fixedOne3;        // always 1
  int32_t realMediaProfileCode;
  const char* outputPath;     // zero-terminated
  const char* outputBaseName; // zero-terminated
  const char* makerName;      // "velk"
  const char* programFolder;  // the program's folder, ending in a separator
};

static_assert(sizeof(void*) == 8, "the record layouts below are stated for 64-bit pointers");
static_assert(std::is_standard_layout_v<QUENDLE_CmdPara_t> && std::is_trivially_copyable_v<QUENDLE_CmdPara_t>);
static_assert(offsetof(QUENDLE_CmdPara_t, sourceWidth) == 0);
static_assert(offsetof(QUENDLE_CmdPara_t, sourceHeight) == 4);
static_assert(offsetof(QUENDLE_CmdPara_t, sourceFrameRate) == 8);
static_assert(offsetof(QUENDLE_CmdPara_t, sourceChannels) == 16);
static_assert(offsetof(QUENDLE_CmdPara_t, sourceSampleRate) == 20);
static_assert(offsetof(QUENDLE_CmdPara_t, bitsPerSample) == 24);
static_assert(offsetof(QUENDLE_CmdPara_t, reserved1) == 28);
static_assert(offsetof(QUENDLE_CmdPara_t, sampleStart) == 64);
static_assert(offsetof(QUENDLE_CmdPara_t, sampleData) == 72);
static_assert(offsetof(QUENDLE_CmdPara_t, sampleSize) == 80);
static_assert(offsetof(QUENDLE_CmdPara_t, outputWidth) == 84);
static_assert(offsetof(QUENDLE_CmdPara_t, outputHeight) == 88);
static_assert(offsetof(QUENDLE_CmdPara_t, videoBitRate) == 92);
static_assert(offsetof(QUENDLE_CmdPara_t, reserved2) == 96);
static_assert(offsetof(QUENDLE_CmdPara_t, reserved3) == 100);
static_assert(offsetof(QUENDLE_CmdPara_t, outputFrameRate) == 104);
static_assert(offsetof(QUENDLE_CmdPara_t, outputChannels) == 112);
static_assert(offsetof(QUENDLE_CmdPara_t, outputSampleRate) == 116);
static_assert(offsetof(QUENDLE_CmdPara_t, audioBitRate) == 120);
static_assert(offsetof(QUENDLE_CmdPara_t, reserved4) == 124);
static_assert(offsetof(QUENDLE_CmdPara_t, outputPath) == 128);
static_assert(sizeof(QUENDLE_CmdPara_t) == 136);

static_assert(std::is_standard_layout_v<MORVANE_Cmd_t> && std::is_trivially_copyable_v<MORVANE_Cmd_t>);
static_assert(offsetof(MORVANE_Cmd_t, reserved0) == 0);
static_assert(offsetof(MORVANE_Cmd_t, sourceWidth) == 4);
static_assert(offsetof(MORVANE_Cmd_t, sourceHeight) == 8);
static_assert(offsetof(MORVANE_Cmd_t, sourceChannels) == 12);
static_assert(offsetof(MORVANE_Cmd_t, sourceSampleRate) == 16);
static_assert(offsetof(MORVANE_Cmd_t, reserved1) == 20);
static_assert(offsetof(MORVANE_Cmd_t, sampleStart) == 56);
static_assert(offsetof(MORVANE_Cmd_t, sampleData) == 64);
static_assert(offsetof(MORVANE_Cmd_t, sampleSize) == 72);
static_assert(offsetof(MORVANE_Cmd_t, outputWidth) == 76);
static_assert(offsetof(MORVANE_Cmd_t, outputHeight) == 80);
static_assert(offsetof(MORVANE_Cmd_t, outputChannels) == 84);
static_assert(offsetof(MORVANE_Cmd_t, outputSampleRate) == 88);
static_assert(offsetof(MORVANE_Cmd_t, fixedOne1) == 92);
static_assert(offsetof(MORVANE_Cmd_t, fixedOne2) == 96);
static_assert(offsetof(MORVANE_Cmd_t, reserved2) == 100);
static_assert(offsetof(MORVANE_Cmd_t, frameRate) == 104);
static_assert(offsetof(MORVANE_Cmd_t, fixedOne3) == 112);
static_assert(offsetof(MORVANE_Cmd_t, realMediaProfileCode) == 116);
static_assert(offsetof(MORVANE_Cmd_t, outputPath) == 120);
static_assert(offsetof(MORVANE_Cmd_t, outputBaseName) == 128);
static_assert(offsetof(MORVANE_Cmd_t, makerName) == 136);
static_assert(offsetof(MORVANE_Cmd_t, programFolder) == 144);
static_assert(sizeof(MORVANE_Cmd_t) == 152);

namespace outside {

// Commands of QUENDLECMD and morvane_cmd.
enum WriterCommand : int {
  kWriterOpen = 0,   // open the output from the record's open fields
  kWriterVideo = 1,  // write one planar YUV 4:2:0 picture from the sample fields
  kWriterAudio = 2,  // write one interleaved PCM block from the sample fields
  kWriterClose = 3,  // close the output; may come without an open before it
};

// The six calls of the three libraries. Exactly one library serves a job:
// start (or command 0) once, then pictures and sound blocks in start-time
// order, then stop (or command 3). Callers never examine the results. The
// feed thread makes the data calls and the UI thread the stop calls, so an
// implementation must not throw.
class OutsideEncoders {
 public:
  virtual ~OutsideEncoders() = default;

  // sarvex. argv names "sarvex" after "-i" and ends with the output path.
  virtual int fnStartSarvex(int argc, char** argv, int aspectX, int aspectY, int64_t duration) noexcept = 0;
  // One picture, planar YUV 4:2:0 (Y, U, V planes, each contiguous); start in
  // 100 ns units; data is valid only during the call.
  virtual int fnEncodeVideoData(int width, int height, int64_t start, uint8_t* data, int size) noexcept = 0;
  // One block of interleaved PCM as the renderer delivered it.
  virtual int fnEncodeAudioData(int channels, int sampleRate, int64_t start, uint8_t* data, int size) noexcept = 0;
  // Finishes the output file; a later fnStartSarvex begins the next one.
  virtual int fnStopSarvex() noexcept = 0;

  // quendle (ASF) and morvane (RealMedia), one WriterCommand each call.
  virtual int QUENDLECMD(int command, QUENDLE_CmdPara_t* params) noexcept = 0;
  virtual int morvane_cmd(int command, MORVANE_Cmd_t* params) noexcept = 0;
};

}  // namespace outside
