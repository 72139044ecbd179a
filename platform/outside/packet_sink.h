#pragma once

#include <string>

#include "platform/av/av_handles.h"

namespace outside {

// Where the stream encoders hand their packets: the muxer of the output.
class PacketSink {
 public:
  virtual ~PacketSink() = default;
  // packet's times are in timeBase; the sink moves them to its stream's time
  // base and writes. false with a message naming the file when it fails.
  virtual bool WritePacket(AVPacket& packet, AVRational timeBase, int streamIndex, std::string& error) = 0;
};

}  // namespace outside
