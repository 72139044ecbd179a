#pragma once

#include <string>
#include <vector>

#include "platform/dshow/base/interfaces.h"

// What the converter's graph manager offers beyond a filter graph: the pin
// and filter routines of its intelligent connect, a place for objects that
// filters bring along, and publication in the running object table.
struct IGraphBuilder2 : IFilterGraph2 {
  static constexpr IID kIid = MakeGuid("{165BE9D6-0929-4363-9BA3-580D735AA0F6}");
  // direction: 0 input, 1 output. S_OK / S_FALSE.
  virtual HRESULT PinHasDirection(IPin* pin, int direction) = 0;
  virtual HRESULT PinIsConnected(IPin* pin) = 0;
  virtual HRESULT ConnectPinOnward(IPin* out, IBaseFilter* filter) = 0;
  virtual HRESULT ConnectFilterOutputs(IBaseFilter* filter, IPin* in) = 0;
  virtual HRESULT ConnectPinDirectToFilter(IPin* out, IBaseFilter* filter, const AM_MEDIA_TYPE* mt) = 0;
  // object: a filter or a pin.
  virtual HRESULT RemoveDownstream(IUnknown* object) = 0;
  virtual HRESULT FindInterfaceInGraph(REFIID riid, void** ppv, BOOL remove) = 0;
  virtual HRESULT RegisterInRot() = 0;
  virtual HRESULT UnregisterFromRot() = 0;
};
inline constexpr IID IID_IGraphBuilder2 = IGraphBuilder2::kIid;

// The streams the last build could not take anywhere.
struct IGraphBuilderDeadEnd : IUnknown {
  static constexpr IID kIid = MakeGuid("{43CDA93D-6A4E-4A07-BD3E-49D161073EE7}");
  virtual size_t GetDeadEndCount() = 0;
  // path: "filter::pin" per step; types: copies of what the pin offered.
  virtual HRESULT GetDeadEnd(int index, std::vector<std::wstring>& path, std::vector<CMediaType>& types) = 0;
};
inline constexpr IID IID_IGraphBuilderDeadEnd = IGraphBuilderDeadEnd::kIid;
