#pragma once

#include <cstdint>

// Volume and balance as players set them, in hundredths of a decibel:
// volume -10000 (silent) to 0 (full); balance -10000 (right side silent) to
// 10000 (left side silent), 0 both sides full. Pure functions, any thread.

namespace sound {

// The linear factor of an attenuation; -10000 and below give exactly 0.
float GainOf(long hundredthsOfDb);

// Which side of the room a channel of an interleaved block plays on, in the
// usual WAVE channel order (front left, front right, centre, LFE, back left,
// back right, side left, side right). Centre channels, LFE and mono have none.
enum class ChannelSide { kNone, kLeft, kRight };
ChannelSide SideOfChannel(int index, int channels);

// Writes `samples` scaled by the volume and, per side, by the balance into
// `out` (which may be `samples`), rounding and clamping to 16 bits.
void ApplyVolumeAndBalance(const std::int16_t* samples, std::int16_t* out, int frames, int channels, long volume,
                           long balance);

}  // namespace sound
