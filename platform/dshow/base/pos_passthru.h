#pragma once

#include <functional>

#include "platform/com/com_ptr.h"
#include "platform/dshow/base/interfaces.h"

// IMediaSeeking of a filter that does not seek itself: every call goes to
// the pin upstream of it, so a seek reaches the source whichever end of the
// graph it was asked at. Lives inside a filter or pin and shares its count.
class CPosPassThru : public IMediaSeeking {
 public:
  // `upstream` answers the output pin feeding us (null when unconnected).
  CPosPassThru(IUnknown* owner, std::function<ComPtr<IPin>()> upstream);

  HRESULT QueryInterface(REFIID riid, void** ppv) override { return owner_->QueryInterface(riid, ppv); }
  ULONG AddRef() override { return owner_->AddRef(); }
  ULONG Release() override { return owner_->Release(); }

  HRESULT GetCapabilities(DWORD* caps) override;
  HRESULT CheckCapabilities(DWORD* caps) override;
  HRESULT IsFormatSupported(const GUID* format) override;
  HRESULT QueryPreferredFormat(GUID* format) override;
  HRESULT GetTimeFormat(GUID* format) override;
  HRESULT IsUsingTimeFormat(const GUID* format) override;
  HRESULT SetTimeFormat(const GUID* format) override;
  HRESULT GetDuration(LONGLONG* duration) override;
  HRESULT GetStopPosition(LONGLONG* stop) override;
  HRESULT GetCurrentPosition(LONGLONG* current) override;
  HRESULT ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                            const GUID* sourceFormat) override;
  HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
  HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;
  HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
  HRESULT SetRate(double rate) override;
  HRESULT GetRate(double* rate) override;
  HRESULT GetPreroll(LONGLONG* preroll) override;

  // A renderer knows the position it has reached; others ask upstream.
  void SetCurrentPositionSource(std::function<bool(LONGLONG*)> source) { current_ = std::move(source); }

 private:
  ComPtr<IMediaSeeking> Upstream() const;
  IUnknown* owner_;
  std::function<ComPtr<IPin>()> upstream_;
  std::function<bool(LONGLONG*)> current_;
};
