#pragma once

#include "platform/com/moniker.h"
#include "platform/dshow/base/interfaces.h"
#include "platform/dshow/base/media_guids.h"

struct REGPINMEDIUM {
  CLSID clsMedium;
  DWORD dw1;
  DWORD dw2;
};

// Finds registered filters by the media types of their pins. Each filter
// comes back as a moniker whose property bag holds "FriendlyName", "CLSID"
// (braced text) and "FilterData" (the serialised registration data) and
// which binds to a new instance of the filter.
struct IFilterMapper2 : IUnknown {
  static constexpr IID kIid = MakeGuid("{B79BB0B0-33C1-11D1-ABE1-00A0C905F375}");
  virtual HRESULT EnumMatchingFilters(IEnumMoniker** out, DWORD flags, BOOL exactMatch, DWORD minMerit,
                                      BOOL inputNeeded, DWORD inputTypes, const GUID* inputTypePairs,
                                      const REGPINMEDIUM* mediumIn, const CLSID* pinCategoryIn, BOOL render,
                                      BOOL outputNeeded, DWORD outputTypes, const GUID* outputTypePairs,
                                      const REGPINMEDIUM* mediumOut, const CLSID* pinCategoryOut) = 0;
};
inline constexpr IID IID_IFilterMapper2 = IFilterMapper2::kIid;

// Makes the filter mapper creatable by class id. Safe to call more than once.
void RegisterFilterMapperClass();
