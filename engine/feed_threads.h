#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "engine/convert_dialog_ports.h"
#include "engine/convert_param.h"
#include "engine/range_shortfall.h"
#include "engine/source_formats.h"
#include "engine/wait_signal.h"
#include "platform/win/windows/window.h"

namespace outside {
class OutsideEncoders;
}

// The feed threads of graph-mode jobs: one per job, it waits for the first
// decoded samples, opens the writer when the writer needs it, merges the
// video and audio rings by start time into the writer, posts progress to the
// main dialog and ends the job when the source has stopped moving.
//
// The thread never touches the window layer beyond posting: it ends by
// leaving its outcome in FeedJobOutcome (and, when the job failed, the
// reason in FeedFailureText) and posting CJ_FINISH (unless the job is
// already being ended), and the UI thread marks the row with
// MarkFeedOutcomeRow once FeedDoneFlag is set.

// How the last feed thread ended.
enum FeedOutcome : int {
  kFeedRunning = 0,
  kFeedNoSamples = 1,  // nothing arrived within the first wait: the job failed
  kFeedComplete = 2,
  kFeedFailed = 3,
};
extern std::atomic<int> FeedJobOutcome;
// Why the last job failed or got no samples ("" otherwise). Read after
// FeedDoneFlag is set.
std::string FeedFailureText();

// The outside libraries' own words for their last failure when writers are
// the libraries and have them; fallback otherwise.
std::string OutsideLibraryError(const outside::OutsideEncoders& writers, const std::string& fallback);

// The running job's position and remaining time in seconds, as the feed
// thread last computed them (nothing reached when its thread starts); the
// UI thread copies them into the job record.
extern std::atomic<double> FeedJobPosition;
extern std::atomic<double> FeedJobRemaining;

// The waits and the wall clock of a feed thread; tests shorten or drive them.
// The thread waits on the rings' signal (sample_rings.h): a stored or taken
// sample, a stop or a fault wakes it; otherwise it looks again only when a
// limit it set runs out (the first wait's end, the next stall check).
struct FeedClock {
  std::function<std::chrono::steady_clock::time_point()> now;
  // Blocks until signal moves on from seen or span has passed on this
  // clock (kWaitForever: no limit).
  std::function<void(const WaitSignal& signal, uint64_t seen, std::chrono::milliseconds span)> wait;
  // The second (0-59) of the local wall-clock time; nullopt when unknown.
  std::function<std::optional<int>()> wallSecond;
  // How long until wallSecond next reads a second the stall check looks at
  // (a multiple of 20); kWaitForever when it never will.
  std::function<std::chrono::milliseconds()> untilNextCheck;

  static FeedClock System();
  // For tests: a wait with a limit ends at once, as if its span had passed
  // (this clock's time moves on by it); a wait without one lasts until the
  // signal moves. No wall clock, so no stall check.
  static FeedClock Simulated();
  // For tests: real waits, with a wall clock that runs 20 s in `every`, so
  // that the stall check looks every `every` instead of every 20 s.
  static FeedClock QuickStallCheck(std::chrono::milliseconds every);
};

// Everything a feed thread reads, taken on the UI thread when it starts: the
// job list may change while the job runs.
struct FeedThreadContext {
  CONVERT_PARAM job;
  double probeFrameRate = 0;
  // Whether the probe found pictures and sound in the source.
  bool probeHasVideo = false;
  bool probeHasAudio = false;
  SOURCE_VIDEO_FORMAT videoFormat;
  SOURCE_AUDIO_FORMAT audioFormat;
  win::WindowHandle dialog = 0;
  outside::OutsideEncoders* writers = nullptr;
  FeedClock clock = FeedClock::System();
  // The length the source's container announces (0: none), read when the
  // job has ended to judge its output; tests give their own.
  std::function<double(const std::string& path)> announcedSeconds = &AnnouncedSourceSeconds;
  // The first wait lasts this many 10 ms passes (60 seconds).
  int firstWaitPasses = 6000;
};

// Thread bodies; each returns 0.
int SarvexFeedThread(const FeedThreadContext& context);
int QuendleFeedThread(const FeedThreadContext& context);
int MorvaneFeedThread(const FeedThreadContext& context);

// The progress of one pass: position from the stop time (whole seconds),
// percent (never above 100: a range run to its end is done, not more),
// remaining seconds; posts CJ_PROGRESS when the text changed.
struct FeedProgress {
  double position = 0;
  double percent = 0;
  double remaining = 0;
};
FeedProgress ComputeFeedProgress(int64_t stopTime, double trimStart, double trimEnd);

// On the UI thread, after FeedDoneFlag is set: the row of the ended job
// loses its progress bar and reads "Complete", or "Failed" when the job
// failed or never got samples.
void MarkFeedOutcomeRow(JobListPort& jobList, int row);
