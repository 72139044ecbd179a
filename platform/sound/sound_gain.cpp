/*
 * Turns attenuations in hundredths of a decibel into linear factors and applies them to
 * interleaved samples. Each channel takes the left or right factor according to its place in the
 * layout, or the plain volume when it has no side.
 */
#include "platform/sound/sound_gain.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace sound {

float GainOf(long hundredthsOfDb) {
  if (hundredthsOfDb >= 0) return 1.0f;
  if (hundredthsOfDb <= -10000) return 0.0f;
  // The factor falls by ten for every 2000 hundredths: -2000 gives 0.1, and -600 gives 10^-0.3,
  // about 0.5.
  return std::pow(10.0f, float(hundredthsOfDb) / 2000.0f);
}

ChannelSide SideOfChannel(int index, int channels) {
  using enum ChannelSide;
  // L R, L R C, quad, 5.0, 5.1, 6.1 (back centre), 7.1.
  static constexpr ChannelSide kLayouts[7][8] = {
      {kLeft, kRight},
      {kLeft, kRight, kNone},
      {kLeft, kRight, kLeft, kRight},
      {kLeft, kRight, kNone, kLeft, kRight},
      {kLeft, kRight, kNone, kNone, kLeft, kRight},
      {kLeft, kRight, kNone, kNone, kNone, kLeft, kRight},
      {kLeft, kRight, kNone, kNone, kLeft, kRight, kLeft, kRight},
  };
  // Mono, an index out of range and any channel past the eighth have no side. A block of more than
  // eight channels uses the 7.1 row.
  if (channels < 2 || index < 0 || index >= channels || index >= 8) return kNone;
  return kLayouts[std::min(channels, 8) - 2][index];
}

void ApplyVolumeAndBalance(const std::int16_t* samples, std::int16_t* out, int frames, int channels, long volume,
                           long balance) {
  if (frames <= 0 || channels <= 0) return;
  const float all = GainOf(volume);
  // The louder side stays at the volume; the other loses the balance.
  const float left = all * GainOf(balance > 0 ? -balance : 0);
  const float right = all * GainOf(balance < 0 ? balance : 0);
  float gains[32];
  // Channels past the 32nd have no entry in gains and take the plain volume in the loop below.
  const int known = std::min(channels, 32);
  for (int c = 0; c < known; ++c) {
    switch (SideOfChannel(c, channels)) {
      case ChannelSide::kLeft: gains[c] = left; break;
      case ChannelSide::kRight: gains[c] = right; break;
      case ChannelSide::kNone: gains[c] = all; break;
    }
  }
  const std::size_t count = std::size_t(frames) * std::size_t(channels);
  for (std::size_t i = 0; i < count; ++i) {
    const int c = int(i % std::size_t(channels));
    const float gain = c < known ? gains[c] : all;
    // The product is rounded to the nearest integer. With full volume and no balance every gain is
    // 1, so the samples come out unchanged.
    const long scaled = std::lrintf(float(samples[i]) * gain);
    out[i] = std::int16_t(std::clamp<long>(scaled, -32768, 32767));
  }
}

}  // namespace sound
