#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/unknown.h"

using LPCOLESTR = const wchar_t*;
using LPOLESTR = wchar_t*;

struct IBindCtx;  // bind contexts are never used: always passed as null
struct IErrorLog;

// A value read from a property bag: text, a boolean or a byte array.
enum VARTYPE_CODE : std::uint16_t {
  VT_EMPTY = 0,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_BOOL = 11,
  VT_UI1_ARRAY = 0x2011,  // VT_ARRAY | VT_UI1
};
using VARIANT_BOOL = std::int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

struct VARIANT {
  std::uint16_t vt = VT_EMPTY;
  VARIANT_BOOL boolVal = VARIANT_FALSE;
  LONG lVal = 0;
  std::wstring bstrVal;
  std::vector<BYTE> bytes;
};

struct IPropertyBag : IUnknown {
  static constexpr IID kIid = MakeGuid("{55272A00-42CB-11CE-8135-00AA004BB851}");
  // E_INVALIDARG when the bag has no property of that name.
  virtual HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) = 0;
  virtual HRESULT Write(LPCOLESTR name, VARIANT* value) = 0;
};

// A name for an object that can be bound to it or to its property storage.
struct IMoniker : IUnknown {
  static constexpr IID kIid = MakeGuid("{0000000F-0000-0000-C000-000000000046}");
  // Creates (or finds) the named object and asks it for riid.
  virtual HRESULT BindToObject(IBindCtx* ctx, IMoniker* left, REFIID riid, void** ppv) = 0;
  // Its storage; IPropertyBag is what monikers of registered filters answer.
  virtual HRESULT BindToStorage(IBindCtx* ctx, IMoniker* left, REFIID riid, void** ppv) = 0;
  // S_OK when both name the same object, S_FALSE otherwise.
  virtual HRESULT IsEqual(IMoniker* other) = 0;
  // *name is CoTaskMemAlloc'd and freed by the caller with CoTaskMemFree.
  virtual HRESULT GetDisplayName(IBindCtx* ctx, IMoniker* left, LPOLESTR* name) = 0;
};

struct IEnumMoniker : IUnknown {
  static constexpr IID kIid = MakeGuid("{00000102-0000-0000-C000-000000000046}");
  virtual HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumMoniker** out) = 0;
};

constexpr DWORD ROTFLAGS_REGISTRATIONKEEPSALIVE = 0x1;
constexpr HRESULT MK_S_MONIKERALREADYREGISTERED = 0x000401E7;
constexpr HRESULT MK_E_UNAVAILABLE = static_cast<HRESULT>(0x800401E3u);  // not in the running object table
constexpr HRESULT MK_E_NOOBJECT = static_cast<HRESULT>(0x800401E5u);     // the named object cannot be found

// The process's table of running objects, by moniker: where graphs are
// published so that tools can find and inspect them.
struct IRunningObjectTable : IUnknown {
  static constexpr IID kIid = MakeGuid("{00000010-0000-0000-C000-000000000046}");
  // Keeps a reference to the object while registered (keep-alive flag).
  virtual HRESULT Register(DWORD flags, IUnknown* object, IMoniker* name, DWORD* cookie) = 0;
  // E_INVALIDARG for a cookie that is not registered.
  virtual HRESULT Revoke(DWORD cookie) = 0;
  virtual HRESULT IsRunning(IMoniker* name) = 0;
  virtual HRESULT GetObject(IMoniker* name, IUnknown** object) = 0;
};

HRESULT GetRunningObjectTable(DWORD reserved, IRunningObjectTable** table);
// The display name of a moniker, "" when it has none (or for null).
std::wstring MonikerDisplayName(IMoniker* moniker);
// An item moniker: delimiter + item text is its display name.
HRESULT CreateItemMoniker(LPCOLESTR delimiter, LPCOLESTR item, IMoniker** moniker);
