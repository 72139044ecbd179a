#pragma once

#include <mutex>

#include "engine/wait_signal.h"
#include "platform/dshow/runtime/base_reference_clock.h"

// The reference clock the navigation core gives the DVD graph. Mode 0 runs
// in real time (playback), mode 1 eight times faster (the fast start to the
// main title), mode 2 is virtual (ripping): it creeps forward by itself in
// small steps as it is read and jumps ahead when the delivered frames show
// the graph waiting for time to pass, so the disc decodes as fast as the rip
// takes the frames.
//
// Threads: the time is read on the graph's threads and the advise thread,
// OnFrameTime comes from the graph's delivery thread, CatchUpToAdvise from a
// rip feeder, SetMode from the UI thread. One lock guards every field; the
// base clock's advises are raised by its thread, which this clock wakes
// whenever its time jumps. A rip feeder that waits for items with its rings
// empty is the one that pushes the clock: every new advise notifies the
// signal it named, so it wakes and pushes instead of polling.
class CVirtualClock final : public CBaseReferenceClock {
 public:
  static constexpr int kRealTime = 0;
  static constexpr int kRealTimeTimes8 = 1;
  static constexpr int kVirtual = 2;

  explicit CVirtualClock(ReferenceClockSetup setup = {});
  ~CVirtualClock() override;

  REFERENCE_TIME GetPrivateTime() override;
  // Modes other than 0, 1 and 2 are refused (no change).
  void SetMode(int mode);
  int Mode() const;
  // A frame was taken: `first` the time the graph started running, `second`
  // its stream time (100 ns units). Only in mode 2.
  void OnFrameTime(LONGLONG first, LONGLONG second);
  // Moves the clock to a pending advise that lies within a second of it.
  void CatchUpToAdvise();
  // The signal every new advise notifies (null: none); the previous one is
  // never notified after this returns.
  void SetAdviseSignal(WaitSignal* signal);

  HRESULT AdviseTime(REFERENCE_TIME base, REFERENCE_TIME offset, HEVENT event, DWORD* cookie) override;
  HRESULT AdvisePeriodic(REFERENCE_TIME start, REFERENCE_TIME period, HEVENT semaphore, DWORD* cookie) override;

  // The time as it stands, without moving it (reading it through
  // GetPrivateTime moves a virtual clock).
  REFERENCE_TIME PeekTime() const;

 protected:
  REFERENCE_TIME RealTimeFor(REFERENCE_TIME span) override;

 private:
  // Real time since the last tick, times `factor`.
  void AddRealTime(int factor);
  void TellAdvised();

  mutable std::mutex lock_;
  int mode_ = kRealTime;
  REFERENCE_TIME time_ = 0;
  DWORD lastTick_ = 0;
  bool waitingForFrame_ = false;
  REFERENCE_TIME addedSinceFrame_ = 0;
  bool farFrame_ = false;
  WaitSignal* adviseSignal_ = nullptr;
};
