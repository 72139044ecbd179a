#pragma once

// PS2 audio made at test time: Debian's FFmpeg decodes Sony's PSX ADPCM but
// cannot encode it, so the tests encode their own tones (the same
// prediction filters and shifts a PS2 encoder chooses from) and wrap them
// in an ADS file ("SShd" header, "SSbd" body), which libavformat reads.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace psx {

inline constexpr int kFrameBytes = 16;
inline constexpr int kFrameSamples = 28;

// A tone of `seconds` at `frequency`, one per channel (each channel a
// different frequency so that a swap shows), interleaved.
inline std::vector<std::int16_t> Tone(int channels, int rate, double seconds, double amplitude = 8000) {
  const int frames = static_cast<int>(seconds * rate) / kFrameSamples * kFrameSamples;
  std::vector<std::int16_t> pcm(static_cast<std::size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      pcm[static_cast<std::size_t>(i) * channels + c] =
          static_cast<std::int16_t>(amplitude * std::sin(2 * M_PI * (440.0 + 220.0 * c) * i / rate));
  return pcm;
}

// Encodes one channel's samples (a multiple of 28) into 16-byte frames,
// choosing for each frame the filter and shift that decode closest.
inline std::vector<std::uint8_t> EncodeChannel(const std::vector<std::int16_t>& samples) {
  static const int kFilters[5][2] = {{0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}};
  std::vector<std::uint8_t> out;
  int s1 = 0, s2 = 0;
  for (std::size_t at = 0; at + kFrameSamples <= samples.size(); at += kFrameSamples) {
    double bestError = std::numeric_limits<double>::max();
    int bestFilter = 0, bestShift = 0, bestS1 = 0, bestS2 = 0;
    std::vector<int> bestNibbles;
    for (int filter = 0; filter < 5; ++filter) {
      for (int shift = 0; shift <= 12; ++shift) {
        int t1 = s1, t2 = s2;
        double error = 0;
        std::vector<int> nibbles;
        for (int i = 0; i < kFrameSamples; ++i) {
          const int predicted = (t1 * kFilters[filter][0] + t2 * kFilters[filter][1]) / 64;
          const double step = std::ldexp(1.0, 12 - shift);
          int nibble = static_cast<int>(std::lround((samples[at + i] - predicted) / step));
          nibble = std::clamp(nibble, -8, 7);
          const int decoded = ((nibble * 4096) >> shift) + predicted;
          error += std::pow(samples[at + i] - decoded, 2);
          nibbles.push_back(nibble);
          t2 = t1;
          t1 = decoded;
        }
        if (error < bestError) {
          bestError = error;
          bestFilter = filter;
          bestShift = shift;
          bestNibbles = nibbles;
          bestS1 = t1;
          bestS2 = t2;
        }
      }
    }
    out.push_back(static_cast<std::uint8_t>(bestFilter << 4 | bestShift));
    out.push_back(0);  // no loop flags
    for (int i = 0; i < kFrameSamples; i += 2)
      out.push_back(static_cast<std::uint8_t>((bestNibbles[i] & 0x0F) | (bestNibbles[i + 1] & 0x0F) << 4));
    s1 = bestS1;
    s2 = bestS2;
  }
  return out;
}

// The interleaved stream of a PS2 file: for each block, `interleave` bytes
// of each channel in turn.
inline std::vector<std::uint8_t> Encode(const std::vector<std::int16_t>& pcm, int channels, int interleave) {
  std::vector<std::vector<std::uint8_t>> perChannel;
  for (int c = 0; c < channels; ++c) {
    std::vector<std::int16_t> one;
    for (std::size_t i = c; i < pcm.size(); i += channels) one.push_back(pcm[i]);
    perChannel.push_back(EncodeChannel(one));
  }
  std::vector<std::uint8_t> out;
  const std::size_t length = perChannel[0].size();
  for (std::size_t at = 0; at < length; at += interleave)
    for (int c = 0; c < channels; ++c) {
      auto& bytes = perChannel[c];
      const std::size_t end = std::min(length, at + interleave);
      out.insert(out.end(), bytes.begin() + at, bytes.begin() + end);
      out.resize(out.size() + (at + interleave - end), 0);  // a short last block is padded
    }
  return out;
}

inline void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Writes an ADS file of the encoded stream; returns its path.
inline std::string WriteAds(const std::string& path, const std::vector<std::uint8_t>& body, int channels, int rate,
                            int interleave) {
  std::vector<std::uint8_t> file = {'S', 'S', 'h', 'd'};
  PutLe32(file, 0x18);        // header size
  PutLe32(file, 0x10);        // PSX ADPCM
  PutLe32(file, static_cast<std::uint32_t>(rate));
  PutLe32(file, static_cast<std::uint32_t>(channels));
  PutLe32(file, static_cast<std::uint32_t>(interleave));
  PutLe32(file, 0xFFFFFFFF);  // no loop
  PutLe32(file, 0xFFFFFFFF);
  file.insert(file.end(), {'S', 'S', 'b', 'd'});
  PutLe32(file, static_cast<std::uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                              static_cast<std::streamsize>(file.size()));
  return path;
}

}  // namespace psx
