/*
 * Turns DVD playback event codes into the texts the player shows the user: every error code gets a
 * message, warning codes get a message or null, and a parental level becomes a yes-or-no question.
 * The texts carry their own line breaks for a message box.
 */
#include "ripper/dvd_event_texts.h"

#include "platform/dshow/base/dvd_interfaces.h"

// Codes not listed fall to the unexpected-error text, so the result is never null.
const char* DvdErrorText(LONG_PTR code) {
  switch (code) {
    case DVD_ERROR_CopyProtectFail:
      return "Key exchange for DVD copy protection failed.\nCan't playback this DVD-Video disc.";
    case DVD_ERROR_InvalidDVD1_0Disc:
      return "This DVD-Video disc is incorrectly authored for v1.0  of the spec.\nCan't playback this disc.";
    case DVD_ERROR_InvalidDiscRegion:
      return "This DVD-Video disc cannot be played, because it is not\nauthored to play in the current system "
             "region.\nThe region mismatch may be fixed by changing the\nsystem region (with DVDRgn.exe).";
    case DVD_ERROR_LowParentalLevel:
      return "Player parental level is set lower than the lowest parental\nlevel available in this DVD-Video "
             "content.\nCannot playback this DVD-Video disc.";
    case DVD_ERROR_MacrovisionFail:
      return "This DVD-Video content is protected by Macrovision.\nThe system does not satisfy Macrovision "
             "requirement.\nCan't continue playing this disc.";
    case DVD_ERROR_IncompatibleSystemAndDecoderRegions:
      return "No DVD-Video disc can be played on this system, because \nthe system region does not match the "
             "decoder region.\nPlease contact the manufacturer of this system.";
    case DVD_ERROR_IncompatibleDiscAndDecoderRegions:
      return "This DVD-Video disc cannot be played on this system, because it is\nnot authored to be played in "
             "the installed decoder's region.";
    case DVD_ERROR_Unexpected:
    default:
      return "An unexpected error (possibly incorrectly authored content)\nwas encountered.\nCan't playback this "
             "DVD-Video disc.";
  }
}

// Only the open, seek and read warnings have a text; any other code gives null, which callers must
// check before showing anything.
const char* DvdWarningText(LONG_PTR code) {
  switch (code) {
    case DVD_WARNING_Open:
      return "A file on the DVD disc could not be opened. Playback may not continue.";
    case DVD_WARNING_Seek:
      return "Could not move to a different part of a file on the DVD disc. Playback may not continue.";
    case DVD_WARNING_Read:
      return "Could not read part of a file on the DVD disc. Playback may not continue.";
    default:
      return nullptr;
  }
}

// The level is shown as an int: level 5 gives "Accept Parental Level Change Request to level 5?".
std::string ParentalLevelQuestion(LONG_PTR level) {
  return "Accept Parental Level Change Request to level " + std::to_string(static_cast<int>(level)) + "?";
}
