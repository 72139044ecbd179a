#pragma once

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace outside {

// Hands the side data an encoder made at opening (decoder buffer size and
// peak rate...) to its stream, where muxers read it: the MPEG program
// stream muxer sizes its rate from it.
inline void CopyCodedSideData(const AVCodecContext& encoder, AVStream& stream) {
  for (int i = 0; i < encoder.nb_coded_side_data; ++i) {
    const AVPacketSideData& data = encoder.coded_side_data[i];
    uint8_t* copy = av_stream_new_side_data(&stream, data.type, data.size);
    if (copy) std::copy(data.data, data.data + data.size, copy);
  }
}

}  // namespace outside
