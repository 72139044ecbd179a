/*
 * Declares the GUID constants that name media major types, subtypes, format block layouts and
 * class ids, so pins, filters and helpers identify formats by comparing values. Many subtypes come
 * from FourccGuid, applied either to a MakeFourcc character code or to a numeric wave format tag;
 * the rest are literal MakeGuid strings. Each constant is inline constexpr, so every translation
 * unit that includes the header shares one definition that can also be used in constant
 * expressions. MEDIASUBTYPE_AvCodecBase is a family pattern rather than one subtype: a member is
 * this GUID with Data1 set to a codec id, so recognising the family means comparing every field
 * except Data1.
 */
#pragma once

#include "platform/com/guid.h"

// Major types.
inline constexpr GUID MEDIATYPE_Video = FourccGuid(MakeFourcc('v', 'i', 'd', 's'));
// These constants are compared against AM_MEDIA_TYPE::majortype. A CMediaType whose majortype is
// left as GUID_NULL fails IsValid and acts as a wildcard in MatchesPartial.
inline constexpr GUID MEDIATYPE_Audio = FourccGuid(MakeFourcc('a', 'u', 'd', 's'));
inline constexpr GUID MEDIATYPE_Text = FourccGuid(MakeFourcc('t', 'x', 't', 's'));
inline constexpr GUID MEDIATYPE_ScriptCommand = FourccGuid(MakeFourcc('s', 'c', 'm', 'd'));
inline constexpr GUID MEDIATYPE_Stream = MakeGuid("{E436EB83-524F-11CE-9F53-0020AF0BA770}");
// AppendElementaryPayload strips pack, system and PES headers only when the major type is
// MEDIATYPE_MPEG2_PACK or MEDIATYPE_MPEG2_PES. A sample of any other major type, MEDIATYPE_Stream
// included, is appended byte for byte.
inline constexpr GUID MEDIATYPE_MPEG2_PACK = MakeGuid("{36523B13-8EE5-11D1-8CA3-0060B057664A}");
inline constexpr GUID MEDIATYPE_MPEG2_PES = MakeGuid("{E06D8020-DB46-11CF-B4D1-00805F6CBBEA}");
inline constexpr GUID MEDIATYPE_Subtitle = MakeGuid("{E487EB08-6B26-4BE9-9DD3-993434D313FD}");

// Uncompressed video.
inline constexpr GUID MEDIASUBTYPE_I420 = FourccGuid(MakeFourcc('I', '4', '2', '0'));
// IYUV and I420 are declared as separate constants, so code that accepts both has to test each
// one.
inline constexpr GUID MEDIASUBTYPE_IYUV = FourccGuid(MakeFourcc('I', 'Y', 'U', 'V'));
inline constexpr GUID MEDIASUBTYPE_YV12 = FourccGuid(MakeFourcc('Y', 'V', '1', '2'));
inline constexpr GUID MEDIASUBTYPE_YUY2 = FourccGuid(MakeFourcc('Y', 'U', 'Y', '2'));
inline constexpr GUID MEDIASUBTYPE_UYVY = FourccGuid(MakeFourcc('U', 'Y', 'V', 'Y'));
// The RGB subtypes are literal GUIDs rather than FourccGuid values, so code that derives a subtype
// from a four-character code has to handle them separately.
inline constexpr GUID MEDIASUBTYPE_RGB24 = MakeGuid("{E436EB7D-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB32 = MakeGuid("{E436EB7E-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB565 = MakeGuid("{E436EB7B-524F-11CE-9F53-0020AF0BA770}");

// Audio by wave format tag.
inline constexpr GUID MEDIASUBTYPE_PCM = FourccGuid(0x0001);
// The argument is the WAVEFORMATEX wFormatTag. MEDIASUBTYPE_PCM is FourccGuid(0x0001) and
// WAVE_FORMAT_PCM is 0x0001, so FourccGuid(wfx->wFormatTag) on the block that Pcm16MediaType
// builds gives MEDIASUBTYPE_PCM. IEEE_FLOAT pairs with WAVE_FORMAT_IEEE_FLOAT through 0x0003 in
// the same way.
inline constexpr GUID MEDIASUBTYPE_IEEE_FLOAT = FourccGuid(0x0003);
inline constexpr GUID MEDIASUBTYPE_MPEG1AudioPayload = FourccGuid(0x0050);
inline constexpr GUID MEDIASUBTYPE_MP3 = FourccGuid(0x0055);
inline constexpr GUID MEDIASUBTYPE_AAC = FourccGuid(0x00FF);
inline constexpr GUID MEDIASUBTYPE_DOLBY_AC3_SPDIF = FourccGuid(0x0092);
inline constexpr GUID MEDIASUBTYPE_WMAUDIO2 = FourccGuid(0x0161);
inline constexpr GUID MEDIASUBTYPE_WMAUDIO3 = FourccGuid(0x0162);
inline constexpr GUID MEDIASUBTYPE_WAVE_AC3 = FourccGuid(0x2000);
inline constexpr GUID MEDIASUBTYPE_WAVE_DTS = FourccGuid(0x2001);
inline constexpr GUID MEDIASUBTYPE_PS2_ADPCM = FourccGuid(0xF521);
// Both letter cases are declared as separate constants, so a check for this codec has to compare
// against each.
inline constexpr GUID MEDIASUBTYPE_MP4A = FourccGuid(MakeFourcc('M', 'P', '4', 'A'));
inline constexpr GUID MEDIASUBTYPE_mp4a = FourccGuid(MakeFourcc('m', 'p', '4', 'a'));

// MPEG system-family subtypes.
inline constexpr GUID MEDIASUBTYPE_MPEG1Packet = MakeGuid("{E436EB80-524F-11CE-9F53-0020AF0BA770}");
// These MPEG system, DVD and container subtypes are literal GUIDs with no wave tag or character
// code to build them from, so a lookup keyed on a tag or FOURCC cannot reach them.
inline constexpr GUID MEDIASUBTYPE_MPEG1Payload = MakeGuid("{E436EB81-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_MPEG1Video = MakeGuid("{E436EB86-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_MPEG1Audio = MakeGuid("{E436EB87-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_MPEG2_VIDEO = MakeGuid("{E06D8026-DB46-11CF-B4D1-00805F6CBBEA}");
inline constexpr GUID MEDIASUBTYPE_MPEG2_AUDIO = MakeGuid("{E06D802B-DB46-11CF-B4D1-00805F6CBBEA}");
inline constexpr GUID MEDIASUBTYPE_DOLBY_AC3 = MakeGuid("{E06D802C-DB46-11CF-B4D1-00805F6CBBEA}");
inline constexpr GUID MEDIASUBTYPE_DVD_SUBPICTURE = MakeGuid("{E06D802D-DB46-11CF-B4D1-00805F6CBBEA}");
inline constexpr GUID MEDIASUBTYPE_DVD_LPCM_AUDIO = MakeGuid("{E06D8032-DB46-11CF-B4D1-00805F6CBBEA}");
inline constexpr GUID MEDIASUBTYPE_DTS = MakeGuid("{E06D8033-DB46-11CF-B4D1-00805F6CBBEA}");
inline constexpr GUID MEDIASUBTYPE_CVD_SUBPICTURE = MakeGuid("{7B57308F-5154-4C36-B903-52FE76E184FC}");
inline constexpr GUID MEDIASUBTYPE_SVCD_SUBPICTURE = MakeGuid("{DA5B82EE-6BD2-426F-BF1E-30112DA78AE1}");
inline constexpr GUID MEDIASUBTYPE_Vorbis = MakeGuid("{8D2FD10B-5841-4A6B-8905-588FEC1ADED9}");
inline constexpr GUID MEDIASUBTYPE_Matroska = MakeGuid("{1AC0BEBD-4D2B-45AD-BCEB-F2C41C5E3788}");

// Compressed video by FOURCC.
inline constexpr GUID MEDIASUBTYPE_H264 = FourccGuid(MakeFourcc('H', '2', '6', '4'));
// Every compressed video subtype here is built from a MakeFourcc character code, so one can be
// formed from the four characters a container reports. The case has to match exactly, because the
// characters are passed through as given.
inline constexpr GUID MEDIASUBTYPE_AVC1 = FourccGuid(MakeFourcc('A', 'V', 'C', '1'));
inline constexpr GUID MEDIASUBTYPE_MP4V = FourccGuid(MakeFourcc('M', 'P', '4', 'V'));
inline constexpr GUID MEDIASUBTYPE_XVID = FourccGuid(MakeFourcc('X', 'V', 'I', 'D'));
inline constexpr GUID MEDIASUBTYPE_DIVX = FourccGuid(MakeFourcc('D', 'I', 'V', 'X'));
inline constexpr GUID MEDIASUBTYPE_MP42 = FourccGuid(MakeFourcc('M', 'P', '4', '2'));
inline constexpr GUID MEDIASUBTYPE_MP43 = FourccGuid(MakeFourcc('M', 'P', '4', '3'));
inline constexpr GUID MEDIASUBTYPE_WMV1 = FourccGuid(MakeFourcc('W', 'M', 'V', '1'));
inline constexpr GUID MEDIASUBTYPE_WMV2 = FourccGuid(MakeFourcc('W', 'M', 'V', '2'));
inline constexpr GUID MEDIASUBTYPE_WMV3 = FourccGuid(MakeFourcc('W', 'M', 'V', '3'));
inline constexpr GUID MEDIASUBTYPE_WVC1 = FourccGuid(MakeFourcc('W', 'V', 'C', '1'));
inline constexpr GUID MEDIASUBTYPE_FLV1 = FourccGuid(MakeFourcc('F', 'L', 'V', '1'));
inline constexpr GUID MEDIASUBTYPE_MJPG = FourccGuid(MakeFourcc('M', 'J', 'P', 'G'));
inline constexpr GUID MEDIASUBTYPE_H263 = FourccGuid(MakeFourcc('H', '2', '6', '3'));
inline constexpr GUID MEDIASUBTYPE_RV10 = FourccGuid(MakeFourcc('R', 'V', '1', '0'));
inline constexpr GUID MEDIASUBTYPE_RV20 = FourccGuid(MakeFourcc('R', 'V', '2', '0'));
inline constexpr GUID MEDIASUBTYPE_RV30 = FourccGuid(MakeFourcc('R', 'V', '3', '0'));
inline constexpr GUID MEDIASUBTYPE_RV40 = FourccGuid(MakeFourcc('R', 'V', '4', '0'));
inline constexpr GUID MEDIASUBTYPE_RoQV = FourccGuid(MakeFourcc('R', 'o', 'Q', 'V'));

// RealAudio and RoQ audio by FOURCC.
inline constexpr GUID MEDIASUBTYPE_14_4 = FourccGuid(MakeFourcc('1', '4', '_', '4'));
// Unlike the wave-tag audio subtypes above, these audio subtypes are built from character codes,
// the same way as the compressed video ones.
inline constexpr GUID MEDIASUBTYPE_28_8 = FourccGuid(MakeFourcc('2', '8', '_', '8'));
inline constexpr GUID MEDIASUBTYPE_ATRC = FourccGuid(MakeFourcc('A', 'T', 'R', 'C'));
inline constexpr GUID MEDIASUBTYPE_COOK = FourccGuid(MakeFourcc('C', 'O', 'O', 'K'));
inline constexpr GUID MEDIASUBTYPE_DNET = FourccGuid(MakeFourcc('D', 'N', 'E', 'T'));
inline constexpr GUID MEDIASUBTYPE_SIPR = FourccGuid(MakeFourcc('S', 'I', 'P', 'R'));
inline constexpr GUID MEDIASUBTYPE_RAAC = FourccGuid(MakeFourcc('R', 'A', 'A', 'C'));
inline constexpr GUID MEDIASUBTYPE_RoQA = FourccGuid(MakeFourcc('R', 'o', 'Q', 'A'));

// Streaming Windows Media file types (the source search hands these to the
// Windows Media source).
inline constexpr GUID MEDIASUBTYPE_Asf = MakeGuid("{3DB80F90-9412-11D1-ADED-0000F8754B99}");

// Format block types.
inline constexpr GUID FORMAT_None = MakeGuid("{0F6417D6-C318-11D0-A43F-00A0C9223196}");
// formattype tells which structure pbFormat holds; Pcm16MediaType pairs FORMAT_WaveFormatEx with a
// WAVEFORMATEX block. CMediaType::FormatAs checks only cbFormat against sizeof(T), so formattype
// has to be checked first to pick the right structure to cast to.
inline constexpr GUID FORMAT_VideoInfo = MakeGuid("{05589F80-C356-11CE-BF01-00AA0055595A}");
inline constexpr GUID FORMAT_VideoInfo2 = MakeGuid("{F72A76A0-EB0A-11D0-ACE4-0000C0CC16BA}");
inline constexpr GUID FORMAT_WaveFormatEx = MakeGuid("{05589F81-C356-11CE-BF01-00AA0055595A}");
inline constexpr GUID FORMAT_MPEGVideo = MakeGuid("{05589F82-C356-11CE-BF01-00AA0055595A}");
inline constexpr GUID FORMAT_MPEG2Video = MakeGuid("{E06D80E3-DB46-11CF-B4D1-00805F6CBBEA}");

// Class ids of the graph objects this layer provides.
inline constexpr CLSID CLSID_FilterGraph = MakeGuid("{E436EBB3-524F-11CE-9F53-0020AF0BA770}");
// Unlike the media type constants, these ids name objects to create, not formats to compare.
inline constexpr CLSID CLSID_FilterMapper2 = MakeGuid("{CDA42200-BD88-11D0-BD4E-00A0C911CE86}");
inline constexpr CLSID CLSID_SystemClock = MakeGuid("{E436EBB1-524F-11CE-9F53-0020AF0BA770}");
inline constexpr CLSID CLSID_AsyncReader = MakeGuid("{E436EBB5-524F-11CE-9F53-0020AF0BA770}");
inline constexpr CLSID CLSID_URLReader = MakeGuid("{E436EBB6-524F-11CE-9F53-0020AF0BA770}");
inline constexpr CLSID CLSID_NullRenderer = MakeGuid("{C1F400A4-3F08-11D3-9F0B-006008039E37}");
inline constexpr CLSID CLSID_LegacyAmFilterCategory = MakeGuid("{083863F1-70DE-11D0-BD40-00A0C911CE86}");
// Our own filters on libavformat / libavcodec.
inline constexpr CLSID CLSID_AvSplitter = MakeGuid("{6F3C1A52-8B0E-4C57-9E1D-2A7B5C3E9F10}");
inline constexpr CLSID CLSID_AvVideoDecoder = MakeGuid("{6F3C1A53-8B0E-4C57-9E1D-2A7B5C3E9F10}");
inline constexpr CLSID CLSID_AvAudioDecoder = MakeGuid("{6F3C1A54-8B0E-4C57-9E1D-2A7B5C3E9F10}");

// Subtypes for codecs that have no FOURCC or wave tag of their own carry
// the libavcodec codec id in Data1 of this family.
inline constexpr GUID MEDIASUBTYPE_AvCodecBase = MakeGuid("{00000000-7A1B-4C3D-9E8F-A0B1C2D3E4F5}");
