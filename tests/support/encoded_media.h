/*
 * Makes synthetic input for the encoder tests and reads back what the encoders wrote. SplitPicture
 * and SolidPicture build planar 4:2:0 frames, and SineBlock builds interleaved 16-bit PCM. Both
 * take an index or first sample, so consecutive calls continue a moving picture or an unbroken
 * tone. On the reading side, InputFile opens and probes a file. Inspect, DecodedPicture and
 * AudioPeak each build on it to summarise the streams, keep one decoded frame for pixel checks, or
 * find the loudest sample.
 */
#pragma once

// Generated pictures and sound for the encoder tests, and a look into the
// files they produce through libavformat / libavcodec.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include "platform/av/av_handles.h"
#include "platform/com/reference_time.h"

namespace encoded_media {

constexpr int64_t kSecond = kUnitsPerSecond;

// The encoders and muxers talk a lot at their default level.
inline void QuietFfmpeg() { av_log_set_level(AV_LOG_ERROR); }

struct Yuv {
  uint8_t y, u, v;
};
constexpr Yuv kRed{81, 90, 240};
constexpr Yuv kBlue{41, 240, 110};
constexpr Yuv kGreen{145, 54, 34};
constexpr Yuv kBlack{16, 128, 128};

// Planar 4:2:0 picture: the left splitColumn columns in `left`, the rest in
// `right`; a faint luma ripple that changes with index so the encoders see motion.
inline std::vector<uint8_t> SplitPicture(int width, int height, Yuv left, Yuv right, int splitColumn, int index) {
  // Chroma planes round up: a 5 x 3 picture has 3 x 2 chroma, so the buffer holds 15 + 2 x 6 = 27
  // bytes, Y then U then V.
  const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
  std::vector<uint8_t> picture(size_t(width) * height + 2 * size_t(chromaWidth) * chromaHeight);
  uint8_t* y = picture.data();
  uint8_t* u = y + size_t(width) * height;
  uint8_t* v = u + size_t(chromaWidth) * chromaHeight;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const Yuv& colour = column < splitColumn ? left : right;
      // The ripple adds 0 to 3 to luma and moves by one with each index: pixel (0, 0) is colour.y
      // at index 0 and colour.y + 1 at index 1.
      y[size_t(row) * width + column] = uint8_t(colour.y + ((row + column + index) % 4));
    }
  }
  for (int row = 0; row < chromaHeight; ++row) {
    for (int column = 0; column < chromaWidth; ++column) {
      // A chroma sample covers luma columns 2c and 2c+1 and takes the side of the first one: with
      // splitColumn 5, chroma column 2 (luma 4 and 5) is left.
      const Yuv& colour = column * 2 < splitColumn ? left : right;
      u[size_t(row) * chromaWidth + column] = colour.u;
      v[size_t(row) * chromaWidth + column] = colour.v;
    }
  }
  return picture;
}

inline std::vector<uint8_t> SolidPicture(int width, int height, Yuv colour, int index) {
  // Splitting at the width puts every column on the left, so only `colour` is used.
  return SplitPicture(width, height, colour, colour, width, index);
}

// Interleaved signed 16-bit PCM of a 440 Hz tone at the given amplitude.
inline std::vector<uint8_t> SineBlock(int channels, int sampleRate, int64_t firstSample, int samples,
                                      int amplitude = 8000) {
  std::vector<uint8_t> block(size_t(samples) * channels * 2);
  for (int i = 0; i < samples; ++i) {
    // Time comes from the absolute sample number, so blocks made for consecutive ranges join
    // without a phase jump.
    const double t = double(firstSample + i) / sampleRate;
    const auto value = int16_t(std::lround(amplitude * std::sin(2 * M_PI * 440 * t)));
    for (int c = 0; c < channels; ++c) {
      const size_t at = (size_t(i) * channels + c) * 2;
      // The value is stored little-endian, low byte first, and the same value goes to every
      // channel.
      block[at] = uint8_t(value & 0xFF);
      block[at + 1] = uint8_t((uint16_t(value) >> 8) & 0xFF);
    }
  }
  return block;
}

struct StreamFacts {
  AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
  std::string codec;
  int width = 0, height = 0;
  int sampleRate = 0, channels = 0;
  double frameRate = 0;
};

struct FileFacts {
  bool opened = false;
  std::string format;
  double seconds = 0;
  std::string title;
  std::vector<StreamFacts> streams;

  // The pointer points into `streams` and stays valid only while that vector is unchanged; it is
  // null when no stream has the type.
  const StreamFacts* First(AVMediaType type) const {
    for (const StreamFacts& stream : streams) {
      if (stream.type == type) return &stream;
    }
    return nullptr;
  }
  int Count(AVMediaType type) const {
    int count = 0;
    for (const StreamFacts& stream : streams) count += stream.type == type;
    return count;
  }
};

class InputFile {
 public:
  explicit InputFile(const std::string& path) {
    AVFormatContext* opened = nullptr;
    // The file: prefix makes libavformat treat the path as a local file even when it holds a
    // colon.
    if (avformat_open_input(&opened, ("file:" + path).c_str(), nullptr, nullptr) < 0) return;
    format_.reset(opened);
    // A file whose streams cannot be probed is dropped, so get() returns null just as for a file
    // that did not open.
    if (avformat_find_stream_info(format_.get(), nullptr) < 0) format_.reset();
  }

  AVFormatContext* get() const { return format_.get(); }

 private:
  av::InputFormatPtr format_;
};

inline FileFacts Inspect(const std::string& path) {
  FileFacts facts;
  InputFile input(path);
  AVFormatContext* format = input.get();
  if (!format) return facts;
  facts.opened = true;
  facts.format = format->iformat->name;
  // Duration is in AV_TIME_BASE units (microseconds), so 2500000 gives 2.5 seconds; an unknown
  // duration is not positive and leaves 0.
  if (format->duration > 0) facts.seconds = double(format->duration) / AV_TIME_BASE;
  if (const AVDictionaryEntry* title = av_dict_get(format->metadata, "title", nullptr, 0)) facts.title = title->value;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* stream = format->streams[i];
    const AVCodecParameters* parameters = stream->codecpar;
    StreamFacts s;
    s.type = parameters->codec_type;
    s.codec = avcodec_get_name(parameters->codec_id);
    s.width = parameters->width;
    s.height = parameters->height;
    s.sampleRate = parameters->sample_rate;
    s.channels = parameters->ch_layout.nb_channels;
    // The frame clock's rate, not the average: a lost picture leaves it alone.
    if (stream->r_frame_rate.num > 0) s.frameRate = av_q2d(stream->r_frame_rate);
    else if (stream->avg_frame_rate.num > 0) s.frameRate = av_q2d(stream->avg_frame_rate);
    facts.streams.push_back(s);
  }
  return facts;
}

// Decodes the file's first video stream; the frame at position index (or
// the last one when the file is shorter). Luma and chroma samples are
// read from it with Sample.
class DecodedPicture {
 public:
  DecodedPicture(const std::string& path, int index) {
    InputFile input(path);
    AVFormatContext* format = input.get();
    if (!format) return;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) return;
    const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
    // A missing codec or context leaves width_ at 0, so Valid() is false.
    const av::CodecContextPtr decoding(codec ? avcodec_alloc_context3(codec) : nullptr);
    AVCodecContext* decoder = decoding.get();
    if (!decoder) return;
    avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar);
    const av::FramePtr frameOwner(av_frame_alloc());
    const av::PacketPtr packetOwner(av_packet_alloc());
    AVFrame* frame = frameOwner.get();
    AVPacket* packet = packetOwner.get();
    int seen = 0;
    // A decoder that fails to open sets done before any packet is read, so the picture stays
    // invalid.
    bool done = avcodec_open2(decoder, codec, nullptr) < 0;
    const auto take = [&] {
      while (!done && avcodec_receive_frame(decoder, frame) == 0) {
        Keep(*frame);
        // Keep copies every frame, so when the count reaches index the kept frame is that one.
        // Index 0 stops after the first decoded frame; a file of 5 frames asked for index 9 ends
        // up holding frame 4.
        if (seen++ == index) done = true;
        av_frame_unref(frame);
      }
    };
    while (!done && av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == stream) avcodec_send_packet(decoder, packet);
      av_packet_unref(packet);
      take();
    }
    // Sending null flushes the frames a decoder still holds back at the end of input.
    if (!done) {
      avcodec_send_packet(decoder, nullptr);
      take();
    }
  }

  bool Valid() const { return width_ > 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The colour at pixel (x, y): the luma there and the chroma of its 2x2 block.
  Yuv Sample(int x, int y) const {
    // There is no bounds check: x must lie in 0..Width()-1 and y in 0..Height()-1.
    const int cx = x / 2, cy = y / 2;
    return {luma_[size_t(y) * width_ + x], cb_[size_t(cy) * chromaWidth_ + cx], cr_[size_t(cy) * chromaWidth_ + cx]};
  }

 private:
  // Rows are copied one by one because linesize may be wider than the picture; only three 8-bit
  // planes are read.
  void Keep(const AVFrame& frame) {
    // Every encoder of these tests decodes to 4:2:0 planes (Y, Cb, Cr).
    width_ = frame.width;
    height_ = frame.height;
    chromaWidth_ = (width_ + 1) / 2;
    const int chromaHeight = (height_ + 1) / 2;
    luma_.assign(size_t(width_) * height_, 0);
    cb_.assign(size_t(chromaWidth_) * chromaHeight, 0);
    cr_.assign(cb_.size(), 0);
    for (int row = 0; row < height_; ++row) {
      std::copy_n(frame.data[0] + size_t(row) * frame.linesize[0], width_, luma_.begin() + size_t(row) * width_);
    }
    for (int row = 0; row < chromaHeight; ++row) {
      std::copy_n(frame.data[1] + size_t(row) * frame.linesize[1], chromaWidth_,
                  cb_.begin() + size_t(row) * chromaWidth_);
      std::copy_n(frame.data[2] + size_t(row) * frame.linesize[2], chromaWidth_,
                  cr_.begin() + size_t(row) * chromaWidth_);
    }
  }

  int width_ = 0, height_ = 0, chromaWidth_ = 0;
  std::vector<uint8_t> luma_, cb_, cr_;
};

// The largest absolute sample value of the file's first audio stream, on
// the 16-bit scale; nullopt when it cannot be decoded.
inline std::optional<double> AudioPeak(const std::string& path) {
  InputFile input(path);
  AVFormatContext* format = input.get();
  if (!format) return std::nullopt;
  const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (stream < 0) return std::nullopt;
  const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
  const av::CodecContextPtr decoding(codec ? avcodec_alloc_context3(codec) : nullptr);
  AVCodecContext* decoder = decoding.get();
  if (!decoder) return std::nullopt;
  avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar);
  if (avcodec_open2(decoder, codec, nullptr) < 0) return std::nullopt;
  double peak = 0;
  const av::FramePtr frameOwner(av_frame_alloc());
  const av::PacketPtr packetOwner(av_packet_alloc());
  AVFrame* frame = frameOwner.get();
  AVPacket* packet = packetOwner.get();
  const auto take = [&] {
    while (avcodec_receive_frame(decoder, frame) == 0) {
      const auto sampleFormat = static_cast<AVSampleFormat>(frame->format);
      const bool planar = av_sample_fmt_is_planar(sampleFormat);
      const int channels = frame->ch_layout.nb_channels;
      const int planes = planar ? channels : 1;
      // Planar frames keep one channel per plane with nb_samples values each; packed frames
      // interleave every channel in plane 0, nb_samples times channels values.
      const int values = frame->nb_samples * (planar ? 1 : channels);
      for (int p = 0; p < planes; ++p) {
        for (int i = 0; i < values; ++i) {
          double value = 0;
          // Every format is brought to the 16-bit scale: S32 is divided by 65536 and float is
          // multiplied by 32768, so float 0.5 counts as 16384. Other formats count as 0.
          switch (av_get_packed_sample_fmt(sampleFormat)) {
            case AV_SAMPLE_FMT_S16: value = reinterpret_cast<const int16_t*>(frame->extended_data[p])[i]; break;
            case AV_SAMPLE_FMT_S32:
              value = reinterpret_cast<const int32_t*>(frame->extended_data[p])[i] / 65536.0;
              break;
            case AV_SAMPLE_FMT_FLT:
              value = reinterpret_cast<const float*>(frame->extended_data[p])[i] * 32768.0;
              break;
            default: break;
          }
          peak = std::max(peak, std::fabs(value));
        }
      }
      av_frame_unref(frame);
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == stream) avcodec_send_packet(decoder, packet);
    av_packet_unref(packet);
    take();
  }
  // The flush reads out frames still held in the decoder; a stream that decodes no frame returns
  // 0, not nullopt.
  avcodec_send_packet(decoder, nullptr);
  take();
  return peak;
}

}  // namespace encoded_media
