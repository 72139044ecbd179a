/*
 * Forwards every IMediaSeeking call to whatever pin the upstream callback returns, queried for
 * IMediaSeeking afresh on each call, so a reconnected pin is followed without any caching. With no
 * callback, no connected pin, or a pin without seeking, each call returns E_NOTIMPL.
 * GetCurrentPosition alone first asks the optional local position source.
 */
#include "platform/dshow/base/pos_passthru.h"

CPosPassThru::CPosPassThru(IUnknown* owner, std::function<ComPtr<IPin>()> upstream)
    : owner_(owner), upstream_(std::move(upstream)) {}

ComPtr<IMediaSeeking> CPosPassThru::Upstream() const {
  // A missing callback behaves like an unconnected input.
  ComPtr<IPin> pin = upstream_ ? upstream_() : ComPtr<IPin>();
  return pin.As<IMediaSeeking>();
}

// Declares a local and returns from the enclosing method, so it must be the last statement of each
// body it is used in.
#define FORWARD(call)                          \
  ComPtr<IMediaSeeking> up = Upstream();       \
  if (!up) return E_NOTIMPL;                   \
  return up->call;

HRESULT CPosPassThru::GetCapabilities(DWORD* caps) { FORWARD(GetCapabilities(caps)) }
HRESULT CPosPassThru::CheckCapabilities(DWORD* caps) { FORWARD(CheckCapabilities(caps)) }
HRESULT CPosPassThru::IsFormatSupported(const GUID* format) { FORWARD(IsFormatSupported(format)) }
HRESULT CPosPassThru::QueryPreferredFormat(GUID* format) { FORWARD(QueryPreferredFormat(format)) }
HRESULT CPosPassThru::GetTimeFormat(GUID* format) { FORWARD(GetTimeFormat(format)) }
HRESULT CPosPassThru::IsUsingTimeFormat(const GUID* format) { FORWARD(IsUsingTimeFormat(format)) }
HRESULT CPosPassThru::SetTimeFormat(const GUID* format) { FORWARD(SetTimeFormat(format)) }
HRESULT CPosPassThru::GetDuration(LONGLONG* duration) { FORWARD(GetDuration(duration)) }
HRESULT CPosPassThru::GetStopPosition(LONGLONG* stop) { FORWARD(GetStopPosition(stop)) }
HRESULT CPosPassThru::GetCurrentPosition(LONGLONG* current) {
  // Rejected before the position source could write through a null pointer.
  if (!current) return E_POINTER;
  // A source that returns false, as the renderer's does before any timed sample, falls through to
  // the upstream pin.
  if (current_ && current_(current)) return S_OK;
  FORWARD(GetCurrentPosition(current))
}
HRESULT CPosPassThru::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                        const GUID* sourceFormat) {
  FORWARD(ConvertTimeFormat(target, targetFormat, source, sourceFormat))
}
HRESULT CPosPassThru::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
  FORWARD(SetPositions(current, currentFlags, stop, stopFlags))
}
HRESULT CPosPassThru::GetPositions(LONGLONG* current, LONGLONG* stop) { FORWARD(GetPositions(current, stop)) }
HRESULT CPosPassThru::GetAvailable(LONGLONG* earliest, LONGLONG* latest) { FORWARD(GetAvailable(earliest, latest)) }
HRESULT CPosPassThru::SetRate(double rate) { FORWARD(SetRate(rate)) }
HRESULT CPosPassThru::GetRate(double* rate) { FORWARD(GetRate(rate)) }
HRESULT CPosPassThru::GetPreroll(LONGLONG* preroll) { FORWARD(GetPreroll(preroll)) }

#undef FORWARD
