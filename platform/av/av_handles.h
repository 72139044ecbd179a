#pragma once

#include <cstdint>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// Owning handles for the FFmpeg objects every layer uses: the engine's
// in-process run, the graph's renderers, the filter kit and the outside
// encoders. Header only and depending on nothing but FFmpeg, so any library
// of the tree can use it without depending on another. A handle frees its
// object the way FFmpeg asks for that kind, and nothing else; any thread
// may own one.

namespace av {

// A demuxer opened with avformat_open_input.
struct InputFormatClose {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
// A muxer made with avformat_alloc_output_context2: its file, when open,
// is closed first.
struct OutputFormatFree {
  void operator()(AVFormatContext* context) const {
    if (context->pb && !(context->flags & AVFMT_FLAG_CUSTOM_IO)) avio_closep(&context->pb);
    avformat_free_context(context);
  }
};
// A reader of our own made with avio_alloc_context; FFmpeg may have
// replaced its buffer, so the one it holds now is freed.
struct IoContextFree {
  void operator()(AVIOContext* context) const {
    av_freep(&context->buffer);
    avio_context_free(&context);
  }
};
// A protocol opened by name with avio_open2: closed with avio_closep.
struct OpenedIoClose {
  void operator()(AVIOContext* context) const { avio_closep(&context); }
};
struct CodecContextFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFree {
  void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct ResamplerFree {
  void operator()(SwrContext* context) const { swr_free(&context); }
};
struct AudioFifoFree {
  void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
// Bytes from av_malloc (aligned as FFmpeg's SIMD code wants them).
struct BufferFree {
  void operator()(std::uint8_t* bytes) const { av_free(bytes); }
};

using InputFormatPtr = std::unique_ptr<AVFormatContext, InputFormatClose>;
using OutputFormatPtr = std::unique_ptr<AVFormatContext, OutputFormatFree>;
using IoContextPtr = std::unique_ptr<AVIOContext, IoContextFree>;
using OpenedIoPtr = std::unique_ptr<AVIOContext, OpenedIoClose>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFree>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFree>;
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoFree>;
using BufferPtr = std::unique_ptr<std::uint8_t[], BufferFree>;

// FFmpeg's text for an error code.
inline std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof(text));
  return text;
}

}  // namespace av
