#pragma once

#include "platform/av/av_handles.h"
#include "platform/dshow/base/media_type.h"

// Owns one libavcodec decoder opened for a media type, and turns samples
// into packets with their times in 100 ns units.
class AvDecoderContext {
 public:
  AvDecoderContext() = default;
  ~AvDecoderContext() { Close(); }
  AvDecoderContext(const AvDecoderContext&) = delete;
  AvDecoderContext& operator=(const AvDecoderContext&) = delete;

  static bool CanDecode(const CMediaType& mt);
  bool Open(const CMediaType& mt);
  void Close();
  bool IsOpen() const { return ctx_ != nullptr; }
  // Sends one sample (data, times) to the decoder.
  int Send(const BYTE* data, int size, bool timed, REFERENCE_TIME start, bool sync);
  int SendEndOfStream();
  // 0 with a frame; AVERROR(EAGAIN) / AVERROR_EOF when there is none.
  int Receive(AVFrame* frame);
  void Flush();
  AVCodecContext* Context() const { return ctx_.get(); }

 private:
  av::CodecContextPtr ctx_;
  av::PacketPtr packet_;
};
