/*
 * Turns DVD subpicture (SPU) data into pixels in three stages. DvdSubpictureAssembler::Add gathers
 * PES pieces until the packet's two-byte length is reached. DecodeSubpicturePacket then walks the
 * packet's display-control sequences for its times, colours, contrasts, area and field offsets.
 * DecodeField finally run-length decodes each of the two interlaced fields into 2-bit pixel
 * values. The assembler's buffer, expected length and time carry over between Add calls until a
 * packet completes or Reset drops it.
 */
#include "platform/outside/tolmire/dvd_subpicture.h"

#include <algorithm>

#include "platform/outside/tolmire/dvd_pack.h"

namespace tolmire {
namespace {

// Display-control delays count in units of 1024 ticks of the 90 kHz clock.
constexpr std::int64_t DelayToTime(int delay) { return PtsToReferenceTime(std::int64_t(delay) * 1024); }

// Reads the nibbles of one field's run-length code.
class NibbleReader {
 public:
  // The position is kept in nibbles from the start of the packet, so the byte offset is doubled.
  NibbleReader(const std::uint8_t* data, std::size_t size, std::size_t offset)
      : data_(data), size_(size), nibble_(offset * 2) {}
  bool Next(int& value) {
    if (nibble_ / 2 >= size_) return false;
    const std::uint8_t byte = data_[nibble_ / 2];
    // An even nibble position reads the high half of its byte and an odd one the low half.
    value = (nibble_ & 1) ? (byte & 0x0F) : (byte >> 4);
    ++nibble_;
    return true;
  }
  // Each line's codes start on a byte boundary, so an odd nibble position rounds up: 7 becomes 8,
  // while 8 stays 8.
  void AlignToByte() { nibble_ = (nibble_ + 1) & ~std::size_t(1); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t nibble_;
};

// One field (every other line from `firstLine`).
bool DecodeField(const std::uint8_t* data, std::size_t size, std::size_t offset, int firstLine, DvdSubpicture& sp) {
  NibbleReader reader(data, size, offset);
  for (int line = firstLine; line < sp.height; line += 2) {
    int x = 0;
    while (x < sp.width) {
      int code = 0, nibble = 0;
      if (!reader.Next(code)) return false;
      // Codes of 1 to 4 nibbles: the run length is code >> 2, the colour code & 3.
      for (int threshold : {0x4, 0x10, 0x40}) {
        // Each extra nibble is read only while the code is still below the next threshold. For
        // example, 0x1 is under 0x4, so 0xA is added to make 0x1A; that reaches 0x10 and stops,
        // giving a run of 0x1A >> 2 = 6 pixels in colour 0x1A & 3 = 2.
        if (code >= threshold) break;
        if (!reader.Next(nibble)) return false;
        code = (code << 4) | nibble;
      }
      int run = code >> 2;
      if (run == 0) run = sp.width - x;  // to the end of the line
      // The clamp keeps a run that is longer than the rest of the line from spilling into the next
      // line.
      run = std::min(run, sp.width - x);
      std::fill_n(sp.pixels.begin() + std::ptrdiff_t(line) * sp.width + x, run, std::uint8_t(code & 3));
      x += run;
    }
    reader.AlignToByte();
  }
  return true;
}

}  // namespace

std::optional<DvdSubpicture> DecodeSubpicturePacket(const std::uint8_t* packet, std::size_t size, std::int64_t time) {
  if (!packet || size < 4) return std::nullopt;
  // Both values are big-endian: the packet's whole length, then the offset of its first control
  // sequence.
  const std::size_t total = (std::size_t(packet[0]) << 8) | packet[1];
  std::size_t control = (std::size_t(packet[2]) << 8) | packet[3];
  // The check keeps the first sequence's four-byte header inside the packet.
  if (total > size || control + 4 > total) return std::nullopt;
  DvdSubpicture sp;
  sp.start = time;
  std::size_t fieldOffset[2] = {0, 0};
  bool haveArea = false, haveFields = false, started = false;
  // Walk the display-control sequences; each one links to the next, and
  // the last links to itself.
  for (int guard = 0; guard < 64; ++guard) {
    // The delay counts units of 1024 ticks, so a delay of 100 is 102400 ticks, about 1.14 s after
    // the packet's time.
    const int delay = (packet[control] << 8) | packet[control + 1];
    const std::size_t next = (std::size_t(packet[control + 2]) << 8) | packet[control + 3];
    std::size_t pos = control + 4;
    bool end = false;
    while (!end && pos < total) {
      const int command = packet[pos++];
      auto need = [&](std::size_t n) { return pos + n <= total; };
      switch (command) {
        case 0x00:  // forced start
          sp.forced = true;
          [[fallthrough]];
        case 0x01:  // start
          // Only the first start command sets the start time; later ones leave it as it is.
          if (!started) sp.start = time + DelayToTime(delay);
          started = true;
          break;
        case 0x02:  // stop
          sp.stop = time + DelayToTime(delay);
          break;
        case 0x03:  // colours: emphasis 2, emphasis 1, pattern, background
          if (!need(2)) return std::nullopt;
          sp.colour[3] = packet[pos] >> 4;
          sp.colour[2] = packet[pos] & 0x0F;
          sp.colour[1] = packet[pos + 1] >> 4;
          sp.colour[0] = packet[pos + 1] & 0x0F;
          pos += 2;
          break;
        case 0x04:  // contrasts, the same order
          if (!need(2)) return std::nullopt;
          sp.contrast[3] = packet[pos] >> 4;
          sp.contrast[2] = packet[pos] & 0x0F;
          sp.contrast[1] = packet[pos + 1] >> 4;
          sp.contrast[0] = packet[pos + 1] & 0x0F;
          pos += 2;
          break;
        case 0x05: {  // display area: x1, x2, y1, y2 in 12 bits each
          if (!need(6)) return std::nullopt;
          const std::uint8_t* a = packet + pos;
          const int x1 = (a[0] << 4) | (a[1] >> 4);
          const int x2 = ((a[1] & 0x0F) << 8) | a[2];
          const int y1 = (a[3] << 4) | (a[4] >> 4);
          const int y2 = ((a[4] & 0x0F) << 8) | a[5];
          // An inverted area is rejected. Otherwise, x1 = 10 and x2 = 729 give a width of 720.
          if (x2 < x1 || y2 < y1) return std::nullopt;
          sp.x = x1;
          sp.y = y1;
          sp.width = x2 - x1 + 1;
          sp.height = y2 - y1 + 1;
          haveArea = true;
          pos += 6;
          break;
        }
        case 0x06:  // offsets of the two fields' pixel data
          if (!need(4)) return std::nullopt;
          fieldOffset[0] = (std::size_t(packet[pos]) << 8) | packet[pos + 1];
          fieldOffset[1] = (std::size_t(packet[pos + 2]) << 8) | packet[pos + 3];
          haveFields = true;
          pos += 4;
          break;
        case 0x07: {  // colour and contrast changes within the area: skipped
          if (!need(2)) return std::nullopt;
          const std::size_t length = (std::size_t(packet[pos]) << 8) | packet[pos + 1];
          pos += length;
          break;
        }
        case 0xFF:
          end = true;
          break;
        default:
          return std::nullopt;
      }
    }
    // A sequence that links to itself, or a link whose header would pass the end, ends the walk.
    // The guard also stops a chain of links after 64 sequences.
    if (next == control || next + 4 > total) break;
    control = next;
  }
  // The 4096 cap bounds the pixel buffer at 4096 x 4096 bytes.
  if (!haveArea || !haveFields || sp.width <= 0 || sp.height <= 0 || sp.width > 4096 || sp.height > 4096)
    return std::nullopt;
  sp.pixels.assign(std::size_t(sp.width) * sp.height, 0);
  // Field 0 fills the even lines and field 1 the odd ones; a field whose data runs out fails the
  // whole packet.
  if (!DecodeField(packet, total, fieldOffset[0], 0, sp) || !DecodeField(packet, total, fieldOffset[1], 1, sp))
    return std::nullopt;
  return sp;
}

std::optional<DvdSubpicture> DvdSubpictureAssembler::Add(const std::uint8_t* data, std::size_t size,
                                                         std::optional<std::int64_t> time) {
  if (!data || size == 0) return std::nullopt;
  // An expected length of 0 means no packet is in progress.
  if (expected_ == 0) {
    // A packet starts here; its first two bytes give its length.
    if (size < 2) return std::nullopt;
    expected_ = (std::size_t(data[0]) << 8) | data[1];
    // A length below 4 cannot hold the length and control-offset words.
    if (expected_ < 4) {
      expected_ = 0;
      return std::nullopt;
    }
    packet_.clear();
    // Only the first piece's time counts; the times of later pieces of the same packet are
    // ignored.
    timed_ = time.has_value();
    time_ = time.value_or(0);
  }
  packet_.insert(packet_.end(), data, data + size);
  // Bytes past the expected length may sit in the buffer, but only the expected length is decoded,
  // and the extra bytes are then cleared.
  if (packet_.size() < expected_) return std::nullopt;
  std::optional<DvdSubpicture> result;
  // A packet whose first piece had no time is assembled but yields nothing.
  if (timed_) result = DecodeSubpicturePacket(packet_.data(), expected_, time_);
  expected_ = 0;
  packet_.clear();
  return result;
}

void DvdSubpictureAssembler::Reset() {
  packet_.clear();
  expected_ = 0;
  timed_ = false;
}

}  // namespace tolmire
