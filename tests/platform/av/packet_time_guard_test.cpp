#include "platform/av/packet_time_guard.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/avutil.h>
}

#include <string>
#include <vector>

namespace {

using av::PacketTimeGuard;

constexpr int64_t kNone = AV_NOPTS_VALUE;

// Packets of one stream in milliseconds, through the guard; what comes out
// as "time(tag)" in order, "-" for a time taken off.
std::string Through(const std::vector<int64_t>& times, int64_t expectedStart = 0) {
  PacketTimeGuard guard(AVRational{1, 1000}, expectedStart);
  std::string out;
  auto deliver = [&](AVPacket& packet) {
    if (!out.empty()) out += " ";
    out += (packet.pts == kNone ? std::string("-") : std::to_string(packet.pts)) + "(" +
           std::to_string(packet.size) + ")";
    return true;
  };
  AVPacket* packet = av_packet_alloc();
  int tag = 0;
  for (int64_t time : times) {
    // The size tags each packet so the order can be followed.
    av_new_packet(packet, ++tag);
    packet->pts = packet->dts = time;
    guard.Push(*packet, deliver);
    av_packet_unref(packet);
  }
  guard.Flush(deliver);
  av_packet_free(&packet);
  return out;
}

TEST(PacketTimeGuardTest, OnlyALeapTheStreamComesBackFromLosesItsTime) {
  struct Case {
    const char* name;
    std::vector<int64_t> times;
    const char* out;
  };
  const Case cases[] = {
      {"steady stream", {0, 40, 80, 120}, "0(1) 40(2) 80(3) 120(4)"},
      {"first packet leaps", {39000, 40, 80}, "-(1) 40(2) 80(3)"},
      {"leap in the middle", {0, 40, 39000, 120, 160}, "0(1) 40(2) -(3) 120(4) 160(5)"},
      {"real gap goes on from there", {0, 40, 5000, 5040}, "0(1) 40(2) 5000(3) 5040(4)"},
      {"last packet leaps", {0, 40, 39000}, "0(1) 40(2) 39000(3)"},
      {"small steps are never held", {0, 900, 1800}, "0(1) 900(2) 1800(3)"},
      {"packets without time pass", {0, kNone, 40}, "0(1) -(2) 40(3)"},
      {"two leaps in a row: the second is judged by the first", {0, 39000, 50000, 80},
       "0(1) 39000(2) -(3) 80(4)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Through(c.times), c.out) << c.name;
}

TEST(PacketTimeGuardTest, TheExpectedStartJudgesTheFirstPacket) {
  // After a seek to 30 s the first packets lie there: no leap.
  EXPECT_EQ(Through({30000, 30040}, 30000), "30000(1) 30040(2)");
  // Without an expected start the first packet cannot be judged.
  EXPECT_EQ(Through({39000, 40}, kNone), "39000(1) 40(2)");
}

TEST(PacketTimeGuardTest, AStopAskedForWhileHoldingIsPassedOn) {
  PacketTimeGuard guard(AVRational{1, 1000}, 0);
  AVPacket* packet = av_packet_alloc();
  int delivered = 0;
  auto stopAfterOne = [&](AVPacket&) { return ++delivered < 1; };
  packet->pts = packet->dts = 39000;
  EXPECT_TRUE(guard.Push(*packet, stopAfterOne));  // held
  EXPECT_EQ(delivered, 0);
  packet->pts = packet->dts = 40;
  EXPECT_FALSE(guard.Push(*packet, stopAfterOne));  // the held one goes, and asks to stop
  EXPECT_EQ(delivered, 1);
  EXPECT_EQ(guard.Repaired(), 1);
  av_packet_free(&packet);
}

}  // namespace
