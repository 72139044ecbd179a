#pragma once

#include <mutex>

#include "platform/dshow/base/base_filter.h"
#include "platform/dshow/base/base_pin.h"
#include "platform/dshow/base/pos_passthru.h"

class CTransformFilter;

class CTransformInputPin final : public CBaseInputPin {
 public:
  CTransformInputPin(CTransformFilter* filter, std::wstring name);
  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT BreakConnect() override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

 private:
  CTransformFilter* transform_;
};

class CTransformOutputPin final : public CBaseOutputPin {
 public:
  CTransformOutputPin(CTransformFilter* filter, std::wstring name);
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT GetMediaType(int pos, CMediaType* mt) override;
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override;

 private:
  CTransformFilter* transform_;
  CPosPassThru seeking_;
};

// One input, one output; samples are transformed on the upstream thread and
// delivered downstream from it. A decoder may deliver any number of output
// samples per input sample, so Receive is the one hook for the work.
class CTransformFilter : public CBaseFilter {
 public:
  CTransformFilter(const CLSID& clsid, IUnknown* outer = nullptr);
  ~CTransformFilter() override;

  int GetPinCount() override { return 2; }
  CBasePin* GetPin(int n) override;
  HRESULT Stop() override;
  HRESULT Pause() override;

  virtual HRESULT CheckInputType(const CMediaType& mt) = 0;
  virtual HRESULT CheckTransform(const CMediaType& in, const CMediaType& out) = 0;
  virtual HRESULT GetMediaType(int pos, CMediaType* mt) = 0;
  virtual HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) = 0;
  // The work; runs on the upstream streaming thread under the receive lock.
  virtual HRESULT Receive(IMediaSample* sample) = 0;
  // Drains what is buffered before end of stream passes on.
  virtual HRESULT EndOfStream() { return S_OK; }
  virtual HRESULT StartStreaming() { return S_OK; }
  virtual HRESULT StopStreaming() { return S_OK; }
  // Forget buffered data (after a flush, before new data).
  virtual void Flush() {}
  virtual HRESULT SetInputType(const CMediaType&) { return S_OK; }
  virtual HRESULT BreakInputConnect() { return S_OK; }

  CTransformInputPin* Input() { return &input_; }
  CTransformOutputPin* Output() { return &output_; }

 protected:
  // Hands one sample downstream; failures stop the stream with EC_ERRORABORT
  // in the caller (the decoder), not here.
  HRESULT DeliverSample(IMediaSample* sample) { return output_.Deliver(sample); }

 private:
  friend class CTransformInputPin;
  CTransformInputPin input_;
  CTransformOutputPin output_;
  std::mutex receiveLock_;
  bool streaming_ = false;
};
