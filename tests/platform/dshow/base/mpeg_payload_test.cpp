/*
 * Tests AppendElementaryPayload, which removes PES and pack framing from a sample according to its
 * major type and appends the bytes left over to a vector. Packets are built by hand with Pes and
 * Join. Each case starts the output with one byte, to show that results are appended and that a
 * failed sample appends nothing at all.
 */
#include "platform/dshow/base/mpeg_payload.h"

#include <gtest/gtest.h>

#include "platform/dshow/base/media_guids.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A PES packet of the stream with the given optional header bytes.
Bytes Pes(std::uint8_t id, const Bytes& header, const Bytes& payload, bool declareLength = true) {
  // Start code prefix and stream id, then two length bytes that are filled in below or left at
  // zero.
  Bytes packet = {0x00, 0x00, 0x01, id, 0, 0};
  packet.insert(packet.end(), header.begin(), header.end());
  packet.insert(packet.end(), payload.begin(), payload.end());
  if (declareLength) {
    // The declared length counts the bytes after the first six, high byte first. An 8-byte header
    // and a 7-byte payload give 15, stored as 0x00, 0x0F. Left at zero, the length is unbounded.
    packet[4] = static_cast<std::uint8_t>((packet.size() - 6) >> 8);
    packet[5] = static_cast<std::uint8_t>(packet.size() - 6);
  }
  return packet;
}

const Bytes kMpeg2Header = {0x81, 0x80, 0x05, 0x21, 0x00, 0x01, 0x00, 0x01};  // with a time stamp
const Bytes kMpeg2Pack = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8 | 2,
                          0xFF, 0xFF};  // two stuffing bytes
const Bytes kSystemHeader = {0x00, 0x00, 0x01, 0xBB, 0x00, 0x03, 0x80, 0x00, 0x01};

// Each case pairs a sample with its major type, the expected result, and the bytes that must be
// appended. An elementary major type is copied as is, while the PES and pack types are unwrapped
// packet by packet.
TEST(MpegPayloadTest, TakesTheElementaryBytesOutOfEachPacking) {
  const Bytes audio = {1, 2, 3, 4, 5, 6, 7};
  const struct {
    const char* what;
    GUID major;
    Bytes sample;
    bool ok;
    Bytes payload;
  } cases[] = {
      {"an elementary sample stays whole", MEDIATYPE_Audio, audio, true, audio},
      {"MPEG-2 PES header", MEDIATYPE_MPEG2_PES, Pes(0xC0, kMpeg2Header, audio), true, audio},
      {"private stream 1 loses its substream byte", MEDIATYPE_MPEG2_PES,
       Pes(0xBD, Join({kMpeg2Header, {0xA0}}), audio), true, audio},
      {"MPEG-1 header with stuffing and a time stamp", MEDIATYPE_MPEG2_PES,
       Pes(0xC0, {0xFF, 0xFF, 0x21, 0x00, 0x01, 0x00, 0x01}, audio), true, audio},
      {"padding carries no header", MEDIATYPE_MPEG2_PES, Pes(0xBE, {}, {0xFF, 0xFF}), true, {0xFF, 0xFF}},
      {"two packets in one sample", MEDIATYPE_MPEG2_PES,
       Join({Pes(0xC0, kMpeg2Header, {1, 2}), Pes(0xC0, kMpeg2Header, {3})}), true, {1, 2, 3}},
      {"unbounded length runs to the sample's end", MEDIATYPE_MPEG2_PES, Pes(0xE0, kMpeg2Header, audio, false), true,
       audio},
      {"pack, system header and PES", MEDIATYPE_MPEG2_PACK,
       Join({kMpeg2Pack, kSystemHeader, Pes(0xBD, Join({kMpeg2Header, {0xA0}}), audio)}), true, audio},
      {"pack type without a pack header is PES", MEDIATYPE_MPEG2_PACK, Pes(0xC0, kMpeg2Header, audio), true, audio},
      {"no start code", MEDIATYPE_MPEG2_PES, audio, false, {}},
      {"declared length past the sample", MEDIATYPE_MPEG2_PES,
       Bytes{0x00, 0x00, 0x01, 0xC0, 0x00, 0x40, 0x81, 0x80, 0x00, 1, 2}, false, {}},
      {"header cut short", MEDIATYPE_MPEG2_PES, Bytes{0x00, 0x00, 0x01, 0xC0, 0x00, 0x03, 0x81, 0x80, 0x09}, false,
       {}},
      {"second packet broken", MEDIATYPE_MPEG2_PES, Join({Pes(0xC0, kMpeg2Header, {1, 2}), Bytes{0x00, 0x00}}), false,
       {}},
      {"pack header cut short", MEDIATYPE_MPEG2_PACK, Bytes{0x00, 0x00, 0x01, 0xBA, 0x44, 0x00}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes out = {9};  // appended to, never replaced
    // The sample length goes in as a signed long, which the negative-length check below relies on.
    EXPECT_EQ(AppendElementaryPayload(c.major, c.sample.data(), static_cast<long>(c.sample.size()), &out), c.ok);
    EXPECT_EQ(out, Join({{9}, c.payload}));
  }
  Bytes out;
  // A null pointer or a negative length is refused before any byte is appended.
  EXPECT_FALSE(AppendElementaryPayload(MEDIATYPE_Audio, nullptr, 4, &out));
  EXPECT_FALSE(AppendElementaryPayload(MEDIATYPE_Audio, audio.data(), -1, &out));
  EXPECT_TRUE(out.empty());
}

}  // namespace
