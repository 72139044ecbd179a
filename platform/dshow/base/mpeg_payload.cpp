/*
 * Extracts elementary stream bytes from one MPEG pack or PES sample by skipping the pack header,
 * the system header and the header of each PES packet, then concatenating the packet bodies.
 * Samples of any other major type are appended unchanged. The bytes are collected locally and
 * appended to out only once the whole sample has parsed, so any malformed header returns false and
 * leaves out as it was.
 */
#include "platform/dshow/base/mpeg_payload.h"

#include "platform/dshow/base/media_guids.h"

namespace {

constexpr std::uint8_t kPackStart = 0xBA;
constexpr std::uint8_t kSystemHeader = 0xBB;
constexpr std::uint8_t kPrivateStream1 = 0xBD;

// Requires four bytes, so the stream id at at+3 can be read safely once this returns true.
bool StartCodeAt(const std::uint8_t* data, long length, long at) {
  return at + 4 <= length && data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1;
}

// Streams whose PES packets carry no optional header after the length.
bool WithoutPesHeader(std::uint8_t id) {
  return id == 0xBC || id == 0xBE || id == 0xBF || id == 0xF0 || id == 0xF1 || id == 0xF2 || id == 0xF8 ||
         id == 0xFF;
}

// Length of the optional header of an MPEG-1 PES packet (stuffing, buffer
// size, time stamps), or -1 when it does not fit.
long Mpeg1HeaderLength(const std::uint8_t* p, long available) {
  // Skips at most 16 0xFF stuffing bytes, then an optional 2-byte field marked by 01 in the top
  // bits, then a 5-byte, 10-byte or 1-byte tail. For example, FF FF 21 gives 2 + 5 = 7.
  long n = 0;
  while (n < available && n < 16 && p[n] == 0xFF) ++n;
  if (n >= available) return -1;
  if ((p[n] & 0xC0) == 0x40) n += 2;
  if (n >= available) return -1;
  if ((p[n] & 0xF0) == 0x20) n += 5;
  else if ((p[n] & 0xF0) == 0x30) n += 10;
  else if (p[n] == 0x0F) n += 1;
  else return -1;
  return n <= available ? n : -1;
}

}  // namespace

bool AppendElementaryPayload(const GUID& major, const std::uint8_t* data, long length,
                             std::vector<std::uint8_t>* out) {
  // An empty sample is accepted and appends nothing.
  if (!out || length < 0 || (length > 0 && !data)) return false;
  const bool pack = major == MEDIATYPE_MPEG2_PACK;
  if (!pack && !(major == MEDIATYPE_MPEG2_PES)) {
    out->insert(out->end(), data, data + length);
    return true;
  }
  std::vector<std::uint8_t> payload;
  long at = 0;
  if (pack && StartCodeAt(data, length, 0) && data[3] == kPackStart) {
    if (length < 5) return false;
    if ((data[4] & 0xC0) == 0x40) {  // MPEG-2: 14 bytes and stuffing
      if (length < 14) return false;
      // The low 3 bits of byte 13 count the stuffing bytes; 0xFA gives 14 + 2 = 16.
      at = 14 + (data[13] & 0x07);
    } else if ((data[4] & 0xF0) == 0x20) {  // MPEG-1
      at = 12;
    } else {
      return false;
    }
    if (StartCodeAt(data, length, at) && data[at + 3] == kSystemHeader) {
      if (at + 6 > length) return false;
      // Skips the 6-byte system header prefix plus its 16-bit big-endian length.
      at += 6 + (data[at + 4] << 8 | data[at + 5]);
    }
  }
  while (at < length) {
    if (!StartCodeAt(data, length, at) || at + 6 > length) return false;
    const std::uint8_t id = data[at + 3];
    if (id == kPackStart || id == kSystemHeader) return false;  // one pack per sample
    const long declared = data[at + 4] << 8 | data[at + 5];
    // A declared length of 0 makes the packet run to the end of the sample.
    const long end = declared ? at + 6 + declared : length;
    if (end > length) return false;
    long body = at + 6;
    if (!WithoutPesHeader(id)) {
      // The byte at body+2 counts the extra header bytes, so 0x05 skips 3 + 5 = 8.
      if (body < end && (data[body] & 0xC0) == 0x80) {  // MPEG-2
        if (body + 3 > end) return false;
        body += 3 + data[body + 2];
      } else {
        const long header = Mpeg1HeaderLength(data + body, end - body);
        if (header < 0) return false;
        body += header;
      }
      // Private stream 1 drops one more leading byte of the body, and the check below rejects
      // packets too short to hold it.
      if (id == kPrivateStream1) ++body;
      if (body > end) return false;
    }
    payload.insert(payload.end(), data + body, data + end);
    at = end;
  }
  out->insert(out->end(), payload.begin(), payload.end());
  return true;
}
