#pragma once

#include <cstdint>
#include <string>

#include "platform/av/av_handles.h"

// How the in-process conversion opens a source and reads its length, shared
// with what judges a finished job against that length.

// Opens a file for reading as a plain file: "file:" keeps a name with a
// colon or a leading '-' from being taken as a protocol, and the whitelist
// keeps a playlist-like source from reaching out to anything but files.
// libavformat's result (below 0: an error).
int OpenInputFile(const std::string& path, av::InputFormatPtr& context);

// The length the container announces, in AV_TIME_BASE units; 0 when it
// announces none or only a guess from its bit rate.
int64_t AnnouncedDuration(const AVFormatContext& format);
