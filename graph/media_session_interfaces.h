#pragma once

#include "platform/dshow/base/interfaces.h"

// What the media session asks of the filters it finds in a graph: stream
// choice on an audio switcher, and a title the source may carry.

using LCID = DWORD;

constexpr DWORD AMSTREAMSELECTENABLE_ENABLE = 0x1;

struct IAMStreamSelect : IUnknown {
  static constexpr IID kIid = MakeGuid("{C1960960-17F5-11D1-ABE1-00A0C905F375}");
  virtual HRESULT Count(DWORD* streams) = 0;
  // *name is CoTaskMemAlloc'd; the caller frees it.
  virtual HRESULT Info(LONG index, LCID* lcid, LPWSTR* name) = 0;
  virtual HRESULT Enable(LONG index, DWORD flags) = 0;
};

struct IAMMediaContent : IUnknown {
  static constexpr IID kIid = MakeGuid("{FA2AA8F4-8B62-11D0-A520-000000000000}");
  // *title is CoTaskMemAlloc'd; the caller frees it.
  virtual HRESULT get_Title(LPWSTR* title) = 0;
};

// The filter kit's audio switcher, whose streams the session picks.
inline constexpr CLSID CLSID_AudioSwitcher = MakeGuid("{F07E245F-5A1F-4D1E-8BFF-DC31D84A55AB}");
