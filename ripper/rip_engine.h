#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/wait_signal.h"
#include "engine/waitable_flag.h"
#include "platform/com/com_ptr.h"
#include "platform/outside/tolmire/tolmire.h"
#include "ripper/frame_ring.h"
#include "ripper/rip_state.h"
#include "ripper/rip_writers.h"
#include "ripper/virtual_clock.h"

// The rip engine: carries tolmire's decoded pictures and sound to the
// title's writer. It owns the two rings (allocated once), the two work
// buffers tolmire is given, the control block shared with the graph, the
// frame callbacks and the one feeder thread of the running title.
//
// Threads: the callbacks run on tolmire's delivery threads for as long as a
// disc is open and copy only while a rip runs; the feeder runs on its own
// thread; everything else is called on the UI thread. Every flag read
// across threads is an atomic. Nothing polls: the callbacks' back-pressure
// and pause waits and the feeder's waits block on one signal of the
// engine, notified by whatever changes what they wait for. Nothing throws
// across a thread.
//
// The callbacks judge whether an item belongs to the rip from what the UI
// thread has taken in of the graph's events (the title, the domain, the
// time events' position). On a busy machine the UI thread runs behind the
// delivery, and its old view would let pictures past the rip's end, even
// the menu after the title, into the output. So for an item near the end
// (the rip's duration less a second or more after the gate, in stream
// time, which runs at least as fast as the title's own) a callback first
// asks the UI thread for a turn and waits until it has handled everything
// posted before: then it judges with the view a prompt UI thread has.
//
// A title ends one of three ways, kept as its outcome: complete (the rip
// reached its end), failed (no data, a stall, a cut-short title, a DVD
// error, a picture too big for a slot, a writer that refused; the reason
// is kept) or stopped (the UI asked). The feeder posts WM_TASK 3 then 0 at
// a complete or failed end, nothing at a stop; the UI thread closes the
// writer (StopEncoding) in either case.

// How the engine waits; tests drive the waits without real time. The
// callbacks and the feeder wait on the engine's signal, which every item put
// or taken and every change of what they wait for notifies.
using RipWaits = SignalWaits;

enum class RipOutcome : int { kNone = 0, kRunning = 1, kComplete = 2, kFailed = 3, kStopped = 4 };

// One title's feed, as StartTitleConversion hands it over.
struct RipFeedJob {
  std::unique_ptr<RipWriter> writer;
  // Posts WM_TASK (code, argument) to the main dialog; any thread.
  std::function<void(int code, int argument)> post;
  int row = -1;
  // Passes of 10 ms in the first-data wait (not counted while paused).
  int firstWaitPasses = 1500;
  // Passes of 10 ms a record writer waits for the second stream to open.
  int bothStreamsPasses = 100;
  // No item for this long, not paused, and the title has not ended: failed.
  std::chrono::milliseconds stallLimit{15000};
};

class RipEngine {
 public:
  static constexpr int kVideoSlots = 60;
  static constexpr std::size_t kVideoSlotBytes = 1'048'576;
  static constexpr int kAudioSlots = 960;
  static constexpr std::size_t kAudioSlotBytes = 65'536;
  static constexpr std::size_t kWorkBufferBytes = 1'048'576;
  // The callbacks hold the delivery thread while more than these wait.
  static constexpr int kVideoBackPressure = 5;
  static constexpr int kAudioBackPressure = kAudioSlots / 2;
  // A title that changes this many seconds or more before the rip's end
  // was cut short (the time events come once a second).
  static constexpr int kEarlyEndSeconds = 2;

  explicit RipEngine(RIP_STATE& state, RipWaits waits = RipWaits::System());
  ~RipEngine();
  RipEngine(const RipEngine&) = delete;
  RipEngine& operator=(const RipEngine&) = delete;

  // Both rings and work buffers (zeroed), once; false when memory is short.
  bool AllocFrameRings();
  // Before a feeder starts: empties both rings and clears the stop request.
  // The work buffers belong to tolmire's delivery once registered and are
  // never touched here.
  void ResetFrameRings();
  // Eight zeros, then play mode.
  void ResetDecoderControl();

  // The callbacks handed to tolmire reach the installed engine (one per
  // process); uninstall only after delivery was stopped.
  void InstallForCallbacks();
  void UninstallForCallbacks();
  static int VideoCallback(int width, int height, std::int64_t first, std::int64_t second, char* picture);
  static int AudioCallback(int channels, int sampleRate, int samples, std::int64_t time, char* data);

  int OnVideoFrame(int width, int height, std::int64_t first, std::int64_t second, const char* picture);
  int OnAudioSamples(int channels, int sampleRate, int samples, std::int64_t time, const char* data);

  // What the callbacks and the feeder read of the main dialog (UI thread
  // writes): whether a disc is open, the title and domain the core last
  // reported, the graph's clock.
  void SetDiscOpen(bool open) { discOpen_.store(open); }
  bool DiscOpen() const { return discOpen_.load(); }
  void SetShownTitle(int title) {
    shownTitle_.store(title);
    signal_.Notify();
  }
  void SetShownDomain(int domain) {
    shownDomain_.store(domain);
    signal_.Notify();
  }
  int ShownTitle() const { return shownTitle_.load(); }
  int ShownDomain() const { return shownDomain_.load(); }
  void SetClock(ComPtr<CVirtualClock> clock);
  ComPtr<CVirtualClock> Clock() const;

  DECODER_CONTROL& Control() { return control_; }
  bool Paused() const { return control_.value[DECODER_CONTROL::kPauseIndex].load() != 0; }
  // UI thread: pauses or resumes the rip (the control block's pause flag);
  // the blocked callbacks and the feeder see it at once.
  void SetPaused(bool paused);
  char* WorkBuffer1() { return work1_.get(); }
  char* WorkBuffer2() { return work2_.get(); }
  FrameRing& VideoRing() { return video_; }
  FrameRing& AudioRing() { return audio_; }

  // What the callbacks and the feeder wait on: an item put or taken, a
  // stop, the feeder's end, a pause or resume, a title or domain change, a
  // failure, an advise on the graph's clock. Made before the flags that
  // notify it.
 private:
  WaitSignal signal_;

 public:
  WaitableFlag stopRequest{1, &signal_};  // set: the callbacks copy nothing, the feeder ends
  std::atomic<int> ripping{0};            // a feeder runs (until StopEncoding)
  std::atomic<int> fastForward{0};        // the fast start to the main title runs
  WaitableFlag feederDone{1, &signal_};

  // UI thread, after ResetFrameRings: starts the title's feeder, which
  // uses job.writer until it ends. The done flag is cleared first.
  void StartFeeder(RipFeedJob job);
  // UI thread: asks the feeder to stop, waits until it is done and joins it.
  void StopFeeder();
  bool FeederStarted() const { return feeder_.joinable(); }
  // UI thread, after StopFeeder: the writer that was started, once.
  std::unique_ptr<RipWriter> TakeWriter() { return std::move(writer_); }

  // How a callback asks the UI thread for a turn: posts it a message
  // carrying `ticket` whose handler calls UiTurnTaken. False when it cannot
  // be asked (no window, or the asking thread is the UI thread). Set on the
  // UI thread before delivery starts.
  using UiTurnRequest = std::function<bool(std::uint64_t ticket)>;
  void SetUiTurnRequest(UiTurnRequest request);
  // UI thread: the message carrying `ticket` is being handled.
  void UiTurnTaken(std::uint64_t ticket);
  // A callback waits no longer than this for its turn: a UI thread that is
  // itself waiting on the graph must not hold the delivery for ever.
  static constexpr std::chrono::seconds kUiTurnLimit{5};

  // Any thread: ends the running title as failed (the first reason stays).
  void FailTitle(const std::string& reason);
  // Read after the feeder is done.
  RipOutcome Outcome() const { return outcome_.load(); }
  std::string FailureText() const;
  // The start gate: items before it are not written (100 ns stream time).
  std::int64_t StartGate() const { return startGate_.load(); }

 private:
  friend class RipFeeder;
  bool Stopping() const { return stopRequest.load() != 0 || feederDone.load() != 0; }
  bool InRippedTitle() const;
  // The callbacks' pause: holds the delivery thread while paused; false
  // when a stop or the feeder's end came meanwhile.
  bool WaitWhilePaused() const;
  // True (and the feeder told) when no item of the ripped title can come,
  // or when the item at `time` is not one; near the rip's end judged once
  // the UI thread has had its turn.
  bool RefuseOutsideTitle(std::int64_t time);
  // Asks the UI thread for a turn and waits for it (or the limit); false
  // when a stop or the feeder's end came meanwhile.
  bool WaitForUiTurn();
  // Holds the calling thread until the signal moves on from seen.
  void WaitForChange(std::uint64_t seen) const { waits_.wait(signal_, seen, kWaitForever); }

  RIP_STATE& state_;
  RipWaits waits_;
  FrameRing video_{signal_, kVideoSlots, kVideoSlotBytes};
  FrameRing audio_{signal_, kAudioSlots, kAudioSlotBytes};
  struct FreeBuffer {
    void operator()(char* p) const;
  };
  std::unique_ptr<char, FreeBuffer> work1_;
  std::unique_ptr<char, FreeBuffer> work2_;
  DECODER_CONTROL control_{};

  std::atomic<bool> discOpen_{false};
  std::atomic<int> shownTitle_{0};
  std::atomic<int> shownDomain_{0};
  mutable std::mutex clockLock_;
  ComPtr<CVirtualClock> clock_;

  std::thread feeder_;
  std::unique_ptr<RipWriter> writer_;
  std::atomic<RipOutcome> outcome_{RipOutcome::kNone};
  mutable std::mutex failureLock_;
  std::string failure_;
  std::atomic<std::int64_t> startGate_{0};
  // Items from this stream time on are near the rip's end; none until the
  // feeder has opened at its gate.
  std::atomic<std::int64_t> tailFrom_{std::numeric_limits<std::int64_t>::max()};
  mutable std::mutex uiTurnLock_;
  UiTurnRequest uiTurnRequest_;
  std::atomic<std::uint64_t> uiTurnsAsked_{0};
  std::atomic<std::uint64_t> uiTurnsTaken_{0};
};

// The feeder entries, one per writer; each runs the title's feed and
// returns 0 (1 when no disc is open at its start).
int EncoderFeedThread(RipEngine& engine, RipFeedJob& job);
int AsfFeedThread(RipEngine& engine, RipFeedJob& job);
int RealMediaFeedThread(RipEngine& engine, RipFeedJob& job);
