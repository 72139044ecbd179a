/*
 * Translates between media subtypes and libavcodec codec ids in both directions. It also converts
 * between a demuxed stream's codec parameters and the format block that a splitter offers and a
 * decoder reads back. One table of (major type, subtype, codec) rows serves both lookups: codec to
 * subtype takes the first matching row, and subtype to codec takes whichever row matches. Codecs
 * with no row travel in the MEDIASUBTYPE_AvCodecBase family, whose Data1 holds the codec id, so
 * any libavcodec codec can pass from splitter to decoder. Integer PCM is handled apart from the
 * table in both directions, because one subtype covers several sample widths.
 */
#include "platform/dshow/av/av_media_types.h"

#include <cstring>
#include <vector>

namespace {

// One accepted pairing. A subtype may appear under both major types with different codecs:
// MPEG1Payload is MPEG-1 video under video and MP2 under audio. Lookups therefore always match the
// major type as well as the subtype.
struct CodecRow {
  GUID major;
  GUID subtype;
  AVCodecID codec;
};

// First row per codec is the subtype offered; every row is accepted.
const std::vector<CodecRow>& Rows() {
  // Order matters. SubtypeForCodec returns the first row for a codec under the given major type,
  // so H.264 is offered as MEDIASUBTYPE_H264, never as AVC1, while both are accepted.
  static const std::vector<CodecRow> rows = {
      {MEDIATYPE_Video, MEDIASUBTYPE_H264, AV_CODEC_ID_H264},
      {MEDIATYPE_Video, MEDIASUBTYPE_AVC1, AV_CODEC_ID_H264},
      {MEDIATYPE_Video, MEDIASUBTYPE_MPEG1Payload, AV_CODEC_ID_MPEG1VIDEO},
      {MEDIATYPE_Video, MEDIASUBTYPE_MPEG1Packet, AV_CODEC_ID_MPEG1VIDEO},
      {MEDIATYPE_Video, MEDIASUBTYPE_MPEG1Video, AV_CODEC_ID_MPEG1VIDEO},
      {MEDIATYPE_Video, MEDIASUBTYPE_MPEG2_VIDEO, AV_CODEC_ID_MPEG2VIDEO},
      {MEDIATYPE_Video, MEDIASUBTYPE_MP4V, AV_CODEC_ID_MPEG4},
      {MEDIATYPE_Video, MEDIASUBTYPE_XVID, AV_CODEC_ID_MPEG4},
      {MEDIATYPE_Video, MEDIASUBTYPE_DIVX, AV_CODEC_ID_MPEG4},
      {MEDIATYPE_Video, MEDIASUBTYPE_MP42, AV_CODEC_ID_MSMPEG4V2},
      {MEDIATYPE_Video, MEDIASUBTYPE_MP43, AV_CODEC_ID_MSMPEG4V3},
      {MEDIATYPE_Video, MEDIASUBTYPE_WMV1, AV_CODEC_ID_WMV1},
      {MEDIATYPE_Video, MEDIASUBTYPE_WMV2, AV_CODEC_ID_WMV2},
      {MEDIATYPE_Video, MEDIASUBTYPE_WMV3, AV_CODEC_ID_WMV3},
      {MEDIATYPE_Video, MEDIASUBTYPE_WVC1, AV_CODEC_ID_VC1},
      {MEDIATYPE_Video, MEDIASUBTYPE_FLV1, AV_CODEC_ID_FLV1},
      {MEDIATYPE_Video, MEDIASUBTYPE_MJPG, AV_CODEC_ID_MJPEG},
      {MEDIATYPE_Video, MEDIASUBTYPE_H263, AV_CODEC_ID_H263},
      {MEDIATYPE_Video, MEDIASUBTYPE_RV10, AV_CODEC_ID_RV10},
      {MEDIATYPE_Video, MEDIASUBTYPE_RV20, AV_CODEC_ID_RV20},
      {MEDIATYPE_Video, MEDIASUBTYPE_RV30, AV_CODEC_ID_RV30},
      {MEDIATYPE_Video, MEDIASUBTYPE_RV40, AV_CODEC_ID_RV40},
      {MEDIATYPE_Video, MEDIASUBTYPE_RoQV, AV_CODEC_ID_ROQ},
      {MEDIATYPE_Audio, MEDIASUBTYPE_PCM, AV_CODEC_ID_PCM_S16LE},
      {MEDIATYPE_Audio, MEDIASUBTYPE_IEEE_FLOAT, AV_CODEC_ID_PCM_F32LE},
      {MEDIATYPE_Audio, MEDIASUBTYPE_MP3, AV_CODEC_ID_MP3},
      {MEDIATYPE_Audio, MEDIASUBTYPE_MPEG1AudioPayload, AV_CODEC_ID_MP2},
      {MEDIATYPE_Audio, MEDIASUBTYPE_MPEG1Payload, AV_CODEC_ID_MP2},
      {MEDIATYPE_Audio, MEDIASUBTYPE_MPEG2_AUDIO, AV_CODEC_ID_MP2},
      {MEDIATYPE_Audio, MEDIASUBTYPE_AAC, AV_CODEC_ID_AAC},
      {MEDIATYPE_Audio, MEDIASUBTYPE_MP4A, AV_CODEC_ID_AAC},
      {MEDIATYPE_Audio, MEDIASUBTYPE_mp4a, AV_CODEC_ID_AAC},
      {MEDIATYPE_Audio, MEDIASUBTYPE_RAAC, AV_CODEC_ID_AAC},
      {MEDIATYPE_Audio, MEDIASUBTYPE_DOLBY_AC3, AV_CODEC_ID_AC3},
      {MEDIATYPE_Audio, MEDIASUBTYPE_WAVE_AC3, AV_CODEC_ID_AC3},
      {MEDIATYPE_Audio, MEDIASUBTYPE_DNET, AV_CODEC_ID_AC3},
      {MEDIATYPE_Audio, MEDIASUBTYPE_DTS, AV_CODEC_ID_DTS},
      {MEDIATYPE_Audio, MEDIASUBTYPE_WAVE_DTS, AV_CODEC_ID_DTS},
      {MEDIATYPE_Audio, MEDIASUBTYPE_Vorbis, AV_CODEC_ID_VORBIS},
      {MEDIATYPE_Audio, FourccGuid(0x0160), AV_CODEC_ID_WMAV1},
      {MEDIATYPE_Audio, MEDIASUBTYPE_WMAUDIO2, AV_CODEC_ID_WMAV2},
      {MEDIATYPE_Audio, MEDIASUBTYPE_WMAUDIO3, AV_CODEC_ID_WMAPRO},
      {MEDIATYPE_Audio, MEDIASUBTYPE_DVD_LPCM_AUDIO, AV_CODEC_ID_PCM_DVD},
      {MEDIATYPE_Audio, MEDIASUBTYPE_14_4, AV_CODEC_ID_RA_144},
      {MEDIATYPE_Audio, MEDIASUBTYPE_28_8, AV_CODEC_ID_RA_288},
      {MEDIATYPE_Audio, MEDIASUBTYPE_ATRC, AV_CODEC_ID_ATRAC3},
      {MEDIATYPE_Audio, MEDIASUBTYPE_COOK, AV_CODEC_ID_COOK},
      {MEDIATYPE_Audio, MEDIASUBTYPE_SIPR, AV_CODEC_ID_SIPR},
      {MEDIATYPE_Audio, MEDIASUBTYPE_RoQA, AV_CODEC_ID_ROQ_DPCM},
      {MEDIATYPE_Audio, MEDIASUBTYPE_PS2_ADPCM, AV_CODEC_ID_ADPCM_PSX},
  };
  return rows;
}

// These are the integer widths CodecForMediaType derives from wBitsPerSample. All of them are
// offered under the single MEDIASUBTYPE_PCM, with the width left to the format block. Float PCM is
// not in this set, so it keeps IEEE_FLOAT from the table.
bool IsPcmCodec(AVCodecID codec) {
  return codec == AV_CODEC_ID_PCM_U8 || codec == AV_CODEC_ID_PCM_S16LE || codec == AV_CODEC_ID_PCM_S24LE ||
         codec == AV_CODEC_ID_PCM_S32LE;
}

// Compares every field except Data1, which in this family carries the codec id, so any Data1 value
// counts as a member.
bool InAvCodecFamily(const GUID& g) {
  return g.Data2 == MEDIASUBTYPE_AvCodecBase.Data2 && g.Data3 == MEDIASUBTYPE_AvCodecBase.Data3 &&
         std::memcmp(g.Data4, MEDIASUBTYPE_AvCodecBase.Data4, 8) == 0;
}

}  // namespace

// Looks in order at integer PCM, then the first table row with this codec and major type, then a
// generated family GUID. Example: AV_CODEC_ID_H264 under MEDIATYPE_Video gives MEDIASUBTYPE_H264.
// AAC asked for under video has no row, so it falls through to a family GUID whose Data1 is the
// AAC id.
GUID SubtypeForCodec(AVCodecID codec, const GUID& major) {
  if (IsPcmCodec(codec)) return MEDIASUBTYPE_PCM;
  for (const CodecRow& row : Rows())
    if (row.codec == codec && row.major == major) return row.subtype;
  GUID g = MEDIASUBTYPE_AvCodecBase;
  g.Data1 = static_cast<std::uint32_t>(codec);
  return g;
}

namespace {

// The subtype a demuxed audio stream is offered under. AVI and WAV files
// name their audio by wave format tag; where the tag is one of the codec's
// own subtypes it is kept (AC-3 and DTS in AVI then reach the AVI<->AC3/DTS
// transform as such), otherwise the codec's first subtype is used.
GUID AudioSubtypeForStream(const AVCodecParameters* par) {
  const GUID usual = SubtypeForCodec(par->codec_id, MEDIATYPE_Audio);
  // A tag of zero or above 16 bits cannot be a wave format tag. Integer PCM is offered as
  // MEDIASUBTYPE_PCM whatever its tag.
  if (par->codec_tag == 0 || par->codec_tag > 0xFFFF || usual == MEDIASUBTYPE_PCM) return usual;
  // The tagged subtype is kept only if the table lists it for this same codec. A tag of another
  // codec, or one not in the table, falls back to the usual subtype, so CodecForMediaType leads
  // back to par->codec_id.
  const GUID tagged = FourccGuid(par->codec_tag);
  for (const CodecRow& row : Rows())
    if (row.codec == par->codec_id && row.major == MEDIATYPE_Audio && row.subtype == tagged) return tagged;
  return usual;
}

}  // namespace

AVCodecID CodecForMediaType(const CMediaType& mt) {
  // Family GUIDs are checked first because their Data1 is the codec id itself, whatever the major
  // type.
  if (InAvCodecFamily(mt.subtype)) return static_cast<AVCodecID>(mt.subtype.Data1);
  // MEDIASUBTYPE_PCM covers several integer widths, so the width picks the codec. 8 bits is
  // unsigned; 24 and 32 bits are signed little-endian. Anything else is treated as 16-bit, and so
  // is a missing or non-WAVEFORMATEX format block.
  if (mt.majortype == MEDIATYPE_Audio && mt.subtype == MEDIASUBTYPE_PCM) {
    const WAVEFORMATEX* wfx = mt.formattype == FORMAT_WaveFormatEx ? mt.FormatAs<WAVEFORMATEX>() : nullptr;
    switch (wfx ? wfx->wBitsPerSample : 16) {
      case 8: return AV_CODEC_ID_PCM_U8;
      case 24: return AV_CODEC_ID_PCM_S24LE;
      case 32: return AV_CODEC_ID_PCM_S32LE;
      default: return AV_CODEC_ID_PCM_S16LE;
    }
  }
  // Both subtype and major type must match, since MPEG1Payload names different codecs under audio
  // and video.
  for (const CodecRow& row : Rows())
    if (row.subtype == mt.subtype && row.major == mt.majortype) return row.codec;
  return AV_CODEC_ID_NONE;
}

bool MediaTypeForStream(const AVCodecParameters* par, AVRational frameRate, CMediaType* mt) {
  // The extradata size counts only when the pointer is set. In both branches the extradata is
  // appended right after the header.
  const std::size_t extra = par->extradata ? static_cast<std::size_t>(par->extradata_size) : 0;
  if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
    *mt = CMediaType(MEDIATYPE_Video, SubtypeForCodec(par->codec_id, MEDIATYPE_Video));
    mt->formattype = FORMAT_VideoInfo;
    mt->bFixedSizeSamples = FALSE;
    mt->bTemporalCompression = TRUE;
    mt->lSampleSize = 0;
    // The format block is the header followed directly by the extradata, which
    // CodecParametersFromMediaType reads back with FormatTail at the same offset.
    BYTE* block = mt->AllocFormatBuffer(sizeof(VIDEOINFOHEADER) + extra);
    if (!block) return false;
    auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(block);
    vih->rcSource = {0, 0, par->width, par->height};
    vih->rcTarget = vih->rcSource;
    vih->dwBitRate = static_cast<DWORD>(par->bit_rate);
    // Frame duration in 100 ns units: 25/1 fps gives av_rescale(kUnitsPerSecond, 1, 25), i.e.
    // 400000 units. A zero or negative rate skips the assignment.
    if (frameRate.num > 0 && frameRate.den > 0)
      vih->AvgTimePerFrame = av_rescale(kUnitsPerSecond, frameRate.den, frameRate.num);
    vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    vih->bmiHeader.biWidth = par->width;
    vih->bmiHeader.biHeight = par->height;
    vih->bmiHeader.biPlanes = 1;
    vih->bmiHeader.biBitCount = 24;
    // The container's own tag names the compression when there is one; otherwise the subtype's
    // Data1 does.
    vih->bmiHeader.biCompression = par->codec_tag ? par->codec_tag : mt->subtype.Data1;
    if (extra) std::memcpy(block + sizeof(VIDEOINFOHEADER), par->extradata, extra);
    return true;
  }
  if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
    *mt = CMediaType(MEDIATYPE_Audio, AudioSubtypeForStream(par));
    mt->formattype = FORMAT_WaveFormatEx;
    mt->bFixedSizeSamples = FALSE;
    mt->lSampleSize = 0;
    BYTE* block = mt->AllocFormatBuffer(sizeof(WAVEFORMATEX) + extra);
    if (!block) return false;
    auto* wfx = reinterpret_cast<WAVEFORMATEX*>(block);
    const GUID& sub = mt->subtype;
    // A subtype of the shape that carries a 16-bit tag in Data1 (Data2 0, Data3 0x0010) gives that
    // tag to wFormatTag. Any other subtype, family GUIDs included, gets 0xFFFE.
    bool waveTag = sub.Data1 <= 0xFFFF && sub.Data2 == 0 && sub.Data3 == 0x0010;
    wfx->wFormatTag = waveTag ? static_cast<WORD>(sub.Data1) : 0xFFFE;
    wfx->nChannels = static_cast<WORD>(par->ch_layout.nb_channels);
    wfx->nSamplesPerSec = static_cast<DWORD>(par->sample_rate);
    // bit_rate is in bits per second while nAvgBytesPerSec is in bytes, so 128000 bits/s becomes
    // 16000.
    wfx->nAvgBytesPerSec = static_cast<DWORD>(par->bit_rate / 8);
    wfx->nBlockAlign = static_cast<WORD>(par->block_align);
    wfx->wBitsPerSample = static_cast<WORD>(par->bits_per_coded_sample);
    // cbSize counts the extradata after the WAVEFORMATEX, and CodecParametersFromMediaType bounds
    // its read by it.
    wfx->cbSize = static_cast<WORD>(extra);
    if (extra) std::memcpy(block + sizeof(WAVEFORMATEX), par->extradata, extra);
    return true;
  }
  return false;
}

// Sets only what the format block carries. On success the context owns extradata from av_mallocz,
// with the zeroed padding libavcodec requires after it. Any other format type returns false and
// leaves the context as it was.
bool CodecParametersFromMediaType(const CMediaType& mt, AVCodecContext* ctx) {
  std::vector<std::uint8_t> extra;
  if (mt.formattype == FORMAT_VideoInfo && mt.FormatAs<VIDEOINFOHEADER>()) {
    auto* vih = mt.FormatAs<VIDEOINFOHEADER>();
    ctx->width = vih->bmiHeader.biWidth;
    // A negative biHeight marks a top-down bitmap, and the decoder needs the positive height.
    ctx->height = vih->bmiHeader.biHeight < 0 ? -vih->bmiHeader.biHeight : vih->bmiHeader.biHeight;
    ctx->codec_tag = vih->bmiHeader.biCompression;
    extra = mt.FormatTail(sizeof(VIDEOINFOHEADER));
  } else if (mt.formattype == FORMAT_VideoInfo2 && mt.FormatAs<VIDEOINFOHEADER2>()) {
    auto* vih = mt.FormatAs<VIDEOINFOHEADER2>();
    ctx->width = vih->bmiHeader.biWidth;
    ctx->height = vih->bmiHeader.biHeight < 0 ? -vih->bmiHeader.biHeight : vih->bmiHeader.biHeight;
    extra = mt.FormatTail(sizeof(VIDEOINFOHEADER2));
  } else if (mt.formattype == FORMAT_WaveFormatEx && mt.FormatAs<WAVEFORMATEX>()) {
    auto* wfx = mt.FormatAs<WAVEFORMATEX>();
    ctx->sample_rate = static_cast<int>(wfx->nSamplesPerSec);
    // The old layout is released before a default layout for the channel count is set; 2 channels
    // gives stereo.
    av_channel_layout_uninit(&ctx->ch_layout);
    av_channel_layout_default(&ctx->ch_layout, wfx->nChannels);
    ctx->block_align = wfx->nBlockAlign;
    ctx->bit_rate = static_cast<int64_t>(wfx->nAvgBytesPerSec) * 8;
    ctx->bits_per_coded_sample = wfx->wBitsPerSample;
    // The extradata is the smaller of cbSize and the bytes actually present after the header.
    // Example: cbSize 10 with only 6 bytes after the header keeps 6, so the read never runs past
    // the block.
    std::size_t tail = std::min<std::size_t>(wfx->cbSize, mt.cbFormat - sizeof(WAVEFORMATEX));
    extra = mt.FormatTail(sizeof(WAVEFORMATEX));
    extra.resize(tail);
  } else {
    return false;
  }
  // An empty tail leaves the context's extradata untouched.
  if (!extra.empty()) {
    ctx->extradata = static_cast<std::uint8_t*>(av_mallocz(extra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!ctx->extradata) return false;
    std::memcpy(ctx->extradata, extra.data(), extra.size());
    ctx->extradata_size = static_cast<int>(extra.size());
  }
  return true;
}
