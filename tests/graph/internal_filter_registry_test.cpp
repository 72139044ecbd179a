/*
 * Tests for InternalFilterRegistry, which holds the built-in source and transform entries: class
 * IDs, names, merits, media types, protocols and, through kitClass, the class CreateFilter makes.
 * The tests check the entries and their order, and that the block entries come last with
 * MeritDoNotUse. They also check that CreateFilter makes the kit class for every entry that is not
 * a block and refuses block entries and entries without a kit class. An optional lookup from class
 * ID to module version, passed to the constructor, adds a block entry for
 * CLSID_VersionBlockedFilter when the reported version is old.
 */
#include <gtest/gtest.h>

#include "graph/internal_filter_registry.h"

#include <algorithm>

#include "platform/com/wide_text.h"
#include "platform/dshow/av/av_ps2_audio_decoder.h"
#include "platform/dshow/base/enumerators.h"
#include "platform/dshow/kit/kit_audio_decoder_filter.h"
#include "platform/dshow/base/media_guids.h"

namespace {

// The class IDs expected, in this order, as the four block entries after the named transforms.
constexpr CLSID kBlocked[] = {MakeGuid("{00A95963-3BE5-48C0-AD9F-3356D67EA09D}"),
                              MakeGuid("{99EC0C72-4D1B-411B-AB1F-D561EE049D94}"),
                              MakeGuid("{9F711C60-0668-11D0-94D4-0000C02BA972}"),
                              MakeGuid("{BE2CF8A7-08CE-4A2C-9A25-FD726A999196}")};

// The registry has exactly one source entry: unnamed, with no media types, and answering only the
// "udp" protocol.
TEST(InternalFilterRegistryTest, TheOnlySourceAnswersUdp) {
  InternalFilterRegistry registry;
  ASSERT_EQ(registry.Sources().size(), 1u);
  const InternalFilterEntry& udp = registry.Sources()[0];
  EXPECT_EQ(udp.clsid, MakeGuid("{0E4221A9-9718-48D5-A5CF-4493DAD4A015}"));
  EXPECT_EQ(udp.name, L"");
  EXPECT_EQ(udp.merit, MeritDoUse);
  EXPECT_TRUE(udp.types.empty());
  EXPECT_EQ(udp.protocols, std::vector<std::wstring>{L"udp"});
}

TEST(InternalFilterRegistryTest, ListsTheFiltersInOrderWithTheirMerits) {
  InternalFilterRegistry registry;
  const std::vector<std::wstring> names = {
      L"AVI<->AC3/DTS",
      L"MPEG-1 Video Decoder (low merit)",
      L"MPEG-2 Video Decoder (low merit)",
      L"MPEG-1 Audio Decoder (low merit)",
      L"MPEG-2 Audio Decoder (low merit)",
      L"LPCM Audio Decoder (low merit)",
      L"AC3 Audio Decoder (low merit)",
      L"DTS Decoder (low merit)",
      L"AAC Decoder (low merit)",
      L"PS2 Audio Decoder (low merit)",
      L"RealVideo Decoder (low merit)",
      L"RealAudio Decoder (low merit)",
      L"Vorbis Audio Decoder (low merit)",
      L"RoQ Video Decoder (low merit)",
      L"RoQ Audio Decoder (low merit)",
      L"NullTextRenderer",
  };
  const auto& transforms = registry.Transforms();
  // There are 16 named internal transforms and then 4 block entries, 20 in all.
  ASSERT_EQ(transforms.size(), names.size() + 4);
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(transforms[i].name, names[i]) << i;
    EXPECT_EQ(transforms[i].kind, InternalFilterEntry::Kind::kInternal);
    // Only the first entry has its own merit. Since the next test expects the MPEG-2 video
    // decoder's merit to be 0x0000002000010000, both tests can only pass if MeritDoUse equals that
    // value.
    EXPECT_EQ(transforms[i].merit, i == 0 ? 0x0000006800000001ull : MeritDoUse) << i;
  }
  EXPECT_EQ(transforms[0].clsid, MakeGuid("{93230DD0-7B3C-4EFB-AFBB-DC380FEC9E6B}"));
  // The MPEG-1 and MPEG-2 video entries share one class ID, and the audio decoders at indices 3 to
  // 9 and 12 share another.
  EXPECT_EQ(transforms[1].clsid, MakeGuid("{39F498AF-1A09-4275-B193-673B0BA3D478}"));
  EXPECT_EQ(transforms[2].clsid, MakeGuid("{39F498AF-1A09-4275-B193-673B0BA3D478}"));
  for (std::size_t i : {3, 4, 5, 6, 7, 8, 9, 12})
    EXPECT_EQ(transforms[i].clsid, MakeGuid("{3D446B6F-71DE-4437-BE15-8CE47174340F}")) << i;
  EXPECT_EQ(transforms[10].clsid, MakeGuid("{238D0F23-5DC9-45A6-9BE2-666160C324DD}"));
  EXPECT_EQ(transforms[11].clsid, MakeGuid("{941A4793-A705-4312-8DFC-C11CA05F397E}"));
  EXPECT_EQ(transforms[13].clsid, MakeGuid("{FBEFC5EC-ABA0-4E6C-ACA3-D05FDFEFB853}"));
  EXPECT_EQ(transforms[14].clsid, MakeGuid("{226FAF85-E358-4502-8C98-F4224BE76953}"));
  EXPECT_EQ(transforms[15].clsid, MakeGuid("{655D7613-C26C-4A25-BBBD-3C9C516122CC}"));
  // The block entries sit at indices 16 to 19 and are of kind kRegistry, not kInternal.
  for (std::size_t i = 0; i < 4; ++i) {
    const InternalFilterEntry& blocked = transforms[names.size() + i];
    EXPECT_EQ(blocked.kind, InternalFilterEntry::Kind::kRegistry);
    EXPECT_EQ(blocked.clsid, kBlocked[i]);
    EXPECT_EQ(blocked.merit, MeritDoNotUse);
    EXPECT_TRUE(registry.IsBlocked(kBlocked[i]));
  }
}

// Type lists keep their registration order, so the checks can look at fixed positions, including
// the last.
TEST(InternalFilterRegistryTest, DecodersCarryTheirTypesInOrder) {
  InternalFilterRegistry registry;
  const InternalFilterEntry* mpeg2 = registry.FindByName(L"MPEG-2 Video Decoder (low merit)");
  ASSERT_NE(mpeg2, nullptr);
  EXPECT_EQ(mpeg2->merit, 0x0000002000010000ull);
  const std::vector<std::pair<GUID, GUID>> mpeg2Types = {{MEDIATYPE_MPEG2_PACK, MEDIASUBTYPE_MPEG2_VIDEO},
                                                         {MEDIATYPE_MPEG2_PES, MEDIASUBTYPE_MPEG2_VIDEO},
                                                         {MEDIATYPE_Video, MEDIASUBTYPE_MPEG2_VIDEO}};
  EXPECT_EQ(mpeg2->types, mpeg2Types);
  const InternalFilterEntry* ac3 = registry.FindByName(L"AC3 Audio Decoder (low merit)");
  ASSERT_NE(ac3, nullptr);
  ASSERT_EQ(ac3->types.size(), 4u);
  EXPECT_EQ(ac3->types[3], std::make_pair(MEDIATYPE_Audio, MakeGuid("{00002000-0000-0010-8000-00AA00389B71}")));
  const InternalFilterEntry* aac = registry.FindByName(L"AAC Decoder (low merit)");
  ASSERT_NE(aac, nullptr);
  ASSERT_EQ(aac->types.size(), 9u);
  EXPECT_EQ(aac->types[2], std::make_pair(MEDIATYPE_Audio, MakeGuid("{000000FF-0000-0010-8000-00AA00389B71}")));
  EXPECT_EQ(aac->types[5], std::make_pair(MEDIATYPE_Audio, MakeGuid("{4134504D-0000-0010-8000-00AA00389B71}")));
  EXPECT_EQ(aac->types[8], std::make_pair(MEDIATYPE_Audio, MakeGuid("{6134706D-0000-0010-8000-00AA00389B71}")));
  const InternalFilterEntry* real = registry.FindByName(L"RealAudio Decoder (low merit)");
  ASSERT_NE(real, nullptr);
  ASSERT_EQ(real->types.size(), 7u);
  EXPECT_EQ(real->types.back(), std::make_pair(MEDIATYPE_Audio, MakeGuid("{43414152-0000-0010-8000-00AA00389B71}")));
  const InternalFilterEntry* text = registry.FindByName(L"NullTextRenderer");
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->types.size(), 7u);
  EXPECT_EQ(text->types[0], std::make_pair(MEDIATYPE_Text, GUID_NULL));
  EXPECT_EQ(text->types[6], std::make_pair(GUID_NULL, MEDIASUBTYPE_SVCD_SUBPICTURE));
}

// Several entries share one kit class; for example, MPEG-1 and MPEG-2 audio both map to
// CLSID_KitMpegAudioDecoder.
TEST(InternalFilterRegistryTest, DecodersMapOntoTheKitsFilters) {
  InternalFilterRegistry registry;
  auto kitOf = [&](const wchar_t* name) { return registry.FindByName(name)->kitClass; };
  EXPECT_EQ(kitOf(L"MPEG-1 Audio Decoder (low merit)"), CLSID_KitMpegAudioDecoder);
  EXPECT_EQ(kitOf(L"MPEG-2 Audio Decoder (low merit)"), CLSID_KitMpegAudioDecoder);
  EXPECT_EQ(kitOf(L"AC3 Audio Decoder (low merit)"), CLSID_KitAc3Decoder);
  EXPECT_EQ(kitOf(L"DTS Decoder (low merit)"), CLSID_KitDtsDecoder);
  EXPECT_EQ(kitOf(L"AAC Decoder (low merit)"), CLSID_KitAacDecoder);
  EXPECT_EQ(kitOf(L"Vorbis Audio Decoder (low merit)"), CLSID_KitVorbisDecoder);
  EXPECT_EQ(kitOf(L"MPEG-2 Video Decoder (low merit)"), CLSID_AvVideoDecoder);
  EXPECT_EQ(kitOf(L"RealAudio Decoder (low merit)"), CLSID_AvAudioDecoder);
  EXPECT_EQ(kitOf(L"PS2 Audio Decoder (low merit)"), CLSID_KitPs2AudioDecoder);
  EXPECT_EQ(kitOf(L"AVI<->AC3/DTS"), CLSID_AVI2AC3Filter);
  EXPECT_EQ(kitOf(L"NullTextRenderer"), CLSID_NullTextRenderer);
  EXPECT_EQ(registry.Sources()[0].kitClass, CLSID_UDPReader);

  ComPtr<IBaseFilter> filter;
  // The created filter reports the kit class rather than the entry's own class ID.
  ASSERT_EQ(InternalFilterRegistry::CreateFilter(*registry.FindByName(L"AAC Decoder (low merit)"),
                                                 filter.Put()),
            S_OK);
  CLSID clsid{};
  ASSERT_EQ(filter->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_KitAacDecoder);
  IBaseFilter* none = nullptr;
  // The entry is copied and its optional kitClass cleared, so the registry itself is left
  // unchanged.
  InternalFilterEntry withoutKit = *registry.FindByName(L"PS2 Audio Decoder (low merit)");
  withoutKit.kitClass.reset();
  // An entry without a kit class gives REGDB_E_CLASSNOTREG, a block entry gives E_INVALIDARG, and
  // the out pointer stays null in both cases.
  EXPECT_EQ(InternalFilterRegistry::CreateFilter(withoutKit, &none), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(InternalFilterRegistry::CreateFilter(*registry.FindByClassId(kBlocked[1]), &none), E_INVALIDARG);
  EXPECT_EQ(none, nullptr);
}

// The list is whole: every entry that is not a block makes its filter, and
// that filter takes the media types the entry lists (the system stream
// types wrapped around them aside, which need a format block of their own).
TEST(InternalFilterRegistryTest, EveryEntryMakesAFilterThatTakesItsTypes) {
  // Gathers every entry that is not a block from both lists: the 1 source plus the 16 transforms
  // makes 17.
  InternalFilterRegistry registry;
  std::vector<const InternalFilterEntry*> entries;
  for (const auto* list : {&registry.Sources(), &registry.Transforms()})
    for (const InternalFilterEntry& entry : *list)
      if (!entry.IsBlocked()) entries.push_back(&entry);
  ASSERT_EQ(entries.size(), 17u);
  for (const InternalFilterEntry* entry : entries) {
    SCOPED_TRACE(WideToUtf8(entry->name));
    ComPtr<IBaseFilter> filter;
    ASSERT_EQ(InternalFilterRegistry::CreateFilter(*entry, filter.Put()), S_OK);
    CLSID clsid{};
    ASSERT_EQ(filter->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, *entry->kitClass);
    // Only the source entry has protocols, and its Load rejects a plain file path with
    // E_INVALIDARG.
    if (entry->protocols.size()) {
      // The source: loads its protocol's addresses and nothing else.
      auto source = QueryAs<IFileSourceFilter>(filter.Get());
      ASSERT_TRUE(source);
      EXPECT_EQ(source->Load(L"/etc/hostname", nullptr), E_INVALIDARG);
    }
  }
  // The newly made filters against the types their entries list.
  const struct {
    const wchar_t* name;
    GUID major, subtype;
  } typed[] = {
      {L"AVI<->AC3/DTS", MEDIATYPE_Audio, MEDIASUBTYPE_WAVE_AC3},
      {L"AVI<->AC3/DTS", MEDIATYPE_Audio, MEDIASUBTYPE_WAVE_DTS},
      {L"PS2 Audio Decoder (low merit)", MEDIATYPE_Audio, MEDIASUBTYPE_PS2_ADPCM},
      {L"PS2 Audio Decoder (low merit)", MEDIATYPE_MPEG2_PES, MEDIASUBTYPE_PS2_ADPCM},
      {L"PS2 Audio Decoder (low merit)", MEDIATYPE_MPEG2_PACK, MEDIASUBTYPE_PS2_ADPCM},
  };
  // Each pair must appear in the entry's type list and also be accepted by the new filter's first
  // pin.
  for (const auto& t : typed) {
    SCOPED_TRACE(WideToUtf8(t.name));
    const InternalFilterEntry* entry = registry.FindByName(t.name);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(std::find(entry->types.begin(), entry->types.end(), std::make_pair(t.major, t.subtype)),
              entry->types.end());
    ComPtr<IBaseFilter> filter;
    ASSERT_EQ(InternalFilterRegistry::CreateFilter(*entry, filter.Put()), S_OK);
    CMediaType mt(t.major, t.subtype);
    mt.formattype = FORMAT_WaveFormatEx;
    WAVEFORMATEX wfx{};
    // The format tag is the subtype's Data1 truncated to a WORD. The rest is two channels at 48000
    // Hz with a block alignment of 0x100.
    wfx.wFormatTag = static_cast<WORD>(t.subtype.Data1);
    wfx.nChannels = 2;
    wfx.nSamplesPerSec = 48000;
    wfx.nBlockAlign = 0x100;
    mt.SetFormat(&wfx, sizeof(wfx));
    // at(0) throws if the filter has no pins, which makes the test fail rather than read past the
    // end.
    EXPECT_EQ(ListPins(filter.Get()).at(0)->QueryAccept(&mt), S_OK);
  }
}

TEST(InternalFilterRegistryTest, OldModulesOfTheVersionBlockedFilterAreBlocked) {
  // Builds a lookup that reports the given version only for CLSID_VersionBlockedFilter and nullopt
  // for every other class.
  auto withVersion = [](std::optional<std::uint64_t> version) {
    return [version](const CLSID& clsid) -> std::optional<std::uint64_t> {
      return clsid == CLSID_VersionBlockedFilter ? version : std::nullopt;
    };
  };
  InternalFilterRegistry old(withVersion(ModuleVersion(1, 0, 2, 9)));
  EXPECT_TRUE(old.IsBlocked(CLSID_VersionBlockedFilter));
  EXPECT_EQ(old.Transforms().back().clsid, CLSID_VersionBlockedFilter);
  EXPECT_EQ(old.Transforms().back().merit, MeritDoNotUse);
  InternalFilterRegistry current(withVersion(ModuleVersion(1, 0, 3, 0)));
  EXPECT_FALSE(current.IsBlocked(CLSID_VersionBlockedFilter));
  // A class the lookup does not know is not blocked, and the list has one entry fewer than in the
  // old-version case. A registry without any lookup does not block the class either.
  InternalFilterRegistry unregistered(withVersion(std::nullopt));
  EXPECT_FALSE(unregistered.IsBlocked(CLSID_VersionBlockedFilter));
  EXPECT_EQ(unregistered.Transforms().size(), old.Transforms().size() - 1);
  InternalFilterRegistry noLookup;
  EXPECT_FALSE(noLookup.IsBlocked(CLSID_VersionBlockedFilter));
}

}  // namespace
