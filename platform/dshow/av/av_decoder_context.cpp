/*
 * Wraps one libavcodec decoder together with a packet that is reused for every sample. Open finds
 * the decoder for a media type, fills its parameters from the format block and opens it. Send
 * copies each sample into the packet with its start as pts, Receive pulls decoded frames, and
 * Flush and Close reset or drop the decoder. Every call except Open first checks that a context
 * exists, so calls on a closed decoder return an error code instead of reaching libavcodec.
 */
#include "platform/dshow/av/av_decoder_context.h"

#include <cstring>

#include "platform/av/av_time.h"
#include "platform/dshow/av/av_media_types.h"

bool AvDecoderContext::CanDecode(const CMediaType& mt) {
  AVCodecID id = CodecForMediaType(mt);
  return id != AV_CODEC_ID_NONE && avcodec_find_decoder(id) != nullptr;
}

bool AvDecoderContext::Open(const CMediaType& mt) {
  Close();
  const AVCodec* codec = avcodec_find_decoder(CodecForMediaType(mt));
  if (!codec) return false;
  ctx_.reset(avcodec_alloc_context3(codec));
  packet_.reset(av_packet_alloc());
  if (!ctx_ || !packet_ || !CodecParametersFromMediaType(mt, ctx_.get())) {
    Close();
    return false;
  }
  // Packet times are given in 100 ns units, so the decoder is told that time base.
  ctx_->pkt_timebase = av::kReferenceTimeBase;
  ctx_->thread_count = 0;  // as many as the machine offers
  if (avcodec_open2(ctx_.get(), codec, nullptr) < 0) {
    Close();
    return false;
  }
  return true;
}

void AvDecoderContext::Close() {
  ctx_.reset();
  packet_.reset();
}

int AvDecoderContext::Send(const BYTE* data, int size, bool timed, REFERENCE_TIME start, bool sync) {
  if (!ctx_) return AVERROR(EINVAL);
  av_packet_unref(packet_.get());
  if (av_new_packet(packet_.get(), size) < 0) return AVERROR(ENOMEM);
  if (size > 0) std::memcpy(packet_->data, data, static_cast<std::size_t>(size));
  // Untimed samples get AV_NOPTS_VALUE so the decoder never takes zero as a real time.
  packet_->pts = timed ? start : AV_NOPTS_VALUE;
  packet_->dts = AV_NOPTS_VALUE;
  if (sync) packet_->flags |= AV_PKT_FLAG_KEY;
  return avcodec_send_packet(ctx_.get(), packet_.get());
}

int AvDecoderContext::SendEndOfStream() { return ctx_ ? avcodec_send_packet(ctx_.get(), nullptr) : AVERROR_EOF; }

int AvDecoderContext::Receive(AVFrame* frame) { return ctx_ ? avcodec_receive_frame(ctx_.get(), frame) : AVERROR_EOF; }

void AvDecoderContext::Flush() {
  if (ctx_) avcodec_flush_buffers(ctx_.get());
}
