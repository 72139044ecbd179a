/*
 * Splits one DVD sector, an MPEG-2 program stream pack, into the PES payloads of video, MPEG audio
 * and the private stream 1 substreams (subpicture, AC-3, DTS and LPCM), and reads the LPCM header.
 * Each piece's data points into the sector, so the sector must outlive the returned contents.
 */
#include "platform/outside/tolmire/dvd_pack.h"

namespace tolmire {
namespace {

std::uint64_t ReadPts(const std::uint8_t* p) {
  // Assembles the 33-bit PTS from five bytes, skipping the marker bits.
  return (std::uint64_t(p[0] & 0x0E) << 29) | (std::uint64_t(p[1]) << 22) | (std::uint64_t(p[2] & 0xFE) << 14) |
         (std::uint64_t(p[3]) << 7) | (std::uint64_t(p[4]) >> 1);
}

// Classifies a private stream 1 substream by its id.
bool ClassifyPrivate(int id, DvdPesPiece& piece, std::size_t& header) {
  piece.id = id;
  // The substream number is the id minus the range's base, so 0x22 is subpicture 2.
  if (id >= 0x20 && id <= 0x3F) {
    piece.kind = DvdStreamKind::kSubpicture;
    piece.number = id - 0x20;
    header = 1;
  } else if (id >= 0x80 && id <= 0x87) {
    piece.kind = DvdStreamKind::kAc3;
    piece.number = id - 0x80;
    header = 4;  // id, frame count, first access unit
  } else if (id >= 0x88 && id <= 0x8F) {
    piece.kind = DvdStreamKind::kDts;
    piece.number = id - 0x88;
    header = 4;
  } else if (id >= 0xA0 && id <= 0xA7) {
    piece.kind = DvdStreamKind::kLpcm;
    piece.number = id - 0xA0;
    header = 0;  // the decoder reads the header itself
  } else {
    return false;
  }
  return true;
}

}  // namespace

DvdPackContents ParseDvdPack(const std::uint8_t* sector, std::size_t size) {
  DvdPackContents contents;
  // A sector that does not begin with a pack header is returned before valid is set.
  if (!sector || size < 14 || sector[0] != 0 || sector[1] != 0 || sector[2] != 1 || sector[3] != 0xBA) return contents;
  // The top two bits 01 mark an MPEG-2 pack header.
  if ((sector[4] & 0xC0) != 0x40) return contents;  // not MPEG-2
  contents.valid = true;
  // The pack header is 14 bytes plus the stuffing length held in the low three bits of its last
  // byte.
  std::size_t pos = 14 + (sector[13] & 0x07);
  // Each pass reads one PES packet, which needs its six header bytes in the sector.
  while (pos + 6 <= size) {
    const std::uint8_t* p = sector + pos;
    if (p[0] != 0 || p[1] != 0 || p[2] != 1) break;
    const int streamId = p[3];
    const std::size_t length = (std::size_t(p[4]) << 8) | p[5];
    const std::size_t end = pos + 6 + length;
    if (end > size) break;  // a damaged pack: keep what came before
    pos = end;
    const bool video = streamId >= 0xE0 && streamId <= 0xEF;
    const bool mpegAudio = streamId >= 0xC0 && streamId <= 0xC7;
    if (!video && !mpegAudio && streamId != 0xBD) continue;  // padding, NAV, system headers
    if (length < 3 || (p[6] & 0xC0) != 0x80) continue;       // not an MPEG-2 PES header
    DvdPesPiece piece;
    // A scrambled piece is flagged but still returned.
    piece.scrambled = (p[6] & 0x30) != 0;
    const std::size_t headerLength = p[8];
    std::size_t payload = 9 + headerLength;
    // A header longer than its packet causes the packet to be skipped.
    if (payload > 6 + length) continue;
    // The PTS is read only when its flag is set and the header has room for it.
    if ((p[7] & 0x80) && headerLength >= 5) piece.pts = ReadPts(p + 9);
    const std::uint8_t* data = p + payload;
    std::size_t dataSize = 6 + length - payload;
    if (video) {
      piece.kind = DvdStreamKind::kVideo;
      piece.id = streamId;
    } else if (mpegAudio) {
      piece.kind = DvdStreamKind::kMpegAudio;
      piece.id = streamId;
      piece.number = streamId - 0xC0;
    } else {
      // In private stream 1, the first payload byte is the substream id.
      if (dataSize < 1) continue;
      std::size_t header = 0;
      if (!ClassifyPrivate(data[0], piece, header)) continue;
      if (header > dataSize) continue;
      data += header;
      dataSize -= header;
    }
    piece.data = data;
    piece.size = dataSize;
    contents.pieces.push_back(piece);
  }
  return contents;
}

std::optional<DvdLpcmFormat> ParseDvdLpcmHeader(const std::uint8_t* header, std::size_t size) {
  if (!header || size < kDvdLpcmHeaderSize) return std::nullopt;
  DvdLpcmFormat format;
  // The first access unit offset is a big-endian value in bytes 2 and 3.
  format.firstAccessUnit = (header[2] << 8) | header[3];
  const int quantization = (header[5] >> 6) & 0x03;
  const int rate = (header[5] >> 4) & 0x03;
  static constexpr int kBits[] = {16, 20, 24, 0};
  static constexpr int kRates[] = {48000, 96000, 0, 0};
  format.bitsPerSample = kBits[quantization];
  format.sampleRate = kRates[rate];
  format.channels = (header[5] & 0x07) + 1;
  // A quantization code of 3, or a rate code of 2 or 3, maps to 0 and is refused. The channel
  // count is the low three bits plus one, giving 1 to 8.
  if (format.bitsPerSample == 0 || format.sampleRate == 0) return std::nullopt;
  return format;
}

}  // namespace tolmire
