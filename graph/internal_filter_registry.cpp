/*
 * Builds the two lists of filter descriptors the graph manager is given, and answers lookups and
 * filter creation over them. The constructor fills the sources list (one UDP source) and the
 * transforms list (the AVI audio transform, the kit decoders, the text null renderer, then blocked
 * class ids) once, in a fixed order. The Find methods and IsBlocked scan those lists in order, so
 * the first matching entry wins. CreateFilter builds an entry's kit class in process, registering
 * the text null renderer's constructor the first time it is called.
 */
#include "graph/internal_filter_registry.h"

#include <mutex>

#include "graph/null_text_renderer.h"
#include "platform/com/class_registry.h"
#include "platform/dshow/av/av_ps2_audio_decoder.h"
#include "platform/dshow/filter_kit.h"
#include "platform/dshow/kit/kit_audio_decoder_filter.h"
#include "platform/dshow/base/media_guids.h"

namespace {

using TypeList = std::vector<std::pair<GUID, GUID>>;

// (Pack, s), (PES, s), (Audio or Video, s): how DVD and MPEG streams reach a decoder.
void AddSystemTypes(TypeList& types, const GUID& major, const GUID& subtype) {
  // The order is fixed: Pack, then PES, then the plain major type, all with the same subtype.
  types.emplace_back(MEDIATYPE_MPEG2_PACK, subtype);
  types.emplace_back(MEDIATYPE_MPEG2_PES, subtype);
  types.emplace_back(major, subtype);
}

// Always three pairs; callers append to the result when a decoder also takes a wave-format
// subtype.
TypeList SystemTypes(const GUID& major, const GUID& subtype) {
  TypeList types;
  AddSystemTypes(types, major, subtype);
  return types;
}

// Only fields given here are set; kind keeps its default kInternal and protocols stays empty.
InternalFilterEntry Internal(const CLSID& clsid, std::wstring name, std::uint64_t merit, TypeList types,
                             std::optional<CLSID> kitClass) {
  InternalFilterEntry entry;
  entry.clsid = clsid;
  entry.name = std::move(name);
  entry.merit = merit;
  entry.types = std::move(types);
  entry.kitClass = kitClass;
  return entry;
}

// A decoder, offered only when nothing registered on the machine takes the stream.
InternalFilterEntry Decoder(const CLSID& clsid, const std::wstring& baseName, TypeList types,
                            std::optional<CLSID> kitClass) {
  // The suffix is part of the stored name, so FindByName(L"AC3 Audio Decoder") finds nothing; the
  // lookup must use L"AC3 Audio Decoder (low merit)".
  return Internal(clsid, baseName + L" (low merit)", MeritDoUse, std::move(types), kitClass);
}

// A block has no name, types or kit class, so CreateFilter can never build one: it stops either at
// the IsBlocked check or at the missing kit class.
InternalFilterEntry Blocked(const CLSID& clsid) {
  InternalFilterEntry entry;
  entry.kind = InternalFilterEntry::Kind::kRegistry;
  entry.clsid = clsid;
  entry.merit = MeritDoNotUse;
  return entry;
}

}  // namespace

// Entries are pushed in the order lookups see them; moving one changes which entry FindByClassId
// returns for a shared class id.
InternalFilterRegistry::InternalFilterRegistry(ModuleVersionLookup moduleVersion) {
  // The only internal source answers "udp"; local files go to the
  // machine's sources and splitters.
  InternalFilterEntry udp = Internal(CLSID_UDPReader, L"", MeritDoUse, {}, CLSID_UDPReader);
  // The source is offered by protocol rather than by media type; its kit class is its own class
  // id.
  udp.protocols.push_back(L"udp");
  sources_.push_back(std::move(udp));

  // AVI audio transform: ranks above every decoder that takes the wave
  // format tags, so AVI's AC-3 and DTS reach the decoders as stream types.
  transforms_.push_back(Internal(CLSID_AVI2AC3Filter, L"AVI<->AC3/DTS", 0x0000006800000001ull,
                                 {{MEDIATYPE_Audio, MEDIASUBTYPE_WAVE_AC3}, {MEDIATYPE_Audio, MEDIASUBTYPE_WAVE_DTS}},
                                 CLSID_AVI2AC3Filter));

  // The decoders, in the order that breaks ties between equal merits.
  transforms_.push_back(Decoder(CLSID_Mpeg2DecFilter, L"MPEG-1 Video Decoder",
                                {{MEDIATYPE_Video, MEDIASUBTYPE_MPEG1Packet}, {MEDIATYPE_Video, MEDIASUBTYPE_MPEG1Payload}},
                                CLSID_AvVideoDecoder));
  // This entry shares CLSID_Mpeg2DecFilter with the MPEG-1 entry above, so FindByClassId for that
  // id returns the MPEG-1 entry, never this one.
  transforms_.push_back(Decoder(CLSID_Mpeg2DecFilter, L"MPEG-2 Video Decoder",
                                SystemTypes(MEDIATYPE_Video, MEDIASUBTYPE_MPEG2_VIDEO), CLSID_AvVideoDecoder));
  transforms_.push_back(Decoder(CLSID_MpaDecFilter, L"MPEG-1 Audio Decoder",
                                {{MEDIATYPE_Audio, MEDIASUBTYPE_MP3},
                                 {MEDIATYPE_Audio, MEDIASUBTYPE_MPEG1AudioPayload},
                                 {MEDIATYPE_Audio, MEDIASUBTYPE_MPEG1Payload},
                                 {MEDIATYPE_Audio, MEDIASUBTYPE_MPEG1Packet}},
                                CLSID_KitMpegAudioDecoder));
  transforms_.push_back(Decoder(CLSID_MpaDecFilter, L"MPEG-2 Audio Decoder",
                                SystemTypes(MEDIATYPE_Audio, MEDIASUBTYPE_MPEG2_AUDIO), CLSID_KitMpegAudioDecoder));
  // DVD LPCM is left to libavcodec.
  transforms_.push_back(Decoder(CLSID_MpaDecFilter, L"LPCM Audio Decoder",
                                SystemTypes(MEDIATYPE_Audio, MEDIASUBTYPE_DVD_LPCM_AUDIO), CLSID_AvAudioDecoder));
  // Four pairs in all: Pack, PES and Audio with DOLBY_AC3, plus (Audio, WAVE_AC3), the same wave
  // subtype the AVI transform takes.
  TypeList ac3 = SystemTypes(MEDIATYPE_Audio, MEDIASUBTYPE_DOLBY_AC3);
  ac3.emplace_back(MEDIATYPE_Audio, MEDIASUBTYPE_WAVE_AC3);
  transforms_.push_back(Decoder(CLSID_MpaDecFilter, L"AC3 Audio Decoder", std::move(ac3), CLSID_KitAc3Decoder));
  TypeList dts = SystemTypes(MEDIATYPE_Audio, MEDIASUBTYPE_DTS);
  dts.emplace_back(MEDIATYPE_Audio, MEDIASUBTYPE_WAVE_DTS);
  transforms_.push_back(Decoder(CLSID_MpaDecFilter, L"DTS Decoder", std::move(dts), CLSID_KitDtsDecoder));
  TypeList aac;
  // Three subtypes times three system types gives nine pairs, grouped by subtype.
  for (const GUID& subtype : {MEDIASUBTYPE_AAC, MEDIASUBTYPE_MP4A, MEDIASUBTYPE_mp4a})
    AddSystemTypes(aac, MEDIATYPE_Audio, subtype);
  transforms_.push_back(Decoder(CLSID_MpaDecFilter, L"AAC Decoder", std::move(aac), CLSID_KitAacDecoder));
  transforms_.push_back(Decoder(CLSID_MpaDecFilter, L"PS2 Audio Decoder",
                                SystemTypes(MEDIATYPE_Audio, MEDIASUBTYPE_PS2_ADPCM), CLSID_KitPs2AudioDecoder));
  transforms_.push_back(Decoder(CLSID_RealVideoDecoder, L"RealVideo Decoder",
                                {{MEDIATYPE_Video, MEDIASUBTYPE_RV10},
                                 {MEDIATYPE_Video, MEDIASUBTYPE_RV20},
                                 {MEDIATYPE_Video, MEDIASUBTYPE_RV30},
                                 {MEDIATYPE_Video, MEDIASUBTYPE_RV40}},
                                CLSID_AvVideoDecoder));
  transforms_.push_back(Decoder(CLSID_RealAudioDecoder, L"RealAudio Decoder",
                                {{MEDIATYPE_Audio, MEDIASUBTYPE_14_4},
                                 {MEDIATYPE_Audio, MEDIASUBTYPE_28_8},
                                 {MEDIATYPE_Audio, MEDIASUBTYPE_ATRC},
                                 {MEDIATYPE_Audio, MEDIASUBTYPE_COOK},
                                 {MEDIATYPE_Audio, MEDIASUBTYPE_DNET},
                                 {MEDIATYPE_Audio, MEDIASUBTYPE_SIPR},
                                 {MEDIATYPE_Audio, MEDIASUBTYPE_RAAC}},
                                CLSID_AvAudioDecoder));
  transforms_.push_back(Decoder(CLSID_MpaDecFilter, L"Vorbis Audio Decoder",
                                {{MEDIATYPE_Audio, MEDIASUBTYPE_Vorbis}}, CLSID_KitVorbisDecoder));
  transforms_.push_back(Decoder(CLSID_RoQVideoDecoder, L"RoQ Video Decoder", {{MEDIATYPE_Video, MEDIASUBTYPE_RoQV}},
                                CLSID_AvVideoDecoder));
  transforms_.push_back(Decoder(CLSID_RoQAudioDecoder, L"RoQ Audio Decoder", {{MEDIATYPE_Audio, MEDIASUBTYPE_RoQA}},
                                CLSID_AvAudioDecoder));

  // Subtitles and script commands end here instead of in a dead end.
  transforms_.push_back(Internal(CLSID_NullTextRenderer, L"NullTextRenderer", MeritDoUse,
                                 {{MEDIATYPE_Text, GUID_NULL},
                                  {MEDIATYPE_ScriptCommand, GUID_NULL},
                                  {MEDIATYPE_Subtitle, GUID_NULL},
                                  {MEDIATYPE_Text, GUID_NULL},
                                  {GUID_NULL, MEDIASUBTYPE_DVD_SUBPICTURE},
                                  {GUID_NULL, MEDIASUBTYPE_CVD_SUBPICTURE},
                                  {GUID_NULL, MEDIASUBTYPE_SVCD_SUBPICTURE}},
                                 CLSID_NullTextRenderer));

  // Registered filters that misbehave in our graphs: a do-not-use entry of
  // the same class id outranks whatever the filter mapper says.
  for (const CLSID& clsid : {MakeGuid("{00A95963-3BE5-48C0-AD9F-3356D67EA09D}"),
                             MakeGuid("{99EC0C72-4D1B-411B-AB1F-D561EE049D94}"),
                             MakeGuid("{9F711C60-0668-11D0-94D4-0000C02BA972}"),
                             MakeGuid("{BE2CF8A7-08CE-4A2C-9A25-FD726A999196}")})
    transforms_.push_back(Blocked(clsid));

  // Older releases of this one break the graph; 1.0.3.0 and later are fine.
  std::optional<std::uint64_t> version;
  // Without a lookup, or when it returns nothing, no version block is added.
  if (moduleVersion) version = moduleVersion(CLSID_VersionBlockedFilter);
  if (version && *version < ModuleVersion(1, 0, 3, 0)) transforms_.push_back(Blocked(CLSID_VersionBlockedFilter));
}

const InternalFilterEntry* InternalFilterRegistry::FindByName(const std::wstring& name) const {
  // Sources are searched before transforms, and within each list the first match returns.
  for (const auto* list : {&sources_, &transforms_})
    for (const InternalFilterEntry& entry : *list)
      if (entry.name == name) return &entry;
  return nullptr;
}

const InternalFilterEntry* InternalFilterRegistry::FindByClassId(const CLSID& clsid) const {
  for (const auto* list : {&sources_, &transforms_})
    for (const InternalFilterEntry& entry : *list)
      if (entry.clsid == clsid) return &entry;
  return nullptr;
}

bool InternalFilterRegistry::IsBlocked(const CLSID& clsid) const {
  // Only transforms are scanned, which is where every block is pushed; a class id with both a kit
  // entry and a block still reports blocked.
  for (const InternalFilterEntry& entry : transforms_)
    if (entry.clsid == clsid && entry.IsBlocked()) return true;
  return false;
}

HRESULT InternalFilterRegistry::CreateFilter(const InternalFilterEntry& entry, IBaseFilter** filter) {
  if (!filter) return E_POINTER;
  *filter = nullptr;
  // *filter is cleared before any early return, so every failure leaves the caller with null.
  if (entry.IsBlocked()) return E_INVALIDARG;
  // Entries without a kit class report the class as unregistered rather than trying a registered
  // filter.
  if (!entry.kitClass) return REGDB_E_CLASSNOTREG;
  RegisterMediaGraphClasses();
  // The text null renderer is ours: the kit's null renderer takes any stream.
  static std::once_flag once;
  // Runs once per process however many filters are created, and before the CoCreateInstance below;
  // the NullTextRenderer entry's kit class is its own class id.
  std::call_once(once, [] {
    ClassRegistry::Instance().Register(CLSID_NullTextRenderer, MakeClassConstructor<CNullTextRenderer>());
  });
  // The caller owns the returned reference on success.
  return CoCreateInstance(*entry.kitClass, nullptr, CLSCTX_ALL, IBaseFilter::kIid, reinterpret_cast<void**>(filter));
}
