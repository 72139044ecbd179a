#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/dshow/base/media_type.h"

// The mapping between media subtypes and libavcodec codec ids, and the
// media types a splitter offers for a stream: VIDEOINFOHEADER or
// WAVEFORMATEX followed by the codec's extradata.

// The subtype for a codec; codecs without a FOURCC or wave tag of their own
// get one of the MEDIASUBTYPE_AvCodecBase family.
GUID SubtypeForCodec(AVCodecID codec, const GUID& major);
// AV_CODEC_ID_NONE when the type names no codec we know.
AVCodecID CodecForMediaType(const CMediaType& mt);

// Builds the media type of a demuxed stream; false for other stream kinds.
bool MediaTypeForStream(const AVCodecParameters* par, AVRational frameRate, CMediaType* mt);
// Fills decoder parameters (size, rate, channels, extradata) from a type.
bool CodecParametersFromMediaType(const CMediaType& mt, AVCodecContext* ctx);
