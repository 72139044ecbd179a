/*
 * Reads a disc's volume label through libdvdread: the UDF identifier first, converted from
 * Latin-1, else the ISO 9660 identifier.
 */
#include "ripper/disc_volume_label.h"

#include <dvdread/dvd_reader.h>

#include <cstdarg>
#include <memory>

namespace {

// A folder is no image, and libdvdread says so on its log; the label is
// simply empty then.
void Quiet(void*, dvd_logger_level_t, const char*, va_list) {}

struct CloseReader {
  void operator()(dvd_reader_t* reader) const { DVDClose(reader); }
};

// A byte from 0x80 up becomes two bytes: 0xE9 gives 0xC3 0xA9.
std::string Latin1ToUtf8(const char* text) {
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p < 0x80) {
      out += static_cast<char>(*p);
    } else {
      out += static_cast<char>(0xC0 | (*p >> 6));
      out += static_cast<char>(0x80 | (*p & 0x3F));
    }
  }
  return out;
}

}  // namespace

std::string ReadDiscVolumeLabel(const std::string& path) {
  if (path.empty()) return {};
  const dvd_logger_cb logger{Quiet};
  // The unique_ptr closes the reader on every return.
  std::unique_ptr<dvd_reader_t, CloseReader> reader(DVDOpen2(nullptr, &logger, path.c_str()));
  if (!reader) return {};
  // Zeroed, with one byte fewer offered, so the label always stays terminated.
  char label[40] = {};
  unsigned char setId[128];
  if (DVDUDFVolumeInfo(reader.get(), label, sizeof label - 1, setId, sizeof setId) == 0 && label[0] != '\0')
    return Latin1ToUtf8(label);
  // Cleared so that an empty or failed UDF read leaves nothing behind for the ISO try.
  label[0] = '\0';
  if (DVDISOVolumeInfo(reader.get(), label, sizeof label - 1, setId, sizeof setId) == 0) return label;
  return {};
}
