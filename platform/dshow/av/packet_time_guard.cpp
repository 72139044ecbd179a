#include "platform/dshow/av/packet_time_guard.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/avutil.h>
#include <libavutil/mathematics.h>
}

namespace {

// Decode order is what has to increase: the decoding time when the packet
// has one, else its presentation time.
int64_t TimeOf(const AVPacket& packet) { return packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts; }

}  // namespace

PacketTimeGuard::PacketTimeGuard(AVRational timeBase, int64_t expectedStart)
    : leapLimit_(av_rescale_q(kLeapLimitMicroseconds, AV_TIME_BASE_Q, timeBase)),
      last_(expectedStart),
      held_(av_packet_alloc()) {}

PacketTimeGuard::~PacketTimeGuard() { av_packet_free(&held_); }

bool PacketTimeGuard::DeliverHeld(const Deliver& deliver) {
  holding_ = false;
  const bool go = deliver(*held_);
  av_packet_unref(held_);
  return go;
}

bool PacketTimeGuard::Push(AVPacket& packet, const Deliver& deliver) {
  const int64_t time = TimeOf(packet);
  if (holding_) {
    const int64_t heldTime = TimeOf(*held_);
    if (time != AV_NOPTS_VALUE && time < heldTime) {
      // The stream came back: the leap was a damaged time stamp.
      held_->pts = AV_NOPTS_VALUE;
      held_->dts = AV_NOPTS_VALUE;
      ++repaired_;
    } else {
      last_ = heldTime;
    }
    if (!DeliverHeld(deliver)) return false;
  }
  if (time != AV_NOPTS_VALUE && last_ != AV_NOPTS_VALUE && time > last_ + leapLimit_ && held_) {
    av_packet_move_ref(held_, &packet);
    holding_ = true;
    return true;
  }
  if (time != AV_NOPTS_VALUE) last_ = time;
  return deliver(packet);
}

bool PacketTimeGuard::Flush(const Deliver& deliver) {
  if (!holding_) return true;
  return DeliverHeld(deliver);
}
