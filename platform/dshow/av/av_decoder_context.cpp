#include "platform/dshow/av/av_decoder_context.h"

#include <cstring>

#include "platform/dshow/av/av_media_types.h"

bool AvDecoderContext::CanDecode(const CMediaType& mt) {
  AVCodecID id = CodecForMediaType(mt);
  return id != AV_CODEC_ID_NONE && avcodec_find_decoder(id) != nullptr;
}

bool AvDecoderContext::Open(const CMediaType& mt) {
  Close();
  const AVCodec* codec = avcodec_find_decoder(CodecForMediaType(mt));
  if (!codec) return false;
  ctx_ = avcodec_alloc_context3(codec);
  packet_ = av_packet_alloc();
  if (!ctx_ || !packet_ || !CodecParametersFromMediaType(mt, ctx_)) {
    Close();
    return false;
  }
  ctx_->pkt_timebase = AVRational{1, 10'000'000};
  ctx_->thread_count = 0;  // as many as the machine offers
  if (avcodec_open2(ctx_, codec, nullptr) < 0) {
    Close();
    return false;
  }
  return true;
}

void AvDecoderContext::Close() {
  avcodec_free_context(&ctx_);
  av_packet_free(&packet_);
}

int AvDecoderContext::Send(const BYTE* data, int size, bool timed, REFERENCE_TIME start, bool sync) {
  if (!ctx_) return AVERROR(EINVAL);
  av_packet_unref(packet_);
  if (av_new_packet(packet_, size) < 0) return AVERROR(ENOMEM);
  if (size > 0) std::memcpy(packet_->data, data, static_cast<std::size_t>(size));
  packet_->pts = timed ? start : AV_NOPTS_VALUE;
  packet_->dts = AV_NOPTS_VALUE;
  if (sync) packet_->flags |= AV_PKT_FLAG_KEY;
  return avcodec_send_packet(ctx_, packet_);
}

int AvDecoderContext::SendEndOfStream() { return ctx_ ? avcodec_send_packet(ctx_, nullptr) : AVERROR_EOF; }

int AvDecoderContext::Receive(AVFrame* frame) { return ctx_ ? avcodec_receive_frame(ctx_, frame) : AVERROR_EOF; }

void AvDecoderContext::Flush() {
  if (ctx_) avcodec_flush_buffers(ctx_);
}
