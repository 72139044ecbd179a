#pragma once

#include <filesystem>
#include <string>

// The DVD-Video folder the DVD tests play, made by dvd_fixture.sh (ffmpeg,
// spumux and dvdauthor) the first time a test asks for it and kept in the
// build tree for later runs; test programs running side by side wait for
// the one that makes it. What it holds is listed in dvd_fixture.sh and in
// the constants below.
namespace dvd_fixture {

// The folder that holds VIDEO_TS. Fails the current test (ADD_FAILURE) and
// returns an empty path when the fixture cannot be made.
const std::filesystem::path& Folder();

// A copy of the fixture in `dest` (made): the IFO and BUP files copied, the
// VOB files as symbolic links to the cached ones, so a test can damage any
// file by replacing it. False (with a test failure) when it cannot be made.
bool CopyWithLinkedVobs(const std::filesystem::path& dest);

// Lets the disc play only in the regions of `playable` (bit n-1: region n;
// 0xFF every region, as the fixture is made): the region mask in the
// category of every video manager head that `file` holds at a sector's
// start (VIDEO_TS.IFO, VIDEO_TS.BUP, or an image holding both). False (with
// a test failure) when it holds none or cannot be written.
bool SetPlayableRegions(const std::filesystem::path& file, unsigned playable);

// CopyWithLinkedVobs, then SetPlayableRegions on the copy's VIDEO_TS.IFO and
// VIDEO_TS.BUP, as a disc sold for those regions has them.
bool CopyForRegions(const std::filesystem::path& dest, unsigned playable);

// An ISO 9660/UDF image of the fixture, as a disc would be copied, made in
// `folder` with genisoimage and the given volume label. Its path; empty
// (with a test failure) when it cannot be made.
std::filesystem::path MakeIsoImage(const std::filesystem::path& folder, const std::string& volumeLabel);

inline constexpr int kTitles = 3;
// Title 1: the main title, black and silent, 30 cells of one minute.
inline constexpr int kMainTitle = 1;
inline constexpr int kMainSeconds = 30 * 60;
inline constexpr int kMainChapters = 3;  // at 0, 10 and 20 minutes
inline constexpr int kMainCells = 30;
// Title 2: sound 0 AC-3 440 Hz "en", sound 1 MPEG audio 880 Hz "fr",
// subpicture 0 "en" shown from 0:10 to 0:20, chapter 2 at 1:30.
inline constexpr int kSoundTitle = 2;
inline constexpr int kSoundSeconds = 190;
inline constexpr int kSoundChapters = 2;
inline constexpr double kSoundChapter2Seconds = 90.0;
inline constexpr double kSoundToneHz[2] = {440.0, 880.0};
// Title 3: 16:9, sound 0 LPCM 660 Hz "de", sound 1 DTS 1320 Hz "es".
inline constexpr int kShortTitle = 3;
inline constexpr int kShortSeconds = 10;
inline constexpr double kShortToneHz[2] = {660.0, 1320.0};
// All pictures are 352 x 288, 25 frames a second.
inline constexpr int kWidth = 352;
inline constexpr int kHeight = 288;
inline constexpr int kFramesPerSecond = 25;
// The title menu (first play goes there): button 1, selected at first, is
// the box (120, 120)-(232, 168) of the picture and plays title 1; button 2
// below it, (120, 190)-(232, 238), plays title 2. A selected button shows
// yellow.
inline constexpr int kMenuButtons = 2;
inline constexpr int kButtonLeft = 120, kButtonTop = 120, kButtonRight = 232, kButtonBottom = 168;
inline constexpr int kButton2Top = 190, kButton2Bottom = 238;

}  // namespace dvd_fixture
