#pragma once

// Sound for the decoder tests: a tone encoded by the ffmpeg command-line
// tool, the encoded bytes or libavformat's packets of it, and measurements
// of what a decoder made of it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "platform/av/av_handles.h"
#include "platform/com/reference_time.h"
#include "platform/dshow/decoders/audio_decoder.h"

namespace decoder_media {

constexpr int64_t kSecond = kUnitsPerSecond;
constexpr double kToneHz = 440;
constexpr double kToneSeconds = 1.0;
// lavfi's sine source plays at one eighth of full scale, and spreading the
// mono tone over two channels (-ac 2) puts each side 3 dB lower.
constexpr double kTonePeak = 32768.0 / 8 * 0.70710678;

// Encodes a 440 Hz stereo tone at rate with the given codec options into path.
inline bool EncodeTone(const std::string& path, int rate, const std::string& codecOptions) {
  const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i 'sine=frequency=440:"
                              "sample_rate=" + std::to_string(rate) + ":duration=1' -ac 2 " + codecOptions + " '" +
                              path + "'";
  return std::system(command.c_str()) == 0;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct Packet {
  std::vector<uint8_t> data;
  int64_t start = dshow::kNoTime;
};

// The first audio stream as libavformat hands it to a decoder.
struct Demuxed {
  bool opened = false;
  std::vector<uint8_t> extradata;
  int sampleRate = 0;
  int channels = 0;
  std::vector<Packet> packets;
  double packetSeconds = 0;  // sum of the packets' durations
};

inline Demuxed Demux(const std::string& path) {
  av_log_set_level(AV_LOG_ERROR);
  Demuxed result;
  AVFormatContext* opened = nullptr;
  if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) return result;
  const av::InputFormatPtr input(opened);
  AVFormatContext* format = input.get();
  if (avformat_find_stream_info(format, nullptr) >= 0) {
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index >= 0) {
      const AVStream* stream = format->streams[index];
      const AVCodecParameters* parameters = stream->codecpar;
      result.opened = true;
      result.extradata.assign(parameters->extradata, parameters->extradata + parameters->extradata_size);
      result.sampleRate = parameters->sample_rate;
      result.channels = parameters->ch_layout.nb_channels;
      const av::PacketPtr owned(av_packet_alloc());
      AVPacket* packet = owned.get();
      int64_t durations = 0;
      while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index) {
          Packet copy;
          copy.data.assign(packet->data, packet->data + packet->size);
          if (packet->pts != AV_NOPTS_VALUE) copy.start = av_rescale_q(packet->pts, stream->time_base, {1, int(kSecond)});
          result.packets.push_back(std::move(copy));
          durations += packet->duration;
        }
        av_packet_unref(packet);
      }
      result.packetSeconds = double(durations) * av_q2d(stream->time_base);
    }
  }
  return result;
}

// What came out of a decoder, joined up.
struct Decoded {
  std::vector<dshow::PcmBlock> blocks;
  int errors = 0;

  size_t Frames() const {
    size_t frames = 0;
    for (const dshow::PcmBlock& block : blocks) frames += block.Frames();
    return frames;
  }
  double Seconds() const { return blocks.empty() ? 0 : double(Frames()) / blocks.front().sampleRate; }
  // One channel of everything, in order.
  std::vector<int16_t> Channel(int channel) const {
    std::vector<int16_t> samples;
    for (const dshow::PcmBlock& block : blocks) {
      for (size_t i = 0; i < block.Frames(); ++i) samples.push_back(block.samples[i * block.channels + channel]);
    }
    return samples;
  }
  bool Silent() const {
    for (const dshow::PcmBlock& block : blocks) {
      for (int16_t sample : block.samples) {
        if (sample != 0) return false;
      }
    }
    return true;
  }
};

inline void Feed(dshow::AudioDecoder& decoder, const uint8_t* data, size_t size, int64_t start, Decoded& decoded) {
  std::string error;
  if (!decoder.Decode(data, size, start, decoded.blocks, error)) {
    ++decoded.errors;
    EXPECT_FALSE(error.empty()) << "a failed decode says why";
  }
}

// Every block keeps the promises of the interface.
inline void ExpectWellFormed(const Decoded& decoded) {
  for (const dshow::PcmBlock& block : decoded.blocks) {
    ASSERT_GE(block.channels, 1);
    ASSERT_LE(block.channels, 2);
    ASSERT_GT(block.sampleRate, 0);
    ASSERT_EQ(block.samples.size() % size_t(block.channels), 0u);
    ASSERT_LE(block.samples.size() * sizeof(int16_t), dshow::PcmBlock::kMaxBytes);
    ASSERT_GT(block.stop, block.start);
  }
}

// The tone's shape between from and to seconds of one channel.
struct ToneShape {
  double hertz = 0;
  double peak = 0;
};

inline ToneShape MeasureTone(const std::vector<int16_t>& samples, int rate, double from, double to) {
  const size_t first = size_t(from * rate), last = std::min(samples.size(), size_t(to * rate));
  ToneShape shape;
  if (last <= first + 1) return shape;
  int crossings = 0;
  for (size_t i = first + 1; i < last; ++i) {
    if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
    shape.peak = std::max(shape.peak, std::abs(double(samples[i])));
  }
  shape.hertz = crossings / 2.0 / (double(last - first) / rate);
  return shape;
}

}  // namespace decoder_media
