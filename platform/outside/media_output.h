#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/outside/encode_options.h"

struct AVFrame;

namespace outside {

// What is known of the source when an output is opened. Zero fields are
// unknown: the output then takes the first frame's values.
struct SourceFormat {
  int width = 0;
  int height = 0;
  double frameRate = 0;
  int channels = 0;
  int sampleRate = 0;
  bool hasVideo = true;
  bool hasAudio = true;
};

// An output file being encoded: the shared core of the three writers and of
// the in-process front end. Opens a libavformat output as a plain file
// (never as a protocol or an option), adds a video and/or audio stream with
// encoders chosen from the options (names mapped to what this FFmpeg has),
// converts each frame it is given (scale, pad, crop, pixel format, volume,
// resampling, channel layout) and muxes. One caller thread at a time; the
// sound is encoded on a thread of the output's own beside it, so an encode
// error in the sound may be reported by a later write or by Close.
class MediaOutput {
 public:
  MediaOutput();
  ~MediaOutput();
  MediaOutput(const MediaOutput&) = delete;
  MediaOutput& operator=(const MediaOutput&) = delete;

  // false with a clear message (naming the file and the cause) when the
  // output cannot be set up; nothing is left open then.
  bool Open(const EncodeOptions& options, const SourceFormat& source, std::string& error);
  bool IsOpen() const;

  // Any pixel format / sample format the decoders produce. start is in
  // 100 ns units from the start of the encoded range; frames must come in
  // increasing start order per stream. false with a message on an encode or
  // write error (the output stays open for Close).
  bool WriteVideoFrame(const AVFrame* frame, int64_t start, std::string& error);
  bool WriteAudioFrame(const AVFrame* frame, int64_t start, std::string& error);

  // Raw inputs as the outside writers receive them: planar YUV 4:2:0
  // (Y, then U, then V) and interleaved signed 16-bit PCM.
  bool WriteVideoYuv420(const uint8_t* data, int size, int width, int height, int64_t start, std::string& error);
  bool WriteAudioPcm16(const uint8_t* data, int size, int channels, int sampleRate, int64_t start,
                       std::string& error);

  // Flushes the encoders, writes the trailer and closes the file. Safe to
  // call when not open. false with a message when the file could not be
  // finished.
  bool Close(std::string& error);

  bool HasVideo() const;
  bool HasAudio() const;
  // Bytes written to the file so far and the encoded time (the smaller of
  // the streams' ends), for progress reports.
  int64_t BytesWritten() const;
  // Coded bytes of pictures and of sound handed to the muxer so far.
  int64_t VideoPayloadBytes() const;
  int64_t AudioPayloadBytes() const;
  // The streams' global headers, known once the output is closed.
  int64_t HeaderBytes() const;
  double EncodedSeconds() const;
  // Pictures left out to keep to the output's frame rate.
  int64_t PicturesDropped() const;
  // The index of the output stream whose encoder could not be set up, -1
  // when none failed.
  int EncoderFailedStream() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace outside
