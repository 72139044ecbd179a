/*
 * Fills the class registry with constructors for the graph, the clock, the sources, the splitter,
 * the decoders, the transform and the renderers. It also fills the filter registry with the pins
 * and media types the graph matches when it builds a chain. std::call_once makes the work run a
 * single time, however many threads or calls reach it.
 */
#include "platform/dshow/filter_kit.h"

#include <mutex>

#include "platform/com/class_registry.h"
#include "platform/dshow/kit/async_file_source.h"
#include "platform/dshow/av/av_audio_decoder.h"
#include "platform/dshow/av/av_ps2_audio_decoder.h"
#include "platform/dshow/av/av_udp_reader.h"
#include "platform/dshow/av/av_splitter.h"
#include "platform/dshow/av/av_video_decoder.h"
#include "platform/dshow/runtime/filter_graph.h"
#include "platform/dshow/runtime/filter_mapper.h"
#include "platform/dshow/runtime/filter_registry.h"
#include "platform/dshow/kit/avi2ac3_filter.h"
#include "platform/dshow/kit/kit_audio_decoder_filter.h"
#include "platform/dshow/base/null_renderer.h"
#include "platform/dshow/preview/preview_filters.h"
#include "platform/dshow/runtime/system_clock.h"

void RegisterMediaGraphClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    ClassRegistry& classes = ClassRegistry::Instance();
    classes.Register(CLSID_FilterGraph, MakeClassConstructor<CFilterGraph>());
    classes.Register(CLSID_SystemClock, MakeClassConstructor<CSystemClock>());
    RegisterFilterMapperClass();
    classes.Register(CLSID_AsyncReader, MakeClassConstructor<CAsyncFileSource>());
    classes.Register(CLSID_AvSplitter, MakeClassConstructor<CAvSplitter>());
    classes.Register(CLSID_AvVideoDecoder, MakeClassConstructor<CAvVideoDecoder>());
    classes.Register(CLSID_AvAudioDecoder, MakeClassConstructor<CAvAudioDecoder>());
    classes.Register(CLSID_NullRenderer, MakeClassConstructor<CNullRenderer>());
    classes.Register(CLSID_UDPReader, MakeClassConstructor<CUDPReader>());
    classes.Register(CLSID_AVI2AC3Filter, MakeClassConstructor<CAVI2AC3Filter>());
    classes.Register(CLSID_KitPs2AudioDecoder, MakeClassConstructor<CPs2AudioDecoder>());
    RegisterPreviewFilterClasses();
    FilterRegistry& filters = FilterRegistry::Instance();
    RegisterFilterKitData(filters);
    // The PS2 decoder takes PS2 ADPCM on a plain input pin and offers PCM on its output at normal
    // merit.
    filters.RegisterFilter({CLSID_KitPs2AudioDecoder, L"PS2 Audio Decoder", MERIT_NORMAL,
                            {{0, {{MEDIATYPE_Audio, MEDIASUBTYPE_PS2_ADPCM}}},
                             {REG_PINFLAG_B_OUTPUT, {{MEDIATYPE_Audio, MEDIASUBTYPE_PCM}}}}});
    // The system's renderers, as the system graph finds them when it renders
    // a stream; the converter's own renderers rank far above them.
    filters.RegisterFilter({CLSID_PreviewVideoRenderer, L"Video Renderer", MERIT_PREFERRED + 1,
                            {{REG_PINFLAG_B_RENDERER,
                              {{MEDIATYPE_Video, MEDIASUBTYPE_I420},
                               {MEDIATYPE_Video, MEDIASUBTYPE_IYUV},
                               {MEDIATYPE_Video, MEDIASUBTYPE_YV12}}}}});
    // The audio renderer takes only PCM and sits one merit step below the video renderer.
    filters.RegisterFilter({CLSID_PreviewAudioRenderer, L"Default DirectSound Device", MERIT_PREFERRED,
                            {{REG_PINFLAG_B_RENDERER, {{MEDIATYPE_Audio, MEDIASUBTYPE_PCM}}}}});
    // MPEG audio, AC-3, DTS, AAC and Vorbis go to the decoders on their own
    // libraries; they rank above the libavcodec decoder, which keeps the rest.
    for (dshow::AudioCodec codec : CKitAudioDecoderFilter::kAllCodecs) {
      // One filter class serves every codec: each codec gets its own class id, and a constructor
      // that binds that codec.
      const CLSID& clsid = CKitAudioDecoderFilter::ClassIdFor(codec);
      classes.Register(clsid, CKitAudioDecoderFilter::ConstructorFor(codec));
      RegisteredPin in{0, {}};
      // The input pin accepts every subtype the codec lists, each under the audio major type.
      for (const GUID& subtype : CKitAudioDecoderFilter::SubtypesFor(codec)) in.types.emplace_back(MEDIATYPE_Audio, subtype);
      // MERIT_NORMAL + 0x100 places these ahead of filters registered at MERIT_NORMAL when the
      // graph picks a decoder.
      filters.RegisterFilter({clsid, CKitAudioDecoderFilter::FilterNameFor(codec), MERIT_NORMAL + 0x100,
                              {in, {REG_PINFLAG_B_OUTPUT, {{MEDIATYPE_Audio, MEDIASUBTYPE_PCM}}}}});
    }
  });
}
