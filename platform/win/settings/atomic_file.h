#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace win {

enum class FileReadResult { kRead, kMissing, kUnreadable };

// Reads a whole regular file of at most max_bytes. Anything else (a folder,
// a device, a file too large, an I/O error) is unreadable.
FileReadResult ReadWholeFile(const std::filesystem::path& path, std::size_t max_bytes,
                             std::string& contents);

// Replaces the file so that it holds either its old or its new contents
// whatever happens: the new text goes to a temporary file in the same
// folder, is flushed to the disk and renamed over the old one. False, with
// the old file untouched and no temporary file left, on any failure.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& contents);

// Removes what interrupted atomic writes left in folder: the temporary files
// WriteFileAtomically made for targets whose names end in suffix (".conf"),
// unless a writer still has one open. A writer holds a lock on its
// temporary file for as long as it writes, and a killed writer's lock dies
// with it, so only abandoned ones go. Nothing else is touched.
void RemoveAbandonedTemporaries(const std::filesystem::path& folder, const std::string& suffix);

}  // namespace win
