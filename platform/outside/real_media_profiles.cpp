#include "platform/outside/real_media_profiles.h"

#include <array>

namespace outside {
namespace {

// RealAudio 14.4 takes nothing but 8000 Hz mono at 8 kbit/s.
constexpr RealMediaProfile Real144(int code, int videoKbps) { return {code, videoKbps, 8, "real_144", 8000, 1}; }
// AC-3 keeps the record's channels and sample rate; its rates are AC-3's own
// steps, so the encoder does not round them.
constexpr RealMediaProfile Ac3(int code, int videoKbps, int audioKbps) {
  return {code, videoKbps, audioKbps, "ac3", 0, 0};
}

// Indexed by profile number. The comment names the profile the converter
// offers for that number (frame size, line speed).
constexpr std::array<RealMediaProfile, kRealMediaProfileCodeCount> kProfiles = {{
    Ac3(0, 1808, 192),   // 1280x720, 2000 kbit/s HD
    Ac3(1, 254, 96),     // 240x180, 350 kbit/s DSL
    Real144(2, 26),      // 176x132, 34 kbit/s 56K modem
    Ac3(3, 102, 48),     // 320x240, 150 kbit/s corporate LAN
    Real144(4, 72),      // 176x132, 80 kbit/s dual ISDN
    Ac3(5, 872, 128),    // 640x480, 1000 kbit/s high quality
    Ac3(6, 1308, 192),   // 640x480, 1500 kbit/s high quality
    Ac3(7, 1808, 192),   // 640x480, 2000 kbit/s high quality
    Ac3(8, 254, 96),     // 320x240, 350 kbit/s DSL
    Ac3(9, 102, 48),     // 176x144, 150 kbit/s corporate LAN
    Real144(10, 72),     // 176x144, 80 kbit/s dual ISDN
    Ac3(11, 1808, 192),  // 720x480, 2000 kbit/s NTSC
    Ac3(12, 872, 128),   // 720x576, 1000 kbit/s PAL
    Ac3(13, 1308, 192),  // 720x576, 1500 kbit/s PAL
    Ac3(14, 354, 96),    // 320x240, 450 kbit/s broadband
    Ac3(15, 572, 128),   // 320x240, 700 kbit/s broadband
    Ac3(16, 161, 64),    // 352x288, 225 kbit/s DSL
    Ac3(17, 254, 96),    // 352x288, 350 kbit/s DSL
    Ac3(18, 354, 96),    // 352x288, 450 kbit/s broadband
    Ac3(19, 572, 128),   // 352x288, 700 kbit/s broadband
    Ac3(20, 354, 96),    // 480x360, 450 kbit/s broadband
    Ac3(21, 572, 128),   // 480x360, 700 kbit/s broadband
    Ac3(22, 161, 64),    // 176x144, 225 kbit/s DSL
    Ac3(23, 2744, 256),  // 1280x720, 3000 kbit/s HD
    Ac3(24, 3744, 256),  // 1280x720, 4000 kbit/s HD
    Ac3(25, 5616, 384),  // 1920x1080, 6000 kbit/s HD
    Ac3(26, 102, 48),    // 240x180, 150 kbit/s corporate LAN
    Ac3(27, 872, 128),   // 480x360, 1000 kbit/s high quality
    Ac3(28, 572, 128),   // 512x384, 700 kbit/s broadband
    Ac3(29, 872, 128),   // 512x384, 1000 kbit/s high quality
    Ac3(30, 572, 128),   // 640x480, 700 kbit/s broadband
    Ac3(31, 354, 96),    // 640x480, 450 kbit/s broadband
    Ac3(32, 872, 128),   // 720x480, 1000 kbit/s NTSC
    Ac3(33, 1808, 192),  // 720x576, 2000 kbit/s PAL
    Ac3(34, 161, 64),    // 240x180, 225 kbit/s DSL
    Real144(35, 26),     // 176x144, 34 kbit/s 56K modem
    Ac3(36, 1308, 192),  // 720x480, 1500 kbit/s NTSC
    Ac3(37, 161, 64),    // 320x240, 225 kbit/s DSL
}};

// The lookup indexes by number, so each entry must sit at its own number.
constexpr bool EntriesSitAtTheirNumbers() {
  for (int i = 0; i < kRealMediaProfileCodeCount; ++i) {
    if (kProfiles[static_cast<std::size_t>(i)].code != i) return false;
  }
  return true;
}
static_assert(EntriesSitAtTheirNumbers());

}  // namespace

const RealMediaProfile* FindRealMediaProfile(int code) {
  if (code < 0 || code >= kRealMediaProfileCodeCount) return nullptr;
  return &kProfiles[static_cast<std::size_t>(code)];
}

std::span<const RealMediaProfile> RealMediaProfiles() { return kProfiles; }

}  // namespace outside
