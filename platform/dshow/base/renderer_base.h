#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/dshow/base/base_filter.h"
#include "platform/dshow/base/base_pin.h"
#include "platform/dshow/base/pos_passthru.h"

class CBaseRenderer;

class CRendererInputPin final : public CBaseInputPin {
 public:
  CRendererInputPin(CBaseRenderer* renderer, std::wstring name);
  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT BreakConnect() override;

 private:
  CBaseRenderer* renderer_;
};

// A sink: receives on the upstream streaming thread. While paused it holds
// the sample until Run; with a clock it waits for the sample's time (a pause
// during that wait holds it again); without one it renders at once. End of
// stream becomes EC_COMPLETE once running.
class CBaseRenderer : public CBaseFilter, public IAMFilterMiscFlags {
 public:
  CBaseRenderer(const CLSID& clsid, IUnknown* outer = nullptr, HRESULT* hr = nullptr);
  ~CBaseRenderer() override;
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  ULONG GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }

  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME start) override;

  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override;

  virtual HRESULT CheckMediaType(const CMediaType& mt) = 0;
  virtual HRESULT DoRenderSample(IMediaSample* sample) = 0;
  virtual HRESULT SetMediaType(const CMediaType&) { return S_OK; }
  // Called by Stop and BeginFlush before anything waits on the streaming
  // thread: a sink that may block in DoRenderSample lets go of it here.
  virtual void OnReleaseStreaming() {}
  virtual void OnEndOfStream() {}

  CRendererInputPin* InputPin() { return &input_; }
  // Start time of the last rendered sample relative to its segment.
  REFERENCE_TIME LastSampleStart() const { return lastStart_; }

 private:
  friend class CRendererInputPin;
  HRESULT Render(IMediaSample* sample);
  void EndOfStreamReceived();
  void ResetEndOfStream();
  void SendEndOfStreamIfDue();
  void Wake();

  CRendererInputPin input_;
  CPosPassThru seeking_;
  std::mutex waitLock_;
  std::condition_variable wake_;
  std::atomic<bool> eos_{false}, eosSent_{false};
  std::atomic<REFERENCE_TIME> lastStart_{0};
  std::atomic<bool> haveSample_{false};
};
