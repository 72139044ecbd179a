#pragma once

#include <cstdint>
#include <string>

#include "platform/outside/amr_nb_encoder.h"
#include "platform/av/av_handles.h"
#include "platform/outside/encode_options.h"
#include "platform/outside/packet_sink.h"
#include "platform/outside/sound_converter.h"

namespace outside {

// The sound stream of an output: converts every block to the encoder's
// format, rate and channels, applies the volume and encodes in the
// encoder's frame size. AMR-NB goes through libopencore-amrnb.
class AudioStream {
 public:
  // codec is null for AMR-NB. sourceChannels and sourceRate stand in for
  // the options' "-ac" and "-ar" when those are not given.
  bool Open(AVFormatContext& output, const AVCodec* codec, const std::string& muxer, const EncodeOptions& options,
            int sourceChannels, int sourceRate, std::string& error);

  // start in 100 ns units; only the first block's start places the sound,
  // later blocks follow it without gaps.
  bool Encode(const AVFrame& block, int64_t start, PacketSink& sink, std::string& error);
  // Before the first block: the sound is led in with up to one tick of
  // silence so that the encoder's first packet (which its priming puts
  // before the first sample) starts on a tick of this clock.
  void AlignStartTo(AVRational clock) { alignTo_ = clock; }
  bool Flush(PacketSink& sink, std::string& error);

  double EndSeconds() const;
  int SampleRate() const { return converter_.SampleRate(); }
  int Channels() const { return converter_.Channels(); }

 private:
  bool EncodeQueued(bool final, PacketSink& sink, std::string& error);
  bool EncodeFrame(AVFrame* frame, PacketSink& sink, std::string& error);
  bool EncodeAmrFrame(const AVFrame& frame, PacketSink& sink, std::string& error);
  bool Drain(PacketSink& sink, std::string& error);
  bool LeadIn(std::string& error);
  // A new encoder context opened with these settings into encoder_; the
  // libavcodec result (encoder_ empty on failure).
  int OpenEncoder(const AVCodec& codec, int sampleRate, AVSampleFormat sampleFormat, const AVChannelLayout& layout,
                  int64_t bitRate, bool globalHeader);

  av::CodecContextPtr encoder_;
  AmrNbEncoder amr_;
  bool useAmr_ = false;
  av::PacketPtr packet_{av_packet_alloc()};
  SoundConverter converter_;
  AVRational timeBase_{1, 44100};
  int frameSize_ = 1024;
  bool padLastFrame_ = false;
  int streamIndex_ = -1;
  bool started_ = false;
  int64_t nextPts_ = 0;
  AVRational alignTo_{0, 1};
  int64_t endPts_ = 0;
};

}  // namespace outside
