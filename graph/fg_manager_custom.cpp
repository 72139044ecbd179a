#include "graph/fg_manager_custom.h"

#include "graph/graph_routines.h"
#include "graph/internal_filter_registry.h"
#include "graph/queried_interfaces.h"

namespace {

std::unique_ptr<CFGFilter> MakeDescriptor(const InternalFilterEntry& entry) {
  if (entry.kind == InternalFilterEntry::Kind::kRegistry)
    return std::make_unique<CFGFilterRegistry>(entry.clsid, MeritDoNotUse);
  // The kit filter that stands in for the entry, or REGDB_E_CLASSNOTREG.
  auto make = [entry](HRESULT* hr) -> IBaseFilter* {
    IBaseFilter* filter = nullptr;
    HRESULT result = InternalFilterRegistry::CreateFilter(entry, &filter);
    if (hr) *hr = result;
    return SUCCEEDED(result) ? filter : nullptr;
  };
  auto descriptor = std::make_unique<CFGFilterInternal>(entry.clsid, entry.name, entry.merit, make);
  for (const auto& [major, minor] : entry.types) descriptor->AddMediaType(major, minor);
  for (const std::wstring& protocol : entry.protocols) descriptor->Protocols().push_back(protocol);
  return descriptor;
}

}  // namespace

CFGManagerCustom::CFGManagerCustom() {
  // No module of the version-blocked filter is registered on this system,
  // so the registry is asked without a module lookup.
  InternalFilterRegistry registry;
  for (const InternalFilterEntry& entry : registry.Sources()) sources_.push_back(MakeDescriptor(entry));
  for (const InternalFilterEntry& entry : registry.Transforms()) transforms_.push_back(MakeDescriptor(entry));
}

HRESULT CFGManagerCustom::AddFilter(IBaseFilter* filter, LPCWSTR name) {
  std::lock_guard lock(Lock());
  HRESULT hr = CFGManager::AddFilter(filter, name);
  if (FAILED(hr)) return hr;

  // The DMO wrapper hands out only 16-bit sound unless told otherwise.
  if (ClassIdOf(filter) == CLSID_DMOWrapperFilter) {
    if (auto bag = QueryAs<IPropertyBag>(filter)) {
      VARIANT value;
      value.vt = VT_BOOL;
      value.boolVal = VARIANT_TRUE;
      bag->Write(L"_HIRESOUTPUT", &value);
    }
  }
  // The converter wants the sound as decoded: no resampling, mapping, shift
  // or gain in an audio switcher.
  if (auto switcher = QueryAs<IAudioSwitcherFilter>(filter)) {
    switcher->EnableDownSamplingTo441(false);
    DWORD speakers[kAudioSwitcherSpeakers][kAudioSwitcherSpeakers] = {};
    switcher->SetSpeakerConfig(false, speakers);
    switcher->SetAudioTimeShift(0);
    switcher->SetNormalizeBoost(false, false, 0.0f);
  }
  return hr;
}
