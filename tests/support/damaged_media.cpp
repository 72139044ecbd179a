/*
 * Builds broken media at test time. Clean clips from MakeMediaClip or an ffmpeg command are read
 * whole, a few bytes are changed at a position found by walking the container, and the result is
 * written under the requested name. The FLV and RealMedia helpers find the first video tag or a
 * chosen video packet and move its timestamp to about 39 s. DamageDvdFile rewrites one VIDEO_TS
 * file by the chosen damage kind, and DecodeStream counts the frames and errors of a file's best
 * stream of a kind. Failures call ADD_FAILURE and return an empty path or false.
 */
#include "tests/support/damaged_media.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "tests/support/media_fixtures.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Reads count bytes as one big-endian number: bytes 01 02 with count 2 give 258. The caller keeps
// at + count inside the vector.
uint32_t BigEndian(const Bytes& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[at + static_cast<size_t>(i)];
  return value;
}

constexpr uint32_t kWildMilliseconds = 39000;

}  // namespace

std::string MakeFlvWithWildFirstPicture(const std::filesystem::path& folder, const std::string& fileName,
                                        double seconds) {
  const std::string clean = MakeMediaClip(folder, "clean-" + fileName, ClipKind::kVideoAudio, seconds);
  if (clean.empty()) return "";
  Bytes bytes = ReadBytes(clean);
  // A 9-byte header and the first previous-tag size, then tags of an
  // 11-byte head (type, 3 bytes size, 3 bytes time, ...) and their data,
  // each followed by its 4-byte size.
  size_t at = 13;
  // The walk stops when fewer than 11 bytes remain for a tag head.
  while (at + 11 <= bytes.size()) {
    const uint32_t type = bytes[at];
    const uint32_t size = BigEndian(bytes, at + 1, 3);
    if (type == 9) {
      // 39000 >> 8 is 152, so a tag whose time was under 256 ms now claims at least 152 * 256 =
      // 38912 ms.
      bytes[at + 5] = static_cast<unsigned char>(kWildMilliseconds >> 8 & 0xFF);  // the time's middle byte
      const std::string path = (folder / fileName).string();
      WriteBytes(path, bytes);
      return path;
    }
    // Skips the 11-byte head, the tag's data and the 4-byte size that follows it.
    at += 11 + size + 4;
  }
  ADD_FAILURE() << "MakeFlvWithWildFirstPicture: no video tag in " << clean;
  return "";
}

std::string MakeRealMediaWithWildPicture(const std::filesystem::path& folder, const std::string& fileName,
                                         int packet, double seconds) {
  const std::string clean = MakeMediaClip(folder, "clean-" + fileName, ClipKind::kVideoAudio, seconds);
  if (clean.empty()) return "";
  Bytes bytes = ReadBytes(clean);
  // The DATA chunk: a 18-byte head, then packets of version (2), length
  // (2), stream (2), time in ms (4), group and flags.
  const Bytes mark = {'D', 'A', 'T', 'A'};
  auto data = std::search(bytes.begin(), bytes.end(), mark.begin(), mark.end());
  if (data == bytes.end()) {
    ADD_FAILURE() << "MakeRealMediaWithWildPicture: no DATA chunk in " << clean;
    return "";
  }
  const size_t start = static_cast<size_t>(data - bytes.begin());
  // The chunk's own size field bounds the walk, clamped to the file's length.
  const size_t end = std::min<size_t>(bytes.size(), start + BigEndian(bytes, start + 4, 4));
  // The video stream's number: the stream of the file's first video stream.
  int videoStream = 0;
  {
    AVFormatContext* format = nullptr;
    // If the file does not open, videoStream stays 0.
    if (avformat_open_input(&format, ("file:" + clean).c_str(), nullptr, nullptr) == 0) {
      avformat_find_stream_info(format, nullptr);
      for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
          videoStream = format->streams[i]->id;
          break;
        }
      }
      avformat_close_input(&format);
    }
  }
  int seen = 0;
  // Packets start 18 bytes into the chunk, and each needs its 12-byte head inside the chunk.
  for (size_t at = start + 18; at + 12 <= end;) {
    const uint32_t length = BigEndian(bytes, at + 2, 2);
    // A length below the head's size would not move the walk forward, so it ends the search.
    if (length < 12) break;
    // seen counts only video packets, and the post-increment numbers the first one 0: packet 33 is
    // the 34th video packet.
    if (static_cast<int>(BigEndian(bytes, at + 4, 2)) == videoStream && seen++ == packet) {
      // All four time bytes become 39000, most significant first.
      for (int i = 0; i < 4; ++i) bytes[at + 6 + static_cast<size_t>(i)] = kWildMilliseconds >> (24 - 8 * i) & 0xFF;
      const std::string path = (folder / fileName).string();
      WriteBytes(path, bytes);
      return path;
    }
    at += length;
  }
  ADD_FAILURE() << "MakeRealMediaWithWildPicture: fewer than " << packet + 1 << " video packets in " << clean;
  return "";
}

std::string MakeClipWithShortPictures(const std::filesystem::path& folder, const std::string& fileName,
                                      double videoSeconds, double audioSeconds) {
  const std::string path = (folder / fileName).string();
  const std::string command =
      "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=" +
      std::to_string(videoSeconds) + " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" +
      std::to_string(audioSeconds) + " -c:v mpeg4 -pix_fmt yuv420p -c:a libmp3lame -ac 2 '" + path + "'";
  // A nonzero exit, including a shell that cannot find ffmpeg, fails the test.
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << "ffmpeg could not make " << fileName;
    return "";
  }
  return path;
}

bool DamageDvdFile(const std::filesystem::path& disc, const std::string& name, DvdFileDamage damage,
                   unsigned seed) {
  namespace fs = std::filesystem;
  const fs::path path = disc / "VIDEO_TS" / name;
  std::error_code error;
  if (!fs::exists(path, error)) {
    ADD_FAILURE() << "DamageDvdFile: no " << path;
    return false;
  }
  if (damage == DvdFileDamage::kRemoved) {
    fs::remove(path, error);
    return true;
  }
  // Reading through canonical takes the bytes from a linked file's target.
  Bytes bytes = ReadBytes(fs::canonical(path, error).string());
  // The damaged file replaces the link (or the copy), never what it points at.
  fs::remove(path, error);
  switch (damage) {
    case DvdFileDamage::kCutToOneSector:
      // 2048 bytes is one DVD sector; a shorter file keeps its size.
      bytes.resize(std::min<size_t>(bytes.size(), 2048));
      break;
    case DvdFileDamage::kCutToHalf:
      bytes.resize(bytes.size() / 2);
      break;
    case DvdFileDamage::kFlippedBits: {
      std::mt19937 random(seed);
      // One flip per 1024 bytes, at least one: a 10000-byte file gets 9. Two draws can hit the
      // same byte.
      const size_t flips = std::max<size_t>(1, bytes.size() / 1024);
      for (size_t i = 0; i < flips && !bytes.empty(); ++i) {
        const size_t at = random() % bytes.size();
        bytes[at] = static_cast<unsigned char>(bytes[at] ^ (1u << (random() % 8)));
      }
      break;
    }
    case DvdFileDamage::kTablePastEnd: {
      // The table's sector sits at 0xCC of a title set's head (0xC8 in the video manager's: its menus').
      const size_t at = name == "VIDEO_TS.IFO" || name == "VIDEO_TS.BUP" ? 0xC8 : 0xCC;
      // A file too short to hold the 4-byte sector number is written back unchanged.
      if (bytes.size() < at + 4) break;
      for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<unsigned char>(0x7FFF0000u >> (24 - 8 * i));
      break;
    }
    case DvdFileDamage::kFlippedVobuEnd: {
      // NAV packs carry their DSI at byte 1024 of the sector (substream 1);
      // the VOBU end address is its third number.
      unsigned seen = 0;
      bool flipped = false;
      for (size_t sector = 0; sector + 2048 <= bytes.size() && !flipped; sector += 2048) {
        const unsigned char* s = bytes.data() + sector;
        if (s[0x400] != 0 || s[0x401] != 0 || s[0x402] != 1 || s[0x403] != 0xBF || s[0x406] != 1) continue;
        // seed counts NAV packs from 1, so seed 0 never matches and the call fails.
        if (++seen == seed) {
          // Byte 1039 (0x40F) is the highest byte of the VOBU end address; its 0x10 bit is worth
          // 2^28 sectors.
          bytes[sector + 1039] ^= 0x10;
          flipped = true;
        }
      }
      if (!flipped) {
        ADD_FAILURE() << "DamageDvdFile: " << name << " has fewer than " << seed << " NAV packs";
        return false;
      }
      break;
    }
    case DvdFileDamage::kScrambled:
      for (size_t sector = 0; sector + 2048 <= bytes.size(); sector += 2048) {
        unsigned char* s = bytes.data() + sector;
        // Only sectors that start with a pack header (00 00 01 BA) are walked.
        if (s[0] != 0 || s[1] != 0 || s[2] != 1 || s[3] != 0xBA) continue;
        // PES packets begin after the 14-byte pack header plus its stuffing, whose length is the
        // low 3 bits of byte 13.
        size_t pos = 14 + (s[13] & 7);
        while (pos + 9 <= 2048 && s[pos] == 0 && s[pos + 1] == 0 && s[pos + 2] == 1) {
          const size_t length = (size_t(s[pos + 4]) << 8) | s[pos + 5];
          // Stream 0xE0 is MPEG video; 0x10 in the byte after the length sets a bit of the PES
          // scrambling-control field.
          if (s[pos + 3] == 0xE0) s[pos + 6] |= 0x10;
          // Moves past the 6-byte start code and length, then the packet's declared length.
          pos += 6 + length;
        }
      }
      break;
    case DvdFileDamage::kRemoved:
      break;
  }
  WriteBytes(path.string(), bytes);
  // The file's existence afterwards is the only check that the write succeeded.
  if (!fs::exists(path, error)) {
    ADD_FAILURE() << "DamageDvdFile: cannot write " << path;
    return false;
  }
  return true;
}

DecodedStream DecodeStream(const std::string& path, AVMediaType type) {
  DecodedStream result;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, ("file:" + path).c_str(), nullptr, nullptr) < 0) return result;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  int stream = -1;
  if (avformat_find_stream_info(format, nullptr) >= 0) {
    stream = av_find_best_stream(format, type, -1, -1, nullptr, 0);
  }
  // Without a stream or allocations, decoding is skipped; the frees below still run on whatever
  // was allocated.
  if (stream >= 0 && packet && frame) {
    const AVCodecParameters* parameters = format->streams[stream]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    if (codec && avcodec_parameters_to_context(codec, parameters) >= 0 && avcodec_open2(codec, decoder, nullptr) >= 0) {
      result.opened = true;
      // Takes every frame the decoder has ready; EAGAIN and end of stream end it normally, any
      // other error counts once and ends it.
      auto drain = [&] {
        for (;;) {
          const int received = avcodec_receive_frame(codec, frame);
          if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
          if (received < 0) {
            ++result.errors;
            return;
          }
          // A delivered frame with decode error flags counts both as a frame and as an error.
          if (frame->decode_error_flags != 0) ++result.errors;
          ++result.frames;
          av_frame_unref(frame);
        }
      };
      while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream) {
          // A refused packet counts as an error, yet drain still collects frames from earlier
          // packets.
          if (avcodec_send_packet(codec, packet) < 0) ++result.errors;
          drain();
        }
        av_packet_unref(packet);
      }
      // A null packet asks the decoder to flush, and the last drain collects the frames it held
      // back.
      avcodec_send_packet(codec, nullptr);
      drain();
    }
  }
  avcodec_free_context(&codec);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avformat_close_input(&format);
  return result;
}
