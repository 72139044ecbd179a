#pragma once

#include "platform/dshow/base/interfaces.h"

// Interfaces the graph manager asks filters, pins and companion objects for.
// None of the filters of our kit answers them; filters from elsewhere may,
// and the manager then uses them. Only the calls the manager makes are here.

// A pin that builds its own downstream graph.
struct IStreamBuilder : IUnknown {
  static constexpr IID kIid = MakeGuid("{56A868BF-0AD4-11CE-B03A-0020AF0BA770}");
  virtual HRESULT Render(IPin* out, IGraphBuilder* graph) = 0;
  virtual HRESULT Backout(IPin* out, IGraphBuilder* graph) = 0;
};

// The graph's cache of filters kept for reuse in dynamic reconnection.
struct IGraphConfig : IUnknown {
  static constexpr IID kIid = MakeGuid("{03A1EB8E-32BF-4245-8502-114D08A9CB88}");
  virtual HRESULT AddFilterToCache(IBaseFilter* filter) = 0;
  virtual HRESULT EnumCacheFilter(IEnumFilters** filters) = 0;
  virtual HRESULT RemoveFilterFromCache(IBaseFilter* filter) = 0;
};

enum AM_ASPECT_RATIO_MODE { AM_ARMODE_STRETCHED = 0, AM_ARMODE_LETTER_BOX, AM_ARMODE_CROP, AM_ARMODE_STRETCHED_AS_PRIMARY };

// An overlay mixer's input pin configuration (a companion of some renderers).
struct IMixerPinConfig : IUnknown {
  static constexpr IID kIid = MakeGuid("{593CDDE1-0759-11D1-9E69-00C04FD7C15B}");
  virtual HRESULT SetAspectRatioMode(AM_ASPECT_RATIO_MODE mode) = 0;
};

constexpr DWORD VMR_ARMODE_NONE = 0;

// Aspect-ratio handling of the mixing renderers, version 7 and 9.
struct IVMRAspectRatioControl : IUnknown {
  static constexpr IID kIid = MakeGuid("{EDE80B5C-BAD6-4623-B537-65586C9F8DFD}");
  virtual HRESULT SetAspectRatioMode(DWORD mode) = 0;
};

struct IVMRAspectRatioControl9 : IUnknown {
  static constexpr IID kIid = MakeGuid("{00D96C29-BBDE-4EFC-9901-BB5036392146}");
  virtual HRESULT SetAspectRatioMode(DWORD mode) = 0;
};

// The system filter mapper's parser of serialised registration data
// ("FilterData"); *record is CoTaskMemAlloc'd.
struct IAMFilterData : IUnknown {
  static constexpr IID kIid = MakeGuid("{97F7C4D4-547B-4A5F-8332-536430AD2E4D}");
  virtual HRESULT ParseFilterData(BYTE* data, ULONG size, BYTE** record) = 0;
  virtual HRESULT CreateFilterData(void* filter, BYTE** data, ULONG* size) = 0;
};

// The system wrapper that makes a DirectX media object a filter; its
// property bag takes "_HIRESOUTPUT".
inline constexpr CLSID CLSID_DMOWrapperFilter = MakeGuid("{94297043-BD82-4DFD-B0DE-8177739C6D20}");

// The filter kit's audio switcher settings.
constexpr int kAudioSwitcherSpeakers = 18;
struct IAudioSwitcherFilter : IUnknown {
  static constexpr IID kIid = MakeGuid("{CEDB2890-53AE-4231-91A3-B0AAFCD1DBDE}");
  virtual HRESULT EnableDownSamplingTo441(bool enable) = 0;
  virtual HRESULT SetSpeakerConfig(bool customChannelMapping,
                                   DWORD speakerToChannelMap[kAudioSwitcherSpeakers][kAudioSwitcherSpeakers]) = 0;
  virtual HRESULT SetAudioTimeShift(REFERENCE_TIME shift) = 0;
  virtual HRESULT SetNormalizeBoost(bool normalize, bool normalizeRecover, float boost) = 0;
};
