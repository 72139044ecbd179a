#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "platform/com/com_ptr.h"
#include "platform/dshow/base/interfaces.h"

class CBasePin;

// A filter: state, clock, graph membership and its pins. Streaming threads
// never take lock_, so a state change cannot wait on a blocked stream.
class CBaseFilter : public CUnknown, public IBaseFilter {
 public:
  CBaseFilter(const CLSID& clsid, IUnknown* outer = nullptr);
  ~CBaseFilter() override;
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME start) override;
  HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) override;
  HRESULT SetSyncSource(IReferenceClock* clock) override;
  HRESULT GetSyncSource(IReferenceClock** clock) override;
  HRESULT EnumPins(IEnumPins** pins) override;
  HRESULT FindPin(LPCWSTR id, IPin** pin) override;
  HRESULT QueryFilterInfo(FILTER_INFO* info) override;
  HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
  HRESULT QueryVendorInfo(LPWSTR*) override { return E_NOTIMPL; }

  virtual int GetPinCount() = 0;
  virtual CBasePin* GetPin(int n) = 0;

  // Reports an event to the graph (EC_COMPLETE, EC_ERRORABORT, ...).
  HRESULT NotifyEvent(LONG code, LONG_PTR param1, LONG_PTR param2);
  FILTER_STATE State() const { return state_; }
  bool IsStopped() const { return state_ == State_Stopped; }
  std::recursive_mutex& FilterLock() { return lock_; }
  IFilterGraph* Graph() const { return graph_; }
  REFERENCE_TIME StartTime() const { return m_tStart; }

 protected:
  std::recursive_mutex lock_;
  std::atomic<FILTER_STATE> state_{State_Stopped};
  ComPtr<IReferenceClock> clock_;
  REFERENCE_TIME m_tStart = 0;  // stream time origin given to Run

 private:
  CLSID clsid_;
  IFilterGraph* graph_ = nullptr;      // not held: the graph holds us
  IMediaEventSink* sink_ = nullptr;    // likewise
  std::wstring name_;
};
