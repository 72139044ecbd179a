#pragma once

#include <filesystem>
#include <string>

extern "C" {
#include <libavutil/avutil.h>
}

// Sources as a damaged download or a bad copy leaves them, made at test
// time from the clean clips of media_fixtures.h by changing a few bytes.
// Each returns the full path, or "" after failing the current test.

// A Flash video (FLV1 pictures, MP3 sound) whose first video tag claims to
// start at about 39 s: the middle byte of its time stamp is changed.
std::string MakeFlvWithWildFirstPicture(const std::filesystem::path& folder, const std::string& fileName,
                                        double seconds = 3.0);

// A RealMedia file whose video packet number `packet` (from 0) claims to
// start at 39 s.
std::string MakeRealMediaWithWildPicture(const std::filesystem::path& folder, const std::string& fileName,
                                         int packet = 33, double seconds = 3.4);

// A clip whose pictures stop after videoSeconds while its sound goes on to
// audioSeconds (MPEG-4 and MP3 in AVI).
std::string MakeClipWithShortPictures(const std::filesystem::path& folder, const std::string& fileName,
                                      double videoSeconds, double audioSeconds);

// What the file's first stream of a kind decodes to.
struct DecodedStream {
  bool opened = false;  // the file opened and has such a stream
  int frames = 0;
  int errors = 0;       // packets or frames the decoder refused
};
DecodedStream DecodeStream(const std::string& path, AVMediaType type);

// DVD folders as a scratched disc or a bad copy leaves them: one file of a
// fixture copy (dvd_fixture::CopyWithLinkedVobs) damaged in place. `name`
// is a file of its VIDEO_TS folder; a linked VOB becomes a file of its own.
enum class DvdFileDamage {
  kCutToOneSector,  // only the first 2048 bytes are left
  kCutToHalf,
  kRemoved,
  // One bit in each KiB flipped (at least one), at places drawn from the
  // seed: the same seed damages the same bits on every machine.
  kFlippedBits,
  // An IFO whose program chain table is said to start far past its end.
  kTablePastEnd,
  // A VOB whose NAV pack number `seed` (from 1) has a high bit of its
  // VOBU end address flipped: the VOBU claims to run on for 256 Mi sectors.
  kFlippedVobuEnd,
  // A VOB whose picture packets have their PES scrambling bits set, as an
  // encrypted disc read without keys shows them.
  kScrambled,
};
// False (with a test failure) when the file is not there or cannot be written.
bool DamageDvdFile(const std::filesystem::path& disc, const std::string& name, DvdFileDamage damage,
                   unsigned seed = 1);
