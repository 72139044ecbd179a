#pragma once

#include <span>

namespace outside {

// What the RealMedia writer encodes for one of its profile numbers: the
// video and audio bit rates that together make the profile's line speed, and
// the audio codec. The two slowest line speeds (modem and dual ISDN) leave no
// room for AC-3, whose lowest rate is 32 kbit/s, and carry RealAudio 14.4
// instead.
struct RealMediaProfile {
  int code;                // the writer's profile number, 0-37
  int videoKbps;           // kbit/s of 1000 bit
  int audioKbps;
  const char* audioCodec;  // "ac3" or "real_144"
  int audioSampleRate;     // Hz; 0 keeps the record's
  int audioChannels;       // 0 keeps the record's
};

inline constexpr int kRealMediaProfileCodeCount = 38;

// The profile of a writer profile number; nullptr for a number outside the
// table.
const RealMediaProfile* FindRealMediaProfile(int code);

// Every profile, in profile number order.
std::span<const RealMediaProfile> RealMediaProfiles();

}  // namespace outside
