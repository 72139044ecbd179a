/*
 * Tests the mapping between FFmpeg codec ids and DirectShow media subtypes in both directions. It
 * also tests how MediaTypeForStream builds a media type from stream parameters, which
 * CodecParametersFromMediaType then turns back into a codec context. The table test maps each
 * codec to a subtype under its major type and back again. The other tests cover codecs with no
 * table entry, PCM whose codec depends on its sample depth, and the video format block.
 */
#include <gtest/gtest.h>

#include "platform/av/av_handles.h"
#include "platform/dshow/av/av_media_types.h"

namespace {

struct CodecCase {
  GUID major;
  AVCodecID codec;
  GUID subtype;
};

class CodecSubtypeTest : public ::testing::TestWithParam<CodecCase> {};

TEST_P(CodecSubtypeTest, MapsBothWays) {
  const CodecCase& c = GetParam();
  GUID subtype = SubtypeForCodec(c.codec, c.major);
  EXPECT_EQ(subtype, c.subtype);
  EXPECT_EQ(CodecForMediaType(CMediaType(c.major, subtype)), c.codec);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CodecSubtypeTest,
    ::testing::Values(CodecCase{MEDIATYPE_Video, AV_CODEC_ID_H264, MEDIASUBTYPE_H264},
                      CodecCase{MEDIATYPE_Video, AV_CODEC_ID_MPEG2VIDEO, MEDIASUBTYPE_MPEG2_VIDEO},
                      CodecCase{MEDIATYPE_Video, AV_CODEC_ID_MPEG1VIDEO, MEDIASUBTYPE_MPEG1Payload},
                      CodecCase{MEDIATYPE_Video, AV_CODEC_ID_MPEG4, MEDIASUBTYPE_MP4V},
                      CodecCase{MEDIATYPE_Video, AV_CODEC_ID_WMV3, MEDIASUBTYPE_WMV3},
                      CodecCase{MEDIATYPE_Video, AV_CODEC_ID_RV40, MEDIASUBTYPE_RV40},
                      CodecCase{MEDIATYPE_Audio, AV_CODEC_ID_AC3, MEDIASUBTYPE_DOLBY_AC3},
                      CodecCase{MEDIATYPE_Audio, AV_CODEC_ID_DTS, MEDIASUBTYPE_DTS},
                      CodecCase{MEDIATYPE_Audio, AV_CODEC_ID_AAC, MEDIASUBTYPE_AAC},
                      CodecCase{MEDIATYPE_Audio, AV_CODEC_ID_VORBIS, MEDIASUBTYPE_Vorbis},
                      CodecCase{MEDIATYPE_Audio, AV_CODEC_ID_MP3, MEDIASUBTYPE_MP3},
                      CodecCase{MEDIATYPE_Audio, AV_CODEC_ID_MP2, MEDIASUBTYPE_MPEG1AudioPayload},
                      CodecCase{MEDIATYPE_Audio, AV_CODEC_ID_WMAV2, MEDIASUBTYPE_WMAUDIO2},
                      CodecCase{MEDIATYPE_Audio, AV_CODEC_ID_COOK, MEDIASUBTYPE_COOK}),
    [](const ::testing::TestParamInfo<CodecCase>& info) { return std::string(avcodec_get_name(info.param.codec)); });

TEST(CodecSubtypeTest, CodecsWithoutAFourccTravelInTheirOwnFamily) {
  // VP8 has no table subtype, so its GUID carries the codec id in Data1 and maps back through
  // that. I420 is a raw format, not a codec, so it maps to none.
  GUID vp8 = SubtypeForCodec(AV_CODEC_ID_VP8, MEDIATYPE_Video);
  EXPECT_EQ(vp8.Data1, static_cast<std::uint32_t>(AV_CODEC_ID_VP8));
  EXPECT_EQ(CodecForMediaType(CMediaType(MEDIATYPE_Video, vp8)), AV_CODEC_ID_VP8);
  EXPECT_EQ(CodecForMediaType(CMediaType(MEDIATYPE_Video, MEDIASUBTYPE_I420)), AV_CODEC_ID_NONE);
}

TEST(CodecSubtypeTest, PcmDepthComesFromTheWaveFormat) {
  CMediaType mt(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
  mt.formattype = FORMAT_WaveFormatEx;
  // Two channels of 24-bit samples make 6 bytes a frame, or 288000 bytes a second at 48 kHz; the
  // 24 bits choose the signed 24-bit little-endian codec.
  WAVEFORMATEX wfx{WAVE_FORMAT_PCM, 2, 48000, 48000 * 6, 6, 24, 0};
  mt.SetFormat(&wfx, sizeof wfx);
  EXPECT_EQ(CodecForMediaType(mt), AV_CODEC_ID_PCM_S24LE);
}

TEST(StreamMediaTypeTest, CarriesGeometryAndExtradata) {
  AVCodecParameters* par = avcodec_parameters_alloc();
  par->codec_type = AVMEDIA_TYPE_VIDEO;
  par->codec_id = AV_CODEC_ID_H264;
  par->width = 714;
  par->height = 481;
  const std::uint8_t extra[] = {1, 2, 3, 4, 5};
  // FFmpeg reads extradata with AV_INPUT_BUFFER_PADDING_SIZE zeroed bytes past its end, so the
  // buffer is allocated that much larger with av_mallocz.
  par->extradata = static_cast<std::uint8_t*>(av_mallocz(sizeof extra + AV_INPUT_BUFFER_PADDING_SIZE));
  std::memcpy(par->extradata, extra, sizeof extra);
  par->extradata_size = sizeof extra;
  CMediaType mt;
  ASSERT_TRUE(MediaTypeForStream(par, AVRational{30000, 1001}, &mt));
  // par is freed before any check, so the checks below pass only if mt holds its own copy of the
  // geometry and extradata.
  avcodec_parameters_free(&par);

  EXPECT_EQ(mt.subtype, MEDIASUBTYPE_H264);
  ASSERT_EQ(mt.formattype, FORMAT_VideoInfo);
  const VIDEOINFOHEADER* vih = mt.FormatAs<VIDEOINFOHEADER>();
  ASSERT_NE(vih, nullptr);
  EXPECT_EQ(vih->bmiHeader.biWidth, 714);
  EXPECT_EQ(vih->bmiHeader.biHeight, 481);
  // At 30000/1001 frames a second, a frame lasts 1001/30000 s, which is 333666.67 units of 100 ns,
  // rounded to 333667.
  EXPECT_EQ(vih->AvgTimePerFrame, 333667);
  // The extradata follows the VIDEOINFOHEADER in the format block.
  EXPECT_EQ(mt.FormatTail(sizeof(VIDEOINFOHEADER)), std::vector<std::uint8_t>(extra, extra + sizeof extra));

  const av::CodecContextPtr ctx(avcodec_alloc_context3(nullptr));
  ASSERT_TRUE(CodecParametersFromMediaType(mt, ctx.get()));
  EXPECT_EQ(ctx->width, 714);
  EXPECT_EQ(ctx->extradata_size, 5);
}

}  // namespace
