#pragma once

#include <string>

// The volume label of the disc at `path` (an ISO image or a DVD device; a
// folder has none): the UDF volume identifier, else the ISO 9660 one, as
// UTF-8. Empty when the path holds no readable disc image or no label.
// Any thread; reads a few sectors.
std::string ReadDiscVolumeLabel(const std::string& path);
