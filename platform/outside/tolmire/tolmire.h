#pragma once

#include <atomic>
#include <cstdint>

#include "platform/devices/drive_access.h"
#include "platform/dshow/base/dvd_interfaces.h"
#include "platform/dshow/base/interfaces.h"

// tolmire: the DVD playback graph and the delivery of its decoded pictures
// and sound. The ripper opens a disc with fpCreateDVDGraph, takes the eight
// interfaces from the globals below, and registers its two callbacks with
// fnStartSendVideoAudioData.

// Builds a playback graph for the disc at `path` (a DVD-Video folder, the
// VIDEO_TS folder itself, or an ISO image; UTF-8). Non-zero when built:
// then each global below holds that graph's interface with one reference,
// which the caller takes over (and releases when done with the disc). On 0
// the globals are null. Called on the UI thread.
//
// A disc played from a DVD drive that keeps its own region (the path names
// the drive's device node, or the folder its disc is mounted at) plays only
// where the drive's region is one the disc's video manager allows: else
// each start of playback raises EC_DVD_ERROR (DVD_ERROR_InvalidDiscRegion)
// instead of playing, until the drive takes one of the disc's regions. A
// drive with no region set, a disc free of regions, a folder or an image,
// and a drive that does not tell its region play as they are.
int fpCreateDVDGraph(const char* path);

// fpCreateDVDGraph with the drives the graph finds the disc's drive among
// and asks about its region; fpCreateDVDGraph asks the machine's own.
int CreateDvdGraphWithDrives(const char* path, const devices::DriveAccess& drives);

// Why the last fpCreateDVDGraph or CreateDvdGraphWithDrives built no graph
// ("\"/d/VIDEO_TS/VTS_01_1.VOB\" is a FIFO, not a regular file"); empty
// after one that built its graph. UI thread only, as those calls.
const char* DvdGraphRefusal();

extern IMediaControl* gpIMCptr;
extern IMediaEventEx* gpIMEptr;
extern IVideoWindow* gpIVWptr;
extern IDvdControl2* gpIDvdC2ptr;
extern IDvdInfo2* gpIDvdI2ptr;
extern IVideoFrameStep* gpIFSptr;
extern IMediaFilter* gpIMFptr;
extern IBasicAudio* gpIBAptr;

// A decoded picture: planar 4:2:0 (Y, then U, then V), exactly
// width * height * 3 / 2 contiguous bytes. Times in 100 ns units: `first`
// is the reference-clock time at which the graph started running, `second`
// the picture's stream time; first + second is when it is due on the clock.
// Second times strictly increase within a title (across cells, VOB files
// and discontinuities) and are never 0. A picture past 1 MiB (or a sound
// block past 64 KiB) is never delivered: the graph raises EC_DVD_ERROR
// (DVD_ERROR_Unexpected) instead.
using TolmireVideoCallback = int (*)(int width, int height, std::int64_t first, std::int64_t second,
                                     char* picture);
// A block of decoded sound: interleaved signed 16-bit samples, exactly
// channels * samplesPerChannel * 2 bytes; `time` its stream time (as the
// picture's second time). The answer decides whether the graph plays it:
// 0 plays it as usual; -1 (the fast start) and 1 (taken by a rip) do not.
using TolmireAudioCallback = int (*)(int channels, int sampleRate, int samplesPerChannel, std::int64_t time,
                                     char* samples);

// The control block the ripper shares with the graph's threads. Written by
// the UI thread, read by the graph without a lock.
struct DECODER_CONTROL {
  static constexpr int kModeIndex = 6;   // mode flags
  static constexpr int kPauseIndex = 7;  // 1 while a rip is paused
  static constexpr int kModePlay = 1;
  static constexpr int kModeFastStart = 2;
  static constexpr int kModeRipping = 4;  // no late frame may be dropped
  std::atomic<int> value[8];
};

// Registers the two callbacks for every picture and sound block of whatever
// the open graph plays, from now on and for later graphs too, until the
// next registration. The callbacks run on the graph's own threads, on
// receipt of a sample and before it waits for its time on the reference
// clock; they may block for a long time (back-pressure, pause), and no lock
// that the UI thread needs is held while they run. `work1` and `work2` are
// the caller's buffers of 1 MiB each, for the graph's use. Non-zero when
// delivery is registered.
//
// All five null: stops delivery. When the call returns no callback is
// running or will start, so the caller may free what they use.
int fnStartSendVideoAudioData(TolmireVideoCallback video, TolmireAudioCallback audio, char* work1, char* work2,
                              DECODER_CONTROL* control);
