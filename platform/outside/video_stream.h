#pragma once

#include <cstdint>
#include <string>

#include "platform/av/av_handles.h"
#include "platform/outside/encode_options.h"
#include "platform/outside/packet_sink.h"
#include "platform/outside/picture_fitter.h"

namespace outside {

// The video stream of an output: fits every picture to the planned layout,
// gives it its place on the output's frame clock and encodes it.
class VideoStream {
 public:
  // Adds the stream to output and opens the encoder. sourceWidth and
  // sourceHeight are the first picture's; frameRate the rate to encode at
  // (the encoder may round it to one of its own).
  bool Open(AVFormatContext& output, const AVCodec& codec, const std::string& muxer, const EncodeOptions& options,
            int sourceWidth, int sourceHeight, double frameRate, std::string& error);

  // start in 100 ns units. A picture that falls on the clock tick of the one
  // before it is dropped: that is how a lower output rate is reached. For a
  // muxer that times pictures by their count (RealMedia), the picture
  // before a gap of ticks is repeated to fill it: that is how a higher
  // output rate is reached, and the pictures keep their times.
  bool Encode(const AVFrame& picture, int64_t start, PacketSink& sink, std::string& error);
  bool Flush(PacketSink& sink, std::string& error);

  double EndSeconds() const;
  // Pictures left out because they fell on the tick of the one before.
  int64_t Dropped() const { return dropped_; }
  // Pictures given again to fill ticks the source left empty.
  int64_t Repeated() const { return repeated_; }
  const PictureLayout& Layout() const { return fitter_.Layout(); }
  AVRational FrameRate() const { return frameRate_; }

 private:
  bool Drain(PacketSink& sink, std::string& error);
  bool Send(AVFrame& frame, int64_t pts, PacketSink& sink, std::string& error);
  void ConfigureEncoder(const AVCodec& codec, const std::string& muxer, const EncodeOptions& options);

  av::CodecContextPtr encoder_;
  av::PacketPtr packet_{av_packet_alloc()};
  PictureFitter fitter_;
  AVRational frameRate_{25, 1};
  int streamIndex_ = -1;
  int64_t lastPts_ = INT64_MIN;
  int64_t dropped_ = 0;
  // Only for muxers that count pictures: the last picture sent, to repeat.
  bool fillsGaps_ = false;
  av::FramePtr lastSent_;
  int64_t repeated_ = 0;
};

}  // namespace outside
