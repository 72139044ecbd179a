#pragma once

#include <string>
#include <vector>

#include "platform/dshow/base/interfaces.h"

// How the system filter graph picks the source filter for a path, from the
// registered-filter data. A URL (a protocol of two letters or more, other
// than "file") goes to the source registered for its extension under the
// protocol, then to the protocol's own source, then to the URL reader. A
// local file goes to the source registered for its extension, then to each
// source whose media type's check bytes match its content, and last to File
// Source (Async). Each candidate carries the byte-stream type its source is
// loaded with. Pure functions over the registry and the file; any thread.
struct SourceCandidate {
  CLSID clsid{};
  GUID major = GUID_NULL;
  GUID minor = GUID_NULL;
};

// Candidates in the order to try them, each source and type once.
// VFW_E_NOT_FOUND, with none, for a local file that is missing or is not a
// regular file.
HRESULT FindSourceCandidates(const std::wstring& path, std::vector<SourceCandidate>* candidates);

// Whether the path is a URL: a protocol of two letters or more, not "file".
bool IsNetworkPath(const std::wstring& path);
// The path a local file is opened by ("file://" taken off); empty for a URL.
std::wstring LocalPathOf(const std::wstring& path);

// Whether the open file matches a check-bytes string: groups of four items
// (offset, count, mask, value), each group's bytes ANDed with the mask
// (padded with F) equal to the value; a negative offset counts back from
// the end. A string of no whole group, or a byte that cannot be read, is no
// match.
bool FileMatchesCheckBytes(int fd, const std::string& checkBytes);
