/*
 * Keeps the in-process tables of registered filters, byte-stream media types, file extensions and
 * protocols, which the filter mapper reads instead of the system registry. One mutex guards all
 * four lists, and every lookup returns copies, so callers work on snapshots and never hold the
 * lock while they use them. SerializeFilterData turns one filter into the binary registration data
 * that filter monikers expose. RegisterFilterKitData fills the tables with this layer's filters
 * and with the check bytes and extensions that lead files to the async reader.
 */
#include "platform/dshow/runtime/filter_registry.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <map>

#include "platform/dshow/av/av_media_types.h"
#include "platform/dshow/base/media_guids.h"

FilterRegistry& FilterRegistry::Instance() {
  // A function-local static: the first call builds it, and every later call, from any thread, gets
  // the same object.
  static FilterRegistry registry;
  return registry;
}

// A filter whose class id is already present replaces that entry in place, so it keeps its
// position and its order among filters of equal merit.
void FilterRegistry::RegisterFilter(RegisteredFilter filter) {
  std::lock_guard lock(lock_);
  auto it = std::find_if(filters_.begin(), filters_.end(), [&](auto& f) { return f.clsid == filter.clsid; });
  if (it != filters_.end())
    *it = std::move(filter);
  else
    filters_.push_back(std::move(filter));
}

void FilterRegistry::RegisterMediaType(MediaTypeSource entry) {
  std::lock_guard lock(lock_);
  // Media types are appended without any check, so registering the same entry twice lists it
  // twice.
  mediaTypes_.push_back(std::move(entry));
}

void FilterRegistry::RegisterExtension(ExtensionSource entry) {
  std::lock_guard lock(lock_);
  // Stored lower-cased so that FindExtension can compare without regard to case; for example,
  // ".AVI" is kept as ".avi".
  std::transform(entry.extension.begin(), entry.extension.end(), entry.extension.begin(), ::towlower);
  extensions_.push_back(std::move(entry));
}

void FilterRegistry::RegisterProtocol(ProtocolSource entry) {
  std::lock_guard lock(lock_);
  protocols_.push_back(std::move(entry));
}

// Empties all four lists; the singleton object itself stays.
void FilterRegistry::Clear() {
  std::lock_guard lock(lock_);
  filters_.clear();
  mediaTypes_.clear();
  extensions_.clear();
  protocols_.clear();
}

// Returns a copy made under lock_, so callers can iterate over it or change it without the lock.
std::vector<RegisteredFilter> FilterRegistry::Filters() const {
  std::lock_guard lock(lock_);
  return filters_;
}

std::optional<RegisteredFilter> FilterRegistry::FindFilter(const CLSID& clsid) const {
  std::lock_guard lock(lock_);
  // Returns the first entry with that class id; RegisterFilter keeps class ids unique.
  for (const auto& f : filters_)
    if (f.clsid == clsid) return f;
  return std::nullopt;
}

std::vector<MediaTypeSource> FilterRegistry::MediaTypes() const {
  std::lock_guard lock(lock_);
  return mediaTypes_;
}

std::optional<ExtensionSource> FilterRegistry::FindExtension(const std::wstring& extension) const {
  std::wstring lower = extension;
  // The query is lower-cased outside the lock to match the stored form, so ".MKV" finds ".mkv".
  std::transform(lower.begin(), lower.end(), lower.begin(), ::towlower);
  std::lock_guard lock(lock_);
  for (const auto& e : extensions_)
    if (e.extension == lower) return e;
  return std::nullopt;
}

std::optional<ProtocolSource> FilterRegistry::FindProtocol(const std::wstring& protocol) const {
  std::lock_guard lock(lock_);
  // Protocols are compared exactly, with no case folding, unlike extensions.
  for (const auto& p : protocols_)
    if (p.protocol == protocol) return p;
  return std::nullopt;
}

namespace {

// Same rule as the mapper's TypeMatches: exact mode needs both halves equal, otherwise GUID_NULL
// on either side matches that half.
bool PairMatches(const std::pair<GUID, GUID>& own, const GUID& major, const GUID& minor, bool exact) {
  if (exact) return own.first == major && own.second == minor;
  return (own.first == GUID_NULL || major == GUID_NULL || own.first == major) &&
         (own.second == GUID_NULL || minor == GUID_NULL || own.second == minor);
}

}  // namespace

std::vector<RegisteredFilter> FilterRegistry::MatchingFilters(const std::vector<GUID>& inputPairs, bool exact,
                                                              DWORD minMerit, bool outputNeeded) const {
  std::vector<RegisteredFilter> result;
  // Loops over a copy from Filters(), so lock_ is not held while matching.
  for (const RegisteredFilter& f : Filters()) {
    if (f.merit < minMerit) continue;
    bool input = false, output = false;
    // Only input pins are matched against the pairs; an output pin just records that the filter
    // has one.
    for (const RegisteredPin& pin : f.pins) {
      if (pin.IsOutput()) {
        output = true;
        continue;
      }
      for (const auto& own : pin.types)
        for (std::size_t i = 0; i + 1 < inputPairs.size(); i += 2)
          if (PairMatches(own, inputPairs[i], inputPairs[i + 1], exact)) input = true;
    }
    // A filter is kept only if it has a matching input pin, so filters with no input pins, such as
    // the async reader, are never returned.
    if (input && (!outputNeeded || output)) result.push_back(f);
  }
  std::stable_sort(result.begin(), result.end(), [](auto& a, auto& b) { return a.merit > b.merit; });
  return result;
}

// Every value is 32-bit little-endian. The header holds 2, the merit, the pin count and 0. Each
// pin gets a tagged record of flags, 1, type count, 0, 0, and each type a tagged record of 0 and
// the offsets of its major and minor GUIDs. After the records comes each distinct GUID once.
std::vector<std::uint8_t> SerializeFilterData(const RegisteredFilter& filter) {
  std::vector<std::uint8_t> out;
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto set32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  // Worked example, one pin with one type: the header ends at 16, the pin record at 40 and the
  // type record at 56, with GUID offsets patched at 48 and 52. Distinct major and minor GUIDs land
  // at 56 and 72, giving 88 bytes, or 72 bytes if both halves are the same GUID.
  put32(2);
  put32(filter.merit);
  put32(static_cast<std::uint32_t>(filter.pins.size()));
  put32(0);
  // GUIDs go after the records; remember where each reference is patched.
  std::vector<std::pair<std::size_t, GUID>> references;
  for (const RegisteredPin& pin : filter.pins) {
    put32(MakeFourcc('0', 'p', 'i', '3'));
    put32(pin.flags);
    put32(1);
    put32(static_cast<std::uint32_t>(pin.types.size()));
    put32(0);
    put32(0);
    for (const auto& type : pin.types) {
      put32(MakeFourcc('0', 't', 'y', '3'));
      put32(0);
      // The placeholder's offset is recorded before its zero is written, so set32 later overwrites
      // exactly those four bytes.
      references.emplace_back(out.size(), type.first);
      put32(0);
      references.emplace_back(out.size(), type.second);
      put32(0);
    }
  }
  // Offsets count from the start of the buffer, and a GUID used by several types or pins is stored
  // once and shared.
  std::map<GUID, std::uint32_t> pool;
  for (auto& [at, guid] : references) {
    auto it = pool.find(guid);
    if (it == pool.end()) {
      it = pool.emplace(guid, static_cast<std::uint32_t>(out.size())).first;
      // The GUID is copied byte for byte in its in-memory layout.
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(&guid);
      out.insert(out.end(), bytes, bytes + sizeof(GUID));
    }
    set32(at, it->second);
  }
  return out;
}

// Calling this again replaces the filters by class id but appends the media types, extensions and
// protocol a second time.
void RegisterFilterKitData(FilterRegistry& registry) {
  const GUID kAvi = MakeGuid("{E436EB88-524F-11CE-9F53-0020AF0BA770}");
  const GUID kWave = MakeGuid("{E436EB8B-524F-11CE-9F53-0020AF0BA770}");
  const GUID kMpeg1System = MakeGuid("{E436EB84-524F-11CE-9F53-0020AF0BA770}");
  const GUID kMpeg2Program = MakeGuid("{E06D8022-DB46-11CF-B4D1-00805F6CBBEA}");
  const GUID kMpeg2Transport = MakeGuid("{E06D8023-DB46-11CF-B4D1-00805F6CBBEA}");
  const GUID kMp4 = MakeGuid("{08E22ADA-B715-45ED-9D20-7B87750301D4}");
  const GUID kFlv = FourccGuid(MakeFourcc('F', 'L', 'V', ' '));
  const GUID kOgg = MakeGuid("{D2855FA9-61A7-4DB0-B979-71F297C17A04}");
  const GUID kRealMedia = MakeGuid("{E21BE468-5C18-43EB-B0CC-DB93A847D769}");
  const GUID kMpegAudio = MakeGuid("{E436EB87-524F-11CE-9F53-0020AF0BA770}");

  // The async reader has only an output pin, and that pin carries byte streams.
  registry.RegisterFilter({CLSID_AsyncReader, L"File Source (Async.)", MERIT_UNLIKELY,
                           {{REG_PINFLAG_B_OUTPUT, {{MEDIATYPE_Stream, GUID_NULL}}}}});
  registry.RegisterFilter({CLSID_AvSplitter, L"FFmpeg Splitter", MERIT_NORMAL,
                           {{0, {{MEDIATYPE_Stream, GUID_NULL}}},
                            {REG_PINFLAG_B_OUTPUT, {{MEDIATYPE_Video, GUID_NULL}, {MEDIATYPE_Audio, GUID_NULL}}}}});
  // The decoders register the compressed types they take.
  RegisteredPin videoIn{0, {}}, audioIn{0, {}};
  for (const GUID& sub : {MEDIASUBTYPE_H264, MEDIASUBTYPE_AVC1, MEDIASUBTYPE_MPEG1Payload, MEDIASUBTYPE_MPEG1Packet,
                          MEDIASUBTYPE_MPEG2_VIDEO, MEDIASUBTYPE_MP4V, MEDIASUBTYPE_XVID, MEDIASUBTYPE_DIVX,
                          MEDIASUBTYPE_MP42, MEDIASUBTYPE_MP43, MEDIASUBTYPE_WMV1, MEDIASUBTYPE_WMV2,
                          MEDIASUBTYPE_WMV3, MEDIASUBTYPE_WVC1, MEDIASUBTYPE_FLV1, MEDIASUBTYPE_MJPG,
                          MEDIASUBTYPE_H263, MEDIASUBTYPE_RV10, MEDIASUBTYPE_RV20, MEDIASUBTYPE_RV30,
                          MEDIASUBTYPE_RV40})
    videoIn.types.emplace_back(MEDIATYPE_Video, sub);
  for (const GUID& sub : {MEDIASUBTYPE_MP3, MEDIASUBTYPE_MPEG1AudioPayload, MEDIASUBTYPE_MPEG2_AUDIO,
                          MEDIASUBTYPE_AAC, MEDIASUBTYPE_MP4A, MEDIASUBTYPE_DOLBY_AC3, MEDIASUBTYPE_WAVE_AC3,
                          MEDIASUBTYPE_DTS, MEDIASUBTYPE_WAVE_DTS, MEDIASUBTYPE_Vorbis, MEDIASUBTYPE_WMAUDIO2,
                          MEDIASUBTYPE_WMAUDIO3, MEDIASUBTYPE_PCM, MEDIASUBTYPE_COOK, MEDIASUBTYPE_14_4,
                          MEDIASUBTYPE_28_8, MEDIASUBTYPE_ATRC, MEDIASUBTYPE_SIPR})
    audioIn.types.emplace_back(MEDIATYPE_Audio, sub);
  // Codecs without a FOURCC or wave tag of their own reach the decoders
  // under the splitter's libavcodec subtypes; without these, a Theora or VP8
  // stream finds no decoder.
  for (AVCodecID codec : {AV_CODEC_ID_THEORA, AV_CODEC_ID_VP8, AV_CODEC_ID_VP9, AV_CODEC_ID_HEVC, AV_CODEC_ID_VP6F,
                          AV_CODEC_ID_VP6, AV_CODEC_ID_MSMPEG4V1, AV_CODEC_ID_SVQ3, AV_CODEC_ID_H261})
    videoIn.types.emplace_back(MEDIATYPE_Video, SubtypeForCodec(codec, MEDIATYPE_Video));
  for (AVCodecID codec : {AV_CODEC_ID_WMAV1, AV_CODEC_ID_FLAC, AV_CODEC_ID_OPUS, AV_CODEC_ID_ALAC, AV_CODEC_ID_AMR_NB,
                          AV_CODEC_ID_AMR_WB, AV_CODEC_ID_PCM_DVD, AV_CODEC_ID_RA_144, AV_CODEC_ID_RA_288})
    audioIn.types.emplace_back(MEDIATYPE_Audio, SubtypeForCodec(codec, MEDIATYPE_Audio));
  registry.RegisterFilter({CLSID_AvVideoDecoder, L"FFmpeg Video Decoder", MERIT_NORMAL,
                           {videoIn, {REG_PINFLAG_B_OUTPUT, {{MEDIATYPE_Video, MEDIASUBTYPE_I420}}}}});
  registry.RegisterFilter({CLSID_AvAudioDecoder, L"FFmpeg Audio Decoder", MERIT_NORMAL,
                           {audioIn, {REG_PINFLAG_B_OUTPUT, {{MEDIATYPE_Audio, MEDIASUBTYPE_PCM}}}}});
  // The null renderer's single pin has the renderer flag and no output flag, so it counts as an
  // input. GUID_NULL in both halves lets it take any type in non-exact matching, and its merit is
  // the lowest registered here.
  registry.RegisterFilter({CLSID_NullRenderer, L"Null Renderer", MERIT_DO_NOT_USE,
                           {{REG_PINFLAG_B_RENDERER, {{GUID_NULL, GUID_NULL}}}}});

  struct Kind {
    GUID subtype;
    std::vector<std::string> checkBytes;
    std::vector<std::wstring> extensions;
  };
  // Each kind lists check-bytes strings, which go unchanged into its media-type entry, and the
  // extensions that map to the same subtype.
  const std::vector<Kind> kinds = {
      {kAvi, {"0,4,,52494646,8,4,,41564920", "0,4,,52494646,8,4,,41564958"}, {L".avi", L".divx"}},
      {kWave, {"0,4,,52494646,8,4,,57415645"}, {L".wav"}},
      {kMpeg1System, {"0,16,FFFFFFFFF100010001800001FFFFFFFF,000001BA2100010001800001000001BB"}, {L".mpg", L".mpeg", L".dat"}},
      {kMpeg2Program, {"0,5,FFFFFFFFC0,000001BA40"}, {L".vob", L".m2p"}},
      {kMpeg2Transport, {"0,1,,47,188,1,,47,376,1,,47"}, {L".ts", L".m2ts", L".mts"}},
      {MEDIASUBTYPE_Matroska, {"0,4,,1A45DFA3"}, {L".mkv", L".mka", L".webm"}},
      {kMp4, {"4,4,,66747970", "4,4,,6D6F6F76"}, {L".mp4", L".m4v", L".m4a", L".mov", L".3gp", L".3g2"}},
      {kFlv, {"0,4,,464C5601"}, {L".flv"}},
      {MEDIASUBTYPE_Asf, {"0,4,,3026B275"}, {L".asf", L".wmv", L".wma"}},
      {kOgg, {"0,4,,4F676753"}, {L".ogg", L".ogm", L".oga"}},
      {kRealMedia, {"0,4,,2E524D46"}, {L".rm", L".rmvb", L".ra"}},
      {kMpegAudio, {"0,3,,494433", "0,2,FFE0,FFE0"}, {L".mp3", L".mp2", L".mpa"}},
  };
  for (const Kind& k : kinds) {
    // Every kind is a byte stream read by the async reader; only the subtype, check bytes and
    // extensions differ.
    registry.RegisterMediaType({MEDIATYPE_Stream, k.subtype, k.checkBytes, CLSID_AsyncReader});
    for (const std::wstring& ext : k.extensions)
      registry.RegisterExtension({ext, CLSID_AsyncReader, MEDIATYPE_Stream, k.subtype});
  }
  // Only http is registered as a protocol, with the URL reader as its source and no per-extension
  // sources.
  registry.RegisterProtocol({L"http", CLSID_URLReader, {}});
}
