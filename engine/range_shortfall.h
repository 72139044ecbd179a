#pragma once

#include <string>

// When a finished conversion counts as failed because it stopped well short
// of the range it was asked for. Both conversion modes judge their outputs
// by this one rule: a few frames short at the end is normal (sources end a
// little before their announced length), whole seconds and a noticeable
// share of the range are not. Pure functions; any thread.

// Shorter than this many seconds and than this share of the range is
// close enough.
inline constexpr double kShortfallSeconds = 2.0;
inline constexpr double kShortfallShare = 0.05;

// True when reachedSeconds falls short of lengthSeconds by more than both
// limits above.
bool FallsWellShort(double reachedSeconds, double lengthSeconds);

// "The source stopped at 12 s of 60 s." (whole seconds).
std::string ShortfallText(double reachedSeconds, double lengthSeconds);

// What a conversion from rangeStart on should reach: the source's own length
// from there (sourceSeconds, 0 or less when unknown), no more than
// rangeLength (below 0: the range runs to the source's end). 0 when
// neither is known.
double ExpectedSeconds(double sourceSeconds, double rangeStart, double rangeLength);

// The length a source's container announces, as the in-process run reads
// it (libavformat; not a guess from its bit rate); 0 when it announces none
// or cannot be read. Reads the file: not for the UI thread.
double AnnouncedSourceSeconds(const std::string& path);
