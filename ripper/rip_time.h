#pragma once

#include <string>

#include "platform/dshow/base/dvd_interfaces.h"

// DVD time codes as the ripper reads and shows them.

// "%02d:%02d:%02d" of hours, minutes and seconds; negative counts as 0.
std::string FormatHms(int seconds);

// Whole seconds of a time code (hours x 3600 + minutes x 60 + seconds).
int TimecodeSeconds(const DVD_HMSF_TIMECODE& time);
DVD_HMSF_TIMECODE TimecodeFromSeconds(int seconds, int frames = 0);

// 1 when a is later than b, -1 when earlier, 0 when equal: whole seconds
// first, then the frame byte.
int CompareTimecodes(const DVD_HMSF_TIMECODE& a, const DVD_HMSF_TIMECODE& b);
