#pragma once

#include <cstdint>
#include <functional>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/avutil.h>
#include <libavutil/mathematics.h>
}

// Guards one stream of a demuxer against a damaged time stamp: a packet
// whose time leaps far ahead of its stream is held back until the next
// packet of that stream shows whether the leap was real. When that packet
// comes back below the held one, the held packet's time was damaged and is
// taken off it, so the decoder places its frame where the stream was;
// otherwise it goes on as it is. One wild time stamp thus costs no frame
// and neither drags the stream's clock along nor ends it early.
//
// Used by whoever reads packets (the splitter's reader thread, the
// in-process front end); one thread at a time. Packets come out in the
// order they went in, at most one packet late. Header only, like the other
// libav helpers here.

namespace av {

class PacketTimeGuard {
 public:
  // Hands a packet on; false asks the guard to stop handing on.
  using Deliver = std::function<bool(AVPacket& packet)>;

  // A leap of more than this is held back for a look at the next packet.
  static constexpr int64_t kLeapLimitMicroseconds = 1'000'000;

  // timeBase is the stream's; expectedStart, in that time base, is where
  // the stream's first packet should lie (AV_NOPTS_VALUE when unknown).
  PacketTimeGuard(AVRational timeBase, int64_t expectedStart)
      : leapLimit_(av_rescale_q(kLeapLimitMicroseconds, AV_TIME_BASE_Q, timeBase)),
        last_(expectedStart),
        held_(av_packet_alloc()) {}
  ~PacketTimeGuard() { av_packet_free(&held_); }
  PacketTimeGuard(const PacketTimeGuard&) = delete;
  PacketTimeGuard& operator=(const PacketTimeGuard&) = delete;

  // Takes the stream's next packet: hands on what may go on now (a held
  // packet first), keeping packet's data when it has to wait. The caller
  // unreferences packet afterwards as usual. False when deliver said stop.
  bool Push(AVPacket& packet, const Deliver& deliver) {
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
    if (held_ && time != AV_NOPTS_VALUE && last_ != AV_NOPTS_VALUE && time > last_ + leapLimit_) {
      av_packet_move_ref(held_, &packet);
      holding_ = true;
      return true;
    }
    if (time != AV_NOPTS_VALUE) last_ = time;
    return deliver(packet);
  }

  // At the end of the stream: a held packet goes on as it is.
  bool Flush(const Deliver& deliver) { return holding_ ? DeliverHeld(deliver) : true; }

  // Packets whose time was taken off so far.
  int Repaired() const { return repaired_; }

 private:
  // Decode order is what has to increase: the decoding time when the
  // packet has one, else its presentation time.
  static int64_t TimeOf(const AVPacket& packet) { return packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts; }

  bool DeliverHeld(const Deliver& deliver) {
    holding_ = false;
    const bool go = deliver(*held_);
    av_packet_unref(held_);
    return go;
  }

  int64_t leapLimit_;
  // The time of the last packet handed on with a time, or the expected start.
  int64_t last_;
  AVPacket* held_;
  bool holding_ = false;
  int repaired_ = 0;
};

}  // namespace av
