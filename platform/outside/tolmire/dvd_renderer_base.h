#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/dshow/base/base_filter.h"
#include "platform/dshow/base/base_pin.h"
#include "platform/outside/tolmire/clock_waiter.h"

namespace tolmire {

class CDvdRendererBase;

class CDvdRendererInputPin final : public CBaseInputPin {
 public:
  CDvdRendererInputPin(CDvdRendererBase* renderer, std::wstring name);
  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT SetMediaType(const CMediaType& mt) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;

 private:
  CDvdRendererBase* renderer_;
};

// A sink of the DVD graph. Each sample is first handed on as it arrives
// (OnReceive: the delivery callbacks, on the streaming thread), then held
// while the graph is paused, then waits for its time on the graph's
// reference clock through the clock's advise scheduler, then is presented
// (Present). Without a clock, or for an untimed sample, it is presented at
// once. Stop, Pause and a flush end a wait at once.
//
// The streaming side (a sample's whole way through, end of stream, the end
// of a flush) runs under the stream lock, and so does Stop's reset
// (OnStopped): what the subclasses keep for the stream is theirs alone
// there. Stop ends the waits before it takes the lock, so a streaming thread
// never holds it while waiting for anything Stop would have to release; a
// delivery callback that blocks delays Stop as it delays the graph's.
class CDvdRendererBase : public CBaseFilter, public IAMFilterMiscFlags {
 public:
  explicit CDvdRendererBase(const CLSID& clsid, const wchar_t* pinName);
  ~CDvdRendererBase() override;
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  ULONG GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }

  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME start) override;
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override;

  // Lets `frames` samples through a pause, each presented at once
  // (frame step); when the last one is shown, EC_STEP_COMPLETE follows. A
  // step given while another is under way takes its place. `follower`, a
  // renderer fed from the same source (the sound), is told each stepped
  // sample's end (ReleaseThrough): what it holds from before then would
  // otherwise keep the source waiting for room, and the pictures after it
  // would never come.
  void StepThroughPause(int frames, CDvdRendererBase* follower = nullptr);
  // Forgets an unfinished step (a stop, a run).
  void CancelStep();
  // While paused, samples that end by `time` (stream time) leave without
  // being presented instead of being held; until the next run or stop.
  void ReleaseThrough(REFERENCE_TIME time);
  // The stream time where the last sample shown as a step ended, since the
  // last run or stop; false when none was.
  bool SteppedThrough(REFERENCE_TIME* time);
  CDvdRendererInputPin* InputPin() { return &input_; }

 protected:
  virtual HRESULT CheckMediaType(const CMediaType& mt) = 0;
  virtual HRESULT SetMediaType(const CMediaType&) { return S_OK; }
  // S_OK: go on to present it; anything else: the sample ends here (S_FALSE
  // is no error).
  virtual HRESULT OnReceive(IMediaSample* sample) = 0;
  virtual void Present(IMediaSample* sample) = 0;
  // A sample shown as a frame step: the user waits to see this one.
  virtual void PresentStep(IMediaSample* sample) { Present(sample); }
  // OnFlush, OnStopped and OnEndOfStream run under the stream lock, as
  // OnReceive and Present do.
  virtual void OnFlush() {}
  virtual void OnStopped() {}
  // The decoders drained before a still (or the disc's end): nothing more
  // comes for a while.
  virtual void OnEndOfStream() {}
  // A sample is about to be held by a pause: what was presented last is
  // what shows until the pause ends. Under the stream lock.
  virtual void OnHeld() {}

 private:
  friend class CDvdRendererInputPin;
  HRESULT Receive(IMediaSample* sample);
  enum class Hold {
    kGone,      // flushing or stopped: not presented
    kReleased,  // paused, but let go by the stepping renderer: not presented
    kStep,      // goes through as a frame step
    kOn,        // running: on to wait for its time
  };
  // Holds the sample while paused; `step` gets the number of the step that
  // lets it through.
  Hold WaitWhilePaused(IMediaSample* sample, std::uint64_t& step);
  bool WaitForTime(IMediaSample* sample);
  void Wake();

  CDvdRendererInputPin input_;
  // Taken by the pin's Receive, EndOfStream and EndFlush, and by Stop after
  // it woke the waits; never while holding waitLock_.
  std::mutex streamLock_;
  ClockWaiter waiter_;
  std::mutex waitLock_;
  std::condition_variable wake_;
  // Under waitLock_.
  int stepsLeft_ = 0;
  std::uint64_t stepNumber_ = 0;  // raised by every step given
  CDvdRendererBase* follower_ = nullptr;
  bool released_ = false;
  REFERENCE_TIME releasedThrough_ = 0;
  bool stepped_ = false;
  REFERENCE_TIME steppedThrough_ = 0;
};

}  // namespace tolmire
