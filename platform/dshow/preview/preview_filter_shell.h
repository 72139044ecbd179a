#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/dshow/base/base_filter.h"
#include "platform/dshow/base/interfaces.h"

// A filter that answers under a class id of its own while one of the kit's
// filters, aggregated inside it, does the work. The outside filters the
// preview loads by class id are stand-ins of this kind.
//
// The inner filter is built with this shell as its outer object, so its
// pins count references on the shell and asking any of them for their
// filter's IBaseFilter leads back here. The inner one may come later (when
// the input type decides which filter fits): graph membership, clock and
// state given before are handed on when it arrives. A replaced inner filter
// stays alive, out of the graph, until the shell goes: references to its
// pins are counted on the shell, so only then is it sure nobody holds one.
class CPreviewFilterShell : public CUnknown, public IBaseFilter {
 public:
  CPreviewFilterShell(const CLSID& clsid, IUnknown* outer);
  ~CPreviewFilterShell() override;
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

 protected:
  // Takes over a filter built with GetOwner() as its outer object (one
  // reference through its own unknown) and brings it to the shell's graph,
  // clock and state. Replaces an earlier one, which is stopped and retired.
  HRESULT AdoptInner(CBaseFilter* inner);
  CBaseFilter* Inner() const;
  FILTER_STATE ShellState() const;
  // The pins the shell shows; the inner filter's by default.
  virtual std::vector<ComPtr<IPin>> VisiblePins();

  mutable std::recursive_mutex shellLock_;

 private:
  CLSID clsid_;
  CBaseFilter* inner_ = nullptr;
  // Earlier inner filters, each with the one reference the shell took.
  std::vector<CBaseFilter*> retired_;
  FILTER_STATE state_ = State_Stopped;
  REFERENCE_TIME start_ = 0;
  ComPtr<IReferenceClock> clock_;
  IFilterGraph* graph_ = nullptr;  // not held: the graph holds us
  std::wstring name_;
};
