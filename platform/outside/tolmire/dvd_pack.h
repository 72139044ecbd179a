#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/com/reference_time.h"

// One 2048-byte sector of a DVD's MPEG-2 program stream, taken apart into
// the elementary-stream pieces it carries. Pure and stateless: the demuxer
// decides which pieces it keeps.
namespace tolmire {

// The program stream's clock (time stamps, NAV packet times): 90 kHz.
inline constexpr std::int64_t kPtsTicksPerSecond = 90'000;
constexpr REFERENCE_TIME PtsToReferenceTime(std::int64_t ticks) { return ticks * kUnitsPerSecond / kPtsTicksPerSecond; }
constexpr std::int64_t ReferenceTimeToPts(REFERENCE_TIME time) { return time * kPtsTicksPerSecond / kUnitsPerSecond; }

inline constexpr std::size_t kDvdSectorSize = 2048;

// Which stream a piece belongs to. Private stream 1 carries a substream id
// in its first payload byte; the others are PES stream ids.
enum class DvdStreamKind { kVideo, kAc3, kDts, kLpcm, kMpegAudio, kSubpicture, kOther };

struct DvdPesPiece {
  DvdStreamKind kind = DvdStreamKind::kOther;
  // 0-7 for sound, 0-31 for subpictures: the physical stream number.
  int number = 0;
  // The id that names it in the pack: 0xE0 video, 0x80+n AC-3, 0x88+n DTS,
  // 0xA0+n LPCM, 0xC0+n MPEG audio (the PES id), 0x20+n subpicture.
  int id = 0;
  std::optional<std::uint64_t> pts;  // 90 kHz, 33 bits
  // The PES payload after any substream header: LPCM keeps its 7 header
  // bytes (substream id, frame count, first access unit, format), the
  // others start at their elementary stream.
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  // The PES header says the payload is scrambled (an encrypted disc read
  // without a way to decrypt it).
  bool scrambled = false;
};

struct DvdPackContents {
  bool valid = false;  // starts with an MPEG-2 pack header
  std::vector<DvdPesPiece> pieces;
};

// Pieces point into `sector`, which must outlive them.
DvdPackContents ParseDvdPack(const std::uint8_t* sector, std::size_t size);

// The LPCM header that leads an LPCM piece (7 bytes).
struct DvdLpcmFormat {
  int bitsPerSample = 16;  // 16, 20 or 24
  int sampleRate = 48000;  // 48000 or 96000
  int channels = 2;        // 1 to 8
  int firstAccessUnit = 0; // offset in bytes from the end of the header, as stored
};
std::optional<DvdLpcmFormat> ParseDvdLpcmHeader(const std::uint8_t* header, std::size_t size);
inline constexpr std::size_t kDvdLpcmHeaderSize = 7;

}  // namespace tolmire
