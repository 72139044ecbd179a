#pragma once

#include <atomic>
#include <condition_variable>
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
  // (frame step); when the last one is shown, EC_STEP_COMPLETE follows.
  void StepThroughPause(int frames);
  // Forgets an unfinished step (a stop, a run).
  void CancelStep();
  CDvdRendererInputPin* InputPin() { return &input_; }

 protected:
  virtual HRESULT CheckMediaType(const CMediaType& mt) = 0;
  virtual HRESULT SetMediaType(const CMediaType&) { return S_OK; }
  // S_OK: go on to present it; anything else: the sample ends here (S_FALSE
  // is no error).
  virtual HRESULT OnReceive(IMediaSample* sample) = 0;
  virtual void Present(IMediaSample* sample) = 0;
  // OnFlush, OnStopped and OnEndOfStream run under the stream lock, as
  // OnReceive and Present do.
  virtual void OnFlush() {}
  virtual void OnStopped() {}
  // The decoders drained before a still (or the disc's end): nothing more
  // comes for a while.
  virtual void OnEndOfStream() {}

 private:
  friend class CDvdRendererInputPin;
  HRESULT Receive(IMediaSample* sample);
  // Holds the sample while paused; false when it must not be presented.
  // `stepped` says it goes through as a frame step.
  bool WaitWhilePaused(bool& stepped);
  bool WaitForTime(IMediaSample* sample);
  void Wake();

  CDvdRendererInputPin input_;
  // Taken by the pin's Receive, EndOfStream and EndFlush, and by Stop after
  // it woke the waits; never while holding waitLock_.
  std::mutex streamLock_;
  ClockWaiter waiter_;
  std::mutex waitLock_;
  std::condition_variable wake_;
  int stepsLeft_ = 0;  // under waitLock_
};

}  // namespace tolmire
