/*
 * Names each AudioCodec for messages and builds the matching decoder, not yet opened: libmad for
 * MPEG audio, liba52 for AC-3, libdca for DTS, FAAD2 for AAC and Tremor for Vorbis.
 */
#include "platform/dshow/decoders/audio_decoder.h"

#include "platform/dshow/decoders/a52_decoder.h"
#include "platform/dshow/decoders/dca_decoder.h"
#include "platform/dshow/decoders/faad_decoder.h"
#include "platform/dshow/decoders/mad_decoder.h"
#include "platform/dshow/decoders/tremor_decoder.h"

namespace dshow {

const char* AudioCodecName(AudioCodec codec) {
  switch (codec) {
    case AudioCodec::kMpegAudio: return "MPEG audio";
    case AudioCodec::kAc3: return "AC-3";
    case AudioCodec::kDts: return "DTS";
    case AudioCodec::kAac: return "AAC";
    case AudioCodec::kVorbis: return "Vorbis";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "unknown audio";
}

std::unique_ptr<AudioDecoder> CreateAudioDecoder(AudioCodec codec) {
  switch (codec) {
    case AudioCodec::kMpegAudio: return std::make_unique<MadDecoder>();
    case AudioCodec::kAc3: return std::make_unique<A52Decoder>();
    case AudioCodec::kDts: return std::make_unique<DcaDecoder>();
    case AudioCodec::kAac: return std::make_unique<FaadDecoder>();
    case AudioCodec::kVorbis: return std::make_unique<TremorDecoder>();
  }
  // Callers get null for such a value and must check it before use.
  return nullptr;
}

}  // namespace dshow
